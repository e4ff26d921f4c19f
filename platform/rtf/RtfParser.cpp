#include "platform/rtf/RtfParser.h"

#include "platform/LegacyText.h"
#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RtfParse {

namespace {

using namespace RtfFormat;

// Where the text of a group goes.
enum class Dest : uint8_t {
    Body,
    Skip,
    FontTable,
    ColourTable,
    Pn,
    PnTextBefore,
    PnTextAfter,
    FieldInst,
    ListTable,
    List,
    ListLevel,
    ListLevelText,
    ListOverrideTable,
    ListOverride,
    Upr,
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Body;
    Dest udTarget = Dest::Skip; // what \ud switches to inside {\upr ...}
    bool hasUd = false;
    int uc = 1;
};

enum class Kw : uint8_t {
    // destinations
    Fonttbl, Colortbl, SkipDest, Pn, Pntxtb, Pntxta, Fldinst, Fldrslt, Field,
    Listtable, List, Listlevel, Leveltext, Listoverridetable, Listoverride, Upr, Ud, Bin,
    Pict, Shppict,
    // document
    Rtf, Ansi, Mac, Pc, Pca, Ansicpg, Deff,
    // text
    Par, Line, Tab, Cell, Row, U, Uc, Symbol,
    // character format
    Plain, B, I, Ul, Ulnone, Strike, Fs, F, Cf, Highlight, Cb, Super, Sub, Nosupersub,
    Up, Dn, V,
    // paragraph format
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, Slmult, Ls, Ilvl, Intbl,
    // tables
    Fcharset, Cpg, Red, Green, Blue,
    Pnlvlblt, Pnlvlbody, Pnlvlcont, Pnlvl, Pndec, Pnucltr, Pnlcltr, Pnucrm, Pnlcrm,
    Listid, Levelnfc,
};

struct Keyword {
    std::string_view name;
    Kw kw;
    char16_t symbol = 0; // Kw::Symbol: the character it stands for
};

// Destinations whose content is never text of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation", "atnid", "atnauthor", "author", "buptim", "colorschememapping", "comment",
    "company", "creatim", "datastore", "do", "docvar", "doccomm", "falt", "fchars", "filetbl",
    "fname", "footer", "footerf", "footerl", "footerr", "footnote", "ftncn", "ftnsep",
    "ftnsepc", "generator", "header", "headerf", "headerl", "headerr", "info", "keywords",
    "latentstyles", "lchars", "levelnumbers", "listname", "listtext", "manager", "mmathPr",
    "nonshppict", "object", "operator", "panose", "pgdsctbl", "pntext", "printim",
    "private", "revtbl", "revtim", "rsidtbl", "rxe", "shp", "shpinst", "shprslt", "stylesheet",
    "subject", "tc", "template", "themedata", "title", "txe", "userprops", "xe", "xmlnstbl",
};

std::vector<Keyword> makeKeywords()
{
    std::vector<Keyword> k = {
        {"fonttbl", Kw::Fonttbl}, {"colortbl", Kw::Colortbl}, {"pn", Kw::Pn},
        {"pntxtb", Kw::Pntxtb}, {"pntxta", Kw::Pntxta}, {"fldinst", Kw::Fldinst},
        {"fldrslt", Kw::Fldrslt}, {"field", Kw::Field}, {"listtable", Kw::Listtable},
        {"list", Kw::List}, {"listlevel", Kw::Listlevel}, {"leveltext", Kw::Leveltext},
        {"listoverridetable", Kw::Listoverridetable}, {"listoverride", Kw::Listoverride},
        {"upr", Kw::Upr}, {"ud", Kw::Ud}, {"bin", Kw::Bin},
        {"pict", Kw::Pict}, {"shppict", Kw::Shppict},
        {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
        {"ansicpg", Kw::Ansicpg}, {"deff", Kw::Deff},
        {"par", Kw::Par}, {"sect", Kw::Par}, {"page", Kw::Par}, {"line", Kw::Line},
        {"lbr", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::Cell},
        {"row", Kw::Row}, {"nestrow", Kw::Row}, {"u", Kw::U}, {"uc", Kw::Uc},
        {"emdash", Kw::Symbol, 0x2014}, {"endash", Kw::Symbol, 0x2013},
        {"bullet", Kw::Symbol, 0x2022}, {"lquote", Kw::Symbol, 0x2018},
        {"rquote", Kw::Symbol, 0x2019}, {"ldblquote", Kw::Symbol, 0x201c},
        {"rdblquote", Kw::Symbol, 0x201d}, {"emspace", Kw::Symbol, 0x2003},
        {"enspace", Kw::Symbol, 0x2002}, {"qmspace", Kw::Symbol, 0x2005},
        {"zwj", Kw::Symbol, 0x200d}, {"zwnj", Kw::Symbol, 0x200c},
        {"ltrmark", Kw::Symbol, 0x200e}, {"rtlmark", Kw::Symbol, 0x200f},
        {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul}, {"uld", Kw::Ul},
        {"uldash", Kw::Ul}, {"uldashd", Kw::Ul}, {"uldashdd", Kw::Ul}, {"uldb", Kw::Ul},
        {"ulhwave", Kw::Ul}, {"ulldash", Kw::Ul}, {"ulth", Kw::Ul}, {"ulthd", Kw::Ul},
        {"ulthdash", Kw::Ul}, {"ulw", Kw::Ul}, {"ulwave", Kw::Ul}, {"ulnone", Kw::Ulnone},
        {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"fs", Kw::Fs}, {"f", Kw::F},
        {"cf", Kw::Cf}, {"highlight", Kw::Highlight}, {"cb", Kw::Cb}, {"super", Kw::Super},
        {"sub", Kw::Sub}, {"nosupersub", Kw::Nosupersub}, {"up", Kw::Up}, {"dn", Kw::Dn},
        {"v", Kw::V},
        {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
        {"qd", Kw::Qj}, {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri},
        {"fi", Kw::Fi}, {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl}, {"slmult", Kw::Slmult},
        {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl}, {"intbl", Kw::Intbl},
        {"fcharset", Kw::Fcharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red}, {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"pnlvlblt", Kw::Pnlvlblt}, {"pnlvlbody", Kw::Pnlvlbody}, {"pnlvlcont", Kw::Pnlvlcont},
        {"pnlvl", Kw::Pnlvl}, {"pndec", Kw::Pndec}, {"pnucltr", Kw::Pnucltr},
        {"pnlcltr", Kw::Pnlcltr}, {"pnucrm", Kw::Pnucrm}, {"pnlcrm", Kw::Pnlcrm},
        {"listid", Kw::Listid}, {"levelnfc", Kw::Levelnfc}, {"levelnfcn", Kw::Levelnfc},
    };
    for (std::string_view d : kSkippedDestinations)
        k.push_back({d, Kw::SkipDest});
    std::sort(k.begin(), k.end(),
              [](const Keyword &a, const Keyword &b) { return a.name < b.name; });
    return k;
}

// Control words are looked up in an open-addressed hash table: a document has
// one every few bytes, and a binary search over the names spent most of the
// parse in string comparisons.
class KeywordTable {
public:
    KeywordTable() : m_keywords(makeKeywords())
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

    static uint64_t pack(std::string_view name)
    {
        uint64_t packed = 0;
        for (size_t i = 0; i < name.size() && i < 8; ++i)
            packed |= uint64_t(uchar(name[i])) << (8 * i);
        return packed;
    }

    // packed: the name's first eight letters, the first in the lowest byte
    // (the tokenizer gathers them as it reads the word).
    const Keyword *find(std::string_view name, uint64_t packed) const
    {
        if (name.size() <= 8) {
            // Nearly every control word of a document: one multiply and a
            // compare of the packed letters, which no other name of eight or
            // fewer letters shares.
            for (size_t slot = shortHash(packed);; slot = (slot + 1) & kMask) {
                if (m_short[slot] == packed)
                    return m_shortSlots[slot];
                if (m_short[slot] == 0)
                    return nullptr;
            }
        }
        for (size_t slot = hash(name) & kMask;; slot = (slot + 1) & kMask) {
            const Keyword *k = m_slots[slot];
            if (!k)
                return nullptr;
            if (k->name.size() == name.size() && std::memcmp(k->name.data(), name.data(), name.size()) == 0)
                return k;
        }
    }

private:
    static constexpr size_t kSlots = 1024; // well over twice the keywords: short probe runs
    static constexpr size_t kMask = kSlots - 1;

    static size_t shortHash(uint64_t packed) { return size_t((packed * 0x9e3779b97f4a7c15ull) >> 54) & kMask; }

    static size_t hash(std::string_view name)
    {
        uint32_t h = 2166136261u;
        for (const char c : name)
            h = (h ^ uchar(c)) * 16777619u;
        return h ^ (h >> 15);
    }

    std::vector<Keyword> m_keywords;
    std::array<const Keyword *, kSlots> m_slots{};      // names of more than eight letters
    std::array<uint64_t, kSlots> m_short{};              // names of up to eight, packed; 0: empty
    std::array<const Keyword *, kSlots> m_shortSlots{};
};

// Made when the program loads: the tokenizer looks words up without asking
// each time whether it is made yet.
const KeywordTable kKeywordTable;

const Keyword *findKeyword(std::string_view name, uint64_t packed)
{
    return kKeywordTable.find(name, packed);
}

// Keywords that may follow \* and still be understood.
bool isKnownDestination(Kw kw)
{
    switch (kw) {
    case Kw::Fonttbl: case Kw::Colortbl: case Kw::Pn: case Kw::Pntxtb: case Kw::Pntxta:
    case Kw::Fldinst: case Kw::Fldrslt: case Kw::Listtable: case Kw::List: case Kw::Listlevel:
    case Kw::Leveltext: case Kw::Listoverridetable: case Kw::Listoverride: case Kw::Upr:
    case Kw::Ud: case Kw::SkipDest: case Kw::Pict: case Kw::Shppict:
        return true;
    default:
        return false;
    }
}

// Bytes that end a run of plain text.
constexpr std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> s{};
    s[uchar('{')] = s[uchar('}')] = s[uchar('\\')] = true;
    s[uchar('\r')] = s[uchar('\n')] = s[0] = s[uchar('\t')] = true;
    return s;
}
constexpr std::array<bool, 256> kSpecial = makeSpecial();

#if !defined(__SSE2__)
// Eight bytes at a time: whether any of them may end a run of plain text
// ('{', '}', '\\' or a byte below 0x20, which holds every other special
// byte). Never false when one does; true now and then when none does.
bool mayHoldSpecial(uint64_t v)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const auto hasZero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    return hasZero(v ^ (ones * '{')) | hasZero(v ^ (ones * '}')) | hasZero(v ^ (ones * '\\'))
        | ((v - ones * 0x20) & ~v & highs);
}
#endif

// The end of the run of plain text that starts at p.
const char *plainRunEnd(const char *p, const char *end)
{
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time: '{', '}', '\\' or a byte below 0x20.
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i belowSpace = _mm_set1_epi8(0x1f);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(_mm_min_epu8(v, belowSpace), v)));
            if (const int mask = _mm_movemask_epi8(hit)) {
                p += __builtin_ctz(unsigned(mask));
                break;
            }
            p += 16;
        }
#else
        while (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            if (mayHoldSpecial(v))
                break;
            p += 8;
        }
#endif
        // A byte below 0x20 may be plain text after all.
        const char *const stop = std::min(end, p + 16);
        while (p < stop && !kSpecial[uchar(*p)])
            ++p;
        if (p < stop || p == end)
            return p;
    }
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::array<signed char, 256> makeHexValues()
{
    std::array<signed char, 256> v{};
    for (int c = 0; c < 256; ++c) {
        v[size_t(c)] = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'          ? c - 'a' + 10
            : c >= 'A' && c <= 'F'          ? c - 'A' + 10
                                            : -1;
    }
    return v;
}
constexpr std::array<signed char, 256> kHexValues = makeHexValues();

int hexValue(char c)
{
    return kHexValues[uchar(c)];
}

// The letters of a control word that starts at p: how many there are, and
// the first eight of them packed, the first in the lowest byte.
[[gnu::always_inline]] inline size_t controlWordLetters(const char *p, const char *end, uint64_t &packed)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        // Sixteen bytes at a time: a letter is a byte that, made lower case
        // by setting bit 5, lies in 'a'..'z' (bytes of 0x80 and up are
        // negative and fall outside).
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const unsigned notLetters = ~unsigned(_mm_movemask_epi8(letter));
        if (notLetters & 0xffffu) {
            const size_t length = size_t(__builtin_ctz(notLetters));
            uint64_t v8;
            std::memcpy(&v8, p, 8);
            packed = length >= 8 ? v8 : v8 & ((uint64_t(1) << (8 * length)) - 1);
            return length;
        }
    }
#endif
    packed = 0;
    const char *q = p;
    for (int shift = 0; q < end && isLetter(*q); ++q, shift += 8) {
        if (shift < 64)
            packed |= uint64_t(uchar(*q)) << shift;
    }
    return size_t(q - p);
}

int clampTwips(long long v)
{
    return int(std::clamp<long long>(v, -kMaxTwips, kMaxTwips));
}

ListKind bulletKind(QChar glyph)
{
    switch (glyph.unicode()) {
    case 'o': case 0x25cb: case 0x25e6:
        return ListKind::Circle;
    case 'n': case 0xa7: case 0x25a0: case 0x25aa: case 0xf0a7: case 0xf06e:
        return ListKind::Square;
    default:
        return ListKind::Disc;
    }
}

ListKind kindFromNfc(int nfc)
{
    switch (nfc) {
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23: return ListKind::Disc;
    case 255: return ListKind::None;
    default: return ListKind::Decimal;
    }
}

// The '}' that closes the group whose content starts at p (or end): nested
// groups, escaped braces and \binN data are stepped over. Picture data, the
// bulk of a picture group, holds none of '{', '}' and '\\', so it is passed
// sixteen bytes at a time.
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
            const char *word = p;
            while (p < end && isLetter(*p))
                ++p;
            const bool bin = p - word == 3 && std::memcmp(word, "bin", 3) == 0;
            bool negative = false;
            if (p + 1 < end && *p == '-' && isDigit(p[1])) {
                negative = true;
                ++p;
            }
            long long n = 0;
            while (p < end && isDigit(*p)) {
                if (n <= kMaxParameter)
                    n = n * 10 + (*p - '0');
                ++p;
            }
            if (p < end && *p == ' ')
                ++p;
            if (bin && !negative)
                p += std::min<long long>(n, end - p);
        } else if (p < end) {
            ++p; // a control symbol, \{ \} \\ among them
        }
    }
}

// The content of a picture group from its \pict word to the '}' that closes
// it: kind, sizes and, when wanted, the picture's bytes (hexadecimal digits or
// \binN data; nested groups such as {\*\blipuid} hold none of them).
Picture readPicture(const char *word, const char *close, bool wantData)
{
    Picture pic;
    QByteArray bytes;
    if (wantData)
        bytes.reserve((close - word) / 2);
    int depth = 0;
    int nibble = -1;
    const char *p = word;
    while (p < close) {
        const char c = *p;
        if (c == '{') {
            ++depth;
            ++p;
        } else if (c == '}') {
            --depth;
            ++p;
        } else if (c == '\\') {
            ++p;
            if (p >= close)
                break;
            if (!isLetter(*p)) {
                ++p;
                continue;
            }
            const char *name = p;
            while (p < close && isLetter(*p))
                ++p;
            const std::string_view w(name, size_t(p - name));
            bool negative = false;
            if (p + 1 < close && *p == '-' && isDigit(p[1])) {
                negative = true;
                ++p;
            }
            long long v = 0;
            while (p < close && isDigit(*p)) {
                if (v <= kMaxParameter)
                    v = v * 10 + (*p - '0');
                ++p;
            }
            if (p < close && *p == ' ')
                ++p;
            const int value = int(std::min(v, kMaxParameter)) * (negative ? -1 : 1);
            if (w == "bin") {
                // Binary data counts wherever it stands (some writers put it
                // in a group of its own).
                const long long n = negative ? 0 : std::min<long long>(v, close - p);
                if (wantData)
                    bytes.append(p, qsizetype(n));
                p += n;
                continue;
            }
            if (depth != 0)
                continue;
            if (w == "pngblip")
                pic.kind = PictureKind::Png;
            else if (w == "jpegblip")
                pic.kind = PictureKind::Jpeg;
            else if (w == "picw")
                pic.width = std::max(0, value);
            else if (w == "pich")
                pic.height = std::max(0, value);
            else if (w == "picwgoal")
                pic.goalWidth = std::clamp(value, 0, kMaxTwips);
            else if (w == "pichgoal")
                pic.goalHeight = std::clamp(value, 0, kMaxTwips);
            else if (w == "picscalex")
                pic.scaleX = std::clamp(value, 1, 1000);
            else if (w == "picscaley")
                pic.scaleY = std::clamp(value, 1, 1000);
        } else {
            if (depth == 0 && wantData) {
                const int h = hexValue(c);
                if (h >= 0) {
                    if (nibble < 0) {
                        nibble = h;
                    } else {
                        bytes.append(char(nibble * 16 + h));
                        nibble = -1;
                    }
                }
            }
            ++p;
        }
    }
    if (wantData) {
        if (pic.kind == PictureKind::Other) {
            // Kept as written, to be written back unchanged.
            pic.data.reserve(close - word + 2);
            pic.data.append('{').append(word, close - word).append('}');
        } else {
            pic.data = std::move(bytes);
        }
    }
    return pic;
}

// The tokenising both readers share: groups, control words with their
// parameter, control symbols, \binN, the fallback characters of \uN still to
// skip (m_skip) and the "\*" mark of an ignorable destination. What a token
// means is the reader's. Reader supplies:
//   openGroup(), closeGroup()          a group opens or closes
//   tab()                              a tab character outside a skip
//   text(begin, end)                   a run of plain bytes, skip and "\*" done
//   skippedGroupWord(name)             true when the group ignores its words
//                                      (it may bring the group back, as \ud)
//   skipGroup()                        the group's text goes nowhere
//   keyword(k, hasParam, param)        a known control word
//   escapedByte(byte, fromHex)         \'hh, or \{ \} \\ (fromHex false)
//   lineBreakWord()                    "\" followed by a line end
//   appendUnicode(ch)                  \~ \- \_
//   pictureGroup(word, p)              \pict at word, its parameters done at
//                                      p: where tokenising goes on
template <class Reader>
class Tokenizer {
protected:
    const char *m_end = nullptr;
    bool m_done = false;
    bool m_ignorable = false;
    int m_skip = 0; // fallback characters of \uN still to skip
    uint64_t m_lastPacked = 0; // the last control word of up to eight letters, packed
    const Keyword *m_lastKeyword = nullptr;

    void tokenize(const char *p)
    {
        while (p < m_end && !m_done) {
            const char c = *p;
            switch (c) {
            case '{':
                ++p;
                m_skip = 0;
                m_ignorable = false;
                reader().openGroup();
                break;
            case '}':
                ++p;
                m_skip = 0;
                m_ignorable = false;
                reader().closeGroup();
                break;
            case '\\':
                p = controlWord(p + 1);
                break;
            case '\r':
            case '\n':
            case '\0':
                ++p;
                break;
            case '\t':
                ++p;
                if (m_skip > 0)
                    --m_skip;
                else
                    reader().tab();
                break;
            default: {
                const char *start = p;
                p = plainRunEnd(p, m_end);
                textRun(start, p);
                break;
            }
            }
        }
    }

private:
    Reader &reader() { return static_cast<Reader &>(*this); }

    void textRun(const char *begin, const char *end)
    {
        if (m_skip > 0) {
            const qsizetype n = std::min<qsizetype>(m_skip, end - begin);
            begin += n;
            m_skip -= int(n);
            if (begin == end)
                return;
        }
        if (m_ignorable) {
            m_ignorable = false;
            reader().skipGroup();
        }
        reader().text(begin, end);
    }

    const char *controlWord(const char *p)
    {
        const char *end = m_end;
        if (p >= end)
            return p;
        const char c = *p;
        if (isLetter(c)) {
            const char *word = p;
            uint64_t packed;
            const size_t length = controlWordLetters(p, end, packed);
            p += length;
            bool hasParam = false;
            bool negative = false;
            long long param = 0;
            if (p + 1 < end && *p == '-' && isDigit(p[1])) {
                negative = true;
                ++p;
            }
            if (p < end && isDigit(*p)) {
                hasParam = true;
                // Eighteen digits cannot overflow; past them the value stops
                // growing once it is over the largest kept.
                for (const char *const plain = std::min(end, p + 18); p < plain && isDigit(*p); ++p)
                    param = param * 10 + (*p - '0');
                while (p < end && isDigit(*p)) {
                    if (param <= kMaxParameter)
                        param = param * 10 + (*p - '0');
                    ++p;
                }
                param = std::min(param, kMaxParameter);
                if (negative)
                    param = -param;
            }
            if (p < end && *p == ' ')
                ++p;
            const std::string_view name(word, length);
            if (name == "bin") {
                // Raw bytes follow; they are never text, even in the body.
                const long long n = std::clamp<long long>(hasParam ? param : 0, 0, end - p);
                m_skip = 0;
                m_ignorable = false;
                return p + n;
            }
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            if (reader().skippedGroupWord(name)) {
                m_ignorable = false;
                return p;
            }
            // The same word often comes again and again (\u before every
            // character of a script the code page lacks): the last one found
            // is kept.
            const Keyword *k;
            if (length <= 8 && packed == m_lastPacked) {
                k = m_lastKeyword;
            } else {
                k = length <= size_t(kMaxKeywordLength) ? findKeyword(name, packed) : nullptr;
                if (length <= 8) {
                    m_lastPacked = packed;
                    m_lastKeyword = k;
                }
            }
            if (m_ignorable) {
                m_ignorable = false;
                if (!k || !isKnownDestination(k->kw)) {
                    reader().skipGroup();
                    return p;
                }
            }
            if (k) {
                if (k->kw == Kw::Pict)
                    return reader().pictureGroup(word - 1, p);
                reader().keyword(*k, hasParam, param);
                // The fallback after \uN is nearly always N escaped bytes,
                // which then only count the skip down: taken here at once.
                if (m_skip > 0 && reader().escapesOnlySkip()) {
                    int skip = m_skip;
                    while (skip > 0 && end - p >= 4 && p[0] == '\\' && p[1] == '\''
                           && (hexValue(p[2]) | hexValue(p[3])) >= 0) {
                        p += 4;
                        --skip;
                    }
                    m_skip = skip;
                }
            }
            return p;
        }
        ++p;
        switch (c) {
        case '\'': {
            const int hi = p < end ? hexValue(p[0]) : -1;
            const int lo = p + 1 < end ? hexValue(p[1]) : -1;
            if (hi >= 0 && lo >= 0) {
                p += 2;
                reader().escapedByte(uchar(hi * 16 + lo), true);
                return p;
            }
            // A truncated escape counts as a character and yields none.
            if (hi >= 0)
                ++p;
            if (m_skip > 0)
                --m_skip;
            return p;
        }
        case '*':
            m_ignorable = true;
            return p;
        case '\r':
        case '\n':
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            reader().lineBreakWord();
            return p;
        case '{':
        case '}':
        case '\\':
            reader().escapedByte(uchar(c), false);
            return p;
        case '~':
        case '-':
        case '_':
            if (m_skip > 0) {
                --m_skip;
                return p;
            }
            reader().appendUnicode(c == '~' ? 0xa0 : c == '-' ? 0xad : 0x2011);
            return p;
        default:
            if (m_skip > 0)
                --m_skip;
            return p;
        }
    }
};

struct ListLevelDef {
    int nfc = 0;
    QString text;
};

struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

class Parser : Tokenizer<Parser> {
    friend class Tokenizer<Parser>;

public:
    Parser(Sink &sink, bool keepFinalBreak) : m_sink(sink), m_keepFinalBreak(keepFinalBreak)
    {
        m_sink.tables = &m_tables;
    }

    void runRtf(QByteArrayView data);
    void runPlain(QByteArrayView data);

private:
    Group &top() { return m_stack.back(); }

    // What the tokenizer's tokens mean here.
    void openGroup();
    void closeGroup();
    void tab()
    {
        if (top().dest == Dest::Body)
            appendUnicode('\t');
    }
    bool skippedGroupWord(std::string_view name);
    void skipGroup() { setDest(Dest::Skip); }
    // An escaped byte while characters are skipped does nothing but count
    // (escapedByte: the font table marks a name, the colour table ignores it).
    bool escapesOnlySkip() { return top().dest != Dest::FontTable && top().dest != Dest::ColourTable; }
    void escapedByte(uchar byte, bool fromHex);
    void lineBreakWord()
    {
        if (top().dest == Dest::Body)
            paragraphEnd();
    }
    void keyword(const Keyword &k, bool hasParam, long long param);
    const char *pictureGroup(const char *word, const char *p);
    void text(const char *begin, const char *end);
    void appendByte(char byte);
    void appendUnicode(char32_t ch);
    bool prepareRun();
    void flushRun();
    void deliver(Dest dest, const QString &text);
    void emitBody(const QString &text);
    void sinkText(const QString &text);
    void paragraphEnd();
    void finish();
    void finishFont();
    void commitColour();
    int codePageFor(const Group &g) const;
    ParaInfo resolve(const ParaState &p) const;
    void setDest(Dest d);

    Sink &m_sink;
    bool m_keepFinalBreak;
    Tables m_tables;
    std::vector<Group> m_stack;
    int m_overflow = 0; // groups opened beyond kMaxGroupDepth
    bool m_codePageSet = false;
    int m_cellTabs = 0; // cells ended since the last text of the row
    bool m_blockFinished = false;
    bool m_lastParInTable = false;

    // The run of text being collected: raw bytes still to decode follow the
    // decoded part.
    QString m_run;
    QByteArray m_bytes;
    bool m_runActive = false;
    Dest m_runDest = Dest::Body;
    CharState m_runChr;
    int m_runCp = 1252;

    // Table parsing state.
    int m_fontNumber = 0;
    int m_fontCp = 0;
    bool m_fontPending = false;
    QString m_fontName;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    QString m_pnText;
    QString m_fieldInst;
    std::vector<ListDef> m_lists;
    std::vector<std::pair<int, int>> m_overrides; // \lsN -> \listidN
    int m_overrideLs = 0;
    int m_overrideId = 0;
};

void Parser::setDest(Dest d)
{
    top().dest = d;
}

int Parser::codePageFor(const Group &g) const
{
    if (g.dest == Dest::FontTable)
        return m_fontCp > 0 ? m_fontCp : m_tables.codePage;
    const int number = g.chr.font >= 0 ? g.chr.font : m_tables.defaultFont;
    auto it = m_tables.fonts.constFind(number);
    if (it != m_tables.fonts.constEnd() && it->codePage > 0)
        return it->codePage;
    return m_tables.codePage;
}

// Starts or continues the run for the current group; false when its text is
// dropped.
bool Parser::prepareRun()
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Body:
        if (g.chr.hidden)
            return false;
        break;
    case Dest::FontTable:
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
    case Dest::FieldInst:
    case Dest::ListLevelText:
        break;
    default:
        return false;
    }
    const int cp = codePageFor(g);
    if (m_runActive && (m_runDest != g.dest || m_runCp != cp || !(m_runChr == g.chr)))
        flushRun();
    if (!m_runActive) {
        m_runActive = true;
        m_runDest = g.dest;
        m_runChr = g.chr;
        m_runCp = cp;
    }
    if (g.dest == Dest::Body && m_cellTabs > 0) {
        const int tabs = m_cellTabs;
        m_cellTabs = 0;
        if (!m_bytes.isEmpty()) {
            RtfCodePage::decodeAppend(m_runCp, m_bytes, m_run);
            m_bytes.resize(0);
        }
        m_run.append(QString(tabs, QLatin1Char('\t')));
    }
    return true;
}

void Parser::appendByte(char byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (prepareRun())
        m_bytes.append(byte);
}

void Parser::appendUnicode(char32_t ch)
{
    if (!prepareRun())
        return;
    if (!m_bytes.isEmpty()) {
        RtfCodePage::decodeAppend(m_runCp, m_bytes, m_run);
        m_bytes.resize(0);
    }
    if (ch > 0xffff) {
        m_run.append(QChar::highSurrogate(ch));
        m_run.append(QChar::lowSurrogate(ch));
    } else {
        m_run.append(QChar(char16_t(ch)));
    }
}

void Parser::flushRun()
{
    if (!m_runActive)
        return;
    if (!m_bytes.isEmpty()) {
        RtfCodePage::decodeAppend(m_runCp, m_bytes, m_run);
        m_bytes.resize(0);
    }
    m_runActive = false;
    if (!m_run.isEmpty())
        deliver(m_runDest, m_run);
    m_run.resize(0);
}

void Parser::deliver(Dest dest, const QString &text)
{
    switch (dest) {
    case Dest::Body:
        emitBody(text);
        break;
    case Dest::FontTable:
        m_fontName += text;
        break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        m_pnText += text;
        break;
    case Dest::FieldInst:
        if (m_fieldInst.size() < 4096)
            m_fieldInst += text;
        break;
    case Dest::ListLevelText:
        if (!m_lists.empty() && !m_lists.back().levels.empty()) {
            QString &t = m_lists.back().levels.back().text;
            if (t.size() < 256)
                t += text;
        }
        break;
    default:
        break;
    }
}

// Body text goes to the sink with the characters QTextDocument would treat as
// structure removed: line ends inside text become paragraph breaks, NUL and
// the frame markers disappear, and unpaired surrogates become U+FFFD.
void Parser::emitBody(const QString &text)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    bool clean = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == 0 || c == '\r' || c == '\n' || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1
            || (c >= 0xd800 && c <= 0xdfff)) {
            clean = false;
            break;
        }
    }
    if (clean) {
        sinkText(text);
        return;
    }
    QString part;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == '\r' || c == '\n' || c == 0x2029) {
            if (c == '\r' && i + 1 < n && s[i + 1] == '\n')
                ++i;
            if (!part.isEmpty())
                sinkText(part);
            part.clear();
            paragraphEnd();
        } else if (c == 0 || c == 0xfdd0 || c == 0xfdd1) {
            continue;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            part.append(QChar(c));
            part.append(QChar(s[++i]));
        } else if (c >= 0xd800 && c <= 0xdfff) {
            part.append(QChar(QChar::ReplacementCharacter));
        } else {
            part.append(QChar(c));
        }
    }
    if (!part.isEmpty())
        sinkText(part);
}

void Parser::sinkText(const QString &text)
{
    if (m_blockFinished) {
        m_sink.startBlock(m_runChr);
        m_blockFinished = false;
    }
    m_sink.text(text, m_runChr);
}

ParaInfo Parser::resolve(const ParaState &p) const
{
    ParaInfo info;
    info.para = p;
    if (p.ls > 0) {
        int listId = 0;
        bool found = false;
        for (const auto &o : m_overrides) {
            if (o.first == p.ls) {
                listId = o.second;
                found = true;
                break;
            }
        }
        const ListDef *def = nullptr;
        if (found) {
            for (const auto &l : m_lists) {
                if (l.id == listId) {
                    def = &l;
                    break;
                }
            }
        }
        if (def) {
            const int level = std::clamp(p.ilvl, 0, kMaxListLevels - 1);
            info.level = level;
            info.source = p.ls;
            if (def->levels.empty()) {
                info.list = ListKind::Decimal;
            } else {
                const ListLevelDef &lv =
                    def->levels[std::min<size_t>(size_t(level), def->levels.size() - 1)];
                info.list = kindFromNfc(lv.nfc);
                // \leveltext: a length character, then the text with the
                // number placeholders \'00..\'08.
                const QString t = lv.text.endsWith(QLatin1Char(';')) ? lv.text.chopped(1) : lv.text;
                if (info.list == ListKind::Disc && t.size() >= 2) {
                    info.list = bulletKind(t.at(1));
                } else if (info.list != ListKind::None) {
                    const qsizetype ph = t.indexOf(QChar(char16_t(level)), 1);
                    if (ph > 0) {
                        info.prefix = t.mid(1, ph - 1);
                        info.suffix = t.mid(ph + 1);
                        // Higher-level placeholders ("1.1.") are not shown
                        // by this editor; keep only the plain text.
                        info.prefix.removeIf([](QChar c) { return c.unicode() < 9; });
                        info.suffix.removeIf([](QChar c) { return c.unicode() < 9; });
                    } else {
                        info.suffix = QStringLiteral(".");
                    }
                }
            }
            if (info.list != ListKind::None)
                return info;
        }
    }
    if (p.pnKind != ListKind::None) {
        info.list = p.pnKind;
        // Rich-edit controls give nesting only as indentation: 720 twips is the
        // first level, each 360 more the next.
        info.level = std::clamp((p.left + 180) / kListIndentTwips - 2, 0, kMaxListLevels - 1);
        info.source = -1;
        if (p.pnKind >= ListKind::Decimal) {
            if (p.pnBefore)
                info.prefix = QString(QChar(p.pnBefore));
            if (p.pnAfter)
                info.suffix = QString(QChar(p.pnAfter));
        }
    } else {
        info.list = ListKind::None;
        info.level = 0;
        info.source = 0;
    }
    return info;
}

void Parser::paragraphEnd()
{
    // Called from emitBody too, where the run is already being delivered.
    if (m_runActive && m_runDest == Dest::Body)
        flushRun();
    m_cellTabs = 0;
    if (m_blockFinished)
        m_sink.startBlock(top().chr);
    m_sink.finishBlock(resolve(top().para), top().chr);
    m_blockFinished = true;
    m_lastParInTable = top().para.inTable;
}

void Parser::finish()
{
    flushRun();
    if (m_stack.empty())
        return;
    if (!m_blockFinished)
        m_sink.finishLast(resolve(top().para), top().chr);
    else if (m_keepFinalBreak)
        m_sink.startBlock(top().chr);
    m_blockFinished = false;
    m_done = true;
}

void Parser::finishFont()
{
    flushRun();
    if (m_fontPending) {
        QString name = m_fontName.trimmed();
        if (!m_tables.fonts.contains(m_fontNumber) && m_tables.fonts.size() < kMaxFonts)
            m_tables.fonts.insert(m_fontNumber, Font{name, m_fontCp});
    }
    m_fontPending = false;
    m_fontName.clear();
}

void Parser::commitColour()
{
    if (int(m_tables.colours.size()) < kMaxColours) {
        if (m_colourSet)
            m_tables.colours.push_back(Rgb{uint8_t(m_red), uint8_t(m_green), uint8_t(m_blue)});
        else
            m_tables.colours.push_back(std::nullopt);
    }
    m_red = m_green = m_blue = 0;
    m_colourSet = false;
}

void Parser::openGroup()
{
    if (m_stack.empty()) {
        // Text without \fs is at RTF's own default size, not at the size
        // of whatever document it goes into.
        m_stack.emplace_back();
        m_stack.back().chr.halfPoints = kDefaultHalfPoints;
        return;
    }
    if (int(m_stack.size()) >= kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    flushRun();
    Group g = top();
    g.hasUd = false;
    if (g.dest == Dest::Upr) {
        // {\upr{ansi form}{\*\ud{unicode form}}}: only the \ud form is read.
        g.hasUd = true;
        g.udTarget = top().udTarget;
        g.dest = Dest::Skip;
    }
    m_stack.push_back(g);
}

void Parser::closeGroup()
{
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1) {
        // The outermost group closes: the document ends here, whatever follows.
        finish();
        m_stack.clear();
        m_done = true;
        return;
    }
    flushRun();
    const Group popped = m_stack.back();
    m_stack.pop_back();
    Group &parent = top();
    switch (popped.dest) {
    case Dest::FontTable:
        if (m_fontPending && parent.dest != Dest::FontTable)
            finishFont();
        else if (m_fontPending && !m_fontName.trimmed().isEmpty())
            finishFont();
        break;
    case Dest::ColourTable:
        if (parent.dest != Dest::ColourTable && m_colourSet)
            commitColour();
        break;
    case Dest::Pn:
        if (parent.dest != Dest::Pn) {
            parent.para.pnKind = popped.para.pnKind;
            parent.para.pnBefore = popped.para.pnBefore;
            parent.para.pnAfter = popped.para.pnAfter;
        }
        break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        if (parent.dest == Dest::Pn) {
            const QString t = m_pnText.trimmed();
            const char16_t c = t.isEmpty() ? 0 : t.at(0).unicode();
            if (popped.dest == Dest::PnTextBefore) {
                parent.para.pnBefore = c;
                if (parent.para.pnKind == ListKind::Disc && c)
                    parent.para.pnKind = bulletKind(QChar(c));
            } else {
                parent.para.pnAfter = c;
            }
        }
        m_pnText.clear();
        break;
    case Dest::FieldInst:
        if (parent.dest != Dest::FieldInst) {
            // HYPERLINK "target" [\l "anchor"]
            QString inst = m_fieldInst.trimmed();
            m_fieldInst.clear();
            if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
                inst = inst.mid(9).trimmed();
                const bool local = inst.startsWith(QLatin1String("\\l"));
                if (local)
                    inst = inst.mid(2).trimmed();
                QString target;
                if (inst.startsWith(QLatin1Char('"'))) {
                    const qsizetype close = inst.indexOf(QLatin1Char('"'), 1);
                    target = close > 0 ? inst.mid(1, close - 1) : inst.mid(1);
                } else {
                    target = inst.section(QLatin1Char(' '), 0, 0);
                }
                if (local)
                    target.prepend(QLatin1Char('#'));
                if (!target.isEmpty() && m_tables.links.size() < 65536) {
                    m_tables.links.push_back(target);
                    parent.chr.link = int(m_tables.links.size()) - 1;
                }
            }
        }
        break;
    case Dest::ListOverride:
        if (parent.dest != Dest::ListOverride) {
            if (m_overrides.size() < size_t(kMaxLists))
                m_overrides.emplace_back(m_overrideLs, m_overrideId);
            m_overrideLs = m_overrideId = 0;
        }
        break;
    default:
        break;
    }
}

// A picture of the body goes to the sink as one character, its data read in
// one step up to the group's end; anywhere else the group is skipped.
const char *Parser::pictureGroup(const char *word, const char *p)
{
    Group &g = top();
    if (g.dest != Dest::Body || g.chr.hidden || m_stack.size() <= 1) {
        setDest(Dest::Skip);
        return p;
    }
    const char *close = groupClose(p, m_end);
    if (m_cellTabs > 0 && prepareRun())
        flushRun(); // the tabs of the cells before it
    flushRun();
    if (m_blockFinished) {
        m_sink.startBlock(g.chr);
        m_blockFinished = false;
    }
    m_sink.picture(readPicture(word, close, m_sink.wantsPictureData), g.chr);
    return close;
}

void Parser::text(const char *begin, const char *end)
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Skip:
    case Dest::Upr:
        return;
    case Dest::FontTable:
        for (const char *p = begin; p < end; ++p) {
            if (*p == ';') {
                finishFont();
            } else {
                m_fontPending = true;
                appendByte(*p);
            }
        }
        return;
    case Dest::ColourTable:
        for (const char *p = begin; p < end; ++p) {
            if (*p == ';')
                commitColour();
        }
        return;
    default:
        if (prepareRun())
            m_bytes.append(begin, end - begin);
        return;
    }
}

bool Parser::skippedGroupWord(std::string_view name)
{
    Group &g = top();
    if (g.dest != Dest::Skip && g.dest != Dest::Upr)
        return false;
    // Only \ud can bring a skipped group back: the Unicode alternative of
    // {\upr ...}.
    if (g.hasUd && name == "ud")
        g.dest = g.udTarget;
    return true;
}

void Parser::escapedByte(uchar byte, bool fromHex)
{
    const Dest d = top().dest;
    if (d == Dest::FontTable)
        m_fontPending = true;
    if (!fromHex || d != Dest::ColourTable)
        appendByte(char(byte));
}

void Parser::keyword(const Keyword &k, bool hasParam, long long param)
{
    Group &g = top();
    const bool on = !hasParam || param != 0;
    const int value = int(std::clamp<long long>(param, INT_MIN, INT_MAX));
    switch (k.kw) {
    // ---- destinations
    case Kw::Fonttbl:
        flushRun();
        g.dest = Dest::FontTable;
        break;
    case Kw::Colortbl:
        g.dest = Dest::ColourTable;
        m_colourSet = false;
        break;
    case Kw::SkipDest:
        flushRun();
        g.dest = Dest::Skip;
        break;
    case Kw::Pn:
        g.dest = g.dest == Dest::Body ? Dest::Pn : Dest::Skip;
        if (g.dest == Dest::Pn) {
            g.para.pnKind = ListKind::Decimal;
            g.para.pnBefore = g.para.pnAfter = 0;
        }
        break;
    case Kw::Pntxtb:
    case Kw::Pntxta:
        if (g.dest == Dest::Pn) {
            g.dest = k.kw == Kw::Pntxtb ? Dest::PnTextBefore : Dest::PnTextAfter;
            m_pnText.clear();
        } else {
            g.dest = Dest::Skip;
        }
        break;
    case Kw::Fldinst:
        flushRun();
        g.dest = g.dest == Dest::Body ? Dest::FieldInst : Dest::Skip;
        m_fieldInst.clear();
        break;
    case Kw::Fldrslt:
    case Kw::Field:
        break;
    case Kw::Listtable:
        g.dest = Dest::ListTable;
        break;
    case Kw::List:
        if (g.dest == Dest::ListTable) {
            g.dest = Dest::List;
            if (m_lists.size() < size_t(kMaxLists))
                m_lists.emplace_back();
            else
                g.dest = Dest::Skip;
        }
        break;
    case Kw::Listlevel:
        if (g.dest == Dest::List && !m_lists.empty()) {
            g.dest = Dest::ListLevel;
            auto &levels = m_lists.back().levels;
            if (levels.size() < size_t(kMaxListLevels))
                levels.emplace_back();
            else
                g.dest = Dest::Skip;
        }
        break;
    case Kw::Leveltext:
        if (g.dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty()) {
            g.dest = Dest::ListLevelText;
            m_lists.back().levels.back().text.clear();
        } else {
            g.dest = Dest::Skip;
        }
        break;
    case Kw::Listoverridetable:
        g.dest = Dest::ListOverrideTable;
        break;
    case Kw::Listoverride:
        if (g.dest == Dest::ListOverrideTable) {
            g.dest = Dest::ListOverride;
            m_overrideLs = m_overrideId = 0;
        }
        break;
    case Kw::Upr:
        flushRun();
        g.udTarget = g.dest;
        g.dest = Dest::Upr;
        break;
    case Kw::Ud:
        if (g.hasUd)
            g.dest = g.udTarget;
        break;
    case Kw::Bin:
    case Kw::Pict:
        break; // handled while tokenising
    case Kw::Shppict:
        break; // {\*\shppict{\pict ...}}: the picture inside is read

    // ---- document
    case Kw::Rtf:
        break;
    case Kw::Ansi:
        if (!m_codePageSet)
            m_tables.codePage = 1252;
        break;
    case Kw::Mac:
        if (!m_codePageSet)
            m_tables.codePage = 10000;
        break;
    case Kw::Pc:
        if (!m_codePageSet)
            m_tables.codePage = 437;
        break;
    case Kw::Pca:
        if (!m_codePageSet)
            m_tables.codePage = 850;
        break;
    case Kw::Ansicpg:
        if (hasParam && value > 0 && value < 100000 && RtfCodePage::isSupported(value)) {
            m_tables.codePage = value;
            m_codePageSet = true;
        }
        break;
    case Kw::Deff:
        m_tables.defaultFont = value;
        break;

    // ---- text
    case Kw::Par:
        if (g.dest == Dest::Body)
            paragraphEnd();
        break;
    case Kw::Line:
        appendUnicode(QChar::LineSeparator);
        break;
    case Kw::Tab:
        appendUnicode('\t');
        break;
    case Kw::Cell:
        if (g.dest == Dest::Body) {
            flushRun();
            // Cells of a row are shown as one paragraph with tabs between
            // them, so a paragraph end that closes a cell is taken back; the
            // sinks have not opened the next paragraph yet.
            if (m_blockFinished && m_lastParInTable)
                m_blockFinished = false;
            if (m_cellTabs < 1024)
                ++m_cellTabs;
        }
        break;
    case Kw::Row:
        if (g.dest == Dest::Body) {
            m_cellTabs = 0;
            paragraphEnd();
        }
        break;
    case Kw::U: {
        if (!hasParam)
            break;
        // A signed 16-bit UTF-16 unit; some writers give whole code points.
        long long v = param;
        if (v < 0)
            v += 65536;
        char32_t ch = 0xfffd;
        if (v >= 0 && v <= 0x10ffff && !(v > 0xffff && v < 0x10000))
            ch = char32_t(v);
        appendUnicode(ch);
        m_skip = g.uc;
        break;
    }
    case Kw::Uc:
        g.uc = std::clamp(value, 0, kMaxUnicodeSkip);
        break;
    case Kw::Symbol:
        appendUnicode(k.symbol);
        break;

    // ---- character format
    case Kw::Plain:
        g.chr = CharState{};
        g.chr.halfPoints = kDefaultHalfPoints;
        break;
    case Kw::B:
        g.chr.bold = on;
        break;
    case Kw::I:
        g.chr.italic = on;
        break;
    case Kw::Ul:
        g.chr.underline = on;
        break;
    case Kw::Ulnone:
        g.chr.underline = false;
        break;
    case Kw::Strike:
        g.chr.strike = on;
        break;
    case Kw::Fs:
        g.chr.halfPoints = hasParam ? std::clamp(value, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
    case Kw::F:
        if (g.dest == Dest::FontTable) {
            if (m_fontPending)
                finishFont();
            m_fontNumber = value;
            m_fontCp = 0;
            m_fontPending = true;
            m_fontName.clear();
        } else {
            g.chr.font = value;
        }
        break;
    case Kw::Cf:
        g.chr.fg = value;
        break;
    case Kw::Highlight:
    case Kw::Cb:
        g.chr.bg = value;
        break;
    case Kw::Super:
        g.chr.vAlign = on ? 1 : 0;
        break;
    case Kw::Sub:
        g.chr.vAlign = on ? 2 : 0;
        break;
    case Kw::Nosupersub:
        g.chr.vAlign = 0;
        break;
    case Kw::Up:
        g.chr.vAlign = on ? 1 : 0;
        break;
    case Kw::Dn:
        g.chr.vAlign = on ? 2 : 0;
        break;
    case Kw::V:
        g.chr.hidden = on;
        break;

    // ---- paragraph format
    case Kw::Pard:
        g.para = ParaState{};
        break;
    case Kw::Ql:
        g.para.align = 0;
        break;
    case Kw::Qr:
        g.para.align = 1;
        break;
    case Kw::Qc:
        g.para.align = 2;
        break;
    case Kw::Qj:
        g.para.align = 3;
        break;
    case Kw::Li:
        g.para.left = clampTwips(param);
        break;
    case Kw::Ri:
        g.para.right = clampTwips(param);
        break;
    case Kw::Fi:
        g.para.first = clampTwips(param);
        break;
    case Kw::Sb:
        g.para.before = clampTwips(param);
        break;
    case Kw::Sa:
        g.para.after = clampTwips(param);
        break;
    case Kw::Sl:
        g.para.lineSpacing = clampTwips(param);
        g.para.lineMultiple = false;
        break;
    case Kw::Slmult:
        g.para.lineMultiple = on;
        break;
    case Kw::Ls:
        if (g.dest == Dest::ListOverride)
            m_overrideLs = value;
        else
            g.para.ls = value;
        break;
    case Kw::Ilvl:
        g.para.ilvl = value;
        break;
    case Kw::Intbl:
        g.para.inTable = on;
        break;

    // ---- tables
    case Kw::Fcharset:
        if (g.dest == Dest::FontTable && m_fontCp == 0) {
            const int cp = RtfCodePage::fromCharset(value);
            m_fontCp = cp > 0 && RtfCodePage::isSupported(cp) ? cp : 0;
        }
        break;
    case Kw::Cpg:
        if (g.dest == Dest::FontTable && value > 0 && value < 100000
            && RtfCodePage::isSupported(value))
            m_fontCp = value;
        break;
    case Kw::Red:
        m_red = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    case Kw::Green:
        m_green = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    case Kw::Blue:
        m_blue = std::clamp(value, 0, 255);
        m_colourSet = true;
        break;
    case Kw::Pnlvlblt:
        if (g.dest == Dest::Pn)
            g.para.pnKind = ListKind::Disc;
        break;
    case Kw::Pnlvlbody:
    case Kw::Pnlvl:
        break;
    case Kw::Pnlvlcont:
        if (g.dest == Dest::Pn)
            g.para.pnKind = ListKind::None;
        break;
    case Kw::Pndec:
    case Kw::Pnucltr:
    case Kw::Pnlcltr:
    case Kw::Pnucrm:
    case Kw::Pnlcrm:
        if (g.dest == Dest::Pn && g.para.pnKind != ListKind::Disc) {
            g.para.pnKind = k.kw == Kw::Pndec     ? ListKind::Decimal
                          : k.kw == Kw::Pnucltr   ? ListKind::UpperAlpha
                          : k.kw == Kw::Pnlcltr   ? ListKind::LowerAlpha
                          : k.kw == Kw::Pnucrm    ? ListKind::UpperRoman
                                                  : ListKind::LowerRoman;
        }
        break;
    case Kw::Listid:
        if (g.dest == Dest::List && !m_lists.empty())
            m_lists.back().id = value;
        else if (g.dest == Dest::ListOverride)
            m_overrideId = value;
        break;
    case Kw::Levelnfc:
        if (g.dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().nfc = value;
        break;
    }
}

void Parser::runRtf(QByteArrayView data)
{
    const char *p = data.data();
    m_end = p + data.size();
    tokenize(p);
    if (!m_done)
        finish();
}

void Parser::runPlain(QByteArrayView data)
{
    m_stack.emplace_back();
    const QString text = LegacyText::decode(data.toByteArray());
    m_runChr = CharState{};
    emitBody(text);
    finish();
}

} // namespace

void parse(QByteArrayView data, Sink &sink, bool keepFinalBreak)
{
    Parser parser(sink, keepFinalBreak);
    if (data.startsWith("{\\rtf"))
        parser.runRtf(data);
    else
        parser.runPlain(data);
}

namespace {

// The text-only scanner. It follows the parser's tokenising, group, skip and
// destination rules step by step, but keeps only what decides which characters
// reach the body: the destination, \ucN, hidden text, the font (for its code
// page) and the font table's code pages. It has no runs: characters go straight
// into the result. Where the parser's runs would make a difference (two-byte
// code pages, line ends and surrogates inside text, table cells) or where it
// would need the list tables or {\upr}, it gives up and the caller uses the
// parser.
class TextScanner : Tokenizer<TextScanner> {
    friend class Tokenizer<TextScanner>;

public:
    explicit TextScanner(QString &out) : m_out(out) {}
    bool run(QByteArrayView data);

private:
    enum class D : uint8_t { Body, Skip, FontTable, ColourTable, Pn, PnText, FieldInst };
    struct G {
        int font = -1;
        uint8_t uc = 1;
        D dest = D::Body;
        bool hidden = false;
    };
    struct ByteTable {
        int codePage = -1;
        bool doubleByte = false;
        std::array<char16_t, 128> high{};
    };
    struct GiveUp {};

    G &top() { return m_stack[m_depth - 1]; }
    // What the tokenizer's tokens mean here.
    void openGroup();
    void closeGroup();
    void tab()
    {
        if (top().dest == D::Body)
            appendUnicode('\t');
    }
    bool skippedGroupWord(std::string_view) { return top().dest == D::Skip; }
    void skipGroup() { top().dest = D::Skip; }
    bool escapesOnlySkip() { return top().dest != D::FontTable && top().dest != D::ColourTable; }
    void escapedByte(uchar byte, bool fromHex)
    {
        const D d = top().dest;
        if (d == D::FontTable)
            m_fontPending = true;
        if (!fromHex || d != D::ColourTable)
            appendByte(byte);
    }
    void lineBreakWord()
    {
        if (top().dest == D::Body)
            paragraphEnd();
    }
    void keyword(const Keyword &k, bool hasParam, long long param);
    const char *pictureGroup(const char *word, const char *p)
    {
        (void)word;
        if (top().dest != D::Body || top().hidden || m_depth <= 1) {
            top().dest = D::Skip;
            return p;
        }
        // As the parser: one character, the data passed over in one step.
        put(QChar::ObjectReplacementCharacter);
        return groupClose(p, m_end);
    }
    void text(const char *begin, const char *end);
    void appendByte(uchar byte);
    [[gnu::always_inline]] inline void appendUnicode(char32_t ch);
    [[gnu::always_inline]] inline void put(char16_t c);
    void paragraphEnd();
    void finishFont();
    const ByteTable &tableFor(const G &g);
    bool bodyText() { const G &g = top(); return g.dest == D::Body && !g.hidden; }

    QString &m_out;
    char16_t *m_dst = nullptr;
    std::array<G, kMaxGroupDepth> m_stack;
    int m_depth = 0;
    bool m_breakPending = false; // a paragraph ended; its break shows once more follows

    // The tables that decide code pages.
    QHash<int, int> m_fonts; // font number -> code page (0: the document's)
    int m_defaultFont = -1;
    int m_codePage = 1252;
    bool m_codePageSet = false;
    int m_fontNumber = 0;
    int m_fontCp = 0;
    bool m_fontPending = false;
    ByteTable m_table;
};

const TextScanner::ByteTable &TextScanner::tableFor(const G &g)
{
    const int number = g.font >= 0 ? g.font : m_defaultFont;
    int cp = m_codePage;
    const auto it = m_fonts.constFind(number);
    if (it != m_fonts.constEnd() && *it > 0)
        cp = *it;
    if (m_table.codePage != cp) {
        // The parser decodes through RtfCodePage; so does this table.
        m_table.codePage = cp;
        const bool supported = RtfCodePage::isSupported(cp);
        m_table.doubleByte = supported && (cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361);
        if (!m_table.doubleByte) {
            for (int b = 0x80; b <= 0xff; ++b) {
                const char byte = char(b);
                QString one;
                RtfCodePage::decodeAppend(cp, QByteArrayView(&byte, 1), one);
                m_table.high[size_t(b - 0x80)] = one.size() == 1 ? one.at(0).unicode() : char16_t(0xfffd);
                if (one.size() != 1)
                    throw GiveUp{};
            }
        }
    }
    return m_table;
}

void TextScanner::put(char16_t c)
{
    if (c == 0 || c == 0xfdd0 || c == 0xfdd1)
        return; // the parser drops them wherever they stand
    if (c == '\r' || c == '\n' || c == 0x2029 || (c >= 0xd800 && c <= 0xdfff))
        throw GiveUp{}; // line ends and surrogates depend on the parser's runs
    if (m_breakPending) {
        *m_dst++ = QChar::ParagraphSeparator;
        m_breakPending = false;
    }
    *m_dst++ = c;
}

void TextScanner::paragraphEnd()
{
    if (m_breakPending)
        *m_dst++ = QChar::ParagraphSeparator;
    m_breakPending = true;
}

void TextScanner::appendByte(uchar byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (!bodyText())
        return;
    if (byte < 0x80) {
        put(byte);
        return;
    }
    const ByteTable &t = tableFor(top());
    if (t.doubleByte)
        throw GiveUp{};
    put(t.high[byte - 0x80]);
}

void TextScanner::appendUnicode(char32_t ch)
{
    if (!bodyText())
        return;
    if (ch > 0xffff) {
        if (m_breakPending) {
            *m_dst++ = QChar::ParagraphSeparator;
            m_breakPending = false;
        }
        *m_dst++ = QChar::highSurrogate(ch);
        *m_dst++ = QChar::lowSurrogate(ch);
        return;
    }
    put(char16_t(ch));
}

void TextScanner::finishFont()
{
    if (m_fontPending && !m_fonts.contains(m_fontNumber) && m_fonts.size() < kMaxFonts)
        m_fonts.insert(m_fontNumber, m_fontCp);
    m_fontPending = false;
}

void TextScanner::text(const char *begin, const char *end)
{
    G &g = top();
    switch (g.dest) {
    case D::Body: {
        if (g.hidden)
            return;
        const char *p = begin;
        if (p < end && uchar(*p) < 0x80)
            put(uchar(*p++)); // the pending break, and the first character
        // The rest of the ASCII run as it stands, sixteen or eight bytes at a
        // time. (The buffer holds a character for every byte of the entry.)
        char16_t *dst = m_dst;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(v))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(v, zero));
            dst += 16;
            p += 16;
        }
#endif
        while (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            if (v & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                dst[i] = char16_t(uchar(p[i]));
            dst += 8;
            p += 8;
        }
        while (p < end && uchar(*p) < 0x80)
            *dst++ = char16_t(uchar(*p++));
        m_dst = dst;
        for (; p < end; ++p)
            appendByte(uchar(*p));
        return;
    }
    case D::FontTable:
        for (const char *p = begin; p < end; ++p) {
            if (*p == ';')
                finishFont();
            else
                m_fontPending = true;
        }
        return;
    default:
        return;
    }
}

void TextScanner::openGroup()
{
    if (m_depth == 0) {
        m_stack[0] = G{};
        m_depth = 1;
    } else if (m_depth >= kMaxGroupDepth) {
        throw GiveUp{};
    } else {
        m_stack[size_t(m_depth)] = m_stack[size_t(m_depth - 1)];
        ++m_depth;
    }
}

void TextScanner::closeGroup()
{
    if (m_depth <= 1) {
        m_done = true;
        return;
    }
    const G popped = top();
    --m_depth;
    if (popped.dest == D::FontTable && m_fontPending) {
        if (top().dest != D::FontTable)
            finishFont();
        else
            throw GiveUp{}; // the parser then asks whether the name is blank
    }
}

void TextScanner::keyword(const Keyword &k, bool hasParam, long long param)
{
    G &g = top();
    const bool on = !hasParam || param != 0;
    const int value = int(std::clamp<long long>(param, INT_MIN, INT_MAX));
    switch (k.kw) {
    case Kw::Fonttbl:
        g.dest = D::FontTable;
        break;
    case Kw::Colortbl:
        g.dest = D::ColourTable;
        break;
    case Kw::SkipDest:
        g.dest = D::Skip;
        break;
    case Kw::Pn:
        g.dest = g.dest == D::Body ? D::Pn : D::Skip;
        break;
    case Kw::Pntxtb:
    case Kw::Pntxta:
        g.dest = g.dest == D::Pn ? D::PnText : D::Skip;
        break;
    case Kw::Fldinst:
        g.dest = g.dest == D::Body ? D::FieldInst : D::Skip;
        break;
    case Kw::Leveltext:
        // Outside a list level (the only place the scanner meets it).
        g.dest = D::Skip;
        break;
    case Kw::Listtable:
    case Kw::Listoverridetable:
    case Kw::Upr:
        throw GiveUp{};
    case Kw::Ansi:
        if (!m_codePageSet)
            m_codePage = 1252;
        break;
    case Kw::Mac:
        if (!m_codePageSet)
            m_codePage = 10000;
        break;
    case Kw::Pc:
        if (!m_codePageSet)
            m_codePage = 437;
        break;
    case Kw::Pca:
        if (!m_codePageSet)
            m_codePage = 850;
        break;
    case Kw::Ansicpg:
        if (hasParam && value > 0 && value < 100000 && RtfCodePage::isSupported(value)) {
            m_codePage = value;
            m_codePageSet = true;
        }
        break;
    case Kw::Deff:
        m_defaultFont = value;
        break;
    case Kw::Par:
        if (g.dest == D::Body)
            paragraphEnd();
        break;
    case Kw::Line:
        appendUnicode(QChar::LineSeparator);
        break;
    case Kw::Tab:
        appendUnicode('\t');
        break;
    case Kw::Cell:
    case Kw::Row:
        if (g.dest == D::Body)
            throw GiveUp{};
        break;
    case Kw::U: {
        if (!hasParam)
            break;
        long long v = param;
        if (v < 0)
            v += 65536;
        const char32_t ch = v >= 0 && v <= 0x10ffff ? char32_t(v) : char32_t(0xfffd);
        appendUnicode(ch);
        m_skip = g.uc;
        break;
    }
    case Kw::Uc:
        g.uc = uint8_t(std::clamp(value, 0, kMaxUnicodeSkip));
        break;
    case Kw::Symbol:
        appendUnicode(k.symbol);
        break;
    case Kw::Plain:
        g.font = -1;
        g.hidden = false;
        break;
    case Kw::F:
        if (g.dest == D::FontTable) {
            if (m_fontPending)
                finishFont();
            m_fontNumber = value;
            m_fontCp = 0;
            m_fontPending = true;
        } else {
            g.font = value;
        }
        break;
    case Kw::V:
        g.hidden = on;
        break;
    case Kw::Fcharset:
        if (g.dest == D::FontTable && m_fontCp == 0) {
            const int cp = RtfCodePage::fromCharset(value);
            m_fontCp = cp > 0 && RtfCodePage::isSupported(cp) ? cp : 0;
        }
        break;
    case Kw::Cpg:
        if (g.dest == D::FontTable && value > 0 && value < 100000 && RtfCodePage::isSupported(value))
            m_fontCp = value;
        break;
    default:
        // Formats, list levels and colours: they change no character.
        break;
    }
}

bool TextScanner::run(QByteArrayView data)
{
    // Every character of the result comes from at least one byte: the text is
    // made in a buffer of the thread, reused from entry to entry, and the
    // result takes exactly its length.
    thread_local std::vector<char16_t> buffer;
    if (buffer.size() < size_t(data.size()))
        buffer.resize(size_t(data.size()));
    m_dst = buffer.data();
    char16_t *const start = m_dst;
    const char *p = data.data();
    m_end = p + data.size();
    try {
        tokenize(p);
    } catch (const GiveUp &) {
        m_out.clear();
        return false;
    }
    m_out = QString(reinterpret_cast<const QChar *>(start), m_dst - start);
    return true;
}

} // namespace

bool scanPlainText(QByteArrayView data, QString &out)
{
    if (!data.startsWith("{\\rtf"))
        return false;
    TextScanner scanner(out);
    return scanner.run(data);
}

} // namespace RtfParse
