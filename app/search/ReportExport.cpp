#include "app/search/ReportExport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>

#include <memory>

#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/rtf/RtfCodec.h"

namespace ReportExport {

namespace {

// Exports declare Big5, as entries are stored: every character is written as
// \uN, and readers that know only the code page still see Big5 text.
constexpr int kRtfCodePage = 950;

QString tr(const char *text)
{
    return QCoreApplication::translate("ReportExport", text);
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
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(2 / 2.54 * screenDpi);
    copy->rootFrame()->setFrameFormat(frame);
    copy->setPageSize(QSizeF(device.width() / scale, device.height() / scale));
    copy->print(&device);
}

QByteArray encode(const QTextDocument &report, Format format, const QString &title)
{
    switch (format) {
    case Format::Rtf:
        return saveRtf(report, RtfWriteOptions{kRtfCodePage});
    case Format::Pdf: {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setTitle(title);
            writer.setCreator(QCoreApplication::applicationName());
            writer.setPageSize(QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem
                                             ? QPageSize::Letter
                                             : QPageSize::A4));
            writer.setResolution(300);
            print(report, writer);
        }
        return buffer.data();
    }
    case Format::Html: {
        const std::unique_ptr<QTextDocument> copy(report.clone());
        if (!title.isEmpty())
            copy->setMetaInformation(QTextDocument::DocumentTitle, title);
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
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat plain;
        plain.setFontUnderline(false);
        all.mergeCharFormat(plain);
        return copy->toMarkdown().toUtf8();
    }
    case Format::Text: {
        QByteArray text = report.toPlainText().toUtf8();
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        return text;
    }
    }
    return {};
}

void write(const QTextDocument &report, Format format, const QString &fileName, const QString &title)
{
    const QByteArray bytes = encode(report, format, title);
    // Written beside the old file and put in its place only when complete;
    // a path that is not a regular file (or a link to one) is refused.
    const QString reason = RegularFile::writeChosenFile(fileName, bytes);
    if (!reason.isEmpty())
        throw EFileError(tr("Cannot write file \"%1\". %2").arg(fileName, reason));
}

} // namespace ReportExport
