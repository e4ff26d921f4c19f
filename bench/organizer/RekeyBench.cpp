// Timing program: a password change over 20 years of full months (an entry
// of about 2 KB of RTF every day), the notes, the to-do list and a full grid.
//
// Prints the set's size, then for each of four changes in a row (a password
// set, changed, removed, set again) the time of the whole pass and of its
// phases, and the number of progress callbacks with the longest and the mean
// gap between two of them.
//
// The data set is made once (REKEY_BENCH_DIR, else the build directory) and
// copied for every run of the program, beside itself so the copy is on the
// same disk.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "password/DataRekey.h"
#include "core/organizer/OrganizerStore.h"
#include "bench/BenchSupport.h"
#include "tools/dataset/Dataset.h"

namespace {

constexpr int kStartYear = 1995;
constexpr int kYears = 20;
constexpr int kEntrySize = 2048;
const QString kFirstPassword = QStringLiteral("bench-0");

QString makeDataSet()
{
    const QString dir = qEnvironmentVariable("REKEY_BENCH_DIR", QStringLiteral(REKEY_BENCH_DATASET));
    const QString appDir = QDir(dir).absolutePath() + '/';
    const QByteArray stamp = BenchSupport::stampOf(kStartYear, kYears, kEntrySize);
    if (BenchSupport::stamped(appDir, stamp))
        return appDir;
    Dataset::Options options = BenchSupport::options(appDir, kStartYear, kYears, kEntrySize);
    options.password = kFirstPassword;
    BenchSupport::generate(options, stamp, [&] {
        // The store: both texts and every cell of the grid.
        OrganizerStore store(MonthFiles::dataDir(appDir), Dataset::keyOf(kFirstPassword));
        store.writeText("Notes", Dataset::entryRtf(2000, 1, 1, 16 * 1024), 16000);
        store.writeText("ToDo", Dataset::entryRtf(2000, 1, 2, 4 * 1024), 4000);
        store.writeGrid([](int column, int row) { return QStringLiteral("cell %1 %2 單元").arg(column).arg(row); });
    });
    return appDir;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString original = makeDataSet();

    QTemporaryDir work(QDir(original).absolutePath() + "-run-XXXXXX");
    const QString appDir = work.path() + '/';
    BenchSupport::copyTree(original, appDir);

    int monthFiles = 0;
    qint64 bytes = 0;
    for (QDirIterator it(appDir + "DATA1", QDir::Files); it.hasNext();) {
        it.next();
        monthFiles += it.fileName().startsWith("DIARY");
        bytes += it.fileInfo().size();
    }
    int entries = 0;
    for (int y = kStartYear; y < kStartYear + kYears; ++y)
        for (int m = 1; m <= 12; ++m)
            entries += QDate(y, m, 1).daysInMonth();
    std::printf("data set: %d years from %d, an entry of about %d bytes of RTF every day (%d entries), "
                "notes, to-do list and 60 grid cells; %d month files, %.1f MB in DATA1\n",
                kYears, kStartYear, kEntrySize, entries, monthFiles, bytes / 1048576.0);

    const QString passwords[] = {kFirstPassword, QStringLiteral("bench-1"), QString(), QStringLiteral("日記-2")};
    for (int round = 0; round + 1 < int(std::size(passwords)); ++round) {
        const QByteArray oldKey = Dataset::keyOf(passwords[round]);
        const QByteArray newKey = Dataset::keyOf(passwords[round + 1]);
        DataRekey pass(appDir);
        QElapsedTimer timer;
        qint64 lastProgress = 0, maxGap = 0;
        int calls = 0, lastDone = 0, lastTotal = 0;
        qint64 twinsDone = 0, handleDone = 0;
        pass.onProgress = [&](int done, int total) {
            const qint64 now = timer.nsecsElapsed();
            if (calls > 0)
                maxGap = std::max(maxGap, now - lastProgress);
            lastProgress = now;
            ++calls;
            lastDone = done;
            lastTotal = total;
            if (done == total - 2)
                twinsDone = now;
            if (done == total - 1)
                handleDone = now;
        };
        timer.start();
        pass.run(oldKey, newKey);
        const qint64 total = timer.nsecsElapsed();
        std::printf("change %d (\"%s\" to \"%s\"): %.0f ms in all; rewriting %.0f ms, sync and new key %.0f ms, "
                    "switch %.0f ms; %d progress calls (%d/%d), longest gap %.1f ms, mean gap %.1f ms\n",
                    round + 1, qPrintable(passwords[round]), qPrintable(passwords[round + 1]), total / 1e6,
                    twinsDone / 1e6, (handleDone - twinsDone) / 1e6, (total - handleDone) / 1e6, calls, lastDone,
                    lastTotal, maxGap / 1e6, calls > 1 ? lastProgress / 1e6 / (calls - 1) : 0.0);
        std::fflush(stdout);
    }

    // The last key opens what was written.
    MonthFile last(appDir + "DATA1/", 6, 2005, Dataset::keyOf(passwords[std::size(passwords) - 1]));
    if (!last.hasEntry(15) || Dataset::entryRtf(2005, 6, 15, kEntrySize) != last.journal(15)) {
        std::printf("the data did not survive the changes\n");
        return 1;
    }
    return 0;
}
