// The re-keying pass and its recovery: every file under the new key, files
// that stop the pass, errors and kills at every step followed by the start-up
// recovery, and dayvane-records rekey.

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/AppDirLock.h"
#include "tests/password/RekeyFixture.h"

using namespace RekeyFixture;

namespace {

struct ToolRun {
    bool crashed = false;
    int status = -1;
    QByteArray err;
};

// dayvane-records rekey DIR --old P --new Q; stopAfter > 0 kills it at that
// checkpoint, killAfterMs >= 0 kills it from outside after that time.
ToolRun runRekeyTool(const QString &appDir, const QByteArray &oldPassword, const QByteArray &newPassword,
                     int stopAfter = 0, int killAfterMs = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (stopAfter > 0)
        env.insert("DAYVANE_REKEY_STOP_AFTER", QString::number(stopAfter));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"),
            {"rekey", appDir, "--old", QString::fromUtf8(oldPassword), "--new", QString::fromUtf8(newPassword)});
    if (!p.waitForStarted())
        return {};
    if (killAfterMs >= 0) {
        if (!p.waitForFinished(killAfterMs))
            p.kill(); // SIGKILL
    }
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(), p.readAllStandardError()};
}

class RekeyTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> tmp = std::make_unique<QTemporaryDir>();
    QString appDir = tmp->path() + '/';

    // A fresh application directory with the sample under password.
    void freshSample(const QByteArray &password)
    {
        tmp = std::make_unique<QTemporaryDir>();
        appDir = tmp->path() + '/';
        writeSample(appDir, keyOf(password));
    }

    // What a start does after its gate: the gate asks for the password
    // "Handle" holds; the recovery runs; the data must then open with it and
    // hold what it held before the change.
    void restartAndCheck(const QMap<QString, QByteArray> &before, const QByteArray &oldKey, const QByteArray &newKey,
                         const std::string &where)
    {
        SCOPED_TRACE(where);
        const QByteArray gateKey = handle(appDir);
        ASSERT_TRUE(gateKey == oldKey || gateKey == newKey);
        const bool pending = DataRekey(appDir).pending();
        const RekeyOutcome outcome = DataRekey(appDir).recover();
        if (pending)
            EXPECT_EQ(outcome, gateKey == newKey ? RekeyOutcome::Completed : RekeyOutcome::RolledBack);
        else
            EXPECT_EQ(outcome, RekeyOutcome::NothingPending);
        EXPECT_EQ(handle(appDir), gateKey); // recovery never changes it
        EXPECT_EQ(snapshot(appDir, gateKey), before);
        EXPECT_EQ(leftovers(appDir), QStringList());
    }
};

struct Change {
    const char *name;
    QByteArray oldPassword;
    QByteArray newPassword;
};

const Change kChanges[] = {
    {"first password", "", "secret"},
    {"changed password", "secret", "新的密碼"},
    {"password removed", "secret", ""},
};

} // namespace

TEST_F(RekeyTest, RewritesEveryMonthWhateverItsYearAndTheStore)
{
    for (const Change &c : kChanges) {
        SCOPED_TRACE(c.name);
        freshSample(c.oldPassword);
        const QByteArray oldKey = keyOf(c.oldPassword), newKey = keyOf(c.newPassword);
        const QMap<QString, QByteArray> before = snapshot(appDir, oldKey);

        QList<QPair<int, int>> progress;
        DataRekey pass(appDir);
        pass.onProgress = [&](int done, int total) { progress.append({done, total}); };
        pass.run(oldKey, newKey);

        EXPECT_EQ(handle(appDir), newKey);
        EXPECT_EQ(snapshot(appDir, newKey), before);
        EXPECT_EQ(leftovers(appDir), QStringList());
        for (const auto &[month, year] : sampleMonths()) {
            const QString file = MonthFiles::fileName(dataDir(appDir), month, year);
            // Plain bytes without a password, scrambled with one.
            EXPECT_EQ(bytesOf(file).contains("Journal"), newKey.isEmpty()) << file.toStdString();
            MonthFile old(dataDir(appDir), month, year, oldKey);
            EXPECT_THROW(old.hasEntry(1), EInvalidOperation) << file.toStdString();
        }
        // Months without an entry are gone, as before.
        for (const auto &[month, year] : emptyMonths())
            EXPECT_FALSE(QFile::exists(MonthFiles::fileName(dataDir(appDir), month, year)));

        // One step a file (5 months with entries, 2 without, the store), then
        // the switch to the new key and the end.
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.first(), qMakePair(0, 10));
        EXPECT_EQ(progress.last(), qMakePair(10, 10));
        for (int i = 1; i < progress.size(); ++i)
            EXPECT_EQ(progress[i].first, progress[i - 1].first + 1);
    }
}

TEST_F(RekeyTest, DayWithJournalOnlyGetsIconAndSizeZero)
{
    freshSample("old");
    const QString key = DiaryDay(2000, 2, 3).dateKey();
    {
        TDataFile before(MonthFiles::fileName(dataDir(appDir), 2, 2000));
        before.Key = keyOf("old");
        ASSERT_FALSE(before.ValueExists("Icon", key));
        ASSERT_FALSE(before.ValueExists("Size", key));
    }
    DataRekey(appDir).run(keyOf("old"), keyOf("new"));
    TDataFile after(MonthFiles::fileName(dataDir(appDir), 2, 2000));
    after.Key = keyOf("new");
    EXPECT_EQ(after.ReadInteger("Icon", key, -1), 0);
    EXPECT_EQ(after.ReadInteger("Size", key, -1), 0);
    EXPECT_EQ(after.ReadInteger("Icon", DiaryDay(2000, 2, 15).dateKey(), -1), 15 % 7);
}

TEST_F(RekeyTest, SameKeyChangesNothing)
{
    freshSample("same");
    const QMap<QString, QByteArray> before = rawFiles(appDir);
    const QDateTime stamp = QFileInfo(MonthFiles::fileName(dataDir(appDir), 1, 1995)).lastModified();
    int calls = 0;
    DataRekey pass(appDir);
    pass.onProgress = [&](int, int) { ++calls; };
    pass.run(keyOf("same"), keyOf("same"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rawFiles(appDir), before);
    EXPECT_EQ(QFileInfo(MonthFiles::fileName(dataDir(appDir), 1, 1995)).lastModified(), stamp);
}

TEST_F(RekeyTest, FileThatDoesNotOpenWithTheOldKeyStopsThePassBeforeAnythingChanges)
{
    struct Case {
        const char *name;
        QString file; // in DATA1
        std::function<void(const QString &appDir)> spoil;
    };
    const QList<Case> cases{
        {"month under another key", "DIARY122014.DAT",
         [](const QString &dir) {
             QFile::remove(MonthFiles::fileName(dataDir(dir), 12, 2014));
             writeMonth(dir, 12, 2014, keyOf("other"), {5});
         }},
        // The marker's bytes are scrambled by the key's first three bytes
        // only: a key that agrees there passes the marker check.
        {"month under a key with the same first three bytes", "DIARY011995.DAT",
         [](const QString &dir) {
             QFile::remove(MonthFiles::fileName(dataDir(dir), 1, 1995));
             writeMonth(dir, 1, 1995, keyOf("oldish and longer"), {1, 2, 3});
         }},
        {"damaged month", "DIARY031990.DAT",
         [](const QString &dir) {
             QFile f(MonthFiles::fileName(dataDir(dir), 3, 1990));
             f.open(QIODevice::Append);
             f.write("a cut record");
         }},
        {"store under another key", "STORE.DAT",
         [](const QString &dir) {
             QFile::remove(OrganizerStoreFile::fileName(dataDir(dir)));
             OrganizerStore(dataDir(dir), keyOf("other")).writeCell(0, 1, "x");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshSample("old");
        c.spoil(appDir);
        const QMap<QString, QByteArray> before = rawFiles(appDir);
        try {
            DataRekey(appDir).run(keyOf("old"), keyOf("new"));
            ADD_FAILURE() << "the pass went through";
        } catch (const ERekeyFailed &e) {
            EXPECT_EQ(e.unreadableFile, c.file);
            EXPECT_FALSE(e.changed);
            EXPECT_TRUE(e.message().contains(c.file)) << e.what();
            EXPECT_TRUE(e.message().contains("The password was not changed.")) << e.what();
            // A damaged file is named as damaged, not as another password's.
            EXPECT_EQ(e.message().contains("is damaged"), c.file == "DIARY031990.DAT") << e.what();
        }
        EXPECT_EQ(rawFiles(appDir), before);
    }
}

TEST_F(RekeyTest, StrayTwinOfAnOlderBuild)
{
    // Beside its original it is an unfinished copy and goes.
    freshSample("old");
    writeBytes(DataRekey::twinFileName(dataDir(appDir), "DIARY011995.DAT"), "half a month");
    const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("old"));
    DataRekey(appDir).run(keyOf("old"), keyOf("new"));
    EXPECT_EQ(snapshot(appDir, keyOf("new")), before);
    EXPECT_EQ(leftovers(appDir), QStringList());

    // Without its original it may be the only copy of the month: nothing
    // changes, and it stays.
    freshSample("old");
    writeBytes(DataRekey::twinFileName(dataDir(appDir), "DIARY092003.DAT"), "the only copy");
    const QMap<QString, QByteArray> raw = rawFiles(appDir);
    EXPECT_THROW(DataRekey(appDir).run(keyOf("old"), keyOf("new")), ERekeyFailed);
    EXPECT_EQ(rawFiles(appDir), raw);
}

TEST_F(RekeyTest, StoredPasswordMustBeTheOldOne)
{
    freshSample("old");
    setHandle(appDir, keyOf("someone else's"));
    const QMap<QString, QByteArray> raw = rawFiles(appDir);
    EXPECT_THROW(DataRekey(appDir).run(keyOf("old"), keyOf("new")), ERekeyFailed);
    EXPECT_EQ(rawFiles(appDir), raw);
}

// An error (a full disk, say) at any step: the pass finishes or undoes the
// change itself, says which, and the data opens with the stored key.
TEST_F(RekeyTest, ErrorAtEveryStepIsFinishedOrUndone)
{
    freshSample("old");
    int steps = 0;
    {
        DataRekey counting(appDir);
        counting.onCheckpoint = [&](int n) { steps = n; };
        counting.run(keyOf("old"), keyOf("new"));
    }
    ASSERT_GT(steps, 10);
    for (int failAt = 1; failAt <= steps; ++failAt) {
        const std::string where = "error at step " + std::to_string(failAt);
        SCOPED_TRACE(where);
        freshSample("old");
        const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("old"));
        DataRekey pass(appDir);
        pass.onCheckpoint = [failAt](int n) {
            if (n == failAt)
                throw EFileError(QStringLiteral("No space left on device (test)"));
        };
        try {
            pass.run(keyOf("old"), keyOf("new"));
            ADD_FAILURE() << "no error";
        } catch (const ERekeyFailed &e) {
            EXPECT_EQ(e.changed, handle(appDir) == keyOf("new"));
            EXPECT_TRUE(e.message().contains("No space left on device (test)"));
            EXPECT_TRUE(
                e.message().contains(e.changed ? "The new password is in force." : "The password was not changed."))
                << e.what();
        }
        EXPECT_FALSE(DataRekey(appDir).pending());
        restartAndCheck(before, keyOf("old"), keyOf("new"), where);
    }
}

// The process killed at every step of the pass, then started again: the
// start-up recovery finishes or undoes the change, and every entry, the
// notes, the to-do list and the grid open with the password the gate asks
// for. Every third time the recovery itself is killed once first.
TEST_F(RekeyTest, KilledAtEveryStepThenStartedAgain)
{
    for (const Change &c : kChanges) {
        SCOPED_TRACE(c.name);
        const QByteArray oldKey = keyOf(c.oldPassword), newKey = keyOf(c.newPassword);
        bool finished = false;
        for (int stopAt = 1; !finished && stopAt < 100; ++stopAt) {
            const std::string where = "killed at step " + std::to_string(stopAt);
            SCOPED_TRACE(where);
            freshSample(c.oldPassword);
            const QMap<QString, QByteArray> before = snapshot(appDir, oldKey);
            const ToolRun run = runRekeyTool(appDir, c.oldPassword, c.newPassword, stopAt);
            if (!run.crashed) {
                // Past the last step: the change went through.
                ASSERT_EQ(run.status, 0) << run.err.toStdString();
                EXPECT_EQ(handle(appDir), newKey);
                finished = true;
            } else if (stopAt % 3 == 0 && DataRekey(appDir).pending()) {
                // The start after the kill is killed too, at its first step.
                const QByteArray password = handle(appDir) == newKey ? c.newPassword : c.oldPassword;
                const ToolRun again = runRekeyTool(appDir, password, password, 1);
                EXPECT_TRUE(again.crashed) << again.err.toStdString();
            }
            restartAndCheck(before, oldKey, newKey, where);
        }
        EXPECT_TRUE(finished);
    }
}

// The process killed at every step, then the same command run again, as a
// user would after a crash: the second run finishes or undoes the first one's
// change and makes its own, and leaves no journal and no twin. A kill after
// the new password was stored once made the second run fail the check of the
// old password and leave the journal and every twin behind.
TEST_F(RekeyTest, KilledAtEveryStepThenTheSameCommandAgain)
{
    // Without a password before, and without one after.
    for (const Change &c : {kChanges[0], kChanges[2]}) {
        SCOPED_TRACE(c.name);
        const QByteArray oldKey = keyOf(c.oldPassword), newKey = keyOf(c.newPassword);
        bool finished = false;
        bool pastTheSwitch = false; // killed once with the new password stored and the journal still there
        for (int stopAt = 1; !finished && stopAt < 100; ++stopAt) {
            SCOPED_TRACE("killed at step " + std::to_string(stopAt));
            freshSample(c.oldPassword);
            const QMap<QString, QByteArray> before = snapshot(appDir, oldKey);
            const ToolRun first = runRekeyTool(appDir, c.oldPassword, c.newPassword, stopAt);
            if (!first.crashed) {
                ASSERT_EQ(first.status, 0) << first.err.toStdString();
                finished = true;
            } else if (handle(appDir) == newKey && DataRekey(appDir).pending()) {
                pastTheSwitch = true;
            }
            const ToolRun again = runRekeyTool(appDir, c.oldPassword, c.newPassword);
            EXPECT_FALSE(again.crashed);
            EXPECT_EQ(again.status, 0) << again.err.toStdString();
            EXPECT_EQ(handle(appDir), newKey);
            EXPECT_EQ(snapshot(appDir, newKey), before);
            EXPECT_EQ(leftovers(appDir), QStringList());
        }
        EXPECT_TRUE(finished);
        EXPECT_TRUE(pastTheSwitch);
    }
}

// Kills from outside after random times, on a bigger archive, so the kill
// also lands inside the record store's own writes.
TEST_F(RekeyTest, KilledAfterRandomDelaysThenStartedAgain)
{
    // Written once, copied for every run.
    QTemporaryDir original;
    const QString originalDir = original.path() + '/';
    writeSample(originalDir, keyOf("old"));
    QList<int> days;
    for (int d = 1; d <= 28; ++d)
        days << d;
    for (int m = 1; m <= 12; ++m)
        for (int y = 2002; y <= 2003; ++y)
            writeMonth(originalDir, m, y, keyOf("old"), days, 2048);
    const auto bigSample = [&] {
        tmp = std::make_unique<QTemporaryDir>();
        appDir = tmp->path() + '/';
        QDir().mkpath(dataDir(appDir));
        QFile::copy(SettingsFile::path(originalDir), SettingsFile::path(appDir));
        const QDir from(dataDir(originalDir));
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), dataDir(appDir) + name);
    };
    bigSample();
    QElapsedTimer timer;
    timer.start();
    const ToolRun full = runRekeyTool(appDir, "old", "new");
    ASSERT_EQ(full.status, 0) << full.err.toStdString();
    const int fullMs = int(timer.elapsed()) + 1;

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int i = 0; i < 12; ++i) {
        const int delay = int(random.bounded(fullMs + 1));
        const std::string where = "killed after " + std::to_string(delay) + " ms";
        SCOPED_TRACE(where);
        bigSample();
        const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("old"));
        runRekeyTool(appDir, "old", "new", 0, delay);
        restartAndCheck(before, keyOf("old"), keyOf("new"), where);
    }
}

TEST_F(RekeyTest, JournalThatMatchesNeitherKeyIsLeftAlone)
{
    freshSample("old");
    const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("old"));
    // Killed with the journal and some twins written, before "Handle" changed.
    const ToolRun run = runRekeyTool(appDir, "old", "new", 5);
    ASSERT_TRUE(run.crashed);
    ASSERT_TRUE(DataRekey(appDir).pending());

    setHandle(appDir, keyOf("third"));
    const QMap<QString, QByteArray> raw = rawFiles(appDir);
    EXPECT_EQ(DataRekey(appDir).recover(), RekeyOutcome::Undecided);
    EXPECT_EQ(rawFiles(appDir), raw);
    // A pass refuses to start over it.
    EXPECT_THROW(DataRekey(appDir).run(keyOf("third"), keyOf("fourth")), ERekeyFailed);
    EXPECT_EQ(rawFiles(appDir), raw);

    setHandle(appDir, keyOf("old"));
    EXPECT_EQ(DataRekey(appDir).recover(), RekeyOutcome::RolledBack);
    EXPECT_EQ(snapshot(appDir, keyOf("old")), before);
    EXPECT_EQ(leftovers(appDir), QStringList());
}

TEST_F(RekeyTest, ToolExitStatusAndMessages)
{
    freshSample("old");
    const QMap<QString, QByteArray> raw = rawFiles(appDir);

    ToolRun run = runRekeyTool(appDir, "wrong", "new");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("not the stored password")) << run.err.toStdString();
    EXPECT_EQ(rawFiles(appDir), raw);

    run = runRekeyTool(appDir, "old", "old");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(rawFiles(appDir), raw);

    run = runRekeyTool(tmp->path() + "/DATA1", "old", "new");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("not an application directory")) << run.err.toStdString();

    QFile::remove(MonthFiles::fileName(dataDir(appDir), 7, 2031));
    writeMonth(appDir, 7, 2031, keyOf("other"), {4});
    const QMap<QString, QByteArray> spoiled = rawFiles(appDir);
    run = runRekeyTool(appDir, "old", "new");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("DIARY072031.DAT")) << run.err.toStdString();
    EXPECT_EQ(rawFiles(appDir), spoiled);

    freshSample("old");
    const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("old"));
    run = runRekeyTool(appDir, "old", "");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("rekey 10/10")) << run.err.toStdString();
    EXPECT_EQ(handle(appDir), QByteArray());
    EXPECT_EQ(snapshot(appDir, QByteArray()), before);
}

// While dayvane holds the folder the tool refuses and touches nothing; it
// holds the folder itself while it runs. Reading a record file needs no lock.
TEST_F(RekeyTest, ToolRefusesWhileTheFolderIsHeld)
{
    freshSample("old");
    const QMap<QString, QByteArray> raw = rawFiles(appDir);
    {
        const std::optional<AppDirLock> held = AppDirLock::tryAcquire(appDir, "dayvane");
        ASSERT_TRUE(held && held->holds());
        const ToolRun run = runRekeyTool(appDir, "old", "new");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  QStringLiteral("dayvane-records: dayvane (pid %1) has this diary open; close it first.\n")
                      .arg(QCoreApplication::applicationPid())
                      .toUtf8());
        EXPECT_EQ(rawFiles(appDir), raw);

        QProcess list;
        list.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), {"list", SettingsFile::path(appDir)});
        ASSERT_TRUE(list.waitForFinished(60000));
        EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    }
    const ToolRun run = runRekeyTool(appDir, "old", "new");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(handle(appDir), keyOf("new"));
    EXPECT_TRUE(bytesOf(AppDirLock::filePath(appDir)).startsWith("dayvane-records "));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
