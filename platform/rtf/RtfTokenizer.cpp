#include "platform/rtf/RtfTokenizer.h"

#include "platform/rtf/RtfCodePage.h"

namespace RtfParse {

namespace {

// Destinations whose content is never text of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation", "atnid",     "atnauthor",    "author",     "buptim",       "colorschememapping",
    "comment",    "company",   "creatim",      "datastore",  "do",           "docvar",
    "doccomm",    "falt",      "fchars",       "filetbl",    "fname",        "footer",
    "footerf",    "footerl",   "footerr",      "footnote",   "ftncn",        "ftnsep",
    "ftnsepc",    "generator", "header",       "headerf",    "headerl",      "headerr",
    "info",       "keywords",  "latentstyles", "lchars",     "levelnumbers", "listname",
    "listtext",   "manager",   "mmathPr",      "nonshppict", "object",       "operator",
    "panose",     "pgdsctbl",  "pntext",       "printim",    "private",      "revtbl",
    "revtim",     "rsidtbl",   "rxe",          "shp",        "shpinst",      "shprslt",
    "stylesheet", "subject",   "tc",           "template",   "themedata",    "title",
    "txe",        "userprops", "xe",           "xmlnstbl",
};

std::vector<Keyword> makeKeywords()
{
    std::vector<Keyword> k = {
        {"fonttbl", Kw::Fonttbl},
        {"colortbl", Kw::Colortbl},
        {"pn", Kw::Pn},
        {"pntxtb", Kw::Pntxtb},
        {"pntxta", Kw::Pntxta},
        {"fldinst", Kw::Fldinst},
        {"fldrslt", Kw::Fldrslt},
        {"field", Kw::Field},
        {"listtable", Kw::Listtable},
        {"list", Kw::List},
        {"listlevel", Kw::Listlevel},
        {"leveltext", Kw::Leveltext},
        {"listoverridetable", Kw::Listoverridetable},
        {"listoverride", Kw::Listoverride},
        {"upr", Kw::Upr},
        {"ud", Kw::Ud},
        {"bin", Kw::Bin},
        {"pict", Kw::Pict},
        {"shppict", Kw::Shppict},
        {"rtf", Kw::Rtf},
        {"ansi", Kw::Ansi},
        {"mac", Kw::Mac},
        {"pc", Kw::Pc},
        {"pca", Kw::Pca},
        {"ansicpg", Kw::Ansicpg},
        {"deff", Kw::Deff},
        {"par", Kw::Par},
        {"sect", Kw::Par},
        {"page", Kw::Par},
        {"line", Kw::Line},
        {"lbr", Kw::Line},
        {"tab", Kw::Tab},
        {"cell", Kw::Cell},
        {"nestcell", Kw::Cell},
        {"row", Kw::Row},
        {"nestrow", Kw::Row},
        {"u", Kw::U},
        {"uc", Kw::Uc},
        {"emdash", Kw::Symbol, 0x2014},
        {"endash", Kw::Symbol, 0x2013},
        {"bullet", Kw::Symbol, 0x2022},
        {"lquote", Kw::Symbol, 0x2018},
        {"rquote", Kw::Symbol, 0x2019},
        {"ldblquote", Kw::Symbol, 0x201c},
        {"rdblquote", Kw::Symbol, 0x201d},
        {"emspace", Kw::Symbol, 0x2003},
        {"enspace", Kw::Symbol, 0x2002},
        {"qmspace", Kw::Symbol, 0x2005},
        {"zwj", Kw::Symbol, 0x200d},
        {"zwnj", Kw::Symbol, 0x200c},
        {"ltrmark", Kw::Symbol, 0x200e},
        {"rtlmark", Kw::Symbol, 0x200f},
        {"plain", Kw::Plain},
        {"b", Kw::B},
        {"i", Kw::I},
        {"ul", Kw::Ul},
        {"uld", Kw::Ul},
        {"uldash", Kw::Ul},
        {"uldashd", Kw::Ul},
        {"uldashdd", Kw::Ul},
        {"uldb", Kw::Ul},
        {"ulhwave", Kw::Ul},
        {"ulldash", Kw::Ul},
        {"ulth", Kw::Ul},
        {"ulthd", Kw::Ul},
        {"ulthdash", Kw::Ul},
        {"ulw", Kw::Ul},
        {"ulwave", Kw::Ul},
        {"ulnone", Kw::Ulnone},
        {"strike", Kw::Strike},
        {"striked", Kw::Strike},
        {"fs", Kw::Fs},
        {"f", Kw::F},
        {"cf", Kw::Cf},
        {"highlight", Kw::Highlight},
        {"cb", Kw::Cb},
        {"super", Kw::Super},
        {"sub", Kw::Sub},
        {"nosupersub", Kw::Nosupersub},
        {"up", Kw::Up},
        {"dn", Kw::Dn},
        {"v", Kw::V},
        {"pard", Kw::Pard},
        {"ql", Kw::Ql},
        {"qc", Kw::Qc},
        {"qr", Kw::Qr},
        {"qj", Kw::Qj},
        {"qd", Kw::Qj},
        {"li", Kw::Li},
        {"lin", Kw::Li},
        {"ri", Kw::Ri},
        {"rin", Kw::Ri},
        {"fi", Kw::Fi},
        {"sb", Kw::Sb},
        {"sa", Kw::Sa},
        {"sl", Kw::Sl},
        {"slmult", Kw::Slmult},
        {"ls", Kw::Ls},
        {"ilvl", Kw::Ilvl},
        {"intbl", Kw::Intbl},
        {"fcharset", Kw::Fcharset},
        {"cpg", Kw::Cpg},
        {"red", Kw::Red},
        {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"pnlvlblt", Kw::Pnlvlblt},
        {"pnlvlbody", Kw::Pnlvlbody},
        {"pnlvlcont", Kw::Pnlvlcont},
        {"pnlvl", Kw::Pnlvl},
        {"pndec", Kw::Pndec},
        {"pnucltr", Kw::Pnucltr},
        {"pnlcltr", Kw::Pnlcltr},
        {"pnucrm", Kw::Pnucrm},
        {"pnlcrm", Kw::Pnlcrm},
        {"listid", Kw::Listid},
        {"levelnfc", Kw::Levelnfc},
        {"levelnfcn", Kw::Levelnfc},
    };
    for (std::string_view d : kSkippedDestinations)
        k.push_back({d, Kw::SkipDest});
    std::sort(k.begin(), k.end(), [](const Keyword &a, const Keyword &b) { return a.name < b.name; });
    return k;
}

} // namespace

KeywordTable::KeywordTable() : m_keywords(makeKeywords())
{
    for (const Keyword &k : m_keywords) {
        if (k.name.size() <= 8) {
            const uint64_t packed = pack(k.name);
            size_t slot = shortHash(packed);
            while (m_short[slot] != 0)
                slot = (slot + 1) & kMask;
            m_short[slot] = packed;
            m_shortSlots[slot] = &k;
            continue;
        }
        size_t slot = hash(k.name) & kMask;
        while (m_slots[slot])
            slot = (slot + 1) & kMask;
        m_slots[slot] = &k;
    }
}

uint64_t KeywordTable::pack(std::string_view name)
{
    uint64_t packed = 0;
    for (size_t i = 0; i < name.size() && i < 8; ++i)
        packed |= uint64_t(uchar(name[i])) << (8 * i);
    return packed;
}

const KeywordTable kKeywordTable;

void codePageWord(Kw kw, bool hasParam, int value, bool inFontTable, const CodePages &pages)
{
    switch (kw) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        if (!pages.documentSet)
            pages.document = kw == Kw::Ansi ? 1252 : kw == Kw::Mac ? 10000 : kw == Kw::Pc ? 437 : 850;
        break;
    case Kw::Ansicpg:
        if (hasParam && value > 0 && value < 100000 && RtfCodePage::isSupported(value)) {
            pages.document = value;
            pages.documentSet = true;
        }
        break;
    case Kw::Fcharset:
        if (inFontTable && pages.font.codePage == 0) {
            const int cp = RtfCodePage::fromCharset(value);
            pages.font.codePage = cp > 0 && RtfCodePage::isSupported(cp) ? cp : 0;
        }
        break;
    case Kw::Cpg:
        if (inFontTable && value > 0 && value < 100000 && RtfCodePage::isSupported(value))
            pages.font.codePage = value;
        break;
    default: break;
    }
}

const char *readPlainWord(const char *p, const char *end, PlainWord &word)
{
    const char *name = p;
    while (p < end && isLetter(*p))
        ++p;
    word.name = std::string_view(name, size_t(p - name));
    word.negative = false;
    if (p + 1 < end && *p == '-' && isDigit(p[1])) {
        word.negative = true;
        ++p;
    }
    long long n = 0;
    while (p < end && isDigit(*p)) {
        if (n <= RtfFormat::kMaxParameter)
            n = n * 10 + (*p - '0');
        ++p;
    }
    word.param = n;
    if (p < end && *p == ' ')
        ++p;
    return p;
}

// Picture data, the bulk of a picture group, holds none of '{', '}' and '\\',
// so it is passed sixteen bytes at a time.
const char *groupClose(const char *p, const char *end)
{
    int depth = 1;
    for (;;) {
#if defined(__SSE2__)
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                             _mm_cmpeq_epi8(v, backslash));
            if (const int mask = _mm_movemask_epi8(hit)) {
                p += __builtin_ctz(unsigned(mask));
                break;
            }
            p += 16;
        }
#endif
        while (p < end && *p != '{' && *p != '}' && *p != '\\')
            ++p;
        if (p >= end)
            return end;
        const char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return p - 1;
        } else if (p < end && isLetter(*p)) {
            PlainWord word;
            p = readPlainWord(p, end, word);
            if (word.name == "bin" && !word.negative)
                p += std::min<long long>(word.param, end - p);
        } else if (p < end) {
            ++p; // a control symbol, \{ \} \\ among them
        }
    }
}

} // namespace RtfParse
