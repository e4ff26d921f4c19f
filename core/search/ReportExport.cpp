#include "core/search/ReportExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextFragment>
#include <QUrl>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>

#include <memory>

#include "core/diary/DocumentPictures.h"
#include "core/search/PdfText.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfPicture.h"

namespace ReportExport {

namespace {

// Exports declare Big5, as entries are stored: every character is written as
// \uN, and readers that know only the code page still see Big5 text.
constexpr int kRtfCodePage = 950;

QString tr(const char *text)
{
    return QCoreApplication::translate("ReportExport", text);
}

// The Traditional Chinese face the Chinese of a print is set in, the first
// installed; empty when none is.
QString traditionalChineseFace()
{
    for (const char *family : {"Noto Sans CJK TC", "Noto Serif CJK TC", "Noto Sans TC", "Noto Serif TC",
                               "AR PL UMing TW", "AR PL UKai TW"}) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name))
            return name;
    }
    return {};
}

// Sets the Chinese of document in face. Each format keeps its face for the
// other scripts (the face the screen shows where the named one is missing);
// face comes next, before the system's fallbacks, which give Han to whichever
// CJK face fontconfig lists first (the Japanese one of Noto CJK).
void preferFaceForHan(QTextDocument &document, const QString &face)
{
    QHash<QString, QStringList> familiesOf; // by QFont::key()
    const auto withFace = [&](const QFont &font) {
        const QString key = font.key();
        auto it = familiesOf.find(key);
        if (it == familiesOf.end()) {
            QStringList families = font.families();
            const QString shown = QFontInfo(font).family();
            if (!families.contains(shown))
                families << shown;
            if (!families.contains(face))
                families << face;
            it = familiesOf.insert(key, families);
        }
        return *it;
    };
    QFont base = document.defaultFont();
    base.setFamilies(withFace(base));
    document.setDefaultFont(base);
    // The fragments are collected first: a new format may join a fragment
    // to its neighbour under the iterator.
    struct Run {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    QTextCursor cursor(&document);
    for (Run &run : runs) {
        run.format.setFontFamilies(withFace(run.format.font()));
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

// A picture as a file can hold it: PNG or JPEG bytes as stored; a picture of
// another kind (a metafile) as its placeholder, in PNG.
RtfPicture::Encoded pictureFile(const QTextDocument &report, const QTextImageFormat &format)
{
    std::optional<RtfPicture::Encoded> pic = RtfPicture::encoded(report, format);
    if (pic && pic->kind != RtfPicture::Kind::Other)
        return *pic;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    RtfPicture::image(report, format).save(&buffer, "PNG");
    return RtfPicture::Encoded{RtfPicture::Kind::Png, png};
}

// Gives every picture of copy (a clone of report) the name rename() makes of
// its file, so that writers that only know a picture by its name (HTML,
// Markdown) point at the picture itself.
template <class Rename>
void renamePictures(const QTextDocument &report, QTextDocument &copy, Rename rename)
{
    QHash<QString, QString> names; // resource name -> new name
    DocumentPictures::changeEach(copy, [&](QTextImageFormat format) -> std::optional<QTextImageFormat> {
        auto known = names.constFind(format.name());
        if (known == names.constEnd())
            known = names.insert(format.name(), rename(pictureFile(report, format)));
        format.setName(*known);
        return format;
    });
}

} // namespace

QString suffixOf(Format format)
{
    switch (format) {
    case Format::Rtf: return QStringLiteral("rtf");
    case Format::Pdf: return QStringLiteral("pdf");
    case Format::Html: return QStringLiteral("html");
    case Format::Markdown: return QStringLiteral("md");
    case Format::Text: return QStringLiteral("txt");
    }
    return {};
}

std::optional<Format> formatOfName(QStringView name)
{
    for (Format format : {Format::Rtf, Format::Pdf, Format::Html, Format::Markdown, Format::Text})
        if (name.compare(suffixOf(format), Qt::CaseInsensitive) == 0)
            return format;
    return std::nullopt;
}

void print(const QTextDocument &report, QPagedPaintDevice &device)
{
    // A copy laid out without a paint device, that is with the screen's
    // fonts and resolution, and cut into pages of the device's size in screen
    // pixels: QTextDocument::print() then draws it scaled to the device. Laid
    // out at the printer's own resolution instead, text of mixed scripts
    // takes other font fallbacks and metrics than on screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal screenDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const qreal scale = device.logicalDpiY() / screenDpi;
    const std::unique_ptr<QTextDocument> copy(report.clone());
    RtfPicture::copyResources(report, *copy);
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(2 / 2.54 * screenDpi);
    copy->rootFrame()->setFrameFormat(frame);
    copy->setPageSize(QSizeF(device.width() / scale, device.height() / scale));
    if (const QString face = traditionalChineseFace(); !face.isEmpty())
        preferFaceForHan(*copy, face);
    copy->print(&device);
}

QString pictureFolderOf(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName() + QStringLiteral("-pictures");
}

QByteArray encode(const QTextDocument &report, Format format, const QString &title,
                  std::vector<Attachment> *attachments, const QString &pictureFolder)
{
    switch (format) {
    case Format::Rtf: return saveRtf(report, RtfWriteOptions{kRtfCodePage});
    case Format::Pdf: {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle(title);
            writer.setCreator(QCoreApplication::applicationName());
            writer.setPageSize(QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                                    : QPageSize::A4));
            writer.setResolution(300);
            print(report, writer);
        }
        QByteArray pdf = buffer.data();
        PdfText::mendRadicals(pdf);
        return pdf;
    }
    case Format::Html: {
        const std::unique_ptr<QTextDocument> copy(report.clone());
        if (!title.isEmpty())
            copy->setMetaInformation(QTextDocument::DocumentTitle, title);
        // Pictures inside the page, so that the file stands alone.
        renamePictures(report, *copy, [](const RtfPicture::Encoded &pic) {
            return QStringLiteral("data:image/%1;base64,")
                       .arg(pic.kind == RtfPicture::Kind::Jpeg ? QStringLiteral("jpeg") : QStringLiteral("png"))
                + QString::fromLatin1(pic.data.toBase64());
        });
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QTextDocumentWriter writer(&buffer, "html");
        writer.write(copy.get());
        return buffer.data();
    }
    case Format::Markdown: {
        // Markdown has no underline, and Qt writes one as "_" closed in the
        // wrong order after bold or italic ("**_x**_"), so every underlined
        // header came out with stray marks. Underline is dropped here.
        const std::unique_ptr<QTextDocument> copy(report.clone());
        int count = 0;
        renamePictures(report, *copy, [&](const RtfPicture::Encoded &pic) {
            const QString file = QStringLiteral("picture-%1.%2").arg(++count).arg(RtfPicture::suffix(pic.kind));
            if (attachments)
                attachments->push_back({pictureFolder + QLatin1Char('/') + file, pic.data});
            // A link: the folder's spaces and the like percent-encoded.
            return QString::fromLatin1(QUrl::toPercentEncoding(pictureFolder)) + QLatin1Char('/') + file;
        });
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat plain;
        plain.setFontUnderline(false);
        all.mergeCharFormat(plain);
        return copy->toMarkdown().toUtf8();
    }
    case Format::Text: {
        QByteArray text = report.toPlainText().remove(QChar(QChar::ObjectReplacementCharacter)).toUtf8();
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        return text;
    }
    }
    return {};
}

namespace {

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    // Written beside the old file and put in its place only when complete;
    // a path that is not a regular file (or a link to one) is refused.
    const QString reason = RegularFile::writeChosenFile(fileName, bytes);
    if (!reason.isEmpty())
        throw EFileError(tr("Cannot write file \"%1\". %2").arg(fileName, reason));
}

} // namespace

void write(const QTextDocument &report, Format format, const QString &fileName, const QString &title)
{
    std::vector<Attachment> attachments;
    const QString folder = pictureFolderOf(fileName);
    const QByteArray bytes = encode(report, format, title, &attachments, folder);
    if (!attachments.empty()) {
        const QDir beside = QFileInfo(fileName).absoluteDir();
        if (!beside.mkpath(folder))
            throw EFileError(tr("Cannot create file \"%1\". %2").arg(beside.filePath(folder), QString()));
        for (const Attachment &a : attachments)
            writeFile(beside.filePath(a.name), a.data);
    }
    writeFile(fileName, bytes);
}

} // namespace ReportExport
