// Autostart entries against the scratch XDG_CONFIG_HOME and HOME of the test.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/xdg/AutostartEntry.h"

// gtest prints the QString values of failed comparisons through this overload, as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so the content checks fail instead of throwing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The Exec value as a desktop reads it back: string escapes first, then the
// quoting of the argument, then %% for a literal %.
QString decodeExec(const QString &raw)
{
    QString s;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash in the last position has nothing to escape and is kept as it stands.
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar c = raw[++i];
            // \s, \n, \t and \r give a space, newline, tab and carriage return. Any other escaped
            // character, a second backslash included, stands for itself.
            s += c == QLatin1Char('s')  ? QStringLiteral(" ")
                : c == QLatin1Char('n') ? QStringLiteral("\n")
                : c == QLatin1Char('t') ? QStringLiteral("\t")
                : c == QLatin1Char('r') ? QStringLiteral("\r")
                                        : QString(c);
        } else {
            s += raw[i];
        }
    }
    // For example, the file text say \\"hi\\"/\\$x%%1\\\\prog becomes say \"hi\"/\$x%%1\\prog
    // after the string escapes. Unquoting turns that into say "hi"/$x%%1\prog, and the last step
    // yields $x%1.
    QString arg;
    if (s.startsWith(QLatin1Char('"'))) {
        EXPECT_TRUE(s.endsWith(QLatin1Char('"')) && s.size() >= 2) << s.toStdString();
        const QString inner = s.mid(1, s.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Inside quotes a backslash takes the next character literally. A bare double quote
            // would end the argument early, so it fails the test.
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            else
                EXPECT_NE(inner[i], QLatin1Char('"')) << "unescaped quote in " << s.toStdString();
            arg += inner[i];
        }
    } else {
        // An unquoted value must not hold any character that needs quoting: whitespace, quotes,
        // backslash or shell specials.
        for (QChar c : s)
            EXPECT_FALSE(QStringLiteral(" \t\n\"'\\><~|&;$*?#`()").contains(c)) << "unquoted " << s.toStdString();
        arg = s;
    }
    return arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QString lineValue(const QString &content, const QString &key)
{
    // The first line that starts with key= wins. An absent key gives "<missing>", which differs
    // from every value these tests expect.
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QStringLiteral("<missing>");
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // directory() falls back to HOME/.config when this variable is empty, so this check keeps
        // the wipe below from removing the user's real autostart folder.
        ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
        // Each test starts with an empty autostart folder.
        QDir(AutostartEntry::directory()).removeRecursively();
    }
};

TEST_F(AutostartTest, WritesTheEntry)
{
    // The arguments are name, program, comment and an optional working directory. The name gives
    // both the file name and Name=.
    AutostartEntry::write(QStringLiteral("Skivern Scheduler"), QStringLiteral("/opt/dayvane/SKIVERN.EXE"),
                          QStringLiteral("Skivern Scheduler"), QStringLiteral("/opt/dayvane"));
    const QString path =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Skivern Scheduler.desktop");
    EXPECT_EQ(AutostartEntry::path(QStringLiteral("Skivern Scheduler")), path);
    EXPECT_TRUE(AutostartEntry::exists(QStringLiteral("Skivern Scheduler")));
    EXPECT_EQ(readFile(path),
              QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Skivern Scheduler\n"
                             "Exec=/opt/dayvane/SKIVERN.EXE\n"
                             "Path=/opt/dayvane\n"
                             "Comment=Skivern Scheduler\n"
                             "X-GNOME-Autostart-enabled=true\n"));

    // Written again without a working directory: replaced, and no Path line.
    AutostartEntry::write(QStringLiteral("Skivern Scheduler"), QStringLiteral("/usr/bin/skivern"),
                          QStringLiteral("Other"));
    const QString again = readFile(path);
    EXPECT_FALSE(again.contains(QStringLiteral("Path=")));
    EXPECT_EQ(lineValue(again, QStringLiteral("Exec")), QStringLiteral("/usr/bin/skivern"));
    EXPECT_EQ(lineValue(again, QStringLiteral("Comment")), QStringLiteral("Other"));
    EXPECT_EQ(QDir(AutostartEntry::directory()).entryList(QDir::Files),
              QStringList{QStringLiteral("Skivern Scheduler.desktop")})
        << "no temporary files left behind";
}

TEST_F(AutostartTest, ProgramPathsAreQuotedAndEscaped)
{
    AutostartEntry::write(QStringLiteral("Dayvane Pro"), QStringLiteral("/home/u/My Apps/say \"hi\"/$x%1\\prog"),
                          QStringLiteral("Dayvane Pro"));
    EXPECT_EQ(lineValue(readFile(AutostartEntry::path(QStringLiteral("Dayvane Pro"))), QStringLiteral("Exec")),
              QStringLiteral("\"/home/u/My Apps/say \\\\\"hi\\\\\"/\\\\$x%%1\\\\\\\\prog\""));

    const QString paths[] = {
        QStringLiteral("/opt/dayvane/dayvane"), QStringLiteral("/home/u/My Apps/dayvane"),
        QStringLiteral("/a/100%/b%%c"),         QStringLiteral("/a/`b`/$HOME/c\\d\\\\e"),
        QStringLiteral("/a/it's/(x)&;|<>~*?#"), QStringLiteral("/a/tab\there/new\nline/cr\rend"),
        QStringLiteral(" /leading space"),      QStringLiteral("/a/日記/ä"),
    };
    for (const QString &p : paths) {
        // The same path is used as program and working directory, so Exec and Path are both
        // checked on awkward text.
        AutostartEntry::write(QStringLiteral("Dayvane Pro"), p, QStringLiteral("Dayvane Pro"), p);
        const QString content = readFile(AutostartEntry::path(QStringLiteral("Dayvane Pro")));
        // With a Path line the file has seven lines. A raw newline from the path would raise the
        // count.
        EXPECT_EQ(content.count(QLatin1Char('\n')), 7) << p.toStdString();
        EXPECT_EQ(decodeExec(lineValue(content, QStringLiteral("Exec"))), p) << p.toStdString();
        // Path is a plain string: only the string escapes.
        QString workingDir = lineValue(content, QStringLiteral("Path"));
        // Escaped backslashes are replaced by \x01 first, so that in file text such as \\n the n
        // is not read as a newline escape.
        workingDir.replace(QStringLiteral("\\\\"), QStringLiteral("\x01"));
        workingDir.replace(QStringLiteral("\\s"), QStringLiteral(" "))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        workingDir.replace(QStringLiteral("\\t"), QStringLiteral("\t"))
            .replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        workingDir.replace(QStringLiteral("\x01"), QStringLiteral("\\"));
        EXPECT_EQ(workingDir, p);
    }

    // A bell character in the program path is refused with EInvalidOperation.
    EXPECT_THROW(AutostartEntry::write(QStringLiteral("Dayvane Pro"), QStringLiteral("/a/bell\x07"), QString()),
                 EInvalidOperation);
}

TEST_F(AutostartTest, TextWithLineBreaksKeepsTheFileWhole)
{
    AutostartEntry::write(QStringLiteral("Dayvane\nPro"), QStringLiteral("/opt/d"),
                          QStringLiteral(" two\nlines\tand \\ and\x01"
                                         "bell"));
    const QString content = readFile(AutostartEntry::path(QStringLiteral("Dayvane\nPro")));
    // Without a Path line the file has six lines, because the newlines in the name and the comment
    // are escaped.
    EXPECT_EQ(content.count(QLatin1Char('\n')), 6);
    EXPECT_EQ(lineValue(content, QStringLiteral("Name")), QStringLiteral("Dayvane\\nPro"));
    // The leading space becomes \s, the newline and tab become \n and \t, the backslash becomes
    // \\, and the \x01 control character becomes a plain space.
    EXPECT_EQ(lineValue(content, QStringLiteral("Comment")), QStringLiteral("\\stwo\\nlines\\tand \\\\ and bell"));
}

TEST_F(AutostartTest, RemoveAndExists)
{
    EXPECT_FALSE(AutostartEntry::exists(QStringLiteral("Dayvane Pro")));
    // remove returns false when there is no entry to delete.
    EXPECT_FALSE(AutostartEntry::remove(QStringLiteral("Dayvane Pro")));
    AutostartEntry::write(QStringLiteral("Dayvane Pro"), QStringLiteral("/opt/d"), QStringLiteral("Dayvane Pro"));
    AutostartEntry::write(QStringLiteral("Skivern Scheduler"), QStringLiteral("/opt/s"),
                          QStringLiteral("Skivern Scheduler"));
    EXPECT_TRUE(AutostartEntry::remove(QStringLiteral("Dayvane Pro")));
    EXPECT_FALSE(AutostartEntry::exists(QStringLiteral("Dayvane Pro")));
    EXPECT_TRUE(AutostartEntry::exists(QStringLiteral("Skivern Scheduler")));
    EXPECT_FALSE(AutostartEntry::remove(QStringLiteral("Dayvane Pro")));

    // Empty names, "." and "..", and names containing a slash are refused by both write and
    // remove.
    for (const QString &bad :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        EXPECT_THROW(AutostartEntry::write(bad, QStringLiteral("/opt/d"), QString()), EInvalidOperation)
            << bad.toStdString();
        EXPECT_THROW(AutostartEntry::remove(bad), EInvalidOperation) << bad.toStdString();
    }
    // The "../escape" attempts left no file above the autostart folder.
    EXPECT_FALSE(QFile::exists(QDir(AutostartEntry::directory()).filePath(QStringLiteral("../escape.desktop"))));
}

TEST(AutostartDirectory, FallsBackToHomeConfig)
{
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());

    // An unset, empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, because
    // the XDG base directory spec treats relative paths as invalid.
    for (const char *config : {static_cast<const char *>(nullptr), "", "relative/config"}) {
        if (config)
            qputenv("XDG_CONFIG_HOME", config);
        else
            qunsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(AutostartEntry::directory(), home.path() + QStringLiteral("/.config/autostart"))
            << (config ? config : "unset");
    }
    // write creates the autostart folder under the new scratch HOME, which did not have one
    // before.
    AutostartEntry::write(QStringLiteral("Dayvane Pro"), QStringLiteral("/opt/d"), QStringLiteral("Dayvane Pro"));
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/.config/autostart/Dayvane Pro.desktop")));

    // The saved variables are put back for the tests that follow.
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
