// dayvane-records merge: merges the conflict copies that a file-sync engine
// left in a diary folder into the files they are copies of, day by day
// (sync/DiaryMerge.h, doc/sync.md). Run by dayvane-records-full: joining two
// versions of an entry builds a document.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <csignal>

#include "platform/AppDirLock.h"
#include "sync/DiaryMerge.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

// Paths are printed relative to the application directory, so a copy in DATA1 shows as
// DATA1/<name> and not as a full path.
QString relative(const QString &appDir, const QString &path)
{
    return QDir(appDir).relativeFilePath(path);
}

} // namespace

// Takes the lock unless this is a dry run, finds the conflict copies, and merges them. If the
// other device's password is needed and can be asked for, it merges again with it. It then prints
// one line per copy and one per item, and the exit status ranks a failure above unmerged items.
int runMerge(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    const bool dryRun = inv.has("dry-run");
    const bool keepBoth = inv.has("keep-both");
    // Only a merge that writes keeps dayvane out; a dry run only reads.
    std::optional<AppDirLock> held;
    if (!dryRun)
        held.emplace(settleDiary(inv, appDir));

    // The copies are looked for before the data key. A folder without conflict copies returns at
    // once and is never asked for a password.
    const QList<ConflictCopies::Copy> copies = ConflictCopies::find(appDir);
    if (copies.isEmpty()) {
        inv.print(QCoreApplication::translate("dayvane-records", "No conflict copies in %1.\n").arg(appDir));
        return kExitOk;
    }
    DiaryMerge::Options options;
    options.keys = inv.dataKey(appDir);
    options.dryRun = dryRun;
    // No conflict is asked about: with --keep-both each one keeps both texts, and otherwise each
    // is left as it is and counts as unmerged.
    options.decide = [keepBoth](const DiaryMerge::Conflict &) {
        return keepBoth ? DiaryMerge::Choice::Both : DiaryMerge::Choice::Leave;
    };
    // DAYVANE_MERGE_STOP_AFTER=N kills the run at its N-th step (the tests'
    // kill-and-rerun check).
    bool stopSet = false;
    const int stopAfter = qEnvironmentVariableIntValue("DAYVANE_MERGE_STOP_AFTER", &stopSet);
    if (stopSet && stopAfter > 0) {
        // The counter lives in the mutable lambda and grows on every checkpoint. With N=3 the
        // third step raises SIGKILL, and steps one and two have already run.
        options.checkpoint = [stopAfter, count = 0](const char *) mutable {
            if (++count == stopAfter)
                std::raise(SIGKILL);
        };
    }
    // Held until the function returns, so that both merge and mergeAgain run while it exists.
    const auto app = documentApplication();
    DiaryMerge::Result result = DiaryMerge::merge(appDir, copies, options);
    // The other device changed the password: its password is asked for on
    // the terminal, or is the next line of --password-stdin.
    if (result.needsOtherPassword() && inv.passwords.kind() != PasswordInput::Source::Kind::Given) {
        if (!result.refusal.isEmpty())
            inv.warn(result.refusal);
        // If reading fails, only a warning is given and the first result stands. Its refusal then
        // ends the run below.
        try {
            options.otherPassword = inv.passwords.next(
                QCoreApplication::translate("dayvane-records", "Password of the other device's copies: "));
        } catch (const DayvaneError &e) {
            inv.warn(e.message());
        }
        if (options.otherPassword)
            result = DiaryMerge::mergeAgain(appDir, copies, result, options);
    }
    if (!result.refusal.isEmpty()) {
        inv.warn(result.refusal);
        return kExitError;
    }
    // The names of DATA1 files that the merge rewrote, or would rewrite, under this diary's
    // password.
    for (const QString &name : std::as_const(result.rekeyed)) {
        inv.print((dryRun ? QCoreApplication::translate("dayvane-records",
                                                        "DATA1/%1: would be rewritten under this diary's password\n")
                          : QCoreApplication::translate("dayvane-records",
                                                        "DATA1/%1: rewritten under this diary's password\n"))
                      .arg(name));
    }
    QStringList unmerged;
    for (const DiaryMerge::FileResult &file : result.files) {
        const QString copy = relative(appDir, file.copy.path);
        const QString original = relative(appDir, file.copy.originalPath);
        switch (file.status) {
        // A failed copy prints its error only, and continue skips its item list.
        case DiaryMerge::FileResult::Status::Failed:
            inv.print(QCoreApplication::translate("dayvane-records", "%1: not merged: %2\n").arg(copy, file.error));
            continue;
        case DiaryMerge::FileResult::Status::Unmerged:
            inv.print(QCoreApplication::translate("dayvane-records", "%1 into %2: partly merged; the copy stays\n")
                          .arg(copy, original));
            break;
        case DiaryMerge::FileResult::Status::Merged:
            if (dryRun)
                inv.print(QCoreApplication::translate("dayvane-records", "%1 into %2: would be merged\n")
                              .arg(copy, original));
            else
                inv.print(QCoreApplication::translate("dayvane-records", "%1 into %2: merged, copy moved to %3\n")
                              .arg(copy, original, relative(appDir, file.movedTo)));
            break;
        }
        // Items of a partly merged or merged copy. Each unmerged item is collected with its
        // original file for the warning below.
        for (const DiaryMerge::ItemResult &item : file.items) {
            inv.print(QStringLiteral("  %1: %2\n").arg(item.label, DiaryMerge::describe(item.outcome)));
            if (item.outcome == DiaryMerge::Outcome::Unmerged)
                unmerged.append(QStringLiteral("%1 (%2)").arg(item.label, original));
        }
    }
    // A failed file outranks unmerged items: the exit status is then 2, not 1.
    if (result.failed())
        return kExitError;
    if (!unmerged.isEmpty()) {
        inv.warn(QCoreApplication::translate("dayvane-records",
                                             "changed on both sides, left unmerged (--keep-both keeps both texts): %1")
                     .arg(unmerged.join(QStringLiteral(", "))));
        // Changed on both sides and left unmerged is reported as "nothing found" (1), not as an
        // error.
        return kExitNotFound;
    }
    return kExitOk;
}

} // namespace RecordsTool
