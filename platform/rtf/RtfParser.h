#pragma once
// The RTF reader's parser, shared by the document builder and the plain-text
// extraction so that both see exactly the same characters. Internal to the
// codec; RtfCodec.h is the public interface.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace RtfParse {

// Character format of a group. Indices refer to the document's tables.
struct CharState {
    int font = -1;       // font number; -1: the document default (\deff)
    int halfPoints = -1; // -1: not given (plain text), the document's default font applies
    int fg = -1;         // colour-table index; -1: automatic
    int bg = -1;
    int link = -1;     // index into Tables::links; -1: no hyperlink
    int8_t vAlign = 0; // 0 normal, 1 superscript, 2 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool operator==(const CharState &) const = default;
};

enum class ListKind : uint8_t { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// Paragraph format of a group, in twips.
struct ParaState {
    int8_t align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    // Rich-edit numbering ({\*\pn ...}).
    ListKind pnKind = ListKind::None;
    char16_t pnBefore = 0;
    char16_t pnAfter = 0;
    // Word-processor lists (\lsN \ilvlN).
    int ls = 0;
    int ilvl = 0;
    bool inTable = false; // \intbl: the paragraph is part of a table cell
};

// A finished paragraph as the sinks see it, its list resolved.
struct ParaInfo {
    ParaState para;
    ListKind list = ListKind::None;
    int level = 0;  // 0-based nesting level of a list paragraph
    int source = 0; // paragraphs of one list share kind, level and source
    QString prefix; // numbered lists: text before and after the number
    QString suffix;
};

struct Font {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// A colour-table entry, each component 0-255. The parser keeps to QtCore; the
// document builder makes a QColor of it.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct Tables {
    QHash<int, Font> fonts;
    std::vector<std::optional<Rgb>> colours; // nullopt: automatic
    std::vector<QString> links;
    int defaultFont = -1;
    int codePage = 1252;
};

// A picture of the body ({\pict ...}). PNG and JPEG pictures are shown;
// every other kind (metafiles, device-dependent bitmaps, Mac PICT) is kept as
// the group's own bytes so that writing the entry back keeps it.
enum class PictureKind : uint8_t { Png, Jpeg, Other };

struct Picture {
    PictureKind kind = PictureKind::Other;
    // Png, Jpeg: the image file's bytes. Other: the whole group as written,
    // "{\pict ...}". Empty when the sink asked for no picture data.
    QByteArray data;
    int width = 0; // \picwN, \pichN: pixels of a bitmap, 0.01 mm of a metafile
    int height = 0;
    int goalWidth = 0; // \picwgoalN, \pichgoalN: the shown size in twips; 0: not given
    int goalHeight = 0;
    int scaleX = 100; // \picscalexN, \picscaleyN: percent of the goal size
    int scaleY = 100;
};

// Receives the document's content in order. The parser guarantees: text never
// contains paragraph separators, NUL, U+FDD0/U+FDD1 or unpaired surrogates;
// every paragraph is ended by finishBlock() (or finishLast() for a last
// paragraph without \par) before startBlock() opens the next.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void text(const QString &text, const CharState &format) = 0;
    virtual void startBlock(const CharState &format) = 0;
    virtual void finishBlock(const ParaInfo &para, const CharState &mark) = 0;
    // The last paragraph, not ended by \par; only when the content is read as a
    // whole document.
    virtual void finishLast(const ParaInfo &para, const CharState &mark) = 0;
    // A picture: one character of the text, like the object replacement
    // character a document holds for it.
    virtual void picture(const Picture &picture, const CharState &format) = 0;
    const Tables *tables = nullptr;
    // Whether picture() wants the picture's bytes; the text sinks only count
    // the picture, and its data is then skipped in one step.
    bool wantsPictureData = false;
};

// Reads data (RTF, or plain text when it does not start with "{\rtf") into
// sink. keepFinalBreak: a final \par opens an empty paragraph (insertion into
// a selection) instead of ending the last one (a whole document).
void parse(QByteArrayView data, Sink &sink, bool keepFinalBreak);

// The text parse() gives a TextSink with U+2029 breaks (what rtfPlainText
// returns), made by a byte scanner that builds no runs and no formats. Returns
// false, with out unspecified, for data it leaves to parse(): plain text, and
// RTF whose text depends on what only the parser models (two-byte code pages,
// table cells, list tables, {\upr}, line ends or surrogates inside text).
// The text is made in out's own buffer when that is unshared and large
// enough (it is then left as large), else in a new one of the text's size.
bool scanPlainText(QByteArrayView data, QString &out);

} // namespace RtfParse
