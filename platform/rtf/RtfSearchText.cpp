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
    QHash<int, int> m_fonts; // font number -> code page (0: the document's)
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
    if (m_font.pending && !m_fonts.contains(m_font.number) && m_fonts.size() < kMaxFonts)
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
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::Ansicpg:
    case Kw::Fcharset:
    case Kw::Cpg:
        codePageWord(k.kw, hasParam, value, g.dest == D::FontTable, CodePages{m_codePage, m_codePageSet, m_font});
        break;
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

QString rtfSearchText(QByteArrayView data)
{
    QString text;
    if (RtfParse::scanPlainText(data, text))
        return text;
    return rtfPlainText(data);
}
