// The search text of RTF: the plain text of the documents that rich-edit
// controls and this writer produce, made by a scanner that keeps no formats and
// no runs. Find reads every entry of the diary through it.

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfParser.h"
#include "platform/rtf/RtfTokenizer.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <vector>

namespace RtfParse {

namespace {

using namespace RtfFormat;

constexpr uint64_t kBinPacked = uint64_t('b') | uint64_t('i') << 8 | uint64_t('n') << 16;

// The font table's code pages: a document names a handful of fonts, kept in
// a small array looked through in order; a table of more goes on in a hash.
class FontCodePages {
public:
    const int *find(int font) const
    {
        for (int k = 0; k < m_count; ++k) {
            if (m_small[size_t(k)].first == font)
                return &m_small[size_t(k)].second;
        }
        if (m_more.isEmpty())
            return nullptr;
        const auto it = m_more.constFind(font);
        return it == m_more.constEnd() ? nullptr : &*it;
    }
    void insert(int font, int codePage) // font not there yet
    {
        if (m_count < int(m_small.size()))
            m_small[size_t(m_count++)] = {font, codePage};
        else
            m_more.insert(font, codePage);
    }
    qsizetype size() const { return m_count + m_more.size(); }

private:
    std::array<std::pair<int, int>, 16> m_small;
    int m_count = 0;
    QHash<int, int> m_more;
};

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
    explicit TextScanner(QString &out) : m_out(out) { }
    bool run(QByteArrayView data);

private:
    enum class D : uint8_t { Body, Skip, FontTable, ColourTable, Pn, PnText, FieldInst };
    // No member initializers: the stack of 512 groups is left as it is
    // until a group opens (kDocument for the first).
    struct G {
        int font;
        uint8_t uc;
        D dest;
        bool hidden;
    };
    static constexpr G kDocument{-1, 1, D::Body, false};
    struct ByteTable {
        int codePage = -1;
        bool doubleByte = false;
        std::array<char16_t, 128> high; // filled when codePage is set
    };
    struct GiveUp { };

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
            m_font.pending = true;
        if (!fromHex || d != D::ColourTable)
            appendByte(byte);
    }
    void paragraphWord()
    {
        if (top().dest == D::Body)
            paragraphEnd();
    }
    int unicodeSkip() { return top().uc; }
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
    [[gnu::always_inline]] inline const char *fastControlWord(const char *p);
    [[gnu::always_inline]] inline const char *skipFallback(const char *q);
    const char *unicodeRun(const char *q);
    void appendByte(uchar byte);
    [[gnu::always_inline]] inline void appendUnicode(char32_t ch);
    [[gnu::always_inline]] inline void put(char16_t c);
    void paragraphEnd();
    void finishFont();
    const ByteTable &tableFor(const G &g);
    bool bodyText()
    {
        const G &g = top();
        return g.dest == D::Body && !g.hidden;
    }

    QString &m_out;
    char16_t *m_dst = nullptr;
    std::array<G, kMaxGroupDepth> m_stack;
    int m_depth = 0;
    bool m_breakPending = false; // a paragraph ended; its break shows once more follows

    // The tables that decide code pages.
    FontCodePages m_fonts; // font number -> code page (0: the document's)
    int m_defaultFont = -1;
    int m_codePage = 1252;
    bool m_codePageSet = false;
    FontEntry m_font;
    ByteTable m_table;
};

const TextScanner::ByteTable &TextScanner::tableFor(const G &g)
{
    const int number = g.font >= 0 ? g.font : m_defaultFont;
    int cp = m_codePage;
    if (const int *found = m_fonts.find(number); found && *found > 0)
        cp = *found;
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

// How many digits lead the eight bytes at p (8: eight or more), with no
// branch on their number, which varies from word to word.
[[gnu::always_inline]] inline int leadingDigits(const char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t a = v ^ 0x3030303030303030ull; // digits: 0 to 9
    // The top bit of every byte that is no digit (over 9 once 0x76 is added
    // to its low seven bits, or 0x80 and up already); no carry between bytes.
    const uint64_t notDigit = (((a & 0x7f7f7f7f7f7f7f7full) + 0x7676767676767676ull) | a) & 0x8080808080808080ull;
    return notDigit ? __builtin_ctzll(notDigit) >> 3 : 8;
}

// The value of the n digits (1 to 7) at p: moved to the top bytes behind
// leading zeros, then joined in pairs, fours and eights.
inline long long digitsValue(const char *p, int n)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    uint64_t d = (v ^ 0x3030303030303030ull) << (8 * (8 - n));
    d = (d * 10 + (d >> 8)) & 0x00ff00ff00ff00ffull;
    d = (d * (1 + (100ull << 16)) >> 16) & 0x0000ffff0000ffffull;
    return (long long)((d * (1 + (10000ull << 32))) >> 32);
}

// The words keyword() passes over (formats, colours, list levels) and that
// are neither words of characters nor \pict: the scanner needs neither their
// parameter nor a call. Kept to keyword()'s cases.
constexpr bool changesNothing(Kw kw)
{
    switch (kw) {
    case Kw::Fonttbl:
    case Kw::Colortbl:
    case Kw::SkipDest:
    case Kw::Pn:
    case Kw::Pntxtb:
    case Kw::Pntxta:
    case Kw::Fldinst:
    case Kw::Leveltext:
    case Kw::Listtable:
    case Kw::Listoverridetable:
    case Kw::Upr:
    case Kw::Deff:
    case Kw::Cell:
    case Kw::Row:
    case Kw::Uc:
    case Kw::Plain:
    case Kw::F:
    case Kw::V:
    case Kw::Pict: return false;
    default: return !isCharacterWord(kw) && !isCodePageWord(kw);
    }
}

constexpr std::array<bool, 256> makeChangesNothing()
{
    std::array<bool, 256> t{};
    for (int k = 0; k < 256; ++k)
        t[size_t(k)] = changesNothing(Kw(k));
    return t;
}
constexpr std::array<bool, 256> kChangesNothing = makeChangesNothing();

// A control word of up to eight letters and up to seven digits, outside a
// fallback and a "\*" group, far enough from the end for the wide reads: what
// controlWord() does with it, with less asked per word, as the commonest words
// of a document come so (\uN before every character of a script the code page
// lacks, and the format words). Anything else goes to controlWord(). p: just
// past the backslash.
const char *TextScanner::fastControlWord(const char *p)
{
#if defined(__SSE2__)
    if (m_end - p < 32 || m_skip > 0 || m_ignorable)
        return controlWord(p);
    // The word's letters, sign, digits and delimiting space, all measured in
    // the sixteen bytes at p: where the word ends hangs on one read.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const unsigned letters = unsigned(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)))));
    const unsigned digitBits = unsigned(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)))));
    const unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    const unsigned dashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
    const size_t length = size_t(__builtin_ctz(~letters));
    if (length == 0 || length > 8)
        return controlWord(p); // a control symbol, or a long word
    const bool negative = (dashes >> length) & (digitBits >> (length + 1)) & 1u;
    const unsigned start = unsigned(length) + negative;
    const int n = __builtin_ctz(~(digitBits >> start));
    if (n > 7 || start + unsigned(n) > 15)
        return controlWord(p); // a long parameter, or one that may go on past the sixteen bytes
    const char *const digits = p + start;
    const char *q = digits + n + ((spaces >> (start + unsigned(n))) & 1u);
    uint64_t packed;
    std::memcpy(&packed, p, 8);
    if (length < 8)
        packed &= (uint64_t(1) << (8 * length)) - 1;
#else
    if (m_end - p < 32 || !isLetter(*p) || m_skip > 0 || m_ignorable)
        return controlWord(p);
    uint64_t packed;
    const size_t length = controlWordLetters(p, m_end, packed);
    if (length > 8)
        return controlWord(p);
    const char *q = p + length;
    const bool negative = q[0] == '-' && isDigit(q[1]);
    const char *const digits = q + negative;
    const int n = leadingDigits(digits);
    if (n > 7)
        return controlWord(p); // a long parameter: the general reading clamps it
    q = digits + n;
    if (*q == ' ')
        ++q;
#endif
    if (length == 3 && packed == kBinPacked)
        return controlWord(p);
    if (top().dest == D::Skip)
        return q; // skippedGroupWord()
    const Keyword *k;
    if (packed == m_lastPacked) {
        k = m_lastKeyword;
    } else {
        k = findKeyword(std::string_view(p, length), packed);
        m_lastPacked = packed;
        m_lastKeyword = k;
    }
    if (!k || kChangesNothing[size_t(k->kw)])
        return q;
    const bool hasParam = n > 0;
    long long param = hasParam ? digitsValue(digits, n) : 0;
    if (negative)
        param = -param;
    if (k->kw == Kw::Pict)
        return pictureGroup(p - 1, q);
    if (k->kw == Kw::F && top().dest != D::FontTable) {
        top().font = int(param); // as keyword(), without the call: \f comes often
        return q;
    }
    if (isCharacterWord(k->kw))
        characterWord(*k, hasParam, param);
    else
        keyword(*k, hasParam, param);
    if (m_skip > 0 && escapesOnlySkip()) {
        q = skipFallback(q);
        if (k->kw == Kw::U && bodyText())
            q = unicodeRun(q);
    }
    return q;
}

// Whether q starts with "\\'", in one compare.
[[gnu::always_inline]] inline bool startsEscape(const char *q)
{
    constexpr char escape[2] = {'\\', '\''};
    uint16_t two, wanted;
    std::memcpy(&two, q, 2);
    std::memcpy(&wanted, escape, 2);
    return two == wanted;
}

// The escaped bytes of a fallback, which only count the skip down.
const char *TextScanner::skipFallback(const char *q)
{
    int skip = m_skip;
    while (skip > 0 && m_end - q >= 4 && startsEscape(q) && (hexValue(q[2]) | hexValue(q[3])) >= 0) {
        q += 4;
        --skip;
    }
    m_skip = skip;
    return q;
}

// Once \uN has given a character of body text and its fallback is passed, the
// next are mostly more of the same script: taken here one after another as
// long as they come as \uN (at most seven digits) with their whole fallback
// escaped. q: after the fallback.
const char *TextScanner::unicodeRun(const char *q)
{
    while (m_skip == 0 && m_end - q >= 32 && q[0] == '\\' && q[1] == 'u') {
        const char *d = q + 2;
        const bool negative = *d == '-';
        d += negative;
        const int n = leadingDigits(d);
        if (n == 0 || n > 7)
            break;
        const long long value = digitsValue(d, n);
        d += n;
        if (*d == ' ')
            ++d;
        appendUnicode(unicodeOf(negative ? -value : value));
        m_skip = top().uc;
        q = skipFallback(d);
    }
    return q;
}

void TextScanner::put(char16_t c)
{
    if (c >= 0x20 && c < 0xd800 && c != 0x2029) {
        // Nearly every character: none of those asked about below.
        if (m_breakPending) {
            *m_dst++ = QChar::ParagraphSeparator;
            m_breakPending = false;
        }
        *m_dst++ = c;
        return;
    }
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
    if (m_font.pending && !m_fonts.find(m_font.number) && m_fonts.size() < kMaxFonts)
        m_fonts.insert(m_font.number, m_font.codePage);
    m_font.pending = false;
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
                m_font.pending = true;
        }
        return;
    default: return;
    }
}

void TextScanner::openGroup()
{
    if (m_depth == 0) {
        m_stack[0] = kDocument;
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
    if (popped.dest == D::FontTable && m_font.pending) {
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
    if (isCodePageWord(k.kw)) {
        codePageWord(k.kw, hasParam, value, g.dest == D::FontTable, CodePages{m_codePage, m_codePageSet, m_font});
        return;
    }
    // A word given a case here must be one that changesNothing() names: the
    // others never come here from fastControlWord().
    switch (k.kw) {
    case Kw::Fonttbl: g.dest = D::FontTable; break;
    case Kw::Colortbl: g.dest = D::ColourTable; break;
    case Kw::SkipDest: g.dest = D::Skip; break;
    case Kw::Pn: g.dest = g.dest == D::Body ? D::Pn : D::Skip; break;
    case Kw::Pntxtb:
    case Kw::Pntxta: g.dest = g.dest == D::Pn ? D::PnText : D::Skip; break;
    case Kw::Fldinst: g.dest = g.dest == D::Body ? D::FieldInst : D::Skip; break;
    case Kw::Leveltext:
        // Outside a list level (the only place the scanner meets it).
        g.dest = D::Skip;
        break;
    case Kw::Listtable:
    case Kw::Listoverridetable:
    case Kw::Upr: throw GiveUp{};
    case Kw::Deff: m_defaultFont = value; break;
    case Kw::Cell:
    case Kw::Row:
        if (g.dest == D::Body)
            throw GiveUp{};
        break;
    case Kw::Uc: g.uc = uint8_t(std::clamp(value, 0, kMaxUnicodeSkip)); break;
    case Kw::Plain:
        g.font = -1;
        g.hidden = false;
        break;
    case Kw::F:
        if (g.dest == D::FontTable) {
            if (m_font.pending)
                finishFont();
            m_font = FontEntry{value, 0, true};
        } else {
            g.font = value;
        }
        break;
    case Kw::V: g.hidden = on; break;
    default:
        // Formats, list levels and colours: they change no character.
        break;
    }
}

bool TextScanner::run(QByteArrayView data)
{
    // Every character of the result comes from at least one byte: the text is
    // made in place in a string of the entry's length, which then gives back
    // what it did not use (the allocator shrinks it where it stands). A
    // buffer of the caller's that is large enough is used as it is.
    const bool reused = m_out.isDetached() && m_out.capacity() >= data.size();
    if (reused)
        m_out.resize(data.size());
    else
        m_out = QString(data.size(), Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(m_out.data());
    m_dst = start;
    const char *p = data.data();
    m_end = p + data.size();
    try {
        tokenize(p);
    } catch (const GiveUp &) {
        m_out.clear();
        return false;
    }
    m_out.truncate(m_dst - start);
    if (!reused)
        m_out.squeeze();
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

void rtfSearchText(QByteArrayView data, QString &out)
{
    if (!RtfParse::scanPlainText(data, out))
        out = rtfPlainText(data);
}

QString rtfSearchText(QByteArrayView data)
{
    QString text; // no buffer yet: made to the text's size
    rtfSearchText(data, text);
    return text;
}
