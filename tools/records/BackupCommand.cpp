// dayvane-records backup / restore: the backups the setup page makes, from the
// command line. A backup only reads the diary (its files are replaced
// atomically by whoever writes them) and takes no lock, unless a crash left
// work to finish first; a restore replaces them and holds the directory's
// lock while it runs. A restore first prints what the archive holds against
// what the diary holds now, and refuses to unseal a sealed diary unless
// --allow-unseal is given.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "backup/Backup.h"
#include "backup/PendingWork.h"
#include "platform/AppDirLock.h"
#include "platform/LocalNames.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

int keepOf(const Invocation &inv)
{
    if (!inv.has("keep"))
        return Backup::kDefaultKeep;
    bool ok = false;
    const int keep = inv.option("keep").toInt(&ok);
    if (!ok || keep < 1)
        throw UsageError(QCoreApplication::translate("dayvane-records", "--keep needs a number of 1 or more."));
    return keep;
}

void print(Invocation &inv, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), inv.out);
}

} // namespace

int runBackup(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    const int keep = keepOf(inv);
    const QString folder = inv.has("to") ? LocalNames::decode(inv.option("to")) : Backup::folderOf(appDir);
    // A FOLDER given that is there must be a folder (or a link to one): the
    // archive is never written through a link to something else.
    const QFileInfo given(folder);
    if (inv.has("to") && (given.exists() || given.isSymLink()) && !given.isDir()) {
        throw EFileError(QCoreApplication::translate("dayvane-records", "%1 is not a folder; no backup was made.")
                             .arg(QDir::toNativeSeparators(folder)));
    }
    // Only what a crash left makes a backup take the lock: a half-restored
    // diary is finished first, never copied.
    std::optional<AppDirLock> held;
    if (PendingWork::pending(appDir))
        held.emplace(settleDiary(inv, appDir));
    QStringList skipped;
    const QString made = Backup::make(appDir, QFileInfo(folder).absoluteFilePath(), keep, {}, &skipped);
    for (const QString &line : std::as_const(skipped))
        inv.warn(line);
    print(inv, QDir::toNativeSeparators(made));
    return kExitOk;
}

int runRestore(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    const QString archive = QFileInfo(LocalNames::decode(inv.args.at(1))).absoluteFilePath();
    // Held until the end: a dayvane started meanwhile finds the folder busy,
    // and a running one makes this refuse.
    const AppDirLock held = settleDiary(inv, appDir);
    const Backup::Summary summary = Backup::summarize(appDir, archive);
    print(inv, Backup::describe(summary));
    if (summary.unseals() && !inv.has("allow-unseal")) {
        inv.warn(QCoreApplication::translate(
                     "dayvane-records",
                     "%1 is not sealed, and the diary is: restoring it would unseal the diary. Nothing was changed; "
                     "give --allow-unseal to restore it all the same.")
                     .arg(QDir::toNativeSeparators(archive)));
        return kExitError;
    }
    Backup::restore(appDir, archive, Backup::folderOf(appDir));
    inv.warn(QCoreApplication::translate("dayvane-records", "restored %1; the state before is kept in %2.")
                 .arg(QDir::toNativeSeparators(archive), QDir::toNativeSeparators(Backup::folderOf(appDir))));
    return kExitOk;
}

} // namespace RecordsTool
