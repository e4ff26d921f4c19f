#pragma once
// Pictures in rich text. A picture is one character of a QTextDocument (the
// object replacement character) with a QTextImageFormat that carries the
// picture itself: its kind and its bytes as the RTF holds them (PNG or JPEG
// file bytes; for any other kind the whole {\pict ...} group, written back
// unchanged). The image is also a resource of the document named
// "dayvane-pict:" and the SHA-1 of those bytes, so the same picture is kept
// once however often it occurs; other kinds show a placeholder box.
//
// Documents that hold pictures draw them through this module's handler
// (attach()): a picture is decoded only when it is first drawn, at the size it
// is drawn, and kept in a cache of the process shared by every document (up
// to 256 MB), so a caret blinking beside a photo decodes nothing and a report
// of a year of photos holds only what was drawn lately.
//
// UI-free (QtGui only), part of the codec library dv_rtf.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

#include <optional>

class QTextCursor;
class QTextDocument;

namespace RtfPicture {

enum class Kind { Png = 0, Jpeg = 1, Other = 2 };

// Properties of a picture's QTextImageFormat.
constexpr int kKindProperty = QTextFormat::UserProperty + 0x2601; // int: Kind
constexpr int kDataProperty = QTextFormat::UserProperty + 0x2602; // QByteArray

// The resource name of a picture with these bytes.
QString resourceName(const QByteArray &data);

// A format showing the picture at shown (pixels; an empty size: the picture's
// own size), its image put into the document's resources.
QTextImageFormat pictureFormat(QTextDocument &document, Kind kind, const QByteArray &data, QSizeF shown = {});

// The size in pixels of a PNG or JPEG picture from its header (nothing is
// decoded); invalid when the bytes are no readable image.
QSize pixelSize(const QByteArray &data);

// A picture of format, as RTF stores it: ours as they came, any other image of
// the document (HTML put in by Qt, say) encoded as PNG. Nothing when the
// format shows no image the document has.
struct Encoded {
    Kind kind = Kind::Png;
    QByteArray data;
};
std::optional<Encoded> encoded(const QTextDocument &document, const QTextImageFormat &format);

// The image format shows, decoded (a placeholder box for other kinds); null
// when there is none.
QImage image(const QTextDocument &document, const QTextImageFormat &format);

// The file suffix of a kind: "png", "jpg"; "" for other kinds.
QString suffix(Kind kind);

// Makes sure every picture of to that came from from has its image among
// to's resources (QTextDocument::clone() leaves them behind), and that to
// draws pictures through the handler.
void copyResources(const QTextDocument &from, QTextDocument &to);

// Makes document draw its images through the pictures' handler (done by the
// reader and by pictureFormat() for the document they fill).
void attach(QTextDocument &document);

// ---- pictures the user puts in

// A photo is scaled on insert so that its long side is at most this many
// pixels: larger ones only make month files big.
constexpr int kMaxInsertedSide = 1600;
// The JPEG quality a scaled photo is written at.
constexpr int kJpegQuality = 85;
// Inserted pictures are shown at most this wide at first (their own size
// when smaller); 100 % in the picture menu is their own size.
constexpr int kMaxShownWidth = 600;

struct Prepared {
    Kind kind = Kind::Png;
    QByteArray data;
    QSize size; // pixels
};

// An image file's bytes made ready to store: a JPEG stays JPEG, every other
// image becomes PNG; one longer than kMaxInsertedSide on its long side is
// scaled down to it (a JPEG is then written again at kJpegQuality). A JPEG or
// PNG small enough is kept byte for byte. Nothing when the bytes are no
// image Qt reads.
std::optional<Prepared> prepareFile(const QByteArray &bytes);
// An image (from the clipboard) made ready to store: PNG, scaled as above.
std::optional<Prepared> prepareImage(const QImage &image);

// Inserts the picture at cursor, replacing its selection, shown at its own
// size or at most maxWidth pixels wide.
void insert(QTextCursor &cursor, const Prepared &picture, int maxWidth = kMaxShownWidth);

// The picture format of the character after position (the one a click on a
// picture selects), or nothing.
std::optional<QTextImageFormat> pictureAt(const QTextDocument &document, int position);

// Shows the picture at position at percent of its own size, as one undo step;
// with maxWidth above 0, of its own size made no wider than maxWidth (100 %
// then fills a narrower editor, as an inserted picture does). False when
// there is no picture there.
bool setScale(QTextDocument &document, int position, int percent, int maxWidth = 0);

} // namespace RtfPicture
