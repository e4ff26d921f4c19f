// get --as text, rtf-text and rtf-rewrite: the rich-text codec on records and
// loose RTF files.

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include "platform/rtf/RtfCodec.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

QByteArray readRtfFile(const Invocation &inv)
{
    QFile file(inv.fileName());
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(inv.fileName(), file.errorString()));
    return file.readAll();
}

} // namespace

int printRtfText(Invocation &inv, const QByteArray &record)
{
    // The text the editor shows, each paragraph (and line break) ended by a
    // newline.
    const QString text = rtfPlainText(record, RtfBreaks::Newlines);
    if (!text.isEmpty())
        inv.print(text + QLatin1Char('\n'));
    return kExitOk;
}

int runRtfText(Invocation &inv)
{
    return printRtfText(inv, readRtfFile(inv));
}

int runRtfRewrite(Invocation &inv)
{
    const QByteArray data = readRtfFile(inv);
    const std::unique_ptr<QGuiApplication> app = documentApplication();
    QTextDocument doc;
    loadRtf(doc, data);
    inv.print(saveRtf(doc));
    return kExitOk;
}

} // namespace RecordsTool
