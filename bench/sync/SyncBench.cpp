// Timing program for living beside a file-sync engine, on a 20-year diary
// (240 month files, an entry of about 2 KB of RTF every day):
//
// 1. the conflict lookup that every start and every change of the folder
//    makes, with no conflict copy in the folder (what a start pays when
//    nothing needs merging);
// 2. merging 240 conflict copies, one per month: each side changed another
//    day since they parted, and in every tenth month one day was changed on
//    both sides and is kept twice (the tool's --keep-both), so the joins of
//    two entries are in the figure too.
//
// The data set is made once (SYNC_BENCH_DIR, else the build directory) and
// copied for every round beside itself.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/diary/MonthFile.h"
#include "bench/BenchSupport.h"
#include "sync/ConflictCopies.h"
#include "sync/DiaryMerge.h"
#include "tools/dataset/Dataset.h"

namespace {

// Processor time of this process, in milliseconds: on a machine shared with
// other work the wall-clock figure mostly measures the others.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

constexpr int kStartYear = 2000;
constexpr int kYears = 20;
constexpr int kEntrySize = 2048; // what the data set tool gives by default

QString makeDataSet()
{
    const QString dir = qEnvironmentVariable("SYNC_BENCH_DIR", QStringLiteral(SYNC_BENCH_DATASET));
    const QString appDir = QDir(dir).absolutePath() + '/';
    const Dataset::Options options = BenchSupport::options(appDir, kStartYear, kYears, kEntrySize);
    const QByteArray stamp = BenchSupport::stampOf(kStartYear, kYears, kEntrySize);
    if (!BenchSupport::stamped(appDir, stamp))
        BenchSupport::generate(options, stamp);
    return appDir;
}

QByteArray rtf(const char *text)
{
    return QByteArray("{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ") + text + "\\par}";
}

// Each month: the copy as the other device left it, then both sides' edits.
void makeConflicts(const QString &appDir)
{
    const QString data = appDir + "DATA1/";
    int n = 0;
    for (int year = kStartYear; year < kStartYear + kYears; ++year) {
        for (int month = 1; month <= 12; ++month, ++n) {
            const QString original = MonthFiles::fileName(data, month, year);
            const QString copy = data
                + QStringLiteral("DIARY%1%2.sync-conflict-20261213-101500-ABCDEF1.DAT")
                      .arg(month, 2, 10, QLatin1Char('0'))
                      .arg(year);
            QFile::copy(original, copy);
            {
                MonthFile here(data, month, year, DataKeys());
                here.writeEntry(3, rtf("changed on this device"), 0, 22);
                if (n % 10 == 0)
                    here.writeEntry(5, rtf("both: this device"), 0, 17);
            }
            QFile::rename(original, original + ".here");
            QFile::rename(copy, original);
            {
                MonthFile there(data, month, year, DataKeys());
                there.writeEntry(4, rtf("changed on the other device"), 0, 27);
                if (n % 10 == 0)
                    there.writeEntry(5, rtf("both: the other device"), 0, 22);
            }
            QFile::rename(original, copy);
            QFile::rename(original + ".here", original);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dataSet = makeDataSet();

    // 1. The lookup with no conflict copy.
    {
        QList<qint64> ns;
        for (int i = 0; i < 2000; ++i) {
            QElapsedTimer t;
            t.start();
            const auto found = ConflictCopies::find(dataSet);
            ns.append(t.nsecsElapsed());
            if (!found.isEmpty())
                return 1;
        }
        std::sort(ns.begin(), ns.end());
        std::printf(
            "conflict lookup, no copy, %lld files in DATA1: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
            qlonglong(QDir(dataSet + "DATA1").entryList(QDir::Files).size()), ns[ns.size() / 2] / 1e6,
            ns[ns.size() * 99 / 100] / 1e6, ns.last() / 1e6);
    }

    // 2. Merging 240 copies.
    for (int round = 1; round <= 3; ++round) {
        QTemporaryDir work(QDir(dataSet).absolutePath() + "/../sync-bench-XXXXXX");
        const QString appDir = work.path() + '/';
        BenchSupport::copyTree(dataSet, appDir);
        makeConflicts(appDir);
        DiaryMerge::Options options;
        options.decide = [](const DiaryMerge::Conflict &) { return DiaryMerge::Choice::Both; };
        QElapsedTimer t;
        // Deciding alone: every copy and original read, every day compared,
        // nothing written.
        options.dryRun = true;
        double cpu = cpuMs();
        t.start();
        DiaryMerge::mergeAll(appDir, options);
        std::printf("round %d: deciding alone (dry run) %lld ms, processor %.0f ms\n", round, qlonglong(t.elapsed()),
                    cpuMs() - cpu);
        options.dryRun = false;
        cpu = cpuMs();
        t.start();
        const DiaryMerge::Result result = DiaryMerge::mergeAll(appDir, options);
        const qint64 ms = t.elapsed();
        cpu = cpuMs() - cpu;
        int joined = 0, taken = 0;
        for (const auto &f : result.files) {
            for (const auto &i : f.items) {
                joined += i.outcome == DiaryMerge::Outcome::Joined;
                taken += i.outcome == DiaryMerge::Outcome::TookTheirs;
            }
        }
        std::printf(
            "round %d: merged %lld conflict copies (%d days taken, %d kept twice) in %lld ms, processor %.0f ms%s\n",
            round, qlonglong(result.files.size()), taken, joined, qlonglong(ms), cpu,
            result.failed() || result.unmerged() ? " (NOT ALL MERGED)" : "");
    }
    return 0;
}
