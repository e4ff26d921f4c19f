// Backups: made, checked, rotated and restored, in-process and through
// dayvane-records, on a scratch application directory.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/Backup.h"
#include "backup/PendingWork.h"
#include "recordstore/PasswordTransform.h"
#include "platform/AppDirLock.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "recordstore/DataFile.h"
#include "tests/ToolRun.h"

namespace {

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first. ASSERT_TRUE inside a void helper leaves only this helper on
// failure; the calling test goes on, with the failure recorded.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// lstat reports a link's own mode, not its target's. The mask keeps the permission, setuid, setgid
// and sticky bits, and a path that cannot be examined gives 0.
mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// 0700 is the mode a restore stage must have to be taken as one of the diary's own.
void makePrivate(const QString &dir)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
}

// A member of a zip the test crafts: a regular file unless type says else.
struct Crafted {
    // The member's path inside the archive, taken as given, so names a real backup would never
    // hold can be written.
    QByteArray name;
    // Contents; written only for a regular file.
    QByteArray data;
    // A libarchive file type such as AE_IFREG, AE_IFDIR or AE_IFLNK.
    unsigned type = AE_IFREG;
    // Set only for links; an empty target leaves the member without one.
    QByteArray linkTarget = {};
};

// Writes a zip archive of members with libarchive, as another tool might.
void craftZip(const QString &path, const QList<Crafted> &members)
{
    // Each member gets mode 0644, whatever it is, so a restore must not carry archived modes over.
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Crafted &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.constData());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, 0644);
        if (!m.linkTarget.isEmpty())
            archive_entry_set_symlink(e, m.linkTarget.constData());
        // Only a regular file states a size; links and folders state 0 and carry no data.
        archive_entry_set_size(e, m.type == AE_IFREG ? m.data.size() : 0);
        // A header libarchive refuses ends the helper, and the archive is left unfinished.
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
        if (m.type == AE_IFREG && !m.data.isEmpty())
            archive_write_data(a, m.data.constData(), size_t(m.data.size()));
        archive_entry_free(e);
    }
    // Close before free writes the zip's closing records.
    archive_write_close(a);
    archive_write_free(a);
}

// Every file below dir (relative name -> bytes).
QMap<QString, QByteArray> treeOf(const QString &dir)
{
    // Relative names as keys let two trees compare with one QMap equality, whatever folder each
    // sits in.
    QMap<QString, QByteArray> tree;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(dir).relativeFilePath(path), bytesOf(path));
    }
    return tree;
}

// Each test gets a fresh temporary folder, a diary folder inside it, and that diary's own Backup
// folder as the default place for archives.
class BackupTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    // scratch is declared before appDir, so it exists when appDir's initializer asks it for a
    // path.
    QString appDir = scratch.filePath(QStringLiteral("diary/"));
    QString backups = appDir + QStringLiteral("Backup/");

    void SetUp() override
    {
        // Archive names come from this clock: a time of 9:30:00 gives the "-093000" part of the
        // first test's expected name.
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
        QDir().mkpath(appDir + QStringLiteral("DATA1"));
        {
            // A settings file with one integer and one string; the braces end the TDataFile before
            // the other files are written.
            TDataFile settings(appDir + QStringLiteral("calstore.dat"));
            settings.WriteInteger(QStringLiteral("Sys"), QStringLiteral("HitliteDate"), 1);
            settings.WriteString(QStringLiteral("System"), QStringLiteral("Handle"), "scrambled-key");
        }
        // A month of 3003 bytes ending in a zero byte and other non-text bytes, so a restore must
        // bring back binary data unchanged.
        writeFile(appDir + QStringLiteral("DATA1/DIARY012020.DAT"),
                  QByteArray(3000, '\x5a') + QByteArray("\0\x01\xff", 3));
        writeFile(appDir + QStringLiteral("DATA1/STORE.DAT"), QByteArray("store"));
        // A picture name with non-ASCII characters and a space, so names must survive the archive
        // unchanged too.
        writeFile(appDir + QString::fromUtf8("Images/圖 1.bmp"), QByteArray("BM\0\0binary", 10));
    }
    // Leaves no fixed time set by this test for the next one.
    void TearDown() override { Clock::setFixedForTests(QDateTime()); }

    // The diary as compared before and after: every file except the backups and the lock file.
    QMap<QString, QByteArray> diary()
    {
        QMap<QString, QByteArray> tree = treeOf(appDir);
        for (auto it = tree.begin(); it != tree.end();) {
            if (it.key().startsWith(QLatin1String("Backup/")) || it.key() == QLatin1String(AppDirLock::kFileName))
                it = tree.erase(it);
            else
                ++it;
        }
        return tree;
    }
};

} // namespace

// Make, change the diary, restore, and compare every file's bytes with the state at the time of
// the backup.
TEST_F(BackupTest, RestoreBringsBackEveryFileByteForByte)
{
    const QMap<QString, QByteArray> before = diary();
    const QString archive = Backup::make(appDir, backups);
    // The name comes from the fixed clock time set in SetUp.
    EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("dayvane-20260314-093000.zip"));
    const QList<Backup::Archive> listed = Backup::list(backups);
    ASSERT_EQ(listed.size(), 1);
    // Four entries: the settings, the month, the store and the picture that SetUp wrote.
    EXPECT_EQ(listed[0].entries, 4);
    EXPECT_EQ(listed[0].made, QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));

    // Afterwards: a file changed, one removed, a month and a picture added,
    // and a folder of the user's in DATA1 (left alone).
    writeFile(appDir + QStringLiteral("calstore.dat"), "changed");
    // A user's folder inside DATA1 is not part of the diary and must outlast the restore.
    writeFile(appDir + QStringLiteral("DATA1/mine/notes.txt"), "the user's");
    QFile::remove(appDir + QStringLiteral("DATA1/STORE.DAT"));
    writeFile(appDir + QStringLiteral("DATA1/DIARY022020.DAT"), "later month");
    writeFile(appDir + QStringLiteral("Images/later.png"), "later picture");

    // A later clock gives the automatic backup of the state before the restore a name of its own.
    Clock::setFixedForTests(QDateTime(QDate(2026, 3, 15), QTime(8, 0, 0)));
    Backup::restore(appDir, archive, backups);

    // The restore brings back the old settings and STORE.DAT and drops the later month, while the
    // later picture and the user's folder stay.
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("Images/later.png"), "later picture"); // pictures are kept
    expected.insert(QStringLiteral("DATA1/mine/notes.txt"), "the user's");
    EXPECT_EQ(diary(), expected);
    // The restore's working folder is gone once it has finished.
    EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));

    // The state before the restore is the newest backup now.
    const QList<Backup::Archive> after = Backup::list(backups);
    ASSERT_EQ(after.size(), 2);
    // The list puts the newest first, named from the later clock time.
    EXPECT_EQ(QFileInfo(after[0].path).fileName(), QStringLiteral("dayvane-20260315-080000.zip"));
    // Five entries: settings, two months and two pictures; STORE.DAT was removed by then and the
    // user's folder is never taken.
    EXPECT_EQ(after[0].entries, 5);
}

// Every kind of damage is refused before anything in the diary changes.
TEST_F(BackupTest, DamagedArchivesAreRefusedWithTheDiaryUntouched)
{
    const QString archive = Backup::make(appDir, backups);
    const QByteArray good = bytesOf(archive);
    // The first member's data starts after its 30-byte header, name and extra field.
    const int firstData = 30 + uchar(good[26]) + 256 * uchar(good[27]) + uchar(good[28]) + 256 * uchar(good[29]);
    QByteArray flipped = good;
    // Flipping one bit inside the first member's data leaves the archive readable but its data
    // wrong.
    flipped[firstData + 5] = char(flipped[firstData + 5] ^ 0x40);
    QByteArray outside = good;
    // replace changes every "Images/", in the local headers and the central directory alike, so
    // offsets stay valid.
    outside.replace("Images/", "../ges/"); // same length: only the names change

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() / 2)},
        {"a changed byte", flipped},
        {"not a zip", QByteArray("plain text, no archive")},
        {"a member outside the diary", outside},
        {"empty", QByteArray()},
    };
    // A month present now but not in the archive: a wrongful restore would show as its loss.
    writeFile(appDir + QStringLiteral("DATA1/DIARY022020.DAT"), "present month");
    const QMap<QString, QByteArray> before = diary();
    // Each case must throw and leave the diary, the stage and the backup list exactly as they
    // were.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = scratch.filePath(QStringLiteral("bad.zip"));
        writeFile(bad, c.bytes);
        EXPECT_THROW(Backup::restore(appDir, bad, backups), DayvaneError);
        EXPECT_EQ(diary(), before);
        EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));
        // Only the archive made at the start exists: a refused archive makes no backup of the
        // state before.
        EXPECT_EQ(Backup::list(backups).size(), 1); // no backup of the state before either
    }
    // That one archive is still the original four-entry backup.
    EXPECT_EQ(Backup::list(backups).at(0).entries, 4);
}

// Twelve backups, one a minute, then a thirteenth in the same second as the twelfth.
TEST_F(BackupTest, TheNewestAreKeptInTheOrderTheyWereMade)
{
    QStringList made;
    for (int minute = 0; minute < 12; ++minute) {
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(10, minute, 0)));
        made.append(Backup::make(appDir, backups));
    }
    // Two within one second: the second is told apart and counts as newer.
    made.append(Backup::make(appDir, backups));
    // Two backups in one second: the second gets a "-2" suffix.
    EXPECT_EQ(QFileInfo(made.last()).fileName(), QStringLiteral("dayvane-20260314-101100-2.zip"));

    QStringList listed;
    for (const Backup::Archive &a : Backup::list(backups))
        listed.append(a.path);
    // The list holds the last ten made, newest first, so the ten made last reversed must match it
    // exactly.
    QStringList newest = made.mid(made.size() - 10);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(listed, newest);

    // A keep count of 3 passed to make prunes the older ones down to three.
    Backup::make(appDir, backups, 3);
    EXPECT_EQ(Backup::list(backups).size(), 3);
    // Counting hidden files too shows no temporary file is left behind.
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

// A stage without a journal is thrown away; one with a journal is carried out to the end.
TEST_F(BackupTest, AnInterruptedRestoreIsFinishedOrThrownAway)
{
    const QMap<QString, QByteArray> before = diary();
    const QString stage = appDir + QStringLiteral(".restore/");

    // Unpacked, no journal yet: the diary stays as it was. (A restore makes
    // its stage 0700; one with other permissions is not ours.)
    writeFile(stage + QStringLiteral("calstore.dat"), "restored settings");
    // writeFile made the stage with default permissions; 0700 makes it look like a restore's own
    // stage.
    QFile::setPermissions(stage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Something was found, so recovery reports true, but without a journal the diary stays as it
    // was.
    EXPECT_TRUE(Backup::recoverRestore(appDir));
    EXPECT_EQ(diary(), before);

    // Journal written, the first move done, the crash before the rest.
    writeFile(stage + QStringLiteral("DATA1/STORE.DAT"), "restored store");
    QFile::setPermissions(stage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first move of the journal is shown as already done: the settings are in the diary and no
    // longer in the stage.
    writeFile(appDir + QStringLiteral("calstore.dat"), "restored settings");
    // The journal after its header line: put two files from the stage, then drop one month.
    writeFile(stage + QStringLiteral("JOURNAL"),
              "dayvane restore 1\nput calstore.dat\nput DATA1/STORE.DAT\ndrop DATA1/DIARY012020.DAT\n");
    // Recovery puts the store, leaves the settings already moved, and drops the month.
    EXPECT_TRUE(Backup::recoverRestore(appDir));
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("calstore.dat"), "restored settings");
    expected.insert(QStringLiteral("DATA1/STORE.DAT"), "restored store");
    expected.remove(QStringLiteral("DATA1/DIARY012020.DAT"));
    EXPECT_EQ(diary(), expected);
    // A second call finds nothing left and returns false.
    EXPECT_FALSE(Backup::recoverRestore(appDir));
}

// The command-line tool: backup prints its archive path, bad arguments give status 2, and restore
// waits for the folder's lock.
TEST_F(BackupTest, TheCommandLineMakesAndRestoresAndRefusesWhileHeld)
{
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    // --to sends the archive to another folder; its path is printed on stdout.
    const ToolRun made = runRecordsTool({QStringLiteral("backup"), appDir, QStringLiteral("--to"), elsewhere});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    const QString archive = QString::fromUtf8(made.out.trimmed());
    EXPECT_TRUE(archive.startsWith(elsewhere + QStringLiteral("/dayvane-")));
    EXPECT_TRUE(QFileInfo(archive).isFile());
    // Keeping no backups at all is refused with status 2.
    EXPECT_EQ(runRecordsTool({QStringLiteral("backup"), appDir, QStringLiteral("--keep"), QStringLiteral("0")}).status,
              2);
    // A diary folder that does not exist also gives status 2.
    EXPECT_EQ(runRecordsTool({QStringLiteral("backup"), scratch.filePath(QStringLiteral("none"))}).status, 2);

    const QMap<QString, QByteArray> before = diary();
    // A change after the backup, so a restore that ran would show.
    writeFile(appDir + QStringLiteral("DATA1/STORE.DAT"), "changed");
    {
        // The lock is held under the holder name "dayvane", which the refusal must name with its
        // pid.
        const auto held = AppDirLock::tryAcquire(appDir, QStringLiteral("dayvane"));
        ASSERT_TRUE(held && held->holds());
        const ToolRun refused = runRecordsTool({QStringLiteral("restore"), appDir, archive});
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(refused.err.contains("dayvane (pid")) << refused.err.constData();
        EXPECT_EQ(bytesOf(appDir + QStringLiteral("DATA1/STORE.DAT")), "changed");
    }
    // Once the lock is released at the end of the block, the same restore goes through.
    const ToolRun restored = runRecordsTool({QStringLiteral("restore"), appDir, archive});
    EXPECT_EQ(restored.status, 0) << restored.err.constData();
    EXPECT_EQ(diary(), before);
    // The backup of the state before goes to the diary's own Backup folder; --to applied only to
    // that first backup.
    EXPECT_EQ(Backup::list(appDir + QStringLiteral("Backup")).size(), 1); // the state before the restore
}

// ------------------------------------------------------------ working paths

// A ".restore" that is not a plain 0700 folder of ours, or that holds links,
// is never followed: what it points to stays, and a stage that is not ours
// is refused, left as it is.
TEST_F(BackupTest, ARestoreStageIsNeverFollowedOutOfTheDiary)
{
    // A folder outside the diary that the stage cases link to, holding a file that must stay
    // untouched.
    const QString outside = scratch.filePath(QStringLiteral("outside/"));
    const QString stage = appDir + QStringLiteral(".restore");
    const struct {
        const char *name;
        std::function<void()> make;
        // Cases with refused set must throw and keep the stage; the others must remove the stage
        // name and go on.
        bool refused; // recovery raises and leaves the name as it is
    } cases[] = {
        {"a link to a folder", [&] { QFile::link(outside, stage); }, false},
        {"a link to a folder holding a journal",
         [&] {
             writeFile(outside + QStringLiteral("JOURNAL"), "dayvane restore 1\ndrop DATA1/DIARY012020.DAT\n");
             QFile::link(outside, stage);
         },
         false},
        {"a regular file", [&] { writeFile(stage, "x"); }, false},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(stage).constData(), 0600); }, false},
        {"a folder others may read",
         [&] {
             QDir().mkpath(stage);
             ::chmod(QFile::encodeName(stage).constData(), 0755);
         },
         true},
        {"our folder with a link inside",
         [&] {
             QDir().mkpath(stage);
             makePrivate(stage);
             QFile::link(outside, stage + QStringLiteral("/Images"));
         },
         false},
        {"our folder whose DATA1 is a link, with a journal",
         [&] {
             QDir().mkpath(stage);
             makePrivate(stage);
             QFile::link(outside, stage + QStringLiteral("/DATA1"));
             writeFile(stage + QStringLiteral("/JOURNAL"), "dayvane restore 1\nput DATA1/victim.txt\n");
         },
         true},
    };
    // Each case builds its stage, then checks the outside and the diary against snapshots taken
    // just before finish runs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh outside folder for each case, since one case writes a journal there.
        QDir(outside).removeRecursively();
        writeFile(outside + QStringLiteral("victim.txt"), "not the diary's");
        const QMap<QString, QByteArray> before = diary();
        c.make();
        // Taken after make, so the journal one case writes outside is part of the state that must
        // stay.
        const QMap<QString, QByteArray> outsideBefore = treeOf(outside);
        if (c.refused) {
            EXPECT_THROW(PendingWork::finish(appDir), EFileError);
        } else {
            EXPECT_NO_THROW(PendingWork::finish(appDir));
            struct stat st { };
            // lstat fails only when nothing of that name is left, not even a dangling link.
            EXPECT_NE(::lstat(QFile::encodeName(stage).constData(), &st), 0); // the name is gone
        }
        EXPECT_EQ(treeOf(outside), outsideBefore);
        QMap<QString, QByteArray> now = diary();
        // A refused stage stays in the diary folder, so its entries are left out of the
        // comparison.
        for (auto it = now.begin(); it != now.end();)
            it = it.key().startsWith(QLatin1String(".restore")) ? now.erase(it) : std::next(it);
        EXPECT_EQ(now, before);
        // Clean up for the next case: a folder left as it was.
        if (QFileInfo(stage).isSymLink() || !QFileInfo(stage).isDir())
            QFile::remove(stage);
        else {
            ::chmod(QFile::encodeName(stage).constData(), 0700);
            QFile::remove(stage + QStringLiteral("/DATA1"));
            QDir(stage).removeRecursively();
        }
    }

    // A restore goes on through such a leftover, and the outside stays.
    QDir(outside).removeRecursively();
    writeFile(outside + QStringLiteral("victim.txt"), "not the diary's");
    // A real restore still has to go through with the stage name taken by a link to the outside
    // folder.
    const QString archive = Backup::make(appDir, backups);
    QFile::link(outside, stage);
    EXPECT_NO_THROW(Backup::restore(appDir, archive, backups));
    // The file outside keeps its bytes through that restore.
    EXPECT_EQ(bytesOf(outside + QStringLiteral("victim.txt")), "not the diary's");
}

// The diary's own backup folder must be a plain folder too.
TEST_F(BackupTest, ABackupFolderThatIsALinkIsRefused)
{
    // The diary's Backup name is made a link to a folder outside before any backup exists.
    const QString outside = scratch.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::link(outside, appDir + QStringLiteral("Backup")));
    EXPECT_THROW(Backup::make(appDir, backups), EFileError);
    // make throws before writing anything through the link.
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ------------------------------------------------------------ what a crash left

// A restore killed after its journal, then a writing command: the restore is
// finished first, the command's work is kept, and nothing is pending after.
TEST_F(BackupTest, EveryWriterFinishesAnInterruptedRestoreFirst)
{
    // The settings' key is made from the same password the rekey and seal cases feed on stdin.
    const QByteArray key = PasswordTransform("pw", TransformDirection::Forward);
    // Builds a settings file in the scratch folder with that key and a Restored marker and returns
    // its bytes: 0 for the diary's copy, 1 for the staged one, so Restored = 1 later proves the
    // restore ran.
    auto settingsWith = [&](int marker) {
        const QString path = scratch.filePath(QStringLiteral("settings.dat"));
        QFile::remove(path);
        {
            TDataFile f(path);
            f.WriteString(QStringLiteral("System"), QStringLiteral("Handle"), key);
            f.WriteInteger(QStringLiteral("Sys"), QStringLiteral("Restored"), marker);
        }
        return bytesOf(path);
    };
    // One case per writing command; input goes to the tool's stdin, two lines for rekey and one
    // for seal.
    const struct {
        const char *name;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"put",
         {QStringLiteral("put"), appDir + QStringLiteral("calstore.dat"), QStringLiteral("Sys"),
          QStringLiteral("Later"), QStringLiteral("--int"), QStringLiteral("7")},
         {}},
        {"delete",
         {QStringLiteral("delete"), appDir + QStringLiteral("calstore.dat"), QStringLiteral("Sys"),
          QStringLiteral("Gone")},
         {}},
        {"salvage", {QStringLiteral("salvage"), appDir + QStringLiteral("calstore.dat")}, {}},
        {"rekey", {QStringLiteral("rekey"), appDir, QStringLiteral("--password-stdin")}, "pw\nqq\n"},
        {"seal", {QStringLiteral("seal"), appDir, QStringLiteral("--password-stdin")}, "pw\n"},
        {"backup", {QStringLiteral("backup"), appDir}, {}},
    };
    // Each command starts from an empty DATA1, the marker-0 settings with an extra Gone value for
    // the delete case, and a stage as a restore killed after its journal would leave it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(appDir + QStringLiteral("DATA1")).removeRecursively();
        QDir().mkpath(appDir + QStringLiteral("DATA1"));
        writeFile(appDir + QStringLiteral("calstore.dat"), settingsWith(0));
        {
            TDataFile f(appDir + QStringLiteral("calstore.dat"));
            f.WriteInteger(QStringLiteral("Sys"), QStringLiteral("Gone"), 1);
        }
        // The stage of a restore killed right after its journal.
        const QString stage = appDir + QStringLiteral(".restore/");
        QDir(stage).removeRecursively();
        writeFile(stage + QStringLiteral("calstore.dat"), settingsWith(1));
        writeFile(stage + QStringLiteral("JOURNAL"), "dayvane restore 1\nput calstore.dat\n");
        // The stage is made 0700 so it counts as a restore's own; a looser one would be refused
        // instead.
        makePrivate(stage);

        const ToolRun run = runRecordsTool(c.args, c.input);
        EXPECT_EQ(run.status, 0) << run.err.constData();
        // The command says on stderr that it finished the restore first.
        EXPECT_TRUE(run.err.contains("restore was finished")) << run.err.constData();
        EXPECT_FALSE(QFileInfo::exists(stage));
        // No work is pending after the command, so nothing can later undo what the command wrote.
        EXPECT_FALSE(PendingWork::pending(appDir)); // nothing left to revert this command's work later
        TDataFile after(appDir + QStringLiteral("calstore.dat"));
        // The settings now in place are the restored ones, and the command's own writes were made
        // to them.
        EXPECT_EQ(after.ReadInteger(QStringLiteral("Sys"), QStringLiteral("Restored"), -1), 1);
        if (c.args.first() == QLatin1String("put")) {
            // put's value is kept on top of the restored file.
            EXPECT_EQ(after.ReadInteger(QStringLiteral("Sys"), QStringLiteral("Later"), -1), 7);
        }
        if (c.args.first() == QLatin1String("seal")) {
            EXPECT_TRUE(run.err.contains("sealed")) << run.err.constData();
        }
    }
}

// ------------------------------------------------------------ what a backup takes

TEST_F(BackupTest, BackupTakesOnlyRegularFilesAndNamesWhatItLeftOut)
{
    // A file outside the diary, the target of several links below.
    const QString outsideFile = scratch.filePath(QStringLiteral("secret.txt"));
    writeFile(outsideFile, "outside the diary");
    const struct {
        const char *name;
        QString path;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"a FIFO as a month", QStringLiteral("DATA1/DIARY032020.DAT"),
         [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
        {"a link to the zero device as a month", QStringLiteral("DATA1/DIARY042020.DAT"),
         [](const QString &p) { QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"a link to a file outside", QStringLiteral("DATA1/DIARY052020.DAT"),
         [&](const QString &p) { QFile::link(outsideFile, p); }},
        {"a link to a folder outside as a picture folder", QStringLiteral("Images/more"),
         [&](const QString &p) { QFile::link(scratch.path(), p); }},
        {"a link as the picture", QStringLiteral("Images/link.bmp"),
         [&](const QString &p) { QFile::link(outsideFile, p); }},
    };
    // Each case puts a non-regular entry under a name the backup would otherwise take.
    for (const auto &c : cases)
        c.make(appDir + c.path);
    QStringList skipped;
    // The last argument collects the relative names of the entries left out.
    const QString archive = Backup::make(appDir, backups, Backup::kDefaultKeep, {}, &skipped);
    // One skipped name per case, no more and no fewer.
    EXPECT_EQ(skipped.size(), std::size(cases)) << skipped.join(QLatin1Char('\n')).toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(skipped.join(QLatin1Char('\n')).contains(c.path)) << skipped.join(QLatin1Char('\n')).toStdString();
    }
    // The four regular files from SetUp are all the archive holds.
    EXPECT_EQ(Backup::list(backups).at(0).entries, 4); // the diary's own files only

    // The command line names them on stderr and still makes the backup.
    const ToolRun run = runRecordsTool({QStringLiteral("backup"), appDir});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    // The FIFO month is named on stderr while the backup still succeeds.
    EXPECT_TRUE(run.err.contains("DIARY032020.DAT")) << run.err.constData();
}

// ------------------------------------------------------------ permissions

TEST_F(BackupTest, RestoredFilesAndBackupsAreTheOwnersOnly)
{
    // With umask 022, plain creation gives 0644 files and 0755 folders; the 0600 and 0700 checks
    // below show the restore narrows them itself.
    const mode_t oldMask = ::umask(022);
    // An archive from elsewhere whose members say 0644.
    const QString archive = scratch.filePath(QStringLiteral("other.zip"));
    // Members claim mode 0644, and one sits in a folder the diary does not yet have.
    craftZip(archive,
             {{"calstore.dat", bytesOf(appDir + QStringLiteral("calstore.dat"))},
              {"DATA1/DIARY012020.DAT", "month"},
              {"Images/new/pic.bmp", "BM"}});
    ::chmod(QFile::encodeName(appDir + QStringLiteral("DATA1")).constData(), 0755);
    Backup::restore(appDir, archive, backups);
    ::umask(oldMask);
    for (const char *file : {"calstore.dat", "DATA1/DIARY012020.DAT", "Images/new/pic.bmp"})
        EXPECT_EQ(modeOf(appDir + QLatin1String(file)), 0600u) << file;
    for (const char *folder : {"DATA1", "Images", "Images/new"})
        EXPECT_EQ(modeOf(appDir + QLatin1String(folder)), 0700u) << folder;
    // The backup of the state before: 0600 in a 0700 folder.
    EXPECT_EQ(modeOf(backups), 0700u);
    // The one backup is the state before the restore, made then.
    const QList<Backup::Archive> made = Backup::list(backups);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(modeOf(made[0].path), 0600u);
    // A later write of a restored file keeps it the owner's.
    {
        // A write through TDataFile after the restore must not widen the file's mode.
        TDataFile settings(appDir + QStringLiteral("calstore.dat"));
        settings.WriteInteger(QStringLiteral("Sys"), QStringLiteral("Later"), 1);
    }
    EXPECT_EQ(modeOf(appDir + QStringLiteral("calstore.dat")), 0600u);
}

// ------------------------------------------------------------ what a restore takes

TEST_F(BackupTest, OnlyArchivesThatLookLikeOurBackupsAreRestored)
{
    // Each case is an acceptable archive with one thing wrong; every one must be refused by both
    // restore and summarize.
    const QByteArray settings = bytesOf(appDir + QStringLiteral("calstore.dat"));
    // A month member most cases share, so each case differs from a good archive in one member
    // only.
    const Crafted month{"DATA1/DIARY012020.DAT", "month"};
    const struct {
        const char *name;
        QList<Crafted> members;
    } cases[] = {
        {"a symbolic link", {{"calstore.dat", settings}, month, {"Images/x.bmp", {}, AE_IFLNK, "/etc/passwd"}}},
        {"a folder", {{"calstore.dat", settings}, month, {"DATA1/sub/", {}, AE_IFDIR}}},
        {"names differing in case", {{"calstore.dat", settings}, month, {"DATA1/diary012020.dat", "other"}}},
        {"a garbage calstore.dat", {{"calstore.dat", QByteArray(500, 'g')}, month}},
        {"the re-key journal", {{"calstore.dat", settings}, month, {"DATA1/REKEY.DAT", "journal"}}},
        {"a twin of a re-key", {{"calstore.dat", settings}, month, {"DATA1/TDIARY012020.DAT", "twin"}}},
        {"calstore.dat alone", {{"calstore.dat", settings}}},
        {"a hidden file", {{"calstore.dat", settings}, month, {"DATA1/.DIARY012020.DAT.abc", "x"}}},
        {"a stray file in DATA1", {{"calstore.dat", settings}, month, {"DATA1/notes.txt", "x"}}},
        {"a file beside the diary", {{"calstore.dat", settings}, month, {"other.txt", "x"}}},
        {"a path outside", {{"calstore.dat", settings}, month, {"Images/../../x", "x"}}},
        {"an absolute path", {{"calstore.dat", settings}, month, {"/tmp/x", "x"}}},
        {"no calstore.dat", {month}},
    };
    // Snapshot taken once; a case that changed the diary would fail this and every later case.
    const QMap<QString, QByteArray> before = diary();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = scratch.filePath(QStringLiteral("crafted.zip"));
        QFile::remove(archive);
        craftZip(archive, c.members);
        EXPECT_THROW(Backup::restore(appDir, archive, backups), DayvaneError);
        // summarize must refuse the same archives, so no summary is shown for an archive restore
        // would reject.
        EXPECT_THROW(Backup::summarize(appDir, archive), DayvaneError);
        EXPECT_EQ(diary(), before);
        EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));
        // No backup of the state before is made, because the archive is refused before that step.
        EXPECT_TRUE(Backup::list(backups).isEmpty()); // refused before the backup of the state before
    }
    // Settings alone are fine for a diary without months.
    QFile::remove(appDir + QStringLiteral("DATA1/DIARY012020.DAT"));
    const QString alone = scratch.filePath(QStringLiteral("alone.zip"));
    craftZip(alone, {{"calstore.dat", settings}});
    EXPECT_NO_THROW(Backup::restore(appDir, alone, backups));
}

// Sizes are bounded before anything is unpacked: stated sizes in total, and
// bytes beyond what a member states.
TEST_F(BackupTest, ArchivesThatUnpackBeyondTheLimitAreRefused)
{
    // A two-member archive whose month states 40000 bytes.
    const QByteArray settings = bytesOf(appDir + QStringLiteral("calstore.dat"));
    const QString bigZip = scratch.filePath(QStringLiteral("big.zip"));
    craftZip(bigZip, {{"calstore.dat", settings}, {"DATA1/DIARY012020.DAT", QByteArray(40000, '\0')}});
    QFile f(bigZip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zip = f.readAll();
    // Under a 50000-byte limit the check passes and returns 2 for this two-member archive; at
    // 30000 the stated sizes exceed it and it throws.
    EXPECT_EQ(Backup::checkArchive(zip, 50000, true), 2);
    EXPECT_THROW(Backup::checkArchive(zip, 30000, true), EInvalidOperation);

    // The limit: four times the diary plus 1 GiB.
    qint64 size = 0;
    for (const QByteArray &bytes : diary())
        size += bytes.size();
    // The limit is four times the diary's total bytes plus 1 GiB: a diary of 10000 bytes gives
    // 40000 + 1073741824.
    EXPECT_EQ(Backup::restoreLimit(appDir), 4 * size + (qint64(1) << 30));

    // A zip bomb: little on disk, more than the limit unpacked.
    const QString bomb = scratch.filePath(QStringLiteral("bomb.zip"));
    {
        archive *a = archive_write_new();
        archive_write_set_format_zip(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(bomb).constData()), ARCHIVE_OK);
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, "calstore.dat");
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, settings.size());
        archive_write_header(a, e);
        archive_write_data(a, settings.constData(), size_t(settings.size()));
        // The one entry object is cleared and reused for the second member.
        archive_entry_clear(e);
        archive_entry_set_pathname(e, "DATA1/DIARY012020.DAT");
        archive_entry_set_filetype(e, AE_IFREG);
        // One byte past the limit, written in 1 MiB chunks of zeros that compress to very little.
        const qint64 huge = Backup::restoreLimit(appDir) + 1;
        archive_entry_set_size(e, huge);
        archive_write_header(a, e);
        const QByteArray zeros(1 << 20, '\0');
        for (qint64 left = huge; left > 0; left -= zeros.size())
            archive_write_data(a, zeros.constData(), size_t(std::min<qint64>(left, zeros.size())));
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);
    }
    // Under 10 MiB on disk, so the limit has to catch what the member unpacks to, not the file
    // size.
    EXPECT_LT(QFileInfo(bomb).size(), 10 << 20);
    const QMap<QString, QByteArray> before = diary();
    try {
        Backup::restore(appDir, bomb, backups);
        // Reached only when restore returned; any other exception type passes through and fails
        // the test.
        ADD_FAILURE() << "restored";
    } catch (const EInvalidOperation &e) {
        // The refusal's message names the four-times rule.
        EXPECT_TRUE(e.message().contains(QStringLiteral("four times"))) << e.message().toStdString();
    }
    // The diary is unchanged and no stage remains after the refusal.
    EXPECT_EQ(diary(), before);
    EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));
}

// ------------------------------------------------------------ the summary

TEST_F(BackupTest, TheSummaryShowsWhatTheArchiveHoldsAgainstTheDiary)
{
    // A second month before the first one, so the archive's months span two different years.
    writeFile(appDir + QStringLiteral("DATA1/DIARY112019.DAT"), "november");
    const QString archive = Backup::make(appDir, backups);
    // A later month added only after the backup: it is what a restore would lose.
    writeFile(appDir + QStringLiteral("DATA1/DIARY022021.DAT"), "later month");
    {
        TDataFile settings(appDir + QStringLiteral("calstore.dat"));
        // A different Handle in the settings now makes the summary report a password change.
        settings.WriteString(QStringLiteral("System"), QStringLiteral("Handle"), "another key");
    }
    const Backup::Summary s = Backup::summarize(appDir, archive);
    // The archive's two months; first and last are the first days of its earliest and latest
    // month.
    EXPECT_EQ(s.archive.months, 2);
    EXPECT_EQ(s.archive.first, QDate(2019, 11, 1));
    EXPECT_EQ(s.archive.last, QDate(2020, 1, 1));
    EXPECT_TRUE(s.archive.store);
    EXPECT_EQ(s.archive.pictures, 1);
    // The present diary has the two archived months plus the later one.
    EXPECT_EQ(s.present.months, 3);
    EXPECT_EQ(s.present.last, QDate(2021, 2, 1));
    EXPECT_EQ(s.lost, QStringList{QStringLiteral("DIARY022021.DAT")});
    EXPECT_TRUE(s.passwordChanges);
    EXPECT_FALSE(s.unseals());
    // The text for the user shows month/year and names the file that would be lost.
    const QString text = Backup::describe(s);
    EXPECT_TRUE(text.contains(QStringLiteral("11/2019"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DIARY022021.DAT"))) << text.toStdString();
}

// ------------------------------------------------------------ lesser faults

TEST_F(BackupTest, AKilledBackupsTemporaryFileIsRemovedByTheNext)
{
    QDir().mkpath(backups);
    // A temporary of a killed backup: hidden, named as the backup's own, ending .part.
    const QString stale = backups + QStringLiteral(".dayvane-20260101-120000.zip.part");
    writeFile(stale, "half an archive");
    const QString outside = scratch.filePath(QStringLiteral("keep.txt"));
    writeFile(outside, "not ours");
    // A link with such a name must not be removed, nor its target touched.
    const QString link = backups + QStringLiteral(".dayvane-20260101-120001.zip.part");
    QFile::link(outside, link);
    // A .part file not named like the backup's own is left alone.
    const QString other = backups + QStringLiteral(".somebody-else.part");
    writeFile(other, "not ours either");
    // One held by a backup that still runs stays.
    const QString running = backups + QStringLiteral(".dayvane-20260101-120002.zip.part");
    writeFile(running, "being written");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    // An exclusive flock stands for a backup still writing; its temporary must stay.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // The next backup removes only the stale regular .part file of its own naming.
    Backup::make(appDir, backups);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo(link).isSymLink()); // only regular files of ours go
    EXPECT_EQ(bytesOf(outside), "not ours");
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(running));
    ::close(held);
}

// Ten backups fill the count kept by default; restoring the oldest must not prune the archive
// being read.
TEST_F(BackupTest, RestoringTheOldestBackupKeepsIt)
{
    QStringList made;
    for (int minute = 0; minute < 10; ++minute) {
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(10, minute, 0)));
        made.append(Backup::make(appDir, backups));
    }
    Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(11, 0, 0)));
    Backup::restore(appDir, made.first(), backups);
    EXPECT_TRUE(QFileInfo::exists(made.first()));
    // The automatic backup of the state before makes an eleventh, and the oldest is not pruned for
    // it.
    EXPECT_EQ(Backup::list(backups).size(), 11); // the ten and the state before the restore
}

// A sealed diary restored from an unsealed backup: the summary says so, and the tool refuses
// unless asked.
TEST_F(BackupTest, UnsealingByARestoreIsSaidAndNeedsToBeAskedFor)
{
    const QString archive = Backup::make(appDir, backups);
    {
        TDataFile settings(appDir + QStringLiteral("calstore.dat"));
        // A Seal/Lock stream in the settings makes the present diary count as sealed.
        settings.WriteStream(QStringLiteral("Seal"), QStringLiteral("Lock"), QByteArray("wrapped key"));
    }
    const Backup::Summary s = Backup::summarize(appDir, archive);
    EXPECT_TRUE(s.present.sealed);
    EXPECT_FALSE(s.archive.sealed);
    EXPECT_TRUE(s.unseals());
    EXPECT_TRUE(Backup::describe(s).contains(QStringLiteral("UNSEALS"))) << Backup::describe(s).toStdString();

    const QByteArray sealedSettings = bytesOf(appDir + QStringLiteral("calstore.dat"));
    // Without --allow-unseal the tool refuses with status 2, names the option, and leaves the
    // settings byte for byte.
    const ToolRun refused = runRecordsTool({QStringLiteral("restore"), appDir, archive});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("--allow-unseal")) << refused.err.constData();
    EXPECT_EQ(bytesOf(appDir + QStringLiteral("calstore.dat")), sealedSettings);
    const ToolRun allowed =
        runRecordsTool({QStringLiteral("restore"), appDir, archive, QStringLiteral("--allow-unseal")});
    EXPECT_EQ(allowed.status, 0) << allowed.err.constData();
    // With the option it restores and says UNSEALS on stdout.
    EXPECT_TRUE(allowed.out.contains("UNSEALS")) << allowed.out.constData();
}

// With the scratch folder as working directory, "diary" names the diary folder and the archive is
// given relative to it as well.
TEST_F(BackupTest, BackupAndRestoreTakeARelativeDirectory)
{
    QProcess p;
    p.setWorkingDirectory(scratch.path());
    p.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), {QStringLiteral("backup"), QStringLiteral("diary")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QString archive = QString::fromUtf8(p.readAllStandardOutput().trimmed());
    EXPECT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    writeFile(appDir + QStringLiteral("DATA1/STORE.DAT"), "changed");
    p.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"),
            {QStringLiteral("restore"), QStringLiteral("diary"), QDir(scratch.path()).relativeFilePath(archive)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // The store is back to the bytes SetUp wrote.
    EXPECT_EQ(bytesOf(appDir + QStringLiteral("DATA1/STORE.DAT")), "store");
}

// A full disk is named as such, with the path, by backup, restore and the
// record store's writes. The disk is a small tmpfs in a user namespace of
// its own; where none can be made, the test is skipped.
TEST_F(BackupTest, AFullDiskIsReportedAsSuch)
{
    // unshare -rm makes a user and a mount namespace; where that fails the test is skipped.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no user namespaces here";
    // Random bytes from a fixed seed do not compress, so the archive outgrows a 96 KiB disk.
    QByteArray noise(300000, '\0');
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.generate()); // does not compress
    writeFile(appDir + QStringLiteral("Images/big.bmp"), noise);
    const QString archive = Backup::make(appDir, backups);
    const QString tool = QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records");
    const QString small = scratch.filePath(QStringLiteral("small"));
    QDir().mkpath(small);
    // Mounts a 96 KiB tmpfs over the small folder, inside the namespace only.
    const QString mount = QStringLiteral("mount -t tmpfs -o size=96k tmpfs '%1' && ").arg(small);
    // Copies the settings and one month into the small disk as a minimal diary.
    const QString copy =
        QStringLiteral(
            "mkdir -p '%1/d/DATA1' && cp '%2calstore.dat' '%1/d/' && cp '%2DATA1/DIARY012020.DAT' '%1/d/DATA1/' && ")
            .arg(small, appDir);
    // Backup writes its archive into the small disk, restore unpacks the big archive into it, and
    // put writes 200000 bytes into the store there.
    const struct {
        const char *name;
        QString script;
    } cases[] = {
        {"backup", mount + QStringLiteral("exec '%1' backup '%2' --to '%3/out'").arg(tool, appDir, small)},
        {"restore", mount + copy + QStringLiteral("exec '%1' restore '%2/d' '%3'").arg(tool, small, archive)},
        {"put",
         mount + copy
             + QStringLiteral("head -c 200000 /dev/zero > '%2/../zeros' ; exec '%1' put '%2/d/DATA1/STORE.DAT' A B "
                              "--key scrambled-key --from-file '%2/../zeros'")
                   .arg(tool, small)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runProgram(QStringLiteral("unshare"),
                                       {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), c.script});
        // Each run fails with status 2, and the message carries the system's full-disk text and
        // the path on the small disk.
        EXPECT_EQ(run.status, 2) << run.err.constData();
        EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.constData();
        EXPECT_TRUE(run.err.contains(small.toUtf8())) << run.err.constData();
        EXPECT_FALSE(run.err.contains("Unknown error")) << run.err.constData();
    }
}

// A QCoreApplication exists before any test runs; InitGoogleTest then takes out the options it
// knows.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
