/*
 * Parses RTF bytes, or plain text, into calls on a Sink: text runs with their character format,
 * paragraph ends with their resolved paragraph and list format, and pictures. Tokenizer<Parser>
 * reads the bytes and calls back into Parser for each group brace, control word, escape and
 * stretch of text. Each '{' pushes a copy of the current Group (character format, paragraph
 * format, destination), so whatever a group sets ends at its '}'. Text gathers in one run that is
 * decoded and handed on whenever its destination, code page or format changes. The font, colour,
 * list and link tables fill m_tables as they are read, and the sink sees them through a pointer.
 */
#include "platform/rtf/RtfParser.h"

#include "platform/LegacyText.h"
#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfTokenizer.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace RtfParse {

namespace {

using namespace RtfFormat;

// Where the text of a group goes.
enum class Dest : uint8_t {
    // Text shown in the document; only this destination reaches the sink's text, paragraph and
    // picture calls.
    Body,
    Skip,
    FontTable,
    ColourTable,
    // Old-style paragraph numbering {\pn ...}: its kind and the characters before and after the
    // number pass to the enclosing group's paragraph when the group closes.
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

// The state of one open group; openGroup() pushes a copy of the parent, so a format set inside a
// group is gone at its '}'.
struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Body;
    Dest udTarget = Dest::Skip; // what \ud switches to inside {\upr ...}
    bool hasUd = false;
    int uc = 1;
};

// Indents and spacing keep their sign but stay within ±kMaxTwips; \li99999 becomes 31680.
int clampTwips(long long v)
{
    return int(std::clamp<long long>(v, -kMaxTwips, kMaxTwips));
}

// The glyph of a bullet list picks its shape; any glyph not listed, including the usual round
// bullet, gives a disc.
ListKind bulletKind(QChar glyph)
{
    switch (glyph.unicode()) {
    case 'o':
    case 0x25cb:
    case 0x25e6: return ListKind::Circle;
    case 'n':
    case 0xa7:
    case 0x25a0:
    case 0x25aa:
    case 0xf0a7:
    case 0xf06e: return ListKind::Square;
    default: return ListKind::Disc;
    }
}

// \levelnfcN: 1 and 2 are Roman numerals, 3 and 4 letters, 23 a bullet, 255 no number; 0 and every
// other value give decimal numbers.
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

// The content of a picture group from its \pict word to the '}' that closes
// it: kind, sizes and, when wanted, the picture's bytes (hexadecimal digits or
// \binN data; nested groups such as {\*\blipuid} hold none of them).
Picture readPicture(const char *word, const char *close, bool wantData)
{
    Picture pic;
    QByteArray bytes;
    if (wantData)
        bytes.reserve((close - word) / 2);
    // Groups nested relative to the \pict word; words and hex digits count only at depth 0.
    int depth = 0;
    // The high nibble waiting for its partner, or -1; an odd final digit is dropped.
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
            PlainWord word;
            p = readPlainWord(p, close, word);
            const std::string_view w = word.name;
            // The parameter saturates at kMaxParameter before the sign is applied, so a huge
            // \picwN cannot overflow int.
            const int value = int(std::min(word.param, kMaxParameter)) * (word.negative ? -1 : 1);
            if (w == "bin") {
                // Binary data counts wherever it stands (some writers put it
                // in a group of its own).
                const long long n = word.negative ? 0 : std::min<long long>(word.param, close - p);
                if (wantData)
                    bytes.append(p, qsizetype(n));
                p += n;
                continue;
            }
            // Words of nested groups such as {\*\blipuid ...} describe no property of this
            // picture.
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
            // Only hex digits at depth 0 are data; spaces, line ends and anything else hexValue()
            // rejects are ignored.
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
        // A picture that is neither PNG nor JPEG keeps the whole group, braces included, instead
        // of its decoded bytes; the reserve allows for those two braces.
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

// One \listlevel: its \levelnfc and decoded \leveltext, the text capped at 256 characters by
// deliver().
struct ListLevelDef {
    int nfc = 0;
    QString text;
};

// A list of \listtable: its \listidN and up to kMaxListLevels levels in file order.
struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// Tokenizer<Parser> calls the private members below for each token; the friend declaration gives
// it that access.
class Parser : Tokenizer<Parser> {
    friend class Tokenizer<Parser>;

public:
    // The sink holds a pointer to this parser's tables, so it can look up fonts, colours and links
    // as they are read; the pointer is valid only as long as the parser lives.
    Parser(Sink &sink, bool keepFinalBreak) : m_sink(sink), m_keepFinalBreak(keepFinalBreak)
    {
        m_sink.tables = &m_tables;
    }

    void runRtf(QByteArrayView data);
    void runPlain(QByteArrayView data);

private:
    // Undefined on an empty stack: openGroup() pushes the root group at the first '{', and
    // runPlain() pushes one itself.
    Group &top() { return m_stack.back(); }

    // What the tokenizer's tokens mean here.
    void openGroup();
    void closeGroup();
    // A \tab outside the body (font names, field instructions, list text) adds nothing.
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
    // \par counts only in body text; in a table or skipped group it is ignored.
    void paragraphWord()
    {
        if (top().dest == Dest::Body)
            paragraphEnd();
    }
    int unicodeSkip() { return top().uc; }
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
    // When true and the data ends on a finished paragraph, finish() opens one more empty block, so
    // a final \par stays a break.
    bool m_keepFinalBreak;
    Tables m_tables;
    std::vector<Group> m_stack;
    int m_overflow = 0; // groups opened beyond kMaxGroupDepth
    bool m_codePageSet = false;
    int m_cellTabs = 0; // cells ended since the last text of the row
    // A paragraph has gone to finishBlock() and the sink has not yet been told to start the next
    // one. The next text, picture or paragraph end calls startBlock() first; postponing it this
    // way is what keeps a final \par from adding an empty paragraph.
    bool m_blockFinished = false;
    // Whether the last ended paragraph had \intbl; \cell takes back only such a paragraph end.
    bool m_lastParInTable = false;

    // The run of text being collected: raw bytes still to decode follow the
    // decoded part.
    QString m_run;
    QByteArray m_bytes;
    bool m_runActive = false;
    Dest m_runDest = Dest::Body;
    // The format, destination and code page the whole run shares; a change in any of them flushes
    // the run first.
    CharState m_runChr;
    int m_runCp = 1252;

    // Table parsing state.
    FontEntry m_font;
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

// In the font table the entry's own code page applies (from its charset words), else the
// document's. Elsewhere the current \fN, or \deffN when no \f was given (font < 0), picks a font;
// an unknown font, or one without a code page, falls back to the document's code page.
int Parser::codePageFor(const Group &g) const
{
    if (g.dest == Dest::FontTable)
        return m_font.codePage > 0 ? m_font.codePage : m_tables.codePage;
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
    // The current group either joins the active run or flushes it and starts a new one. For
    // example, in "ab{\b cd}" the \b changes the group's format, so "ab" is delivered before "cd"
    // begins a run of its own.
    Group &g = top();
    switch (g.dest) {
    case Dest::Body:
        // Hidden text (\v) is dropped entirely.
        if (g.chr.hidden)
            return false;
        break;
    case Dest::FontTable:
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
    case Dest::FieldInst:
    case Dest::ListLevelText: break;
    // Skip, Upr, the colour table and the list structure groups keep no text; the colour table's
    // ';' is handled in text() without a run.
    default: return false;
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
    // Tabs for cells ended since the last text go in front of the first text of the next cell,
    // after any bytes already collected so the order holds: "a\cell b" gives "a\tb".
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
    // While the tokenizer's m_skip is positive, each byte only counts it down and is dropped.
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
    // Bytes collected before this character are decoded first, so the text keeps its order.
    if (!m_bytes.isEmpty()) {
        RtfCodePage::decodeAppend(m_runCp, m_bytes, m_run);
        m_bytes.resize(0);
    }
    // Characters beyond U+FFFF become a surrogate pair in the UTF-16 run.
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
    // Cleared before deliver(): emitBody() can call paragraphEnd(), which flushes an active body
    // run, and that would re-enter here with the same text.
    m_runActive = false;
    if (!m_run.isEmpty())
        deliver(m_runDest, m_run);
    // resize(0) keeps the buffer for the next run.
    m_run.resize(0);
}

// Collected text goes where its destination needs it; field instructions stop growing at 4096
// characters, and list level text at 256.
void Parser::deliver(Dest dest, const QString &text)
{
    switch (dest) {
    case Dest::Body: emitBody(text); break;
    case Dest::FontTable: m_fontName += text; break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter: m_pnText += text; break;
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
    default: break;
    }
}

// Body text goes to the sink with the characters QTextDocument would treat as
// structure removed: line ends inside text become paragraph breaks, NUL and
// the frame markers disappear, and unpaired surrogates become U+FFFD.
void Parser::emitBody(const QString &text)
{
    // A first pass looks for any character that needs care; most runs have none and go to the sink
    // whole, without a copy.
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
            // The run is no longer active here, so paragraphEnd() does not flush again; the text
            // before the break has just been handed on.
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

// The block postponed by the last paragraph end starts now, in the format of the text that opens
// it.
void Parser::sinkText(const QString &text)
{
    if (m_blockFinished) {
        m_sink.startBlock(m_runChr);
        m_blockFinished = false;
    }
    m_sink.text(text, m_runChr);
}

// A \lsN paragraph resolves through the override table (\lsN to \listidN) to a list definition and
// the level \ilvlN picks, clamped to 0..8; a level beyond those defined uses the last one. Without
// a definition, or when it gives no number, the \pn state decides.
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
                const ListLevelDef &lv = def->levels[std::min<size_t>(size_t(level), def->levels.size() - 1)];
                info.list = kindFromNfc(lv.nfc);
                // \leveltext: a length character, then the text with the
                // number placeholders \'00..\'08.
                const QString t = lv.text.endsWith(QLatin1Char(';')) ? lv.text.chopped(1) : lv.text;
                // For a bullet level the character after the length character is the glyph.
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
            // A definition whose level has no number falls through to the \pn state below.
            if (info.list != ListKind::None)
                return info;
        }
    }
    if (p.pnKind != ListKind::None) {
        info.list = p.pnKind;
        // Rich-edit controls give nesting only as indentation: 720 twips is the
        // first level, each 360 more the next.
        info.level = std::clamp((p.left + 180) / kListIndentTwips - 2, 0, kMaxListLevels - 1);
        // source is the \ls number for a list of the list table, -1 for one made by \pn, 0 for
        // none.
        info.source = -1;
        // Characters before and after the number apply only to the kinds ordered from Decimal on;
        // bullets keep none.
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

// Two paragraph ends in a row start the block between them first, so each \par gives a paragraph
// of its own, empty ones included.
void Parser::paragraphEnd()
{
    // Called from emitBody too, where the run is already being delivered.
    if (m_runActive && m_runDest == Dest::Body)
        flushRun();
    // Cells ended with no text after them do not carry tabs into the next paragraph.
    m_cellTabs = 0;
    if (m_blockFinished)
        m_sink.startBlock(top().chr);
    m_sink.finishBlock(resolve(top().para), top().chr);
    m_blockFinished = true;
    m_lastParInTable = top().para.inTable;
}

// A last paragraph without \par ends through finishLast(); one that did end may get an empty block
// after it, by m_keepFinalBreak. m_done keeps runRtf() from finishing a second time.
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

// The first entry of a font number wins and later duplicates are ignored; the name is trimmed, and
// the table stops growing at kMaxFonts.
void Parser::finishFont()
{
    flushRun();
    if (m_font.pending) {
        QString name = m_fontName.trimmed();
        if (!m_tables.fonts.contains(m_font.number) && m_tables.fonts.size() < kMaxFonts)
            m_tables.fonts.insert(m_font.number, Font{name, m_font.codePage});
    }
    m_font.pending = false;
    m_fontName.clear();
}

// Each ';' adds one entry, so indexes match \cfN: "{\colortbl;\red255\green0\blue0;}" gives [none,
// (255,0,0)], and \cf1 is red. An entry without \red, \green or \blue stays empty, the automatic
// colour.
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
    // The first '{' makes the root group, at RTF's default size of 12 pt.
    if (m_stack.empty()) {
        // Text without \fs is at RTF's own default size, not at the size
        // of whatever document it goes into.
        m_stack.emplace_back();
        m_stack.back().chr.halfPoints = kDefaultHalfPoints;
        return;
    }
    // Past kMaxGroupDepth no group is pushed; the braces are only counted, so text there takes the
    // deepest tracked group's state.
    if (int(m_stack.size()) >= kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    // The run is handed on before the child group can change its format or destination.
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
    // A '}' matching an uncounted '{' pops nothing.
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
    // Text inside the group is delivered with the group's own format and destination before the
    // group is popped.
    flushRun();
    const Group popped = m_stack.back();
    m_stack.pop_back();
    Group &parent = top();
    switch (popped.dest) {
    // The table's own '}' ends whatever entry is pending; an entry group such as {\f1 ...} closed
    // without its ';' counts only when it gave a name.
    case Dest::FontTable:
        if (m_font.pending && parent.dest != Dest::FontTable)
            finishFont();
        else if (m_font.pending && !m_fontName.trimmed().isEmpty())
            finishFont();
        break;
    case Dest::ColourTable:
        // The last colour of a table that lacks its final ';' is kept when one of its components
        // was set.
        if (parent.dest != Dest::ColourTable && m_colourSet)
            commitColour();
        break;
    case Dest::Pn:
        // The kind and number characters reach the paragraph of the enclosing group; nested \pn
        // groups pass them up one level at a time.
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
            // Only the first character of the trimmed text counts: {\pntxta .} gives "." after the
            // number, and a bullet's {\pntxtb ...} glyph also chooses its shape.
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
        // The instruction ends when its group closes into the {\field} group. The link index goes
        // to that group's format, so the {\fldrslt ...} group that follows inherits it and its
        // text carries the link.
        if (parent.dest != Dest::FieldInst) {
            // HYPERLINK "target" [\l "anchor"]
            QString inst = m_fieldInst.trimmed();
            m_fieldInst.clear();
            if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
                inst = inst.mid(9).trimmed();
                // HYPERLINK \l "top" becomes the target "#top"; an unquoted target ends at its
                // first space.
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
            // The pair \lsN to \listidN is recorded when the override's group closes; only the
            // first kMaxLists are kept.
            if (m_overrides.size() < size_t(kMaxLists))
                m_overrides.emplace_back(m_overrideLs, m_overrideId);
            m_overrideLs = m_overrideId = 0;
        }
        break;
    default: break;
    }
}

// A picture of the body goes to the sink as one character, its data read in
// one step up to the group's end; anywhere else the group is skipped.
const char *Parser::pictureGroup(const char *word, const char *p)
{
    // A picture outside body text, in hidden text or directly in the outermost group is skipped.
    Group &g = top();
    if (g.dest != Dest::Body || g.chr.hidden || m_stack.size() <= 1) {
        setDest(Dest::Skip);
        return p;
    }
    // The whole picture is read at once and the position of its closing '}' is returned, so the
    // tokenizer resumes there and closes the group as usual.
    const char *close = groupClose(p, m_end);
    // Tabs of cells ended before the picture go out ahead of it; prepareRun() writes them into the
    // run and flushRun() delivers them.
    if (m_cellTabs > 0 && prepareRun())
        flushRun(); // the tabs of the cells before it
    flushRun();
    // A paragraph postponed by the last paragraph end starts before the picture, in the picture's
    // format.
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
    case Dest::Upr: return;
    case Dest::FontTable:
        // In the font table a ';' ends the entry; every other byte belongs to its name.
        for (const char *p = begin; p < end; ++p) {
            if (*p == ';') {
                finishFont();
            } else {
                m_font.pending = true;
                appendByte(*p);
            }
        }
        return;
    case Dest::ColourTable:
        // In the colour table only ';' counts, since the components arrive as control words.
        for (const char *p = begin; p < end; ++p) {
            if (*p == ';')
                commitColour();
        }
        return;
    default:
        // Body and other kept text is appended as raw bytes and decoded with the run.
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

// A hex escape means nothing in the colour table; any other escape adds its byte to the current
// destination, and in the font table it also makes the entry pending.
void Parser::escapedByte(uchar byte, bool fromHex)
{
    const Dest d = top().dest;
    if (d == Dest::FontTable)
        m_font.pending = true;
    if (!fromHex || d != Dest::ColourTable)
        appendByte(char(byte));
}

void Parser::keyword(const Keyword &k, bool hasParam, long long param)
{
    Group &g = top();
    // A word without a parameter, or with a non-zero one, switches a format on: \b and \b1 set
    // bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    const int value = int(std::clamp<long long>(param, INT_MIN, INT_MAX));
    switch (k.kw) {
    // ---- destinations
    case Kw::Fonttbl:
        // The run is flushed before the destination changes, so earlier body text does not become
        // a font name.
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
        // \pn is read only from body text; elsewhere the group is skipped. It starts as a decimal
        // number with no characters around it.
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
        // Body text before the field is flushed so it does not join the instruction.
        flushRun();
        g.dest = g.dest == Dest::Body ? Dest::FieldInst : Dest::Skip;
        m_fieldInst.clear();
        break;
    case Kw::Fldrslt:
    case Kw::Field: break;
    case Kw::Listtable: g.dest = Dest::ListTable; break;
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
    case Kw::Listoverridetable: g.dest = Dest::ListOverrideTable; break;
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
    case Kw::Pict: break; // handled while tokenising
    case Kw::Shppict:
        break; // {\*\shppict{\pict ...}}: the picture inside is read

    // ---- document
    case Kw::Rtf: break;
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::Ansicpg:
    case Kw::Fcharset:
    case Kw::Cpg:
        codePageWord(k.kw, hasParam, value, g.dest == Dest::FontTable,
                     CodePages{m_tables.codePage, m_codePageSet, m_font});
        break;
    case Kw::Deff: m_tables.defaultFont = value; break;

    // ---- text
    case Kw::Par:
    case Kw::Line:
    case Kw::Tab:
    case Kw::U:
    case Kw::Symbol: break; // handled while tokenising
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
            // A row ends its paragraph; tabs of cells ended with no text after them are dropped.
            m_cellTabs = 0;
            paragraphEnd();
        }
        break;
    case Kw::Uc: g.uc = std::clamp(value, 0, kMaxUnicodeSkip); break;

    // ---- character format
    case Kw::Plain:
        // \plain resets every character format to its default, the size to 12 pt.
        g.chr = CharState{};
        g.chr.halfPoints = kDefaultHalfPoints;
        break;
    case Kw::B: g.chr.bold = on; break;
    case Kw::I: g.chr.italic = on; break;
    case Kw::Ul: g.chr.underline = on; break;
    case Kw::Ulnone: g.chr.underline = false; break;
    case Kw::Strike: g.chr.strike = on; break;
    case Kw::Fs:
        // \fs with no number restores 12 pt; others are clamped to 1..1638 pt.
        g.chr.halfPoints = hasParam ? std::clamp(value, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
    case Kw::F:
        if (g.dest == Dest::FontTable) {
            // Inside the font table \fN starts a new entry, finishing one still pending; elsewhere
            // it selects the font.
            if (m_font.pending)
                finishFont();
            m_font = FontEntry{value, 0, true};
            m_fontName.clear();
        } else {
            g.chr.font = value;
        }
        break;
    case Kw::Cf: g.chr.fg = value; break;
    case Kw::Highlight:
    case Kw::Cb: g.chr.bg = value; break;
    case Kw::Super: g.chr.vAlign = on ? 1 : 0; break;
    case Kw::Sub: g.chr.vAlign = on ? 2 : 0; break;
    case Kw::Nosupersub: g.chr.vAlign = 0; break;
    case Kw::Up: g.chr.vAlign = on ? 1 : 0; break;
    case Kw::Dn: g.chr.vAlign = on ? 2 : 0; break;
    case Kw::V: g.chr.hidden = on; break;

    // ---- paragraph format
    case Kw::Pard: g.para = ParaState{}; break;
    case Kw::Ql: g.para.align = 0; break;
    case Kw::Qr: g.para.align = 1; break;
    case Kw::Qc: g.para.align = 2; break;
    case Kw::Qj: g.para.align = 3; break;
    case Kw::Li: g.para.left = clampTwips(param); break;
    case Kw::Ri: g.para.right = clampTwips(param); break;
    case Kw::Fi: g.para.first = clampTwips(param); break;
    case Kw::Sb: g.para.before = clampTwips(param); break;
    case Kw::Sa: g.para.after = clampTwips(param); break;
    case Kw::Sl:
        // \slN alone is an exact spacing; a \slmult after it makes it a multiple.
        g.para.lineSpacing = clampTwips(param);
        g.para.lineMultiple = false;
        break;
    case Kw::Slmult: g.para.lineMultiple = on; break;
    case Kw::Ls:
        // \lsN in an override records the override's number; elsewhere it assigns the paragraph's
        // list.
        if (g.dest == Dest::ListOverride)
            m_overrideLs = value;
        else
            g.para.ls = value;
        break;
    case Kw::Ilvl: g.para.ilvl = value; break;
    case Kw::Intbl: g.para.inTable = on; break;

    // ---- tables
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
    case Kw::Pnlvl: break;
    case Kw::Pnlvlcont:
        if (g.dest == Dest::Pn)
            g.para.pnKind = ListKind::None;
        break;
    case Kw::Pndec:
    case Kw::Pnucltr:
    case Kw::Pnlcltr:
    case Kw::Pnucrm:
    case Kw::Pnlcrm:
        // Once \pnlvlblt has made the numbering a bullet, a later number format does not replace
        // it.
        if (g.dest == Dest::Pn && g.para.pnKind != ListKind::Disc) {
            g.para.pnKind = k.kw == Kw::Pndec ? ListKind::Decimal
                : k.kw == Kw::Pnucltr         ? ListKind::UpperAlpha
                : k.kw == Kw::Pnlcltr         ? ListKind::LowerAlpha
                : k.kw == Kw::Pnucrm          ? ListKind::UpperRoman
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
    // m_end bounds both the tokenizer and groupClose().
    m_end = p + data.size();
    tokenize(p);
    // Data that stops before its outermost '}' ends here with what was read.
    if (!m_done)
        finish();
}

void Parser::runPlain(QByteArrayView data)
{
    // Plain text has a single group with default formats; LegacyText decodes the bytes, and
    // emitBody() turns their line ends into paragraphs.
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
    // Only data that starts with "{\rtf" is read as RTF; anything else, empty data included, is
    // plain text.
    if (data.startsWith("{\\rtf"))
        parser.runRtf(data);
    else
        parser.runPlain(data);
}

} // namespace RtfParse
