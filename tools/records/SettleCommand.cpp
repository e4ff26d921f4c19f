// Before a command writes a diary: the directory's lock, and what a crash
// left (an interrupted restore, an interrupted change of password) finished
// or undone first, as the application's start does (backup/PendingWork.h).
// Otherwise the old journal would be finished later, over this command's
// work.

#include <QDir>
#include <QFileInfo>

#include "core/Settings.h"
#include "password/DataRekey.h"
#include "backup/PendingWork.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

AppDirLock settleDiary(Invocation &inv, const QString &appDir)
{
    // The recovery's checkpoints count for DAYVANE_REKEY_STOP_AFTER, as the
    // passes' own do.
    DataRekey recovery(appDir);
    preparePass(inv, recovery);
    PendingWork::Outcome outcome;
    AppDirLock lock = PendingWork::settle(appDir, QStringLiteral("dayvane-records"), &recovery, &outcome);
    if (const QString told = PendingWork::describe(outcome); !told.isEmpty())
        inv.warn(told + QLatin1Char('.'));
    return lock;
}

std::optional<AppDirLock> settleDiaryOfFile(Invocation &inv)
{
    if (inv.args.isEmpty())
        return std::nullopt;
    // FILE is DIR/calstore.dat or DIR/DATA1/NAME of a diary: a folder that
    // holds both calstore.dat and DATA1.
    const QFileInfo file(QFileInfo(inv.fileName()).absoluteFilePath());
    QDir folder = file.absoluteDir();
    if (file.fileName() != QLatin1String("calstore.dat")) {
        if (folder.dirName() != QLatin1String("DATA1") || !folder.cdUp())
            return std::nullopt;
    }
    const QString appDir = folder.absolutePath() + QLatin1Char('/');
    if (!QFileInfo(SettingsFile::path(appDir)).isFile() || !QFileInfo(appDir + QStringLiteral("DATA1")).isDir())
        return std::nullopt;
    return settleDiary(inv, appDir);
}

} // namespace RecordsTool
