// dayvane-records seal / unseal: turn a diary into the sealed form (real
// encryption of every data file, doc/sealed-format.md) and back to the
// scrambled form, keeping its password. Both run the application's re-keying
// pass (DataRekey), after the check of the start-up gate and the recovery of
// a start, so a kill at any point is finished or undone by the next start or
// the next run of rekey, seal or unseal. DAYVANE_REKEY_STOP_AFTER works as
// for rekey.

#include <QCoreApplication>
#include <QFileInfo>

#include "password/DiaryPassword.h"
#include "password/DataRekey.h"
#include "backup/BackupSeal.h"
#include "platform/AppDirLock.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

// The password: --password-stdin (one line), --password, or asked on the
// terminal.
QByteArray passwordOf(Invocation &inv)
{
    if (inv.has("key"))
        throw UsageError(QStringLiteral("%1 takes the password, not a key.").arg(QString::fromUtf8(inv.command)));
    if (!inv.passwords.fromOption() && !PasswordInput::isTerminal(stdin)) {
        throw UsageError(QStringLiteral("%1 needs the password: --password-stdin (one line) or --password.")
                             .arg(QString::fromUtf8(inv.command)));
    }
    return inv.passwords.next(QCoreApplication::translate("dayvane-records", "Password: "));
}

// Checks the password as the start-up gate does and finishes or undoes an
// interrupted pass. Returns the diary's keys, or nothing for a wrong password.
std::optional<DataKeys> openDiary(Invocation &inv, const QString &appDir, DataRekey &pass, const QByteArray &password)
{
    std::optional<DataKeys> keys = DiaryPassword::check(appDir, password);
    if (!keys) {
        inv.warn(
            QCoreApplication::translate("dayvane-records", "the password is not the diary's; nothing was changed."));
        return std::nullopt;
    }
    preparePass(inv, pass);
    recoverBeforePass(inv, pass);
    DiaryPassword::refuseWritingWithoutLock(appDir);
    return keys;
}

} // namespace

int runSeal(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    refuseLostLock(appDir);
    if (!DiaryPassword::isSet(appDir))
        throw DayvaneError(QStringLiteral("%1 has no password, and a diary without a password cannot be sealed. "
                                          "Set a password first (rekey).")
                               .arg(appDir));
    // Held until the end: a dayvane started meanwhile finds the folder busy,
    // and a running one makes this refuse.
    const AppDirLock held = settleDiary(inv, appDir);
    // The backups made so far hold the password (and the months scrambled
    // only): sealing removes those in the diary's own folders, and only when
    // told to.
    const BackupSeal::OldBackups old = BackupSeal::find(appDir);
    const bool removeOld = inv.has("remove-old-backups");
    if (!old.inDiary.isEmpty() && !removeOld && !DiaryPassword::isSealed(appDir)) {
        throw DayvaneError(
            QCoreApplication::translate(
                "dayvane-records",
                "%1 holds %2 backup(s) made before sealing (%3), and each gives the password away. Run seal "
                "again with --remove-old-backups to remove them once the diary is sealed; nothing was changed.")
                .arg(appDir)
                .arg(old.inDiary.size())
                .arg(QFileInfo(old.inDiary.first()).absolutePath()));
    }
    const QByteArray password = passwordOf(inv);
    DataRekey pass(appDir);
    const std::optional<DataKeys> keys = openDiary(inv, appDir, pass, password);
    if (!keys)
        return kExitNotFound;
    if (keys->sealed()) {
        inv.warn(QCoreApplication::translate("dayvane-records", "the diary is sealed already; nothing to do."));
        return kExitOk;
    }
    const std::shared_ptr<const SealKey> dataKey = SealKey::random();
    const SealLock lock = Seal::lock(password, *dataKey);
    pass.run(*keys, DataKeys(keys->key, dataKey), lock); // ERekeyFailed says what is in force
    inv.warn(QCoreApplication::translate("dayvane-records", "done: the diary is sealed."));
    if (removeOld && !old.inDiary.isEmpty()) {
        BackupSeal::removeInDiary(old);
        inv.warn(QCoreApplication::translate("dayvane-records", "removed %1 backup(s) made before sealing.")
                     .arg(old.inDiary.size()));
    }
    if (old.outsideCount > 0) {
        inv.warn(QCoreApplication::translate(
                     "dayvane-records",
                     "warning: the backup folder %1 holds %2 backup(s) made before sealing; each gives the "
                     "password away. Remove them, or keep them where nobody else can read them.")
                     .arg(old.outside)
                     .arg(old.outsideCount));
    }
    return kExitOk;
}

int runUnseal(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    const AppDirLock held = settleDiary(inv, appDir);
    refuseLostLock(appDir);
    const QByteArray password = passwordOf(inv);
    DataRekey pass(appDir);
    const std::optional<DataKeys> keys = openDiary(inv, appDir, pass, password);
    if (!keys)
        return kExitNotFound;
    if (!keys->sealed()) {
        inv.warn(QCoreApplication::translate("dayvane-records", "the diary is not sealed; nothing to do."));
        return kExitOk;
    }
    pass.run(*keys, DataKeys(keys->key));
    inv.warn(QCoreApplication::translate("dayvane-records", "done: the diary is scrambled only."));
    return kExitOk;
}

} // namespace RecordsTool
