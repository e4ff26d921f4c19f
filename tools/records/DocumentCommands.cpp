// rtf-rewrite, and the GUI application that documents need (export too):
// the commands of dayvane-records-full that build a QTextDocument.

#include <QGuiApplication>
#include <QTextDocument>

#include "platform/rtf/RtfCodec.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

std::unique_ptr<QGuiApplication> documentApplication()
{
    if (QGuiApplication::instance())
        return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "dayvane-records";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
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
