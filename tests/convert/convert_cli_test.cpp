// The built dayconv without a window: exit codes, the summary on standard
// output, progress and messages on standard error.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/Settings.h"
#include "platform/AppDirLock.h"
#include "recordstore/PasswordTransform.h"
#include "tests/convert/OldFixture.h"

using namespace OldFixture;

namespace {

// The result of one dayconv run: its exit code and everything it printed on standard output and on
// standard error, each decoded from UTF-8.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built converter from the build's binary folder with the given arguments and
// environment. It feeds input to standard input, then waits for the process to end. A failure to
// start, a timeout or a crash is recorded as a test failure, and the outcome is still returned.
Outcome dayconv(const QStringList &arguments, const QByteArray &input = {},
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DAYVANE_BIN_DIR "/dayconv"), arguments);
    EXPECT_TRUE(process.waitForStarted());
    if (!input.isEmpty())
        process.write(input);
    // The write channel is closed even when there is no input, so a run that reads a password from
    // standard input sees end of file instead of waiting until the timeout.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    // A crash would make the exit code meaningless, so a normal exit is checked on its own.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Each test gets a fresh temporary folder as the application folder, with the trailing slash the
// fixture helpers expect. Each test also starts with the old password record removed from the
// registry, so a record left by an earlier test cannot change the outcome.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_appDir = m_dir.path() + QLatin1Char('/');
        setOldPassword(std::nullopt);
    }
    QTemporaryDir m_dir;
    QString m_appDir;
};

} // namespace

// Two old months use the password pw, one inside 1995-2004 and one outside it. That gives 121
// files: the 120 months of the range plus 8/1993. The 3 days are 3/5 and 3/6/1999 and 8/1/1993.
TEST_F(CommandLineTest, ConvertsAndSummarises)
{
    setOldPassword("pw");
    writeMonth(m_appDir, 3, 1999, {{5, 1, 2, {"one"}}, {6, 1, std::nullopt, {"two"}}}, "pw");
    writeMonth(m_appDir, 8, 1993, {{1, 1, std::nullopt, {"early"}}}, "pw");
    const Outcome run = dayconv({"--password", "pw", "--dir", m_dir.path()});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out,
              QStringLiteral("dayconv: 3 days carried, 121 month files written, 2 old month files "
                             "read, in %1\n")
                  .arg(m_appDir));
    // Progress goes to standard error as one line per month, including the empty months at the end
    // of the range.
    EXPECT_TRUE(run.err.contains("dayconv: 3/1999: 2 days\n"));
    EXPECT_TRUE(run.err.contains("dayconv: 12/2004: 0 days\n"));
    EXPECT_TRUE(run.err.contains("dayconv: converted 8/1993 too, outside 1995-2004\n")) << qPrintable(run.err);
    // The stored handle is the forward transform of the typed password, the same key the month
    // files are opened with below.
    const QByteArray key = PasswordTransform("pw", TransformDirection::Forward);
    EXPECT_EQ(SettingsFile(m_appDir).read(SettingsKeys::Handle), key);
    // Each carried line gets a trailing space, so "two" reads back as "two ".
    EXPECT_EQ(readEntry(m_appDir, 3, 6, 1999, key)->text, "two ");
    EXPECT_EQ(readEntry(m_appDir, 8, 1, 1993, key)->text, "early ");
}

// A difference in case alone is wrong, and the --name=value forms are accepted. The check comes
// before anything is written, so neither DATA1 nor the settings file appears.
TEST_F(CommandLineTest, WrongPasswordExitsOneAndWritesNothing)
{
    setOldPassword("pw");
    writeMonth(m_appDir, 3, 1999, {{5, 1, 2, {"one"}}}, "pw");
    const Outcome run = dayconv({"--password=PW", "--dir=" + m_dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("dayconv: 密碼並不符合。\n"));
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_appDir + "DATA1"));
    EXPECT_FALSE(QFileInfo::exists(m_appDir + "calstore.dat"));
}

// A month under DATA1 keyed with someone else's key makes the record store fail with its invalid
// password message. The run then ends with exit code 2, puts the message last on standard error,
// and writes no handle.
TEST_F(CommandLineTest, ARecordStoreErrorExitsTwoWithTheChineseMessage)
{
    QDir().mkpath(MonthFiles::dataDir(m_appDir));
    {
        MonthFile foreign(MonthFiles::dataDir(m_appDir), 4, 1997, "someone else's key");
        foreign.writeEntry(1, "{\\rtf1 x\\par}", 0, 1);
    }
    writeMonth(m_appDir, 4, 1997, {{2, 1, std::nullopt, {"y"}}});
    // An empty string after --password counts as a value, not as a missing one.
    const Outcome run = dayconv({"--password", "", "--dir", m_dir.path()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("dayconv: 無效的密碼。\n"))) << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(SettingsFile(m_appDir).exists(SettingsKeys::Handle));
}

// The password comes from one line of standard input with its newline removed, and the folder
// comes from DAYVANE_DIR when --dir is absent.
TEST_F(CommandLineTest, PasswordFromStandardInputAndFolderFromTheEnvironment)
{
    setOldPassword("secret words");
    writeMonth(m_appDir, 1, 2000, {{1, 1, std::nullopt, {"new year"}}}, "secret words");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DAYVANE_DIR", m_dir.path());
    const Outcome run = dayconv({"--password-stdin"}, "secret words\n", env);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The count is singular for one day, and 120 files are written because the only old month lies
    // inside the range.
    EXPECT_TRUE(run.out.startsWith("dayconv: 1 day carried, 120 month files written")) << qPrintable(run.out);
    const QByteArray key = PasswordTransform("secret words", TransformDirection::Forward);
    EXPECT_EQ(readEntry(m_appDir, 1, 1, 2000, key)->text, "new year ");
}

// With no DATA folder the run still writes the 120 empty months and exits 0, but warns on standard
// error.
TEST_F(CommandLineTest, WarnsWhenThereIsNothingToCarry)
{
    const Outcome run = dayconv({"--password", "", "--dir", m_dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("warning: no DATA folder in " + m_appDir)) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith("dayconv: 0 days carried, 120 month files written, 0 old month files read"));
}

// --help prints the usage on standard output and exits 0. Each mistaken command line exits 2,
// printing its own message and then the usage on standard error.
TEST(CommandLineArguments, HelpAndMistakes)
{
    const Outcome help = dayconv({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: dayconv")) << qPrintable(help.out);
    EXPECT_TRUE(help.err.isEmpty());

    const struct {
        QStringList arguments;
        const char *message;
    } mistakes[] = {
        {{"--bogus"}, "unknown argument: --bogus"},
        {{"--password"}, "--password needs a value"},
        {{"--password", "x", "--dir"}, "--dir needs a value"},
        {{"--password", "x", "--dir", ""}, "--dir needs a folder"},
    };
    for (const auto &m : mistakes) {
        const Outcome run = dayconv(m.arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(m.arguments.join(' '));
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("dayconv: ") + m.message)) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains("Usage: dayconv"));
    }

    // A --dir that does not exist is refused with exit code 2, and the converter does not create
    // it.
    QTemporaryDir dir;
    const Outcome missing = dayconv({"--password", "", "--dir", dir.path() + "/nowhere"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("does not exist")) << qPrintable(missing.err);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/nowhere"));
}

// The application object is created before the tests run, so QProcess and the temporary folders
// work inside a Qt application.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// While dayvane holds the folder nothing is converted; afterwards it is.
TEST_F(CommandLineTest, RefusesWhileTheFolderIsHeld)
{
    setOldPassword("pw");
    writeMonth(m_appDir, 3, 1999, {{5, 1, 2, {"one"}}}, "pw");
    {
        // The lock is taken under the name dayvane by this test process, so the refusal names this
        // process's pid.
        const std::optional<AppDirLock> held = AppDirLock::tryAcquire(m_appDir, "dayvane");
        ASSERT_TRUE(held && held->holds());
        // The message in English: the lock's message is the same in either language.
        const Outcome run = dayconv({"--lang", "en", "--password", "pw", "--dir", m_dir.path()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err,
                  QStringLiteral("dayconv: dayvane (pid %1) has this diary open; close it first.\n")
                      .arg(QCoreApplication::applicationPid()));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(m_appDir + "DATA1"));
        EXPECT_FALSE(QFileInfo::exists(m_appDir + "calstore.dat"));
    }
    // Once the lock is released at the end of the block above, the same command converts.
    const Outcome run = dayconv({"--password", "pw", "--dir", m_dir.path()});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
}
