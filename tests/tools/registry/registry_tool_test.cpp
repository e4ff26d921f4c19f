// dayvane-registry as a user or a scheduler author runs it, against the
// scratch DAYVANE_REGISTRY_DIR of the test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/registry/Registry.h"

// gtest uses this to print QByteArray values in failure messages. Bytes outside the listed
// punctuation and the unreserved characters, such as controls, newlines and bytes above 0x7f, show
// as %XX.
void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toPercentEncoding(" !#$&'()*+,/:;=?@[]{}<>|^~`\\\"").toStdString() << '"';
}

namespace {

// exitCode stays -1, with out and err empty, when the program did not finish normally.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString toolPath()
{
    return QStringLiteral(DAYVANE_BIN_DIR "/dayvane-registry");
}

// Waits up to 60 seconds. A timeout or crash returns the default ToolRun, and output is read only
// after exit.
ToolRun runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ToolRun tool(const QStringList &args)
{
    return runProgram(toolPath(), args);
}

const QString kJob = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000");

class RegistryToolTest : public ::testing::Test {
protected:
    // DAYVANE_REGISTRY_DIR must be set by the test environment. Wiping it and dropping the
    // library's cache gives each test an empty registry that this process does not remember from
    // earlier tests.
    void SetUp() override
    {
        const QString dir = qEnvironmentVariable("DAYVANE_REGISTRY_DIR");
        ASSERT_FALSE(dir.isEmpty());
        QDir(dir).removeRecursively();
        Registry::dropCache();
        ASSERT_TRUE(QFile::exists(toolPath()));
    }
};

TEST_F(RegistryToolTest, SetGetAndTheLibrarySeeTheSameValues)
{
    // A set prints nothing, and the library in this process then reads what the tool wrote.
    ToolRun r = tool({QStringLiteral("set"), kJob, QStringLiteral("Desc"), QStringLiteral("DayvaneEvent - 352001")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                                  QStringLiteral("Desc")),
              QByteArray("DayvaneEvent - 352001"));

    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                         QStringLiteral("Cmd"), "!call home\n2nd line");
    // Abbreviated root, other case, doubled separators.
    r = tool(
        {QStringLiteral("get"), QStringLiteral("hklm\\SOFTWARE\\Brellin\\\\skivern\\job000"), QStringLiteral("CMD")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("!call home\n2nd line\n"));

    // Raw bytes, whatever they are, go in and come out unchanged.
    r = runProgram(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("\"$0\" set 'HKCU\\Dayvane\\Sys' OnTop \"$(printf 'a\\377\\201\\033b')\""),
                    toolPath()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop")),
              QByteArray("a\xff\x81\x1b"
                         "b"));
    r = tool({QStringLiteral("get"), QStringLiteral("HKEY_CURRENT_USER\\Dayvane\\Sys"), QStringLiteral("OnTop")});
    EXPECT_EQ(r.out,
              QByteArray("a\xff\x81\x1b"
                         "b\n"));

    // An empty value is found and prints as an empty line.
    EXPECT_EQ(tool({QStringLiteral("set"), kJob, QStringLiteral("mn"), QString()}).exitCode, 0);
    r = tool({QStringLiteral("get"), kJob, QStringLiteral("mn")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("\n"));
}

// A name copied from a file that starts with a byte order mark carries
// U+FEFF in front: it is dropped, not refused as "not valid UTF-8".
TEST_F(RegistryToolTest, ALeadingByteOrderMarkIsDropped)
{
    // U+FEFF goes in front of both the key path and the value name, and set must drop both.
    const QString bom = QString(QChar(0xFEFF));
    ToolRun r = tool({QStringLiteral("set"), bom + kJob, bom + QStringLiteral("Desc"), QStringLiteral("v")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                                  QStringLiteral("Desc")),
              QByteArray("v"));
    r = tool({QStringLiteral("get"), bom + kJob, QStringLiteral("Desc")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("v\n"));
}

TEST_F(RegistryToolTest, ListShowsSubkeysAndEscapedValues)
{
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job001"),
                         QStringLiteral("Desc"), "second");
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                         QStringLiteral("Desc"), "first");
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                         QStringLiteral("Cmd"), "!日記 \"quoted\"\n\xff");
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern"),
                         QStringLiteral("Version"), "1");

    // Subkeys print first with a trailing backslash and sorted (Job001 was written first), then
    // values as quoted name=value pairs.
    ToolRun r = tool({QStringLiteral("list"), QStringLiteral("HKLM\\Software\\Brellin\\Skivern")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("Job000\\\nJob001\\\n\"Version\"=\"1\"\n"));

    r = tool({QStringLiteral("list"), kJob});
    // Values keep their write order. Quotes and newlines are escaped, valid UTF-8 is kept, and a
    // byte that is not valid UTF-8 prints as \xff.
    EXPECT_EQ(r.out, QByteArray("\"Desc\"=\"first\"\n\"Cmd\"=\"!日記 \\\"quoted\\\"\\n\\xff\"\n"));

    // "-r" prints each key as a bracketed section under its full root name, with a blank line
    // between sections and parents before their subkeys.
    r = tool({QStringLiteral("list"), QStringLiteral("-r"), QStringLiteral("HKLM\\Software\\Brellin\\Skivern")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern]\n\"Version\"=\"1\"\n"
                         "\n[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000]\n"
                         "\"Desc\"=\"first\"\n\"Cmd\"=\"!日記 \\\"quoted\\\"\\n\\xff\"\n"
                         "\n[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job001]\n\"Desc\"=\"second\"\n"));

    r = tool({QStringLiteral("list"), QStringLiteral("HKLM")});
    EXPECT_EQ(r.out, QByteArray("Software\\\n"));
}

TEST_F(RegistryToolTest, DeleteValuesAndKeys)
{
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000\\Sub"),
                         QStringLiteral("x"), "y");
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000"),
                         QStringLiteral("Desc"), "d");

    // Value names match case-insensitively.
    EXPECT_EQ(tool({QStringLiteral("delete"), kJob, QStringLiteral("desc")}).exitCode, 0);
    EXPECT_EQ(tool({QStringLiteral("get"), kJob, QStringLiteral("Desc")}).exitCode, 1);
    // Deleting a value that is gone exits 1 with a message.
    ToolRun r = tool({QStringLiteral("delete"), kJob, QStringLiteral("Desc")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());

    // Deleting a key removes its subkeys but not its parent, and deleting it again exits 1.
    EXPECT_EQ(tool({QStringLiteral("delete"), kJob}).exitCode, 0);
    EXPECT_FALSE(
        Registry::keyExists(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job000\\Sub")));
    EXPECT_TRUE(Registry::keyExists(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern")));
    EXPECT_EQ(tool({QStringLiteral("delete"), kJob}).exitCode, 1);
    // A root key cannot be deleted.
    EXPECT_EQ(tool({QStringLiteral("delete"), QStringLiteral("HKLM")}).exitCode, 2);
}

TEST_F(RegistryToolTest, ExitCodes)
{
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop"), "x");
    struct Case {
        QStringList args;
        int exitCode;
        bool message; // something on stderr
    };
    // Exit status 1 means an absent value or key: get stays silent, while list says so on stderr.
    // Status 2 covers an unsupported root, a path with no root, missing arguments, an unknown
    // command and no arguments at all.
    const Case cases[] = {
        {{QStringLiteral("get"), QStringLiteral("HKCU\\Dayvane\\Sys"), QStringLiteral("OnTop")}, 0, false},
        {{QStringLiteral("get"), QStringLiteral("HKCU\\Dayvane\\Sys"), QStringLiteral("Missing")}, 1, false},
        {{QStringLiteral("get"), QStringLiteral("HKCU\\No\\Such\\Key"), QStringLiteral("OnTop")}, 1, false},
        {{QStringLiteral("list"), QStringLiteral("HKCU\\No\\Such\\Key")}, 1, true},
        {{QStringLiteral("get"), QStringLiteral("HKEY_CLASSES_ROOT\\x"), QStringLiteral("y")}, 2, true},
        {{QStringLiteral("get"), QStringLiteral("Software\\x"), QStringLiteral("y")}, 2, true},
        {{QStringLiteral("get"), QStringLiteral("HKCU\\Dayvane")}, 2, true},
        {{QStringLiteral("set"), QStringLiteral("HKCU\\Dayvane"), QStringLiteral("a")}, 2, true},
        {{QStringLiteral("frobnicate"), QStringLiteral("HKCU")}, 2, true},
        {{}, 2, true},
        {{QStringLiteral("--help")}, 0, false},
    };
    for (const Case &c : cases) {
        const ToolRun r = tool(c.args);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_EQ(!r.err.isEmpty(), c.message) << what << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(tool({QStringLiteral("--help")}).out.contains("Usage"));
}

TEST_F(RegistryToolTest, DamagedFileIsAnError)
{
    const QString file = Registry::filePath(RegistryRoot::CurrentUser);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes a header line and a value whose quote never closes.
    f.write("Dayvane Registry 1\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"unterminated\n");
    f.close();

    ToolRun r = tool({QStringLiteral("get"), QStringLiteral("HKCU\\K"), QStringLiteral("a")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("damaged")) << r.err.toStdString();
    // A write to a damaged file is refused too.
    r = tool({QStringLiteral("set"), QStringLiteral("HKCU\\K"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace

// The Qt application object exists for the whole run, and InitGoogleTest takes its own flags out
// of argc and argv.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
