#pragma once
// A finished report written out or printed, without widgets: the report page
// and `dayvane-records export` write the same files through here.
//
// Formats: RTF through our writer (Big5 declared, every character as \uN, as
// entries are stored), PDF laid out as the screen shows the report, HTML
// through QTextDocumentWriter, Markdown and plain text from QTextDocument.
// Pictures go along: inside the RTF and the PDF, as data: images inside the
// HTML, and for Markdown as files in a folder beside it ("NAME-pictures/",
// "picture-1.jpg" ..., one file per picture however often it shows). The
// plain text leaves them out.
// Files are written beside the target and put in its place only when complete
// (QSaveFile): a failure raises EFileError and leaves the old file.
// Like the report builder, this needs a QGuiApplication (offscreen will do).

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

class QPagedPaintDevice;
class QTextDocument;

namespace ReportExport {

enum class Format { Rtf, Pdf, Html, Markdown, Text };

// The name of a format as the command line gives it: "rtf", "pdf", "html",
// "md" and "txt"; also the file name suffix each is written with.
QString suffixOf(Format format);
std::optional<Format> formatOfName(QStringView name);

// Prints the report on a paged device (a printer, a PDF writer) as the screen
// lays it out: the text is laid out at the screen's resolution, with the fonts
// the view uses, and scaled to the device, so headings keep their weight and
// every line breaks where it does on screen. Margins of 2 cm.
void print(const QTextDocument &report, QPagedPaintDevice &device);

// A file that goes beside the exported one: its name relative to the
// export's folder, and its bytes.
struct Attachment {
    QString name;
    QByteArray data;
};

// The report in a format, as the bytes of its file. PDF pages are A4 unless
// the locale measures in inches (Letter). Markdown names its pictures
// "pictureFolder/picture-N.EXT" and, when attachments is given, adds each
// picture's file there.
QByteArray encode(const QTextDocument &report, Format format, const QString &title = {},
                  std::vector<Attachment> *attachments = nullptr,
                  const QString &pictureFolder = QStringLiteral("pictures"));

// The folder of a Markdown export's pictures, beside fileName: its name
// without the suffix, and "-pictures".
QString pictureFolderOf(const QString &fileName);

// Writes encode() atomically to fileName, Markdown's pictures first into
// their folder beside it; raises EFileError.
void write(const QTextDocument &report, Format format, const QString &fileName, const QString &title = {});

} // namespace ReportExport
