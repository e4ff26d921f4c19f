// Backups: made, checked, rotated and restored, in-process and through
// dayvane-records, on a scratch application directory.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "backup/Backup.h"
#include "platform/AppDirLock.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "recordstore/DataFile.h"
#include "tests/ToolRun.h"

namespace {

// Gtest cases drive Backup::make, list, restore and recoverRestore against a small diary that the
// fixture writes into a QTemporaryDir, with Clock pinned so archive names and times are
// predictable. diary() snapshots the tree as relative path to bytes, leaving out Backup/ and the
// lock file, and each test compares whole snapshots before and after an operation. The last case
// runs the records tool as a child process and checks its exit status, its output and its refusal
// while AppDirLock is held.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array instead of an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Parent directories are made first, so callers can write nested paths such as Images/... or
    // .restore/DATA1/... directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT_TRUE returns only from this helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every file below dir (relative name -> bytes).
QMap<QString, QByteArray> treeOf(const QString &dir)
{
    QMap<QString, QByteArray> tree;
    // QDir::Hidden is needed to see dot entries such as the .restore stage, and Subdirectories
    // walks into DATA1, Images and Backup.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to dir, for example "DATA1/STORE.DAT", so two snapshots compare by
        // name and content.
        tree.insert(QDir(dir).relativeFilePath(path), bytesOf(path));
    }
    return tree;
}

class BackupTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    // scratch is declared first, so it exists before filePath is called here; the trailing slash
    // lets the other paths be built by plain concatenation.
    QString appDir = scratch.filePath(QStringLiteral("diary/"));
    QString backups = appDir + QStringLiteral("Backup/");

    void SetUp() override
    {
        // This pinned time yields the first archive name, dayvane-20260314-093000.zip.
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
        QDir().mkpath(appDir + QStringLiteral("DATA1"));
        {
            TDataFile settings(appDir + QStringLiteral("calstore.dat"));
            settings.WriteInteger(QStringLiteral("Sys"), QStringLiteral("HitliteDate"), 1);
            settings.WriteString(QStringLiteral("System"), QStringLiteral("Handle"), "scrambled-key");
        }
        // 3000 filler bytes followed by a NUL, 0x01 and 0xff make the month file binary, so a
        // byte-for-byte restore is really tested.
        writeFile(appDir + QStringLiteral("DATA1/DIARY012020.DAT"), QByteArray(3000, '\x5a') + QByteArray("\0\x01\xff", 3));
        writeFile(appDir + QStringLiteral("DATA1/STORE.DAT"), QByteArray("store"));
        // The non-ASCII name with a space checks that member names round-trip.
        writeFile(appDir + QString::fromUtf8("Images/圖 1.bmp"), QByteArray("BM\0\0binary", 10));
    }
    void TearDown() override { Clock::setFixedForTests(QDateTime()); }

    QMap<QString, QByteArray> diary()
    {
        QMap<QString, QByteArray> tree = treeOf(appDir);
        for (auto it = tree.begin(); it != tree.end();) {
            // Backups and the lock change when archives are made or the directory is held, so they
            // are not part of the diary's content.
            if (it.key().startsWith(QLatin1String("Backup/")) || it.key() == QLatin1String(AppDirLock::kFileName))
                it = tree.erase(it);
            else
                ++it;
        }
        return tree;
    }
};

} // namespace

TEST_F(BackupTest, RestoreBringsBackEveryFileByteForByte)
{
    const QMap<QString, QByteArray> before = diary();
    const QString archive = Backup::make(appDir, backups);
    EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("dayvane-20260314-093000.zip"));
    const QList<Backup::Archive> listed = Backup::list(backups);
    ASSERT_EQ(listed.size(), 1);
    // Four entries: calstore.dat, the two DATA1 files and the picture.
    EXPECT_EQ(listed[0].entries, 4);
    EXPECT_EQ(listed[0].made, QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));

    // Afterwards: a file changed, one removed, a month and a picture added.
    writeFile(appDir + QStringLiteral("calstore.dat"), "changed");
    QFile::remove(appDir + QStringLiteral("DATA1/STORE.DAT"));
    writeFile(appDir + QStringLiteral("DATA1/DIARY022020.DAT"), "later month");
    writeFile(appDir + QStringLiteral("Images/later.png"), "later picture");

    Clock::setFixedForTests(QDateTime(QDate(2026, 3, 15), QTime(8, 0, 0)));
    // The later clock gives the pre-restore backup its own name, 080000.
    Backup::restore(appDir, archive, backups);

    QMap<QString, QByteArray> expected = before;
    // DIARY022020.DAT is gone again but later.png stays, so files under Images/ are merged rather
    // than replaced.
    expected.insert(QStringLiteral("Images/later.png"), "later picture"); // pictures are kept
    EXPECT_EQ(diary(), expected);
    EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));

    // The state before the restore is the newest backup now.
    const QList<Backup::Archive> after = Backup::list(backups);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(QFileInfo(after[0].path).fileName(), QStringLiteral("dayvane-20260315-080000.zip"));
    // Five entries in the pre-restore state: calstore.dat, both month files and both pictures,
    // with STORE.DAT already removed.
    EXPECT_EQ(after[0].entries, 5);
}

TEST_F(BackupTest, DamagedArchivesAreRefusedWithTheDiaryUntouched)
{
    const QString archive = Backup::make(appDir, backups);
    const QByteArray good = bytesOf(archive);
    // The first member's data starts after its 30-byte header, name and extra field.
    const int firstData = 30 + uchar(good[26]) + 256 * uchar(good[27]) + uchar(good[28]) + 256 * uchar(good[29]);
    QByteArray flipped = good;
    flipped[firstData + 5] = char(flipped[firstData + 5] ^ 0x40);
    QByteArray outside = good;
    // Both strings are seven bytes long, so every offset stays valid and only the member names now
    // point above the diary.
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
    // This month is not in the archive, so a partly applied restore would show up as its removal.
    writeFile(appDir + QStringLiteral("DATA1/DIARY022020.DAT"), "present month");
    const QMap<QString, QByteArray> before = diary();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = scratch.filePath(QStringLiteral("bad.zip"));
        writeFile(bad, c.bytes);
        EXPECT_THROW(Backup::restore(appDir, bad, backups), DayvaneError);
        EXPECT_EQ(diary(), before);
        EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral(".restore")));
        // Only the original archive is listed, so a refused restore also skipped the backup of the
        // state before it.
        EXPECT_EQ(Backup::list(backups).size(), 1); // no backup of the state before either
    }
    EXPECT_EQ(Backup::list(backups).at(0).entries, 4);
}

TEST_F(BackupTest, TheNewestAreKeptInTheOrderTheyWereMade)
{
    QStringList made;
    // Twelve archives, made at 10:00 through 10:11.
    for (int minute = 0; minute < 12; ++minute) {
        Clock::setFixedForTests(QDateTime(QDate(2026, 3, 14), QTime(10, minute, 0)));
        made.append(Backup::make(appDir, backups));
    }
    // Two within one second: the second is told apart and counts as newer.
    made.append(Backup::make(appDir, backups));
    EXPECT_EQ(QFileInfo(made.last()).fileName(), QStringLiteral("dayvane-20260314-101100-2.zip"));

    QStringList listed;
    for (const Backup::Archive &a : Backup::list(backups))
        listed.append(a.path);
    // The list is newest first and, by default, holds the last ten of the thirteen made.
    QStringList newest = made.mid(made.size() - 10);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(listed, newest);

    Backup::make(appDir, backups, 3);
    EXPECT_EQ(Backup::list(backups).size(), 3);
    // Counting files on disk also catches a leftover temporary, which list() would not report.
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

TEST_F(BackupTest, AnInterruptedRestoreIsFinishedOrThrownAway)
{
    const QMap<QString, QByteArray> before = diary();
    const QString stage = appDir + QStringLiteral(".restore/");

    // Unpacked, no journal yet: the diary stays as it was. (A restore makes
    // its stage 0700; one with other permissions is not ours.)
    writeFile(stage + QStringLiteral("calstore.dat"), "restored settings");
    // The stage gets 0700 only after writeFile created it, matching the permissions that
    // recoverRestore accepts.
    QFile::setPermissions(stage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // true means a stage was found; without a journal it is thrown away and the diary is left
    // alone.
    EXPECT_TRUE(Backup::recoverRestore(appDir));
    EXPECT_EQ(diary(), before);

    // Journal written, the first move done, the crash before the rest.
    writeFile(stage + QStringLiteral("DATA1/STORE.DAT"), "restored store");
    QFile::setPermissions(stage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(appDir + QStringLiteral("calstore.dat"), "restored settings");
    // The journal lists every step; calstore.dat is already in place, so recovery still has to put
    // STORE.DAT and drop DIARY012020.DAT.
    writeFile(stage + QStringLiteral("JOURNAL"),
              "dayvane restore 1\nput calstore.dat\nput DATA1/STORE.DAT\ndrop DATA1/DIARY012020.DAT\n");
    EXPECT_TRUE(Backup::recoverRestore(appDir));
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("calstore.dat"), "restored settings");
    expected.insert(QStringLiteral("DATA1/STORE.DAT"), "restored store");
    expected.remove(QStringLiteral("DATA1/DIARY012020.DAT"));
    EXPECT_EQ(diary(), expected);
    // With the stage gone, a second call finds nothing to recover.
    EXPECT_FALSE(Backup::recoverRestore(appDir));
}

TEST_F(BackupTest, TheCommandLineMakesAndRestoresAndRefusesWhileHeld)
{
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    const ToolRun made = runRecordsTool({QStringLiteral("backup"), appDir, QStringLiteral("--to"), elsewhere});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    // The tool prints the archive path on stdout.
    const QString archive = QString::fromUtf8(made.out.trimmed());
    EXPECT_TRUE(archive.startsWith(elsewhere + QStringLiteral("/dayvane-")));
    EXPECT_TRUE(QFileInfo(archive).isFile());
    // Status 2 is expected both for --keep 0 and for an application directory that does not exist.
    EXPECT_EQ(runRecordsTool({QStringLiteral("backup"), appDir, QStringLiteral("--keep"), QStringLiteral("0")}).status,
              2);
    EXPECT_EQ(runRecordsTool({QStringLiteral("backup"), scratch.filePath(QStringLiteral("none"))}).status, 2);

    const QMap<QString, QByteArray> before = diary();
    writeFile(appDir + QStringLiteral("DATA1/STORE.DAT"), "changed");
    {
        const auto held = AppDirLock::tryAcquire(appDir, QStringLiteral("dayvane"));
        ASSERT_TRUE(held && held->holds());
        const ToolRun refused = runRecordsTool({QStringLiteral("restore"), appDir, archive});
        EXPECT_EQ(refused.status, 2);
        // The refusal names the lock holder, "dayvane", together with its pid.
        EXPECT_TRUE(refused.err.contains("dayvane (pid")) << refused.err.constData();
        EXPECT_EQ(bytesOf(appDir + QStringLiteral("DATA1/STORE.DAT")), "changed");
    }
    const ToolRun restored = runRecordsTool({QStringLiteral("restore"), appDir, archive});
    EXPECT_EQ(restored.status, 0) << restored.err.constData();
    EXPECT_EQ(diary(), before);
    // Without --to, the pre-restore backup goes to appDir/Backup, which held nothing before
    // because the first archive went elsewhere.
    EXPECT_EQ(Backup::list(appDir + QStringLiteral("Backup")).size(), 1); // the state before the restore
}

int main(int argc, char **argv)
{
    // The application object is created before any test runs, so the Qt classes used by the tests
    // have one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
