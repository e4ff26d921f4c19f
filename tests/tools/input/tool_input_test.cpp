// dayvane-records, dayconv, dayvane-dataset and dayvane-registry as programs:
// passwords from standard input and from the terminal, and names whose bytes
// are not UTF-8.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "core/Settings.h"
#include "platform/AppDir.h"
#include "platform/LocalNames.h"
#include "platform/registry/Registry.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"

namespace {

// The result of one tool run. status stays -1 when the process could not start or did not exit
// normally; out and err hold the raw bytes of standard output and standard error.
struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The directory comes from DAYVANE_BIN_DIR, joined to "/" by literal concatenation, so that macro
// must expand to a string literal.
QString bin(const char *program)
{
    return QStringLiteral(DAYVANE_BIN_DIR "/") + QLatin1String(program);
}

// The bytes of a shell word that printf gives back exactly.
QByteArray shellBytes(const QByteArray &bytes)
{
    // Each byte becomes a three-digit octal escape, for example 'a' (0x61) gives \141 and 0xff
    // gives \377. So even bytes that are not valid text pass through the script as plain ASCII.
    QByteArray escaped;
    for (const char c : bytes)
        escaped += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
    // Single quotes keep the backslashes for printf to interpret. The outer double quotes keep the
    // substituted bytes together as one shell word.
    return "\"$(printf '" + escaped + "')\"";
}

// Runs program through sh, so arguments and environment values can be any
// bytes (QProcess takes them as text).
ToolRun runRaw(const char *program, const QList<QByteArray> &args, const QByteArray &input = {},
               const QList<std::pair<QByteArray, QByteArray>> &env = {})
{
    QByteArray script;
    // Each variable is exported before the exec, so the program inherits it. Names are put in the
    // script as they are; only the values are escaped.
    for (const auto &[name, value] : env)
        script += "export " + name + '=' + shellBytes(value) + "; ";
    // exec replaces the shell with the tool, so the exit status seen by QProcess is the tool's
    // own.
    script += "exec " + shellBytes(QFile::encodeName(bin(program)));
    for (const QByteArray &a : args)
        script += ' ' + shellBytes(a);
    QProcess p;
    // Apart from the variable names, the script is only ASCII at this point, so converting it with
    // fromUtf8 changes no byte.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    // A process that fails to start yields a default ToolRun with status -1.
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Closing standard input gives the tool end of file. The cases that send no input rely on this
    // to reach the "Standard input ended" error.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // exitCode is only taken for a normal exit; a crash or a kill maps the status to -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Text arguments are turned into bytes with QFile::encodeName, the local file name encoding. Use
// runRaw directly for bytes that no QString can carry.
ToolRun run(const char *program, const QStringList &args, const QByteArray &input = {})
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << QFile::encodeName(a);
    return runRaw(program, bytes, input);
}

// The transformed form of a password, which is what the tools store and what the tests compare
// against.
QByteArray key(const QByteArray &password)
{
    return PasswordTransform(password, TransformDirection::Forward);
}

QByteArray storedKey(const QString &appDir)
{
    TDataFile settings(SettingsFile::path(appDir));
    // The default "none" lets a missing entry be told apart from an empty stored value. The tests
    // expect an empty QByteArray where no password was set.
    return settings.ReadString("System", "Handle", "none");
}

class ToolInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs if the temporary directory could
        // not be made.
        ASSERT_TRUE(dir.isValid());
        Registry::deleteKey(RegistryRoot::CurrentUser, QStringLiteral("Dayvane")); // no old password
    }
    // A generated application directory with password, as dayvane-dataset makes it.
    QString makeDataSet(const QByteArray &password)
    {
        // The trailing slash lets the tests append "DATA1/..." to the result directly.
        const QString appDir = dir.filePath("set") + QLatin1Char('/');
        const ToolRun r =
            run("dayvane-dataset",
                {appDir, "--years", "1", "--start-year", "2001", "--entry-size", "64", "--password-stdin"},
                password + '\n');
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return appDir;
    }
    // A fresh temporary directory for each test, removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ToolInputTest, PasswordFromStandardInputInEveryTool)
{
    const QString appDir = makeDataSet("pw one");
    const QString month = appDir + "DATA1/DIARY012001.DAT";
    const QString plain = dir.filePath("plain.dat");
    {
        TDataFile store(plain);
        store.Key = key("x");
        store.WriteInteger("Day", "Icon", 5);
    }
    const QString convertDir = dir.filePath("convert");
    // An empty directory for dayconv to convert. With no data in it, dayconv reports "0 days".
    QDir().mkpath(convertDir);

    struct Case {
        const char *name;
        const char *program;
        QStringList args;
        QByteArray input;
        int status;
        QByteArray out; // the start of standard output
    };
    // Only the last line end is dropped, either LF or CR LF. So "x\r\r\n" yields the password
    // "x\r" and the read fails with status 2. In the put case, the first line is the password and
    // the rest of the same input is the data read through "--from-file -".
    const QList<Case> cases{
        {"records get",
         "dayvane-records",
         {"get", plain, "Day", "Icon", "--as", "int", "--password-stdin"},
         "x\n",
         0,
         "5\n"},
        {"records get, CR LF",
         "dayvane-records",
         {"get", plain, "Day", "Icon", "--as", "int", "--password-stdin"},
         "x\r\n",
         0,
         "5\n"},
        {"records get, last line without its end",
         "dayvane-records",
         {"get", plain, "Day", "Icon", "--as", "int", "--password-stdin"},
         "x",
         0,
         "5\n"},
        {"records get, a line end inside is kept",
         "dayvane-records",
         {"get", plain, "Day", "Icon", "--password-stdin"},
         "x\r\r\n",
         2,
         ""},
        {"records list of a month of the data set",
         "dayvane-records",
         {"list", month, "--password-stdin"},
         "pw one\n",
         0,
         "Journal\t01012001\t"},
        {"records find in the data set",
         "dayvane-records",
         {"find", appDir, "e", "--password-stdin"},
         "pw one\n",
         0,
         "1/1/2001\t"},
        {"records find, wrong password",
         "dayvane-records",
         {"find", appDir, "e", "--password-stdin"},
         "pw two\n",
         2,
         ""},
        {"records put, then the data from the same input",
         "dayvane-records",
         {"put", plain, "Day", "Text", "--from-file", "-", "--password-stdin"},
         "x\nthe text",
         0,
         ""},
        {"dayconv, no password", "dayconv", {"--dir", convertDir, "--password-stdin"}, "\r\n", 0, "dayconv: 0 days"},
        {"dayconv, wrong password", "dayconv", {"--dir", convertDir, "--password-stdin"}, "x\n", 1, ""},
        {"dataset",
         "dayvane-dataset",
         {dir.filePath("set2"), "--years", "1", "--start-year", "1990", "--entry-size", "10", "--password-stdin"},
         "pw three\n",
         0,
         "12 months"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.program, c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // An empty expected prefix always matches. The cases with "" only check the status.
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();

        // No line at all is an error, never an empty password.
        const ToolRun missing = run(c.program, c.args, {});
        // The status is 2 for every case, even those whose normal run ends with 0 or 1.
        EXPECT_EQ(missing.status, 2);
        EXPECT_TRUE(missing.err.contains("Standard input ended before the password")) << missing.err.toStdString();
    }
    // Side effects checked after all cases: the text put through standard input, the key stored by
    // the data set, and the empty key from dayconv's empty line "\r\n".
    TDataFile store(plain);
    store.Key = key("x");
    EXPECT_EQ(store.ReadString("Day", "Text", QByteArray()), QByteArray("the text"));
    EXPECT_EQ(storedKey(dir.filePath("set2") + '/'), key("pw three"));
    EXPECT_EQ(storedKey(convertDir + '/'), QByteArray());
}

TEST_F(ToolInputTest, RekeyTakesTheOldAndTheNewPasswordAsTwoLines)
{
    const QString appDir = makeDataSet("old one");
    const QString month = appDir + "DATA1/DIARY022001.DAT";
    const QStringList rekey{"rekey", appDir, "--password-stdin"};

    // Both no input at all and only the old password's line end with status 2.
    for (const QByteArray &input : {QByteArray(), QByteArray("old one\n")}) {
        const ToolRun r = run("dayvane-records", rekey, input);
        EXPECT_EQ(r.status, 2) << input.toStdString();
        EXPECT_TRUE(r.err.contains("Standard input ended")) << r.err.toStdString();
    }
    // A wrong old password is status 1, not the usage status 2.
    EXPECT_EQ(run("dayvane-records", rekey, "wrong\nnew one\n").status, 1);
    // Using --password-stdin together with --old and --new is refused as a usage error.
    EXPECT_EQ(run("dayvane-records", {"rekey", appDir, "--password-stdin", "--old", "a", "--new", "b"}).status, 2);
    // None of the failed attempts changed the stored key.
    EXPECT_EQ(storedKey(appDir), key("old one"));

    // CR LF is removed from both lines.
    const ToolRun r = run("dayvane-records", rekey, "old one\r\nnew one\r\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(storedKey(appDir), key("new one"));
    // A month file opens with the new password, so rekey reached the month files as well as the
    // settings.
    const ToolRun get =
        run("dayvane-records", {"get", month, "Icon", "02012001", "--as", "int", "--password-stdin"}, "new one\n");
    EXPECT_EQ(get.status, 0) << get.err.toStdString();

    // Without options and without a terminal, nothing is guessed.
    const ToolRun none = run("dayvane-records", {"rekey", appDir});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("--password-stdin")) << none.err.toStdString();
}

TEST_F(ToolInputTest, AnApplicationDirectoryWithoutAPasswordNeedsNoOption)
{
    const QString appDir = dir.filePath("open") + '/';
    // No password option is given, and the run still succeeds because the data set is made without
    // a password.
    EXPECT_EQ(run("dayvane-dataset", {appDir, "--years", "1", "--start-year", "2001", "--entry-size", "10"}).status, 0);
    EXPECT_EQ(storedKey(appDir), QByteArray()); // written, and empty
    const ToolRun find = run("dayvane-records", {"find", appDir, "e", "--to", "01012001"});
    EXPECT_EQ(find.status, 0) << find.err.toStdString();
    EXPECT_TRUE(find.out.startsWith("1/1/2001\t"));

    // A stored password and no terminal: an error that names the option.
    const QString locked = makeDataSet("pw");
    // The data set has a stored password, and standard input is a pipe here.
    const ToolRun refused = run("dayvane-records", {"find", locked, "e"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("--password-stdin")) << refused.err.toStdString();
}

TEST_F(ToolInputTest, HelpSaysThatAPasswordOptionIsVisible)
{
    for (const char *program : {"dayvane-records", "dayconv", "dayvane-dataset"}) {
        SCOPED_TRACE(program);
        const ToolRun help = run(program, {"--help"});
        EXPECT_EQ(help.status, 0);
        // simplified() collapses line breaks and runs of spaces, so help text wrapped across lines
        // still matches.
        const QByteArray text = help.out.simplified();
        EXPECT_TRUE(text.contains("process list")) << help.out.toStdString();
        EXPECT_TRUE(text.contains("--password-stdin"));
    }
}

// The prompt on a pseudo-terminal: asked only where a password is stored,
// without echo, and the terminal's echo is back on afterwards.
TEST_F(ToolInputTest, AskedOnTheTerminalWithoutEcho)
{
    const QString appDir = makeDataSet("typed secret");
    const QByteArray program = QFile::encodeName(bin("dayvane-records"));
    const QByteArray dirArg = QFile::encodeName(appDir);

    int master = -1;
    // forkpty makes the pseudo-terminal the child's controlling terminal and its standard input,
    // output and error. master is the parent's end.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(program.constData(), program.constData(), "find", dirArg.constData(), "e", "--to", "01012001",
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    QByteArray seen;
    char buffer[4096];
    bool answered = false;
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the child has closed the terminal
        seen.append(buffer, n);
        // The password is answered once, as soon as the prompt has appeared on the terminal.
        if (!answered && seen.contains("Password: ")) {
            // 13 is the length of "typed secret" plus its newline.
            [[maybe_unused]] const ssize_t written = ::write(master, "typed secret\n", 13);
            answered = true;
        }
    }
    struct termios after = {};
    // The attributes are read before closing the master. The call can fail once the child is gone,
    // so the check on them is optional.
    const bool haveAttributes = ::tcgetattr(master, &after) == 0;
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen.toStdString();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(seen.contains("1/1/2001\t")) << seen.toStdString();
    // With echo off, the typed password never comes back through the terminal.
    EXPECT_FALSE(seen.contains("typed secret")) << seen.toStdString();
    if (haveAttributes) {
        // The tool must leave ECHO set again after the prompt.
        EXPECT_TRUE(after.c_lflag & ECHO);
    }
}

TEST_F(ToolInputTest, NamesThatAreNotUtf8AreRefused)
{
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const QList<QByteArray> badNames{
        "\xff",         // never valid
        "abc\xc3",      // a sequence cut short
        "\xc0\xaf",     // an overlong '/'
        "\xed\xa0\x80", // a surrogate
        "caf\xe9",      // Latin-1
    };
    for (const QByteArray &bad : badNames) {
        const QByteArray name = base + bad;
        // The printable form of the bad bytes. Every tool's error and the application's own check
        // must contain it.
        const QByteArray shown = LocalNames::shown(bad).toUtf8();
        SCOPED_TRACE(shown.toStdString());
        struct Case {
            const char *name;
            const char *program;
            QList<QByteArray> args;
            QList<std::pair<QByteArray, QByteArray>> env = {};
        };
        // Each bad name reaches a tool either as an argument or as an environment variable.
        // dayconv gets an empty --password so that it never waits for input.
        const QList<Case> cases{
            {"records list", "dayvane-records", {"list", name}},
            {"records put", "dayvane-records", {"put", name, "A", "b", "--int", "1"}},
            {"records put --from-file", "dayvane-records", {"put", base + "ok.dat", "A", "b", "--from-file", name}},
            {"records find", "dayvane-records", {"find", name, "x"}},
            {"dataset", "dayvane-dataset", {name, "--years", "1", "--start-year", "2001"}},
            {"dayconv --dir", "dayconv", {"--password", "", "--dir", name}},
            {"dayconv DAYVANE_DIR", "dayconv", {"--password", ""}, {{"DAYVANE_DIR", name}}},
            {"registry key", "dayvane-registry", {"set", "HKCU\\" + bad, "n", "v"}},
            {"registry DAYVANE_REGISTRY_DIR",
             "dayvane-registry",
             {"set", "HKCU\\A", "n", "v"},
             {{"DAYVANE_REGISTRY_DIR", name}}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // runRaw, because these arguments and values cannot pass through QString unchanged.
            const ToolRun r = runRaw(c.program, c.args, {}, c.env);
            EXPECT_EQ(r.status, 2) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(shown)) << r.err.toStdString();
        }
        // Nothing was made anywhere: not the folder itself, nor one under a
        // name with replacement characters.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // The application's own check, before its window.
        qputenv("DAYVANE_DIR", name);
        EXPECT_TRUE(AppDirectory::unusableReason().contains(QString::fromUtf8(shown)));
        // With the bad DAYVANE_DIR set, resolve throws even though a valid path is passed to it.
        EXPECT_THROW(AppDirectory::resolve(dir.path()), EFileError);
    }
    qputenv("DAYVANE_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(AppDirectory::unusableReason(), QString());
    // With a valid DAYVANE_DIR, resolving an empty path gives that directory with a trailing
    // slash.
    EXPECT_EQ(AppDirectory::resolve(QString()), dir.path() + '/');
}

int main(int argc, char **argv)
{
    // Qt gets argc and argv first; InitGoogleTest then removes gtest's own flags from them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
