// The diagnostics log: its start block, its line format and its limits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/DiagLog.h"
#include "platform/SysInfo.h"

namespace {

// Reads the whole log and requires CR LF at its end. Splitting on LF leaves an empty piece after
// the last line, which is dropped, and then the CR is chopped from each line.
QList<QByteArray> logLines(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray all = file.readAll();
    EXPECT_TRUE(all.endsWith("\r\n")) << "every line ends with CR LF";
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// "Sat Dec 12 23:10:00 2026": the C library's ctime text without its line feed.
const QRegularExpression kCtime(QStringLiteral(R"(^[A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}$)"));

// The SystemInfo fields are fixed so the start block's text is known in advance. TearDown stops
// the log, so the next test begins with logging off.
class DiagLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appDir = dir.path() + QLatin1Char('/');
        logPath = appDir + QStringLiteral("DEBUG.TXT");
        info.processorType = QStringLiteral("x86_64");
        info.processorName = QStringLiteral("Test CPU");
        info.processorId = QStringLiteral("GenuineTest Family 6 Model 1 Stepping 2");
        info.processorFreq = 2400;
        info.colorCount = 16777216;
        info.totalPhysMemory = 8589934592;
        info.availPhysMemory = 4294967296;
        info.diskFreeSpace = 123456789012345;
        info.computerName = QStringLiteral("hostname");
    }
    void TearDown() override { StopLogForTests(); }

    QTemporaryDir dir;
    QString appDir;
    QString logPath;
    SystemInfo info;
};

// The old line is gone: the file holds exactly the 12 lines of the start block. These are the
// stamped directory line, a row of 59 '=', nine system lines and a closing row.
TEST_F(DiagLogTest, StartBlockReplacesThePreviousRunsLog)
{
    {
        QFile old(logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line of the previous run\r\n");
    }
    StartLog(appDir, QStringLiteral("DEBUG.TXT"), info);
    const QList<QByteArray> lines = logLines(logPath);
    ASSERT_EQ(lines.size(), 12);

    const QByteArray first = lines[0];
    const QByteArray expectedTail = "  *Current Directory: " + appDir.toUtf8();
    ASSERT_TRUE(first.endsWith(expectedTail)) << first.constData();
    // What remains before the directory text is the stamp. It is 24 characters long, the fixed
    // width of the ctime form.
    const QByteArray stamp = first.left(first.size() - expectedTail.size());
    EXPECT_EQ(stamp.size(), 24);
    EXPECT_TRUE(kCtime.match(QString::fromLatin1(stamp)).hasMatch()) << stamp.constData();

    const QByteArray separator(59, '=');
    EXPECT_EQ(lines[1], separator);
    EXPECT_EQ(lines[2], "Processor Type: x86_64");
    EXPECT_EQ(lines[3], "Processor Name: Test CPU");
    EXPECT_EQ(lines[4], "Processor ID: GenuineTest Family 6 Model 1 Stepping 2");
    EXPECT_EQ(lines[5], "Processor Freq: 2400");
    EXPECT_EQ(lines[6], "Color Count: 16777216");
    EXPECT_EQ(lines[7], "totalPhysmemory: 8589934592");
    EXPECT_EQ(lines[8], "AvailPhysmemory: 4294967296");
    EXPECT_EQ(lines[9], "diskfreespace: 123456789012345");
    EXPECT_EQ(lines[10], "Computername: hostname");
    EXPECT_EQ(lines[11], separator);
}

// LogMessage returns 1 before StartLog, 0 when it writes a line and -1 when it cannot write. A
// plain line carries no stamp. A line starting with '*' gets the stamp and two blanks: 24 + 2 + 8
// characters for "*starred".
TEST_F(DiagLogTest, LineFormatsAndResults)
{
    EXPECT_EQ(LogMessage("before the start"), 1) << "logging is off until StartLog";
    EXPECT_FALSE(QFile::exists(logPath));

    StartLog(appDir, QStringLiteral("DEBUG.TXT"), info);
    EXPECT_EQ(LogMessage("Diary - %s %d", "FormCreate", 2), 0);
    EXPECT_EQ(LogMessage("*starred"), 0);
    QList<QByteArray> lines = logLines(logPath);
    EXPECT_EQ(lines.at(lines.size() - 2), "Diary - FormCreate 2");
    const QByteArray starred = lines.last();
    EXPECT_TRUE(starred.endsWith("  *starred")) << "the asterisk stays, after the stamp and two blanks";
    EXPECT_EQ(starred.size(), 24 + 2 + 8);

    // A message that formats to the empty text empties the log.
    EXPECT_EQ(LogMessage("%s", ""), 0);
    // The log file itself is removed, and the next message starts a new file holding only that
    // line.
    EXPECT_FALSE(QFile::exists(logPath));
    EXPECT_EQ(LogMessage("after emptying"), 0);
    EXPECT_EQ(logLines(logPath), QList<QByteArray>{"after emptying"});
}

// A 1000-byte message is cut to its first 399 bytes and still returns 0.
TEST_F(DiagLogTest, LongMessagesAreCutNotRefused)
{
    StartLog(appDir, QStringLiteral("DEBUG.TXT"), info);
    const QByteArray longText(1000, 'x');
    EXPECT_EQ(LogMessage("%s", longText.constData()), 0);
    EXPECT_EQ(logLines(logPath).last(), QByteArray(399, 'x'));

    // A starred line is cut as a whole line, and never inside a character.
    const QByteArray chinese = QStringLiteral("日").repeated(200).toUtf8();
    EXPECT_EQ(LogMessage("*%s", chinese.constData()), 0);
    const QByteArray line = logLines(logPath).last();
    EXPECT_LE(line.size(), 399);
    EXPECT_GE(line.size(), 397);
    EXPECT_TRUE(QString::fromUtf8(line).endsWith(QStringLiteral("日日")));
    EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter));
}

// Once a folder stands at the log's path, writing fails and LogMessage returns -1.
TEST_F(DiagLogTest, UnwritableLogGivesMinusOne)
{
    StartLog(appDir, QStringLiteral("DEBUG.TXT"), info);
    ASSERT_TRUE(QFile::remove(logPath));
    ASSERT_TRUE(QDir().mkdir(logPath)); // a folder where the file should be
    EXPECT_EQ(LogMessage("nowhere to go"), -1);
}

// With the umask at 0, the file's mode comes only from what StartLog asks for. 0600 means read and
// write for the owner only.
TEST_F(DiagLogTest, LogIsPrivateAndNeverWaitsOnAFifo)
{
    const mode_t oldMask = ::umask(0);
    StartLog(appDir, QStringLiteral("DEBUG.TXT"), info);
    ::umask(oldMask);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A FIFO put in place of the log, with and without a reader at its other
    // end, and a device: each refused at once. The alarm kills the test
    // instead of letting a regression hang it.
    ASSERT_TRUE(QFile::remove(logPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
    ::alarm(20);
    EXPECT_EQ(LogMessage("no reader"), -1);
    // The reader opens with O_NONBLOCK, so this open does not itself wait for a writer. A read
    // that returns 0 or less shows no bytes arrived.
    const int reader = ::open(QFile::encodeName(logPath).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(LogMessage("a reader waits"), -1);
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    ::close(reader);
    ASSERT_TRUE(QFile::remove(logPath));
    // A symbolic link to /dev/null puts a device in place of the log, and writing through it must
    // fail with -1 as well.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), logPath));
    EXPECT_EQ(LogMessage("into nothing"), -1);
    ::alarm(0);
}

// Only the first processor block is used: the second "model name" is ignored. The ID joins the
// vendor, family, model and stepping, and 2199.998 MHz rounds to 2200.
TEST(SysInfoTest, ParsesProcFiles)
{
    SystemInfo info;
    parseCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
                 "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nstepping\t: 7\ncpu MHz\t\t: 2199.998\n"
                 "processor\t: 1\nmodel name\t: second\n",
                 info);
    EXPECT_EQ(info.processorName, QStringLiteral("Intel(R) Xeon(R) CPU @ 2.20GHz"));
    EXPECT_EQ(info.processorId, QStringLiteral("GenuineIntel Family 6 Model 85 Stepping 7"));
    EXPECT_EQ(info.processorFreq, 2200);
    // Available memory comes from MemAvailable, not MemFree. Both values are in kB, so each is
    // multiplied by 1024.
    parseMemInfo("MemTotal:       24597060 kB\nMemFree:        1 kB\nMemAvailable:   23000000 kB\n", info);
    EXPECT_EQ(info.totalPhysMemory, 24597060LL * 1024);
    EXPECT_EQ(info.availPhysMemory, 23000000LL * 1024);

    // A depth of 24 bits gives 2^24 = 16777216 colors.
    const SystemInfo real = readSystemInfo(24, QDir::tempPath());
    EXPECT_EQ(real.colorCount, 16777216);
    EXPECT_GT(real.totalPhysMemory, 0);
    EXPECT_GT(real.diskFreeSpace, 0);
    EXPECT_FALSE(real.computerName.isEmpty());
}

} // namespace
