// A writer killed at any moment leaves the record file wholly as one of the
// states it committed, never a mixture.

#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "recordstore/DataFile.h"
#include "tests/recordstore/CrashScript.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The last step number the writer reported on a whole line, or `fallback`.
int lastReported(const QByteArray &output, int fallback)
{
    int last = fallback;
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast(); // not ended by a newline yet
    for (const QByteArray &line : std::as_const(lines)) {
        bool ok = false;
        const int n = line.toInt(&ok);
        if (ok)
            last = n;
    }
    return last;
}

} // namespace

TEST(CrashSafetyTest, KilledWriterLeavesACommittedState)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("DIARY012024.DAT");
    const QByteArray key("k3y!");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // The writer is killed a random number of steps after it started, and a
    // random time into the step after that, so the kills fall at many points
    // of a step whatever the load of the machine.
    std::uniform_int_distribution<int> stepsBeforeKill(0, 4);
    std::uniform_int_distribution<int> delayUs(0, 4000);

    CrashScript::Model model; // the state the file holds after step `done`
    int done = 0;
    int midWriteKills = 0;
    int leastSteps = 0;
    const int rounds = 80;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << " after step " << done);
        QProcess writer;
        writer.start(QStringLiteral(CRASH_WRITER), {file, QString::fromLatin1(key), QString::number(done + 1)});
        ASSERT_TRUE(writer.waitForStarted());
        const int target = done + stepsBeforeKill(random);
        leastSteps += target - done;
        QByteArray output;
        while (!output.contains("ready") || lastReported(output, done) < target) {
            ASSERT_TRUE(writer.waitForReadyRead(10000));
            output += writer.readAllStandardOutput();
        }
        QThread::usleep(static_cast<unsigned long>(delayUs(random)));
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        output += writer.readAllStandardOutput();
        const int reported = lastReported(output, done);

        // The file is the state after the last reported step, or after the
        // one that was under way when the writer died.
        for (int n = done + 1; n <= reported; ++n)
            CrashScript::step(model, n);
        const QByteArray onDisk = readFile(file);
        if (onDisk == fileBytes(model.records, key)) {
            done = reported;
        } else {
            CrashScript::Model next = model;
            CrashScript::step(next, reported + 1);
            ASSERT_EQ(onDisk, fileBytes(next.records, key))
                << "file is neither the state after step " << reported << " nor after " << reported + 1;
            model = next;
            done = reported + 1;
            ++midWriteKills;
        }
        ASSERT_TRUE(parseAll(onDisk, key));

        // Temporary files a kill left behind do not disturb a reader.
        TDataFile reader(file, TDataFile::OpenMode::ExistingOnly);
        reader.Key = key;
        EXPECT_EQ(reader.GetSectionCount(), model.records.size());
        EXPECT_EQ(reader.GetDamagedTailSize(), 0);
    }
    EXPECT_GE(done, leastSteps);
    RecordProperty("steps", done);
    RecordProperty("kills_between_report_and_commit", midWriteKills);
    // Only hidden temporaries of killed replacements lie beside the file.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        EXPECT_TRUE(name == "DIARY012024.DAT" || name.startsWith(".DIARY012024.DAT.")) << name.toStdString();
    RecordProperty("temporaries_left_by_kills", static_cast<int>(names.size() - 1));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
