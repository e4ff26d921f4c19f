/*
 * Ties the two crash recoveries together for every program that writes a diary. pending() reports
 * either kind of unfinished work. finish() runs the restore's recovery, then the re-key's.
 * settle() takes the directory's lock and then runs finish(), returning the lock to the caller.
 * describe() turns an outcome into one line for the user.
 */
#include "backup/PendingWork.h"

#include <QCoreApplication>
#include <QDir>

namespace PendingWork {

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

bool pending(const QString &appDir0)
{
    const QString appDir = withSlash(appDir0);
    // The re-key journal is only looked at when no restore stage exists.
    return RestoreJournal::pending(appDir) || DataRekey(appDir).pending();
}

Outcome finish(const QString &appDir0, DataRekey *pass)
{
    const QString appDir = withSlash(appDir0);
    Outcome outcome;
    outcome.restore = RestoreJournal::recover(appDir);
    if (pass) {
        outcome.rekey = pass->recover();
    } else {
        DataRekey own(appDir);
        outcome.rekey = own.recover();
    }
    return outcome;
}

AppDirLock settle(const QString &appDir0, const QString &program, DataRekey *pass, Outcome *report)
{
    const QString appDir = withSlash(appDir0);
    AppDirLock lock = AppDirLock::acquireOrThrow(appDir, program);
    const Outcome outcome = finish(appDir, pass);
    // The report is filled before the undecided case raises, so a caller still sees
    // RekeyOutcome::Undecided.
    if (report)
        *report = outcome;
    if (outcome.rekey == RekeyOutcome::Undecided) {
        throw DayvaneError(
            QCoreApplication::translate(
                "PendingWork",
                "An earlier change of the password was not finished, and %1 does not say how to finish it "
                "(the stored password matches neither side). Nothing was written.")
                .arg(QDir::toNativeSeparators(DataRekey::journalFileName(appDir + QStringLiteral("DATA1/")))));
    }
    return lock;
}

QString describe(const Outcome &outcome)
{
    QStringList parts;
    // Nothing and NothingPending add no part, so with neither pending the result is empty.
    if (outcome.restore == RestoreJournal::Recovered::Finished)
        parts.append(QCoreApplication::translate("PendingWork", "an interrupted restore was finished"));
    else if (outcome.restore == RestoreJournal::Recovered::Discarded)
        parts.append(
            QCoreApplication::translate("PendingWork", "the unpacked files of an interrupted restore were removed"));
    if (outcome.rekey == RekeyOutcome::Completed)
        parts.append(QCoreApplication::translate("PendingWork", "an interrupted change of password was finished"));
    else if (outcome.rekey == RekeyOutcome::RolledBack)
        parts.append(QCoreApplication::translate("PendingWork", "an interrupted change of password was undone"));
    // With both done the line reads e.g. "an interrupted restore was finished; an interrupted
    // change of password was undone".
    return parts.join(QStringLiteral("; "));
}

} // namespace PendingWork
