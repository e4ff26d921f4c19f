// dayvane-records rekey: the change of password from the command line, for
// support and for archives too big to wait for in the application. It runs
// the application's own pass (DataRekey), after the same check the start-up
// gate makes and after the same recovery a start makes. On a sealed diary a
// new password only re-wraps the data key; an empty one unseals it.
//
// DAYVANE_REKEY_STOP_AFTER=N in the environment kills the process with
// SIGKILL at the pass's N-th checkpoint (counted from 1 across the recovery
// and the pass): a crash at a chosen point, for the crash tests and for
// trying recovery by hand. Without it nothing changes. seal and unseal
// (SealCommand.cpp) share it.

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "password/DiaryPassword.h"
#include "core/Settings.h"
#include "password/DataRekey.h"
#include "backup/BackupSeal.h"
#include "platform/AppDirLock.h"
#include "recordstore/PasswordTransform.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

QString applicationDirectory(const Invocation &inv)
{
    QString appDir = QDir::cleanPath(QFileInfo(inv.fileName()).absoluteFilePath());
    if (!appDir.endsWith(QLatin1Char('/')))
        appDir += QLatin1Char('/');
    if (!QFileInfo(SettingsFile::path(appDir)).isFile() || !QFileInfo(appDir + QStringLiteral("DATA1")).isDir()) {
        throw DayvaneError(
            QStringLiteral("%1 is not an application directory (it needs calstore.dat and DATA1).").arg(appDir));
    }
    return appDir;
}

void preparePass(Invocation &inv, DataRekey &pass)
{
    bool ok = false;
    const int stopAfter = qEnvironmentVariableIntValue("DAYVANE_REKEY_STOP_AFTER", &ok);
    if (ok && stopAfter > 0) {
        pass.onCheckpoint = [stopAfter](int count) {
            if (count == stopAfter)
                std::raise(SIGKILL);
        };
    }
    pass.onProgress = [&inv](int done, int total) {
        inv.warn(QStringLiteral("%1 %2/%3").arg(QString::fromUtf8(inv.command)).arg(done).arg(total));
    };
}

void refuseLostLock(const QString &appDir)
{
    if (!DataRekey(appDir).pending())
        DiaryPassword::refuseWritingWithoutLock(appDir);
}

void recoverBeforePass(Invocation &inv, DataRekey &pass)
{
    // As a start of the application would, after its gate.
    switch (pass.recover()) {
    case RekeyOutcome::NothingPending: break;
    case RekeyOutcome::Completed: inv.warn(QStringLiteral("an interrupted change of password was finished.")); break;
    case RekeyOutcome::RolledBack: inv.warn(QStringLiteral("an interrupted change of password was undone.")); break;
    case RekeyOutcome::Undecided:
        throw DayvaneError(QStringLiteral("an interrupted change of password cannot be decided: the stored "
                                          "password matches neither side of DATA1/REKEY.DAT."));
    }
}

int runRekey(Invocation &inv)
{
    if (inv.has("key") || inv.has("password"))
        throw UsageError(QCoreApplication::translate(
            "dayvane-records", "rekey takes the passwords as --old and --new, or from --password-stdin."));
    const bool fromOptions = inv.has("old") || inv.has("new");
    if (fromOptions && (!inv.has("old") || !inv.has("new")))
        throw UsageError(QCoreApplication::translate(
            "dayvane-records", "rekey needs --old and --new (an empty value means no password)."));
    if (fromOptions && inv.passwords.fromOption())
        throw UsageError(
            QCoreApplication::translate("dayvane-records", "Give --old and --new or --password-stdin, not both."));
    if (!fromOptions && !inv.passwords.fromOption() && !PasswordInput::isTerminal(stdin)) {
        throw UsageError(
            QCoreApplication::translate("dayvane-records",
                                        "rekey needs the passwords: --password-stdin (the old password on the "
                                        "first line, the new one on the second), or --old and --new."));
    }

    const QString appDir = applicationDirectory(inv);
    // Held until the end: a dayvane started meanwhile finds the folder busy
    // instead of reading half-re-keyed files.
    const AppDirLock lock = settleDiary(inv, appDir);
    refuseLostLock(appDir);

    // The passwords: the options, two lines of standard input, or the
    // terminal (the old one only when one is stored; the new one twice).
    QByteArray oldPassword = inv.option("old");
    QByteArray newPassword = inv.option("new");
    if (inv.passwords.fromOption()) {
        oldPassword = inv.passwords.next(QString());
        newPassword = inv.passwords.next(QString());
    } else if (!fromOptions) {
        if (DiaryPassword::isSet(appDir))
            oldPassword = inv.passwords.next(QCoreApplication::translate("dayvane-records", "Old password: "));
        newPassword = inv.passwords.next(QCoreApplication::translate("dayvane-records", "New password: "));
        if (newPassword != inv.passwords.next(QCoreApplication::translate("dayvane-records", "New password again: ")))
            throw DayvaneError(
                QCoreApplication::translate("dayvane-records", "The two new passwords differ; nothing was changed."));
    }

    // The check of the start-up gate: the old password, exactly as stored
    // (for a sealed diary: the one that unwraps its data key). The new one
    // passes it too: a change killed after its point of no return has stored
    // the new password already, and running the same command again must
    // finish that change rather than turn it away and leave its journal and
    // twins behind.
    std::optional<DataKeys> keys = DiaryPassword::check(appDir, oldPassword);
    const bool newIsStored = !keys && (keys = DiaryPassword::check(appDir, newPassword));
    if (!keys) {
        inv.warn(QCoreApplication::translate("dayvane-records",
                                             "the old password is not the stored password; nothing was changed."));
        return kExitNotFound;
    }

    DataRekey pass(appDir);
    preparePass(inv, pass);
    recoverBeforePass(inv, pass);
    DiaryPassword::refuseWritingWithoutLock(appDir);

    // Recovery never changes the stored form: the password checked above
    // still holds.
    const QByteArray newKey = PasswordTransform(newPassword, TransformDirection::Forward);
    if (newIsStored || newKey == keys->key) {
        inv.warn(QStringLiteral("the new password is the stored one; nothing to do."));
        return kExitOk;
    }
    const bool rotate = inv.has("rotate-key");
    if (rotate && !(keys->sealed() && !newPassword.isEmpty()))
        throw UsageError(QCoreApplication::translate(
            "dayvane-records", "--rotate-key is for a new password of a sealed diary; nothing was changed."));
    if (rotate)
        pass.rotateSealedKey(*keys, newPassword); // every data file under a new data key
    else if (keys->sealed() && !newPassword.isEmpty())
        pass.changeSealedPassword(*keys, newPassword); // the lock only
    else
        pass.run(*keys, DataKeys(newKey)); // an empty password unseals too; ERekeyFailed says what is in force
    inv.warn(QStringLiteral("done."));
    // Every backup is a copy of calstore.dat as it was: its lock still opens
    // with the old password.
    const BackupSeal::OldBackups old = BackupSeal::find(appDir);
    if (keys->sealed() && !newPassword.isEmpty() && old.any()) {
        const QString where = old.inDiary.isEmpty() ? old.outside : QFileInfo(old.inDiary.first()).absolutePath();
        const int count = int(old.inDiary.size()) + old.outsideCount;
        if (rotate) {
            inv.warn(QCoreApplication::translate(
                         "dayvane-records",
                         "note: the %1 backup(s) made before (in %2) still open with the old password; they hold "
                         "the diary as it was then, not today's files.")
                         .arg(count)
                         .arg(where));
        } else {
            inv.warn(QCoreApplication::translate(
                         "dayvane-records",
                         "warning: the %1 backup(s) made before (in %2) still open with the old password, and "
                         "with them today's files: the data key stayed the same. rekey --rotate-key re-encrypts "
                         "every data file under a new data key.")
                         .arg(count)
                         .arg(where));
        }
    }
    return kExitOk;
}

} // namespace RecordsTool
