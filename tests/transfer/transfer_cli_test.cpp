// dayvane-records import and export from the command line: a kill at any
// moment and a rerun leave every entry exactly once, a sealed diary imports
// sealed, a dry run writes nothing, the JSON export round-trips.

#include <random>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "core/diary/MonthFile.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/ToolRun.h"
#include "tests/transfer/TransferFixtures.h"

namespace {

// A RedNotebook folder of `months` months from January 2020, every day with
// an entry that names its date once.
void bigRedNotebook(const QString &folder, int months)
{
    for (int m = 0; m < months; ++m) {
        const int year = 2020 + m / 12;
        const int month = m % 12 + 1;
        QByteArray text;
        for (int d = 1; d <= DiaryDay::daysInMonth(year, month); ++d) {
            text += QByteArray::number(d) + ":\n  text: |-\n    **Day** marker-"
                + DiaryDay(year, month, d).dateKey().toLatin1() + "\n    second line\n";
        }
        Fixture::write(QStringLiteral("%1/%2-%3.txt").arg(folder).arg(year).arg(month, 2, 10, QLatin1Char('0')), text);
    }
}

// How often each day's marker appears in its entry, for every day of the
// months; the days that lack it or have it twice are listed.
QStringList wrongDays(const QString &appDir, int months)
{
    QStringList wrong;
    for (int m = 0; m < months; ++m) {
        const int year = 2020 + m / 12;
        const int month = m % 12 + 1;
        MonthFile file(MonthFiles::dataDir(appDir), month, year, DataKeys(), TDataFile::OpenMode::ExistingOnly);
        for (int d = 1; d <= DiaryDay::daysInMonth(year, month); ++d) {
            const QString key = DiaryDay(year, month, d).dateKey();
            const int count = int(rtfPlainText(file.journal(d)).count(QStringLiteral("marker-") + key));
            if (count != 1)
                wrong.append(QStringLiteral("%1 x%2").arg(key).arg(count));
        }
    }
    return wrong;
}

QString records()
{
    return QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records");
}

} // namespace

TEST(TransferCliTest, AKilledImportAndARerunLeaveEveryEntryOnce)
{
    QTemporaryDir dir;
    const QString appDir = Fixture::emptyDiary(dir.filePath("diary"));
    const int months = 18;
    bigRedNotebook(dir.filePath("rn"), months);
    // A day that has its own entry gets the import appended.
    {
        MonthFile file(MonthFiles::dataDir(appDir), 2, 2020, DataKeys());
        file.writeEntry(10, "{\\rtf1\\ansi My own day.\\par}", 0, 11);
    }
    const QStringList args{"import", appDir, dir.filePath("rn"), "--from", "rednotebook"};

    // Killed right after a month was written, at three places.
    for (int stop : {1, 5, 11}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DAYVANE_IMPORT_STOP_AFTER", QString::number(stop));
        p.setProcessEnvironment(env);
        p.start(records(), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    // Killed at random moments.
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < 4; ++i) {
        QProcess p;
        p.start(records(), args);
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(std::uniform_int_distribution<int>(0, 1500)(random));
        p.kill();
        p.waitForFinished();
    }
    // No half-written month file stays behind.
    for (const QString &name : QDir(MonthFiles::dataDir(appDir)).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();

    const ToolRun last = runRecordsTool(args);
    ASSERT_EQ(last.status, 0) << last.err.toStdString();
    EXPECT_EQ(wrongDays(appDir, months), QStringList());
    MonthFile february(MonthFiles::dataDir(appDir), 2, 2020, DataKeys());
    EXPECT_TRUE(rtfPlainText(february.journal(10))
                    .startsWith(QStringLiteral("My own day.\u2029--- Imported from RedNotebook ---")));

    const ToolRun again = runRecordsTool(args);
    EXPECT_TRUE(again.out.contains("Days with a new entry: 0\nDays with text appended: 0\n"))
        << again.out.toStdString();
    EXPECT_FALSE(again.err.contains("Backup made first"));
}

TEST(TransferCliTest, ASealedDiaryImportsSealedAndADryRunWritesNothing)
{
    QTemporaryDir dir;
    const QString appDir = Fixture::emptyDiary(dir.filePath("diary"));
    Fixture::write(dir.filePath("jrnl.json"), Fixture::jrnlJson());
    ASSERT_EQ(runRecordsTool({"rekey", appDir, "--old", "", "--new", "pw"}).status, 0);
    const ToolRun seal = runRecordsTool({"seal", appDir, "--password", "pw"});
    ASSERT_EQ(seal.status, 0) << seal.err.toStdString();

    const QStringList import{"import", appDir, dir.filePath("jrnl.json"), "--from", "jrnl", "--password", "pw"};
    const ToolRun wrong =
        runRecordsTool({"import", appDir, dir.filePath("jrnl.json"), "--from", "jrnl", "--password", "no"});
    EXPECT_EQ(wrong.status, 2);
    const ToolRun dry = runRecordsTool(import + QStringList{"--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith("Days that would get a new entry: 2\n")) << dry.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(MonthFiles::fileName(MonthFiles::dataDir(appDir), 3, 2024)));

    const ToolRun run = runRecordsTool(import);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString month = MonthFiles::fileName(MonthFiles::dataDir(appDir), 3, 2024);
    // Sealed: the records cannot be read without the password's data key.
    EXPECT_NE(runRecordsTool({"list", month, "--key", ""}).status, 0);
    const ToolRun found = runRecordsTool({"find", appDir, "Coffee first", "--password", "pw"});
    EXPECT_EQ(found.status, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.startsWith("3/5/2024\t")) << found.out.toStdString();

    // The JSON export opens it with the password and is private to its owner.
    const QString json = dir.filePath("out.json");
    const ToolRun exported = runRecordsTool({"export", appDir, json, "--format", "json", "--password", "pw"});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Coffee first."));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(runRecordsTool({"export", appDir, json, "--format", "json", "--from", "01012024"}).status, 2);
    EXPECT_EQ(runRecordsTool({"import", appDir, json, "--from", "paper"}).status, 2);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
