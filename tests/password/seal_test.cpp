// The sealed diary: the pass that seals and unseals it (in process and through
// dayvane-records seal / unseal), kills at every step of both followed by
// the start-up recovery, the password change that re-wraps only, and files
// that were changed or swapped.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sodium.h>

#include "password/DiaryPassword.h"
#include "core/diary/DiaryDay.h"
#include "tests/password/RekeyFixture.h"

using namespace RekeyFixture;

namespace {

struct ToolRun {
    bool crashed = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// dayvane-records ARGS, with stdin as the standard input; stopAfter > 0
// kills it at that checkpoint of a pass.
ToolRun runTool(const QStringList &args, const QByteArray &stdinText = {}, int stopAfter = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (stopAfter > 0)
        env.insert("DAYVANE_REKEY_STOP_AFTER", QString::number(stopAfter));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), args);
    if (!p.waitForStarted())
        return {};
    p.write(stdinText);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Locks with libsodium's smallest limits: the passes' logic without the cost
// of Argon2id (the tool's own locks use the real limits).
SealLock cheapLock(const QByteArray &password, const SealKey &key)
{
    return Seal::lock(password, key, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

bool isSealedFile(const QString &path)
{
    return Seal::isSealed(bytesOf(path));
}

class SealTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> tmp;
    QString appDir;

    void freshSample(const QByteArray &password)
    {
        tmp = std::make_unique<QTemporaryDir>();
        appDir = tmp->path() + '/';
        writeSample(appDir, keyOf(password));
    }

    // The sample sealed in process, under password; returns its keys.
    DataKeys sealedSample(const QByteArray &password)
    {
        freshSample(password);
        const auto dataKey = SealKey::random();
        DataRekey(appDir).run(keyOf(password), DataKeys(keyOf(password), dataKey), cheapLock(password, *dataKey));
        return DataKeys(keyOf(password), dataKey);
    }

    QStringList dataFiles() const
    {
        QStringList files;
        for (const QString &name : QDir(dataDir(appDir)).entryList(QDir::Files))
            files << dataDir(appDir) + name;
        return files;
    }

    // The gate of the next start: the password must open the diary; then the
    // recovery; then the data must hold what it held.
    void restartAndCheck(const QByteArray &password, const QMap<QString, QByteArray> &before)
    {
        const std::optional<DataKeys> keys = DiaryPassword::check(appDir, password);
        ASSERT_TRUE(keys);
        DataRekey(appDir).recover();
        EXPECT_EQ(snapshot(appDir, *keys), before);
        EXPECT_EQ(leftovers(appDir), QStringList());
        for (const QString &file : dataFiles())
            EXPECT_EQ(isSealedFile(file), keys->sealed()) << file.toStdString();
        SettingsFile settings(appDir);
        EXPECT_EQ(settings.exists(SettingsKeys::Handle), !keys->sealed());
    }
};

} // namespace

// Sealing keeps every entry, note and cell, leaves nothing of them (nor of
// the password) readable in any file, and every writer then writes sealed
// files; unsealing gives the scrambled form back.
TEST_F(SealTest, SealAndUnsealKeepEverythingAndEveryWriterSeals)
{
    const QByteArray pw = "a longer password, 密碼";
    freshSample(pw);
    const QMap<QString, QByteArray> before = snapshot(appDir, keyOf(pw));
    const DataKeys keys = [&] {
        const auto dataKey = SealKey::random();
        DataRekey(appDir).run(keyOf(pw), DataKeys(keyOf(pw), dataKey), cheapLock(pw, *dataKey));
        return DataKeys(keyOf(pw), dataKey);
    }();

    EXPECT_EQ(snapshot(appDir, keys), before);
    EXPECT_EQ(leftovers(appDir), QStringList());
    const QMap<QString, QByteArray> raw = rawFiles(appDir);
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        if (it.key() != "calstore.dat")
            EXPECT_TRUE(Seal::isSealed(it.value())) << it.key().toStdString();
        EXPECT_FALSE(it.value().contains("Journal")) << it.key().toStdString();
        EXPECT_FALSE(it.value().contains(QStringLiteral("銀行").toUtf8())) << it.key().toStdString();
        EXPECT_FALSE(it.value().contains(keyOf(pw))) << it.key().toStdString();
    }
    {
        SettingsFile settings(appDir);
        EXPECT_FALSE(settings.exists(SettingsKeys::Handle));
    }
    EXPECT_TRUE(DiaryPassword::isSealed(appDir));
    EXPECT_TRUE(DiaryPassword::isSet(appDir));
    EXPECT_FALSE(DiaryPassword::check(appDir, "wrong"));
    EXPECT_FALSE(DiaryPassword::check(appDir, ""));
    const std::optional<DataKeys> opened = DiaryPassword::check(appDir, pw);
    ASSERT_TRUE(opened && opened->sealed());
    EXPECT_EQ(snapshot(appDir, *opened), before);
    // A plain reader gets "Invalid password.", as under another key.
    EXPECT_THROW(snapshot(appDir, keyOf(pw)), EInvalidOperation);

    // The writers of the diary and the organizer, through the keys.
    {
        MonthFile month(dataDir(appDir), 4, 2024, *opened);
        month.writeEntry(10, entryBytes(4, 10, 2024), 3, 99);
        OrganizerStore store(dataDir(appDir), *opened);
        store.writeCell(2, 5, QStringLiteral("新密碼"));
    }
    EXPECT_TRUE(isSealedFile(MonthFiles::fileName(dataDir(appDir), 4, 2024)));
    const QMap<QString, QByteArray> written = snapshot(appDir, *opened);
    EXPECT_EQ(written.value(DiaryDay(2024, 4, 10).dateKey() + "/Journal"), entryBytes(4, 10, 2024));

    DataRekey(appDir).run(*opened, DataKeys(keyOf(pw)));
    EXPECT_FALSE(DiaryPassword::isSealed(appDir));
    EXPECT_EQ(handle(appDir), keyOf(pw));
    EXPECT_EQ(snapshot(appDir, keyOf(pw)), written);
    for (const QString &file : dataFiles())
        EXPECT_FALSE(isSealedFile(file)) << file.toStdString();
    EXPECT_EQ(leftovers(appDir), QStringList());
}

// A new password of a sealed diary re-wraps the data key: the data files
// keep every byte, the old password no longer opens it.
TEST_F(SealTest, PasswordChangeRewrapsTheKeyOnly)
{
    const DataKeys keys = sealedSample("old");
    const QMap<QString, QByteArray> before = snapshot(appDir, keys);
    QMap<QString, QByteArray> raw = rawFiles(appDir);
    const QByteArray calstore = raw.take("calstore.dat");

    const DataKeys changed = DataRekey(appDir).changeSealedPassword(keys, "新的");
    EXPECT_EQ(changed.key, keyOf("新的"));
    EXPECT_EQ(changed.seal, keys.seal);
    QMap<QString, QByteArray> after = rawFiles(appDir);
    EXPECT_NE(after.take("calstore.dat"), calstore);
    EXPECT_EQ(after, raw);
    EXPECT_FALSE(DiaryPassword::check(appDir, "old"));
    const std::optional<DataKeys> opened = DiaryPassword::check(appDir, "新的");
    ASSERT_TRUE(opened);
    EXPECT_EQ(snapshot(appDir, *opened), before);
    // The tool's rekey does the same on a sealed diary.
    const ToolRun run = runTool({"rekey", appDir, "--old", "新的", "--new", "third"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    after = rawFiles(appDir);
    after.remove("calstore.dat");
    EXPECT_EQ(after, raw);
    ASSERT_TRUE(DiaryPassword::check(appDir, "third"));
}

// A changed byte or a file copied over another: every reader names the file
// as damaged or changed, the tools exit 2, and nothing is written.
TEST_F(SealTest, ChangedOrSwappedFilesAreRefusedNamingThem)
{
    sealedSample("pw");
    const QString march = MonthFiles::fileName(dataDir(appDir), 3, 1990);
    const QString january = MonthFiles::fileName(dataDir(appDir), 1, 1995);
    const QByteArray original = bytesOf(march);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray flipped = original;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x04);
    const QList<Case> cases{{"a flipped bit", flipped}, {"another month copied over it", bytesOf(january)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(march, c.bytes);
        const QMap<QString, QByteArray> raw = rawFiles(appDir);
        const QStringList reads[] = {
            {"get", march, "Journal", DiaryDay(1990, 3, 1).dateKey(), "--password", "pw"},
            {"find", appDir, "lorem", "--password", "pw"},
            {"unseal", appDir, "--password", "pw"},
        };
        for (const QStringList &args : reads) {
            const ToolRun run = runTool(args);
            EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(run.err.contains("DIARY031990.DAT")) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("damaged or was changed")) << run.err.toStdString();
        }
        EXPECT_EQ(rawFiles(appDir), raw);
        EXPECT_TRUE(DiaryPassword::isSealed(appDir));
    }
    // The untouched month still opens.
    writeBytes(march, original);
    const ToolRun run = runTool({"get", march, "Journal", DiaryDay(1990, 3, 1).dateKey(), "--password", "pw"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, entryBytes(3, 1, 1990));
}

// seal and unseal killed at every checkpoint, then started again: the gate
// opens the diary with its password, the recovery finishes or undoes the
// pass, and everything is as it was, in one form or the other. Every third
// time the recovery (through the tool's next run) is killed once too.
TEST_F(SealTest, SealAndUnsealKilledAtEveryStepThenStartedAgain)
{
    for (const char *command : {"seal", "unseal"}) {
        SCOPED_TRACE(command);
        bool finished = false;
        for (int stopAt = 1; !finished && stopAt < 100; ++stopAt) {
            SCOPED_TRACE("killed at step " + std::to_string(stopAt));
            freshSample("pw");
            if (QByteArray(command) == "unseal")
                ASSERT_EQ(runTool({"seal", appDir, "--password-stdin"}, "pw\n").status, 0);
            const QMap<QString, QByteArray> before = snapshot(appDir, *DiaryPassword::check(appDir, "pw"));
            const ToolRun run = runTool({command, appDir, "--password-stdin"}, "pw\n", stopAt);
            if (!run.crashed) {
                ASSERT_EQ(run.status, 0) << run.err.toStdString();
                finished = true;
            } else if (stopAt % 3 == 0 && DataRekey(appDir).pending()) {
                // The next run's recovery, killed at its first step.
                const ToolRun again = runTool({"rekey", appDir, "--old", "pw", "--new", "pw"}, {}, 1);
                EXPECT_TRUE(again.crashed || again.status == 0) << again.err.toStdString();
            }
            restartAndCheck("pw", before);
        }
        EXPECT_TRUE(finished);
    }
}

TEST_F(SealTest, ToolStatusAndMessages)
{
    freshSample("");
    QMap<QString, QByteArray> raw = rawFiles(appDir);
    ToolRun run = runTool({"seal", appDir, "--password-stdin"}, "\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("cannot be sealed")) << run.err.toStdString();
    EXPECT_EQ(rawFiles(appDir), raw);

    freshSample("pw");
    raw = rawFiles(appDir);
    const QMap<QString, QByteArray> before = snapshot(appDir, keyOf("pw"));
    run = runTool({"seal", appDir, "--password-stdin"}, "wrong\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(rawFiles(appDir), raw);
    run = runTool({"seal", appDir});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("--password-stdin")) << run.err.toStdString();

    run = runTool({"seal", appDir, "--password-stdin"}, "pw\r\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(DiaryPassword::isSealed(appDir));
    run = runTool({"seal", appDir, "--password-stdin"}, "pw");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains("sealed already")) << run.err.toStdString();

    raw = rawFiles(appDir);
    run = runTool({"unseal", appDir, "--password-stdin"}, "wrong\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(rawFiles(appDir), raw);
    run = runTool({"find", appDir, "lorem", "--password", "wrong"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("Invalid password.")) << run.err.toStdString();

    run = runTool({"unseal", appDir, "--password-stdin"}, "pw\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(handle(appDir), keyOf("pw"));
    EXPECT_EQ(snapshot(appDir, keyOf("pw")), before);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
