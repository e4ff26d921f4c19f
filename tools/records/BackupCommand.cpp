// dayvane-records backup / restore: the backups the setup page makes, from the
// command line. A backup only reads the diary (its files are replaced
// atomically by whoever writes them) and takes no lock; a restore replaces
// them and holds the directory's lock while it runs.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "backup/Backup.h"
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
    print(inv, QDir::toNativeSeparators(Backup::make(appDir, QFileInfo(folder).absoluteFilePath(), keep)));
    return kExitOk;
}

int runRestore(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    const QString archive = QFileInfo(LocalNames::decode(inv.args.at(1))).absoluteFilePath();
    // Held until the end: a dayvane started meanwhile finds the folder busy,
    // and a running one makes this refuse.
    const AppDirLock held = AppDirLock::acquireOrThrow(appDir, QStringLiteral("dayvane-records"));
    Backup::restore(appDir, archive, Backup::folderOf(appDir));
    inv.warn(QCoreApplication::translate("dayvane-records",
                                         "restored %1; the state before is kept in %2.")
                 .arg(QDir::toNativeSeparators(archive), QDir::toNativeSeparators(Backup::folderOf(appDir))));
    return kExitOk;
}

} // namespace RecordsTool
