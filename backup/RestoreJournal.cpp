/*
 * Keeps a restore's stage and journal, working only through folder descriptors. makeStage() makes
 * a fresh private stage, and stageFolderFor() builds folders in it for the unpacked members.
 * write() then records the moves and removals atomically. apply() checks every journal line before
 * acting, renames staged files into the diary, removes dropped ones, syncs what it touched, and
 * deletes the journal before the stage. Each step tolerates having been done already, so recover()
 * can rerun apply() after a crash; a stage without a journal is simply removed.
 */
#include "backup/RestoreJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DiagLog.h"

namespace RestoreJournal {

namespace {

// A journal names at most every file of a diary; anything near this size is
// not one of ours.
constexpr qint64 kJournalLimit = 64 * 1024 * 1024;

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// No trailing slash: callers add one with withSlash() when they name something inside.
QString stagePath(const QString &appDir)
{
    return withSlash(appDir) + QLatin1String(kStageName);
}

[[noreturn]] void notOurs(const QString &appDir)
{
    throw EFileError(QCoreApplication::translate(
                         "Backup",
                         "%1 is not a restore folder of Dayvane (it must be a folder of this user that only this "
                         "user may open); it was left alone. Remove it, then try again.")
                         .arg(QDir::toNativeSeparators(stagePath(appDir))));
}

// Every kind of malformed journal (missing, wrong header, bad line, path outside the diary) raises
// this one message naming the journal.
[[noreturn]] void notJournal(const QString &appDir)
{
    throw EInvalidOperation(
        QCoreApplication::translate("Backup", "%1 is not a restore journal.")
            .arg(QDir::toNativeSeparators(stagePath(appDir) + QLatin1Char('/') + QLatin1String(kJournalName))));
}

// The stage of appDir, or an invalid Fd when there is none. A ".restore"
// that is not a folder (a link above all) is removed by its name: it never
// held anything of a restore, and what it points to is not touched.
WorkDir::Fd openStage(int appFd, const QString &appDir)
{
    struct stat st { };
    // The name itself is examined, never what a link points to.
    if (::fstatat(appFd, kStageName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return {};
        WorkDir::fail({}, stagePath(appDir), errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        LogMessage("Restore - %s is not a folder; its name is removed", qPrintable(stagePath(appDir)));
        // Flag 0 removes a non-folder entry; one already gone meanwhile is fine.
        if (::unlinkat(appFd, kStageName, 0) != 0 && errno != ENOENT)
            WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be removed:"), stagePath(appDir),
                          errno);
        return {};
    }
    WorkDir::Fd stage = WorkDir::openChild(appFd, kStageName, appDir, false);
    // A folder of another user or with other permissions raises instead of being removed.
    if (stage.valid() && !WorkDir::isPrivate(stage.get()))
        notOurs(appDir);
    return stage;
}

QStringList stepsOf(const QString &member)
{
    // Empty parts are kept, so "DATA1//x" yields an empty step that isDiaryPath() rejects.
    return member.split(QLatin1Char('/'));
}

// The folder of member below root, opened step by step without following a
// link; made (0700) when make is set, else invalid when a step is missing.
WorkDir::Fd folderOf(int root, const QString &rootPath, const QString &member, bool make, QByteArray &leaf)
{
    const QStringList steps = stepsOf(member);
    // leaf is set even when the walk below fails.
    leaf = QFile::encodeName(steps.last());
    // A duplicate of root, so the returned descriptor can be closed on its own without closing
    // root.
    WorkDir::Fd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid())
        WorkDir::fail({}, rootPath, errno);
    QString shown = rootPath;
    // All steps but the last are folders; "calstore.dat" has one step, so root's duplicate is
    // returned.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const QByteArray name = QFile::encodeName(steps.at(i));
        WorkDir::Fd next =
            make ? WorkDir::makeChild(folder.get(), name, shown) : WorkDir::openChild(folder.get(), name, shown);
        if (!next.valid())
            return {};
        // shown only names the folder in error messages.
        shown = withSlash(shown) + steps.at(i);
        folder = std::move(next);
    }
    return folder;
}

} // namespace

bool isDiaryPath(const QString &name)
{
    if (name == QLatin1String("calstore.dat"))
        return true;
    const QStringList steps = stepsOf(name);
    // At least two steps: "DATA1" alone or "Other/x" is refused; the first step must match
    // exactly, case included.
    if (steps.size() < 2 || (steps.first() != QLatin1String("DATA1") && steps.first() != QLatin1String("Images")))
        return false;
    // Every step is checked, so "Images/../calstore.dat" and "DATA1/a\b" are refused.
    return std::none_of(steps.begin(), steps.end(), [](const QString &s) {
        return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('\\'))
            || s.contains(QChar(0));
    });
}

bool pending(const QString &appDir)
{
    struct stat st { };
    // lstat counts anything named ".restore", a link too, as pending; openStage() later removes a
    // non-folder.
    return ::lstat(QFile::encodeName(stagePath(appDir)).constData(), &st) == 0;
}

WorkDir::Fd makeStage(int appFd, const QString &appDir)
{
    // A former stage is removed whatever it holds before the new one is made.
    if (WorkDir::Fd old = openStage(appFd, appDir); old.valid())
        WorkDir::removeTree(appFd, kStageName, appDir);
    // mkdirat fails if anything took the name meanwhile, so the stage is always new.
    if (::mkdirat(appFd, kStageName, 0700) != 0)
        WorkDir::fail(QCoreApplication::translate("Backup", "The folder cannot be created:"), stagePath(appDir), errno);
    WorkDir::Fd stage = WorkDir::openChild(appFd, kStageName, appDir);
    // mkdirat's mode is reduced by the umask, so 0700 is set again before the ownership check.
    if (!stage.valid() || ::fchmod(stage.get(), 0700) != 0 || !WorkDir::isPrivate(stage.get()))
        notOurs(appDir);
    return stage;
}

WorkDir::Fd stageFolderFor(int stageFd, const QString &appDir, const QString &member, QByteArray &leaf)
{
    return folderOf(stageFd, stagePath(appDir), member, true, leaf);
}

void write(int stageFd, const QString &appDir, const QStringList &puts, const QStringList &drops)
{
    // Names are written as UTF-8, one step per line, puts before drops.
    QByteArray journal = QByteArray(kHeader) + '\n';
    for (const QString &name : puts)
        journal += "put " + name.toUtf8() + '\n';
    for (const QString &name : drops)
        journal += "drop " + name.toUtf8() + '\n';
    // Written under a temporary name and renamed: the journal is whole or
    // absent.
    const QString shown = stagePath(appDir);
    // A temporary left by an interrupted write is removed first; that unlink's result does not
    // matter.
    const QByteArray temporary = QByteArray(".") + kJournalName + ".part";
    ::unlinkat(stageFd, temporary.constData(), 0);
    {
        WorkDir::Fd file = WorkDir::createFile(stageFd, temporary, shown);
        WorkDir::writeAll(file.get(), journal, withSlash(shown) + QLatin1String(kJournalName));
        // The content is synced before the rename, so the journal's name never points at partial
        // data.
        WorkDir::sync(file.get(), withSlash(shown) + QLatin1String(kJournalName));
    }
    if (::renameat(stageFd, temporary.constData(), stageFd, kJournalName) != 0)
        WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be written:"),
                      withSlash(shown) + QLatin1String(kJournalName), errno);
    // Syncing the stage makes the rename itself durable.
    WorkDir::sync(stageFd, shown);
}

void apply(const QString &appDir0, const Progress &progress)
{
    const QString appDir = withSlash(appDir0);
    const WorkDir::Fd app = WorkDir::openFolder(appDir);
    const WorkDir::Fd stage = openStage(app.get(), appDir);
    if (!stage.valid())
        return;
    const QString stageShown = stagePath(appDir);
    const WorkDir::Fd journalFile = WorkDir::openFile(stage.get(), kJournalName, stageShown);
    if (!journalFile.valid())
        notJournal(appDir);
    const QList<QByteArray> lines =
        WorkDir::readAll(journalFile.get(), kJournalLimit, withSlash(stageShown) + QLatin1String(kJournalName))
            .split('\n');
    // split() of text ending in '\n' yields an empty last line, skipped below.
    if (lines.isEmpty() || lines.first() != kHeader)
        notJournal(appDir);

    // Every line is checked before the first step: a journal that names
    // anything outside the diary is not carried out at all.
    struct Step {
        bool put;
        QString member;
    };
    QList<Step> steps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const bool put = line.startsWith("put ");
        if (!put && !line.startsWith("drop "))
            notJournal(appDir);
        // The member is the text after the first space: "put DATA1/X.DAT" gives "DATA1/X.DAT".
        const QString member = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        if (!isDiaryPath(member))
            notJournal(appDir);
        steps.append({put, member});
    }

    const int total = int(steps.size());
    int done = 0;
    std::map<QString, WorkDir::Fd> touched; // folder of the diary -> its descriptor, synced at the end
    for (const Step &step : std::as_const(steps)) {
        const QString target = appDir + step.member;
        // "DATA1/X.DAT" gives "DATA1"; "calstore.dat" gives "", the key for appDir itself.
        const QString folderName =
            step.member.contains(QLatin1Char('/')) ? step.member.section(QLatin1Char('/'), 0, -2) : QString();
        QByteArray leaf;
        if (step.put) {
            QByteArray stagedLeaf;
            // The stage is only opened here, never made, so a missing folder means the step is
            // already done.
            WorkDir::Fd from = folderOf(stage.get(), stageShown, step.member, false, stagedLeaf);
            const WorkDir::Fd staged =
                from.valid() ? WorkDir::openFile(from.get(), stagedLeaf, stageShown) : WorkDir::Fd();
            if (staged.valid()) { // else moved before the crash
                if (::fchmod(staged.get(), 0600) != 0)
                    WorkDir::fail(QCoreApplication::translate("Backup", "The file's permissions cannot be set:"),
                                  target, errno);
                // The diary's folders are opened or made along the way, without following links.
                WorkDir::Fd to = folderOf(app.get(), appDir, step.member, true, leaf);
                // renameat replaces the diary's file in one step; on a rerun the staged file is
                // already gone.
                if (::renameat(from.get(), stagedLeaf.constData(), to.get(), leaf.constData()) != 0)
                    WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be replaced:"), target, errno);
                // One descriptor per folder is kept; later ones for the same folder are closed.
                if (!touched.count(folderName))
                    touched.emplace(folderName, std::move(to));
            }
        } else {
            // A missing folder or file counts as already removed.
            WorkDir::Fd in = folderOf(app.get(), appDir, step.member, false, leaf);
            if (in.valid() && ::unlinkat(in.get(), leaf.constData(), 0) != 0 && errno != ENOENT)
                WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be removed:"), target, errno);
            if (in.valid() && !touched.count(folderName))
                touched.emplace(folderName, std::move(in));
        }
        if (progress)
            progress(++done, total);
    }
    // Folders are synced only after every step, so all renames and removals reach the disk before
    // the journal goes.
    for (const auto &[folder, fd] : touched)
        WorkDir::sync(fd.get(), appDir + folder);
    // The journal goes first: a stage without it is only thrown away.
    if (::unlinkat(stage.get(), kJournalName, 0) != 0 && errno != ENOENT)
        WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be removed:"),
                      withSlash(stageShown) + QLatin1String(kJournalName), errno);
    // With the journal's removal durable, a crash while removing the tree leaves only a stage
    // without a journal, which recover() throws away instead of replaying.
    WorkDir::sync(stage.get(), stageShown);
    WorkDir::removeTree(app.get(), kStageName, appDir);
    // Syncing appDir makes the stage's removal durable.
    WorkDir::sync(app.get(), appDir);
}

void discard(const QString &appDir0)
{
    const QString appDir = withSlash(appDir0);
    const WorkDir::Fd app = WorkDir::openFolder(appDir);
    // Only a private folder is removed; a non-folder name is removed inside openStage(), and
    // another user's folder raises there.
    if (openStage(app.get(), appDir).valid())
        WorkDir::removeTree(app.get(), kStageName, appDir);
}

Recovered recover(const QString &appDir0)
{
    const QString appDir = withSlash(appDir0);
    // The cheap lstat check comes first, so without a stage no folder is opened.
    if (!pending(appDir))
        return Recovered::Nothing;
    const WorkDir::Fd app = WorkDir::openFolder(appDir);
    const WorkDir::Fd stage = openStage(app.get(), appDir);
    if (!stage.valid())
        return Recovered::Discarded; // a name that was no folder, removed
    struct stat st { };
    // The journal's presence alone decides; apply() then rejects one that does not read as a
    // journal.
    if (::fstatat(stage.get(), kJournalName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        LogMessage("Restore - finishing an interrupted restore");
        apply(appDir);
        return Recovered::Finished;
    }
    LogMessage("Restore - removing the unpacked files of a restore that did not begin");
    WorkDir::removeTree(app.get(), kStageName, appDir);
    return Recovered::Discarded;
}

} // namespace RestoreJournal
