// get --as text and rtf-text: the plain text of records and loose RTF files
// (QtCore only; rtf-rewrite, which builds a document, is DocumentCommands.cpp).

#include <QFile>

#include "platform/rtf/RtfCodec.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

QByteArray readRtfFile(const Invocation &inv)
{
    QFile file(inv.fileName());
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(inv.fileName(), file.errorString()));
    return file.readAll();
}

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

} // namespace RecordsTool
