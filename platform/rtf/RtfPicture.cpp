/*
 * Pictures live in a QTextDocument as image formats that carry their kind, their stored bytes and
 * their natural pixel size. pictureFormat() builds such a format and files the bytes, or a
 * placeholder, as a document resource named after a hash of the bytes. The shared handler draws
 * each picture by decoding it at the size it takes on the device, and keeps the result in one
 * cache for the whole process, keyed by resource name and that size. encoded() and image() read
 * the pictures back, prepareFile() and prepareImage() shrink what the user inserts, and insert()
 * and setScale() set the size a picture is shown at. pictureFormat() and copyResources() call
 * attach() themselves, so the handler is in place before the layout draws.
 */
#include "platform/rtf/RtfPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextObjectInterface>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace RtfPicture {

namespace {

// The picture's own size in pixels: the header's size for a readable PNG or JPEG, otherwise the
// size it was first shown at. setScale() takes its percentages of this, so it needs no decoding.
constexpr int kNaturalSizeProperty = QTextFormat::UserProperty + 0x2603; // QSizeF, pixels

// A placeholder is never drawn larger than this, whatever a file claims.
constexpr int kMaxPlaceholderSide = 2000;

QImage placeholder(QSize size)
{
    size = size.boundedTo(QSize(kMaxPlaceholderSide, kMaxPlaceholderSide)).expandedTo(QSize(16, 16));
    QImage box(size, QImage::Format_RGB32);
    box.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&box);
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return box;
}

// A null image when the bytes cannot be decoded.
QImage decode(const QByteArray &data)
{
    QImage img;
    img.loadFromData(data);
    return img;
}

// A resource as the document holds it: file bytes, a decoded image or pixmap.
QImage resourceImage(const QVariant &v)
{
    // Any other variant type gives a null image, which callers take as "no image".
    switch (v.typeId()) {
    case QMetaType::QImage: return v.value<QImage>();
    case QMetaType::QPixmap: return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray: return decode(v.toByteArray());
    default: return {};
    }
}

// An empty array when writing fails. A quality below 0 leaves the writer's default.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return out;
}

// Only formats built by pictureFormat() carry the data property. Images that reach the document
// otherwise, such as through HTML, fail this test and are treated as plain resources.
bool isPictureFormat(const QTextFormat &f)
{
    return f.isImageFormat() && f.hasProperty(kDataProperty);
}

// Decoded pictures at the size they were drawn, by resource name and size,
// for every document of the process. The cost is the image's bytes.
constexpr qsizetype kCacheBytes = 256 * 1024 * 1024;

// Built on first use and shared by every document. QCache drops the least recently used entries
// once the summed cost passes kCacheBytes.
QCache<QString, QImage> &decodedCache()
{
    static QCache<QString, QImage> cache(kCacheBytes);
    return cache;
}

// The picture decoded at about size pixels (never above its own size; a JPEG
// is decoded scaled, which is quicker).
QImage decodeAt(const QByteArray &data, QSize size)
{
    // The scaled size is set only when both requested sides are below the picture's own, so the
    // result is never upscaled. For example, own 4000x3000 and size 400x300 reads at 400x300,
    // while size 5000x300 reads at full size.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    if (own.isValid() && size.isValid() && size.width() < own.width() && size.height() < own.height())
        reader.setScaledSize(size);
    return reader.read();
}

// Draws the pictures of a document, and every other image as Qt would: its
// resource, drawn at the format's size.
class PictureHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // When only one dimension is set, the other follows the image's aspect. For example, width 300
    // with an own size of 600x400 gives height 200. If neither is set, the own size is used; this
    // calls image(), which may decode the picture.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        QSizeF size(f.width(), f.height());
        if (!f.hasProperty(QTextFormat::ImageWidth) || !f.hasProperty(QTextFormat::ImageHeight)) {
            const QSizeF own = QSizeF(image(*doc, f).size());
            if (!f.hasProperty(QTextFormat::ImageWidth) && !f.hasProperty(QTextFormat::ImageHeight))
                size = own;
            else if (!f.hasProperty(QTextFormat::ImageHeight))
                size.setHeight(own.width() > 0 ? own.height() * f.width() / own.width() : 0);
            else
                size.setWidth(own.height() > 0 ? own.width() * f.height() / own.height() : 0);
        }
        // Laid out for a printer: the size in its dots, as Qt's own images.
        if (QAbstractTextDocumentLayout *layout = doc->documentLayout())
            if (QPaintDevice *device = layout->paintDevice())
                size *= device->logicalDpiY() / 96.0;
        return size;
    }

    // Plain images and Other pictures are drawn from their resource. For Other kinds that resource
    // is the placeholder pictureFormat() stored, so no bytes are decoded here.
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        if (!isPictureFormat(f) || Kind(f.intProperty(kKindProperty)) == Kind::Other) {
            const QImage img = image(*doc, f);
            if (!img.isNull())
                painter->drawImage(rect, img);
            return;
        }
        // Decoded at the size it shows on the device (a printer's dots, a
        // screen's device pixels).
        const qreal scale = std::max(std::abs(painter->transform().m11()), std::abs(painter->transform().m12()))
            * (painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        // The 0.01 floor and the 1x1 minimum keep a degenerate transform from asking the reader
        // for an empty size.
        const QSize want = (rect.size() * std::max(scale, 0.01)).toSize().expandedTo(QSize(1, 1));
        const QString key = f.name() + QLatin1Char(' ') + QString::number(want.width()) + QLatin1Char('x')
            + QString::number(want.height());
        QCache<QString, QImage> &cache = decodedCache();
        const QImage *img = cache.object(key);
        if (img) {
            painter->drawImage(rect, *img);
            return;
        }
        const QImage decoded = decodeAt(f.property(kDataProperty).toByteArray(), want);
        // An undecodable picture is not cached, so it is tried again, and gets the placeholder, on
        // each draw.
        if (decoded.isNull()) {
            painter->drawImage(rect, placeholder(rect.size().toSize()));
            return;
        }
        painter->drawImage(rect, decoded);
        // A picture larger than the whole cache is only drawn.
        cache.insert(key, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes()));
    }
};

PictureHandler *handler()
{
    // Made once and kept for the life of the process: layouts hold it.
    static PictureHandler *const h = new PictureHandler;
    return h;
}

} // namespace

// Registers only when another handler is in place, so calling this repeatedly for the same
// document is harmless.
void attach(QTextDocument &document)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (layout && layout->handlerForObject(QTextFormat::ImageObject) != handler())
        layout->registerHandler(QTextFormat::ImageObject, handler());
}

// Equal bytes give an equal name, so a picture that occurs many times shares one resource and one
// set of cache entries.
QString resourceName(const QByteArray &data)
{
    return QStringLiteral("dayvane-pict:")
        + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QSize pixelSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

// natural is the header's pixel size when that is readable, else shown, else 96x96. An empty shown
// then becomes natural. For example, an Other picture with no shown size ends up 96x96 both ways.
QTextImageFormat pictureFormat(QTextDocument &document, Kind kind, const QByteArray &data, QSizeF shown)
{
    const QString name = resourceName(data);
    QSizeF natural = shown;
    bool readable = false;
    if (kind != Kind::Other) {
        const QSize px = pixelSize(data);
        readable = px.isValid() && !px.isEmpty();
        if (readable)
            natural = QSizeF(px);
    }
    if (natural.isEmpty())
        natural = QSizeF(96, 96);
    if (shown.isEmpty())
        shown = natural;
    attach(document);
    const QUrl url(name);
    // A resource already under this name was stored for identical bytes, so it is kept rather than
    // replaced.
    if (!document.resource(QTextDocument::ImageResource, url).isValid()) {
        // The bytes, for documents drawn without the handler; it decodes
        // them itself, once, when first drawn.
        if (readable)
            document.addResource(QTextDocument::ImageResource, url, data);
        else
            document.addResource(QTextDocument::ImageResource, url, placeholder(shown.toSize()));
    }
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(shown.width());
    f.setHeight(shown.height());
    f.setProperty(kKindProperty, int(kind));
    f.setProperty(kDataProperty, data);
    f.setProperty(kNaturalSizeProperty, natural);
    return f;
}

// Our own pictures come back exactly as stored. A kind outside the enum's range, or empty data,
// yields nothing rather than a wrong kind.
std::optional<Encoded> encoded(const QTextDocument &document, const QTextImageFormat &format)
{
    if (isPictureFormat(format)) {
        const int kind = format.intProperty(kKindProperty);
        const QByteArray data = format.property(kDataProperty).toByteArray();
        if (data.isEmpty() || kind < 0 || kind > int(Kind::Other))
            return std::nullopt;
        return Encoded{Kind(kind), data};
    }
    const QImage img = resourceImage(document.resource(QTextDocument::ImageResource, QUrl(format.name())));
    if (img.isNull())
        return std::nullopt;
    QByteArray png = encode(img, "png");
    if (png.isEmpty())
        return std::nullopt;
    return Encoded{Kind::Png, std::move(png)};
}

// The resource comes first: for a readable picture it holds the bytes, which resourceImage()
// decodes. The format's own data is the fallback, then a placeholder at the format's size.
QImage image(const QTextDocument &document, const QTextImageFormat &format)
{
    const QImage img = resourceImage(document.resource(QTextDocument::ImageResource, QUrl(format.name())));
    if (!img.isNull())
        return img;
    if (isPictureFormat(format)) {
        const Kind kind = Kind(format.intProperty(kKindProperty));
        if (kind != Kind::Other) {
            const QImage own = decode(format.property(kDataProperty).toByteArray());
            if (!own.isNull())
                return own;
        }
        return placeholder(QSizeF(format.width(), format.height()).toSize());
    }
    return {};
}

QString suffix(Kind kind)
{
    switch (kind) {
    case Kind::Png: return QStringLiteral("png");
    case Kind::Jpeg: return QStringLiteral("jpg");
    case Kind::Other: break;
    }
    return {};
}

// Walks the fragments of to, not from, so only images that to actually uses are copied, each name
// once. Names that from does not hold are skipped.
void copyResources(const QTextDocument &from, QTextDocument &to)
{
    attach(to);
    QSet<QString> done;
    for (QTextBlock block = to.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            if (done.contains(name))
                continue;
            done.insert(name);
            const QUrl url(name);
            const QVariant v = from.resource(QTextDocument::ImageResource, url);
            if (v.isValid())
                to.addResource(QTextDocument::ImageResource, url, v);
        }
    }
}

// The format and size come from the header alone. Only a fitting PNG or JPEG that the reader
// confirms it can read skips decoding and is returned byte for byte.
std::optional<Prepared> prepareFile(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    const bool jpeg = format == "jpeg" || format == "jpg";
    const bool fits = size.isValid() && std::max(size.width(), size.height()) <= kMaxInsertedSide;
    if (fits && (jpeg || format == "png") && reader.canRead()) {
        // Already small enough and in a kind RTF holds: kept as it is.
        return Prepared{jpeg ? Kind::Jpeg : Kind::Png, bytes, size};
    }
    // Applies the file's orientation metadata, so a re-encoded photo is stored upright.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    if (!jpeg)
        return prepareImage(img);
    // A JPEG is scaled only when too long, then converted to RGB32 (which drops any alpha) and
    // written again at kJpegQuality.
    const QImage scaled = std::max(img.width(), img.height()) > kMaxInsertedSide
        ? img.scaled(kMaxInsertedSide, kMaxInsertedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : img;
    QByteArray out = encode(scaled.convertToFormat(QImage::Format_RGB32), "jpeg", kJpegQuality);
    if (out.isEmpty())
        return std::nullopt;
    return Prepared{Kind::Jpeg, std::move(out), scaled.size()};
}

// For example, 3200x1200 becomes 1600x600 with smooth scaling. An image that already fits is only
// encoded as PNG.
std::optional<Prepared> prepareImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage scaled = std::max(image.width(), image.height()) > kMaxInsertedSide
        ? image.scaled(kMaxInsertedSide, kMaxInsertedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray out = encode(scaled, "png");
    if (out.isEmpty())
        return std::nullopt;
    return Prepared{Kind::Png, std::move(out), scaled.size()};
}

// maxWidth is never below 16, and the scaled height never below 1. For example, 1200x800 with
// maxWidth 600 is shown at 600x400, while 400x300 stays as it is.
void insert(QTextCursor &cursor, const Prepared &picture, int maxWidth)
{
    QTextDocument *doc = cursor.document();
    if (!doc)
        return;
    QSizeF shown = QSizeF(picture.size);
    maxWidth = std::max(maxWidth, 16);
    if (shown.width() > maxWidth)
        shown = QSizeF(maxWidth, std::max(1.0, std::round(shown.height() * maxWidth / shown.width())));
    QTextImageFormat f = pictureFormat(*doc, picture.kind, picture.data, shown);
    cursor.insertImage(f);
}

// The range stops one short of characterCount() to leave out the document's final paragraph
// separator. The cursor sits at position + 1 because charFormat() reports the format of the
// character before the cursor.
std::optional<QTextImageFormat> pictureAt(const QTextDocument &document, int position)
{
    if (position < 0 || position >= document.characterCount() - 1)
        return std::nullopt;
    if (document.characterAt(position) != QChar::ObjectReplacementCharacter)
        return std::nullopt;
    QTextCursor c(const_cast<QTextDocument *>(&document));
    c.setPosition(position + 1);
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat())
        return std::nullopt;
    return f.toImageFormat();
}

// natural falls back to the decoded image's size, then to the current shown size, for formats
// without the property. It is capped to maxWidth before the percentage. For example, 1200x800 with
// maxWidth 600 at 50 % gives 300x200.
bool setScale(QTextDocument &document, int position, int percent, int maxWidth)
{
    const std::optional<QTextImageFormat> f = pictureAt(document, position);
    if (!f)
        return false;
    QSizeF natural = f->property(kNaturalSizeProperty).toSizeF();
    if (natural.isEmpty()) {
        const QImage img = image(document, *f);
        natural = img.isNull() ? QSizeF(f->width(), f->height()) : QSizeF(img.size());
    }
    if (natural.isEmpty())
        return false;
    if (maxWidth > 0 && natural.width() > maxWidth)
        natural = QSizeF(maxWidth, natural.height() * maxWidth / natural.width());
    QTextImageFormat changed = *f;
    changed.setWidth(std::max(1.0, std::round(natural.width() * percent / 100.0)));
    changed.setHeight(std::max(1.0, std::round(natural.height() * percent / 100.0)));
    // Selecting just the picture's character and setting its format replaces it in one edit, so a
    // single undo restores the old size.
    QTextCursor c(&document);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    c.setCharFormat(changed);
    return true;
}

} // namespace RtfPicture

#include "RtfPicture.moc"
