// What an attacker tried around the sealed diary, each a test: the backups
// made before sealing, the data key that a password change keeps, files of
// DATA1 with names the pass does not take, a lock removed from calstore.dat,
// and writes into a diary's data files under keys that are not the diary's.
// Run through dayvane-records, as the attacks were.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sodium.h>

#include "password/DiaryPassword.h"
#include "core/diary/DiaryDay.h"
#include "recordstore/RecordFormat.h"
#include "tests/password/RekeyFixture.h"

using namespace RekeyFixture;

namespace {

struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList &args, const QByteArray &stdinText = {})
{
    QProcess p;
    p.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), args);
    if (!p.waitForStarted())
        return {};
    p.write(stdinText);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode(), p.readAllStandardOutput(),
            p.readAllStandardError()};
}

SealLock cheapLock(const QByteArray &password, const SealKey &key)
{
    return Seal::lock(password, key, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

// A file that looks like an archive of the backup folder (only its name and
// place matter here), holding what a backup made before sealing holds.
void fakeBackup(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    writeBytes(folder + '/' + name, bytes);
}

class SealedDiaryTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString appDir = tmp.path() + "/diary/";

    void plainSample(const QByteArray &password) { writeSample(appDir, keyOf(password)); }

    DataKeys sealedSample(const QByteArray &password)
    {
        plainSample(password);
        const auto dataKey = SealKey::random();
        DataRekey(appDir).run(keyOf(password), DataKeys(keyOf(password), dataKey), cheapLock(password, *dataKey));
        return DataKeys(keyOf(password), dataKey);
    }
};

} // namespace

// Backups made before sealing hold "Handle" and the scrambled months: seal
// refuses while the diary's backup folder holds any, removes them when told,
// and names a chosen folder outside the diary that holds some.
TEST_F(SealedDiaryTest, SealingRemovesTheBackupsMadeBeforeOnlyWhenTold)
{
    plainSample("pw");
    const QString own = appDir + "Backup";
    const QString outside = tmp.path() + "/elsewhere";
    fakeBackup(own, "dayvane-20240101-120000.zip", bytesOf(SettingsFile::path(appDir)));
    fakeBackup(own, "dayvane-20240102-120000-2.zip", bytesOf(SettingsFile::path(appDir)));
    fakeBackup(own, "notes.txt", "mine");
    const QMap<QString, QByteArray> raw = rawFiles(appDir);

    ToolRun run = runTool({"seal", appDir, "--password-stdin"}, "pw\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("--remove-old-backups")) << run.err.toStdString();
    EXPECT_EQ(rawFiles(appDir), raw);
    EXPECT_TRUE(QFile::exists(own + "/dayvane-20240101-120000.zip"));

    {
        SettingsFile settings(appDir);
        settings.write(SettingsKeys::BackupDir, (outside + '/').toUtf8());
    }
    fakeBackup(outside, "dayvane-20240103-120000.zip", "old");
    run = runTool({"seal", appDir, "--password-stdin", "--remove-old-backups"}, "pw\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(DiaryPassword::isSealed(appDir));
    EXPECT_EQ(QDir(own).entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_TRUE(run.err.contains(outside.toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(outside + "/dayvane-20240103-120000.zip")); // only named
}

// A password change of a sealed diary only re-wraps the data key: an old
// copy of calstore.dat with the old password then still opens today's
// months, and the tool says so. --rotate-key re-encrypts every file under a
// new data key, after which it does not.
TEST_F(SealedDiaryTest, PasswordChangeCanRotateTheDataKey)
{
    const DataKeys keys = sealedSample("pw");
    const QMap<QString, QByteArray> before = snapshot(appDir, keys);
    const QString oldCopy = tmp.path() + "/old-backup/";
    QDir().mkpath(oldCopy);
    QFile::copy(SettingsFile::path(appDir), SettingsFile::path(oldCopy));
    fakeBackup(appDir + "Backup", "dayvane-20240101-120000.zip", "old");
    const QString month = MonthFiles::fileName(dataDir(appDir), 3, 1990);
    const auto opensWith = [&](const DataKeys &k) {
        try {
            TDataFile file(month, TDataFile::OpenMode::ExistingOnly);
            k.applyTo(file);
            return file.Check() == TDataFile::State::Sound;
        } catch (const DayvaneError &) {
            return false;
        }
    };

    ToolRun run = runTool({"rekey", appDir, "--old", "pw", "--new", "pw2"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("still open with the old password")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--rotate-key")) << run.err.toStdString();
    const std::optional<DataKeys> fromOldCopy = DiaryPassword::check(oldCopy, "pw");
    ASSERT_TRUE(fromOldCopy);
    EXPECT_TRUE(opensWith(*fromOldCopy)); // the fault a rotation mends

    run = runTool({"rekey", appDir, "--old", "pw2", "--new", "pw3", "--rotate-key"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(opensWith(*fromOldCopy));
    const std::optional<DataKeys> now = DiaryPassword::check(appDir, "pw3");
    ASSERT_TRUE(now);
    EXPECT_TRUE(DiaryPassword::isSealed(appDir));
    EXPECT_EQ(snapshot(appDir, *now), before);
    EXPECT_EQ(leftovers(appDir), QStringList());

    // Only a new password of a sealed diary rotates.
    run = runTool({"rekey", appDir, "--old", "pw3", "--new", "", "--rotate-key"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(DiaryPassword::isSealed(appDir));
}

// A file of DATA1 that the pass does not take would keep the scrambling
// (and with it the password) through seal: the pass refuses, naming it.
TEST_F(SealedDiaryTest, FilesWithNamesThePassDoesNotTakeStopItNamingThem)
{
    for (const char *name : {"DIARY010000.DAT", "diary032001.dat", "DIARY032001.sync-conflict.DAT"}) {
        SCOPED_TRACE(name);
        QDir(appDir).removeRecursively();
        plainSample("pw");
        {
            TDataFile odd(dataDir(appDir) + name);
            odd.Key = keyOf("pw");
            odd.WriteString("Journal", "01012000", "secret text");
        }
        const QMap<QString, QByteArray> raw = rawFiles(appDir);
        const ToolRun run = runTool({"seal", appDir, "--password-stdin"}, "pw\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(name)) << run.err.toStdString();
        EXPECT_EQ(rawFiles(appDir), raw);
    }
}

// A sealed diary whose lock was removed from calstore.dat (the section
// deleted, the file emptied) opens without a password: nothing may write it
// then, and the message names the repair.
TEST_F(SealedDiaryTest, ALostLockStopsEveryWriter)
{
    struct Damage {
        const char *name;
        std::function<void(const QString &)> apply;
    };
    const QList<Damage> damages{
        {"section deleted",
         [](const QString &dir) {
             runTool({"delete", SettingsFile::path(dir), "Seal"});
         }},
        {"calstore.dat emptied", [](const QString &dir) { writeBytes(SettingsFile::path(dir), {}); }},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        QDir(appDir).removeRecursively();
        sealedSample("pw");
        damage.apply(appDir);
        ASSERT_FALSE(DiaryPassword::isSealed(appDir));
        EXPECT_FALSE(DiaryPassword::sealedFileWithoutLock(appDir).isEmpty());
        const QMap<QString, QByteArray> raw = rawFiles(appDir);
        const QString newMonth = MonthFiles::fileName(dataDir(appDir), 1, 2031);
        const QList<QPair<QStringList, QByteArray>> writers{
            {{"put", newMonth, "Journal", "01012031", "--string", "x", "--key", ""}, {}},
            {{"put", newMonth, "Journal", "01012031", "--string", "x"}, {}},
            {{"put", newMonth, "Journal", "01012031", "--string", "x", "--password-stdin"}, "\n"},
            {{"rekey", appDir, "--old", "", "--new", "pw"}, {}},
            {{"seal", appDir, "--password-stdin"}, "pw\n"},
            {{"unseal", appDir, "--password-stdin"}, "pw\n"},
        };
        for (const auto &[args, input] : writers) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const ToolRun run = runTool(args, input);
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.err.contains("lost the seal")) << run.err.toStdString();
            EXPECT_EQ(rawFiles(appDir), raw);
        }
    }
}

// A write into a diary's data file is checked against the diary's
// calstore.dat, a new month included: a wrong password, another key or the
// default key never makes a month the diary does not open; in a sealed diary
// only its password writes.
TEST_F(SealedDiaryTest, WritesIntoADiarysDataFilesNeedItsOwnKeys)
{
    struct Case {
        bool sealed;
        QStringList options;
        QByteArray input;
        int status;
    };
    const QList<Case> cases{
        {false, {"--password-stdin"}, "WRONG\n", 2},
        {false, {"--key", ""}, {}, 2},
        {false, {}, {}, 2},
        {false, {"--key", QString::fromLatin1(keyOf("pw"))}, {}, 0},
        {false, {"--password-stdin"}, "pw\n", 0},
        {true, {"--password-stdin"}, "WRONG\n", 2},
        {true, {"--key", ""}, {}, 2},
        {true, {}, {}, 2},
        {true, {"--password-stdin"}, "pw\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QString(c.sealed ? "sealed " : "plain ") + c.options.join(' ') + ' ' + c.input).toStdString());
        QDir(appDir).removeRecursively();
        const DataKeys keys = c.sealed ? sealedSample("pw") : DataKeys(keyOf("pw"));
        if (!c.sealed)
            plainSample("pw");
        for (const auto &[month, year] : QList<QPair<int, int>>{{1, 2031}, {3, 1990}}) {
            const QString file = MonthFiles::fileName(dataDir(appDir), month, year);
            const QByteArray before = bytesOf(file);
            const ToolRun run =
                runTool(QStringList{"put", file, "Journal", DiaryDay(year, month, 9).dateKey(), "--string", "new entry"}
                            + c.options,
                        c.input);
            EXPECT_EQ(run.status, c.status) << run.err.toStdString();
            if (c.status != 0) {
                EXPECT_EQ(bytesOf(file), before);
                EXPECT_EQ(QFile::exists(file), !before.isNull() && month == 3);
                continue;
            }
            TDataFile written(file, TDataFile::OpenMode::ExistingOnly);
            keys.applyTo(written);
            EXPECT_EQ(written.ReadString("Journal", DiaryDay(year, month, 9).dateKey()), "new entry");
            EXPECT_EQ(Seal::isSealed(bytesOf(file)), c.sealed);
        }
    }
}

// One month under another key (a foreign file) never stops find over the
// others: it is named and skipped.
TEST_F(SealedDiaryTest, FindSkipsAMonthThatDoesNotOpenAndNamesIt)
{
    plainSample("pw");
    writeMonth(appDir, 8, 2020, keyOf("other"), {3});
    {
        MonthFile month(dataDir(appDir), 9, 2021, keyOf("pw"));
        month.writeEntry(4, "{\\rtf1\\ansi a needle here\\par}", 1, 13);
    }
    ToolRun run = runTool({"find", appDir, "needle", "--password", "pw"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("9/4/2021\t")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("8/2020")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Invalid password.")) << run.err.toStdString();
    // Nothing found while a month was skipped is not "not there".
    run = runTool({"find", appDir, "absent phrase", "--password", "pw"});
    EXPECT_EQ(run.status, 2);
}

// backup --to writes only into a folder: a FOLDER that is a file, a FIFO or
// a link to one, or a link to nothing, is refused and left as it is.
TEST_F(SealedDiaryTest, BackupToAPathThatIsNotAFolderIsRefused)
{
    plainSample("pw");
    const QString fifo = tmp.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = tmp.path() + "/file";
    writeBytes(file, "mine");
    const QString toFifo = tmp.path() + "/to-fifo";
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString dangling = tmp.path() + "/dangling";
    ASSERT_TRUE(QFile::link(tmp.path() + "/absent", dangling));
    for (const QString &to : {fifo, file, toFifo, dangling}) {
        SCOPED_TRACE(to.toStdString());
        const ToolRun run = runTool({"backup", appDir, "--to", to});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains("not a folder")) << run.err.toStdString();
    }
    EXPECT_EQ(bytesOf(file), "mine");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/absent"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
