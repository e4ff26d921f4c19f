// dayvane-records import: another diary program's entries brought into the
// diary (DiaryImport.h has the rules). It holds the directory's lock while it
// writes; a dry run only reads and takes none.
//
// DAYVANE_IMPORT_STOP_AFTER=N in the environment kills the process with
// SIGKILL right after the N-th month was written, for the tests of a rerun.

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

#include "platform/AppDirLock.h"
#include "platform/LocalNames.h"
#include "tools/records/Commands.h"
#include "transfer/DiaryImport.h"
#include "transfer/SourceReaders.h"

namespace RecordsTool {

int runImport(Invocation &inv)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("dayvane-records", text); };
    Transfer::SourceKind kind;
    if (!Transfer::sourceKindOfName(QString::fromUtf8(inv.option("from")), &kind))
        throw UsageError(tr("import needs --from rednotebook, dayone, jrnl, markdown or json."));
    // Absolute, as the backup and the month files are reached from it.
    const QString appDir = QDir(applicationDirectory(inv)).absolutePath() + QLatin1Char('/');
    const QString source = QFileInfo(LocalNames::decode(inv.args.at(1))).absoluteFilePath();
    const bool dryRun = inv.has("dry-run");
    // The data key after the check the start-up gate makes: a sealed diary
    // imports sealed.
    const DataKeys key = inv.dataKey(appDir);

    // Held until the end: a dayvane started meanwhile finds the folder busy,
    // and a running one makes this refuse.
    std::optional<AppDirLock> lock;
    if (!dryRun)
        lock.emplace(settleDiary(inv, appDir));

    const std::unique_ptr<QGuiApplication> app = documentApplication();
    const Transfer::SourceData data = Transfer::readSource(kind, source);

    Transfer::ImportOptions options;
    options.write = !dryRun;
    bool ok = false;
    const int stopAfter = qEnvironmentVariableIntValue("DAYVANE_IMPORT_STOP_AFTER", &ok);
    if (ok && stopAfter > 0) {
        options.progress = [stopAfter](int done, int) {
            if (done >= stopAfter)
                std::raise(SIGKILL);
        };
    }
    const Transfer::ImportSummary summary = Transfer::importDiary(data, appDir, key, options);
    if (!summary.backup.isEmpty())
        inv.warn(tr("Backup made first: %1").arg(summary.backup));
    for (const QString &line : Transfer::describe(summary, !dryRun))
        inv.print(line + QLatin1Char('\n'));
    return kExitOk;
}

} // namespace RecordsTool
