// Timing program for the sealed diary, on the 20-year data set of the
// calendar benchmarks (bench/diary/BenchData.h; 7305 entries of about 2 KB):
//
// - the Argon2id time of the limits new locks get (lock and unlock);
// - the start-up parts a sealed diary adds: the gate's check of the password
//   (calstore.dat read, Argon2id, the data key unwrapped) and the first
//   month and day loaded, against the same month and day of the plain copy.
//   The rest of a start-up (the window) is the same for both forms and is
//   measured by diary_startup_bench;
// - Find of an absent phrase over the 20 years (DiarySearch, every entry
//   read and converted to text), plain and sealed, alternating in one run;
// - a day switch: a month file opened and a day's entry read, in a month
//   not read before (the slow case), plain and sealed;
// - the password change of a sealed diary (the lock only);
// - the seal pass itself (every data file rewritten).
//
// seal_bench [ROUNDS]   (default 5)

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "password/DiaryPassword.h"
#include "core/diary/MonthFile.h"
#include "password/DataRekey.h"
#include "core/search/DiarySearch.h"
#include "bench/BenchSupport.h"
#include "bench/diary/BenchData.h"
#include "platform/rtf/RtfCodec.h"

namespace {

const QByteArray kPassword = "bench password 密碼";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

double secondsOf(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// The Find page's search of a phrase that is nowhere: every entry is read.
double findAbsent(const QString &appDir, const DataKeys &keys)
{
    const DiaryLocation location{appDir + QStringLiteral("DATA1/"), keys};
    return secondsOf([&] {
        DiarySearch search;
        const auto r = search.startSearch(DiaryDay{BenchData::kStartYear, 1, 1},
                                          DiaryDay{BenchData::kStartYear + BenchData::kYears - 1, 12, 31},
                                          QStringLiteral("這個片語不在日記裡"), false, location);
        if (r.outcome != DiarySearch::Outcome::EndOfRange)
            std::printf("unexpected match\n");
    });
}

// What the calendar page does on a day switch: the month file opened, the
// day's entry read and turned into a document.
double daySwitch(const QString &appDir, const DataKeys &keys, int month, int day, int year)
{
    return secondsOf([&] {
        MonthFile file(appDir + QStringLiteral("DATA1/"), month, year, keys);
        QTextDocument document;
        if (file.hasEntry(day))
            loadRtf(document, file.journal(day));
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString original = BenchData::ensure(BenchData::location());
    BenchData::printSize(original);

    QTemporaryDir tmp(QDir(original).absoluteFilePath(QStringLiteral("../seal-bench-XXXXXX")));
    const QString plainDir = tmp.path() + QStringLiteral("/plain/");
    const QString sealedDir = tmp.path() + QStringLiteral("/sealed/");
    BenchSupport::copyTree(original, plainDir);
    BenchSupport::copyTree(original, sealedDir);
    // The data set has no password: both copies get one, the sealed copy
    // through the seal pass.
    DataRekey(plainDir).run(QByteArray(), Dataset::keyOf(QString::fromUtf8(kPassword)));
    DataRekey(sealedDir).run(QByteArray(), Dataset::keyOf(QString::fromUtf8(kPassword)));
    const DataKeys plainKeys(Dataset::keyOf(QString::fromUtf8(kPassword)));

    const auto dataKey = SealKey::random();
    SealLock lock;
    std::vector<double> lockTimes, unlockTimes;
    for (int i = 0; i < rounds; ++i)
        lockTimes.push_back(secondsOf([&] { lock = Seal::lock(kPassword, *dataKey); }));
    for (int i = 0; i < rounds; ++i)
        unlockTimes.push_back(secondsOf([&] { Seal::unlock(lock, kPassword); }));
    std::printf("Argon2id, opslimit %lld, memlimit %lld MiB: lock %.3f s, unlock %.3f s (median of %d)\n",
                static_cast<long long>(lock.opsLimit), static_cast<long long>(lock.memLimit >> 20), median(lockTimes),
                median(unlockTimes), rounds);

    const double sealPass =
        secondsOf([&] { DataRekey(sealedDir).run(plainKeys, DataKeys(plainKeys.key, dataKey), lock); });
    std::printf("seal pass over the 20 years: %.2f s\n", sealPass);

    // Start-up parts: the gate, then the first month and day (15 June 2010,
    // the day diary_startup_bench opens).
    std::vector<double> gate, firstDaySealed, firstDayPlain;
    DataKeys sealedKeys;
    for (int i = 0; i < rounds; ++i) {
        gate.push_back(secondsOf([&] { sealedKeys = *DiaryPassword::check(sealedDir, kPassword); }));
        firstDaySealed.push_back(daySwitch(sealedDir, sealedKeys, 6, 15, 2010));
        firstDayPlain.push_back(daySwitch(plainDir, plainKeys, 6, 15, 2010));
    }
    const double startupAdded = median(gate) + median(firstDaySealed) - median(firstDayPlain);
    std::printf("start-up: gate %.3f s; first day sealed %.2f ms, plain %.2f ms; the sealed form adds %.3f s "
                "(target: Argon2id %.3f s + 0.3 s)\n",
                median(gate), median(firstDaySealed) * 1e3, median(firstDayPlain) * 1e3, startupAdded,
                median(unlockTimes));

    // Find, alternating so both see the same machine.
    std::vector<double> findPlain, findSealed;
    for (int i = 0; i < rounds; ++i) {
        findPlain.push_back(findAbsent(plainDir, plainKeys));
        findSealed.push_back(findAbsent(sealedDir, sealedKeys));
    }
    std::printf("Find over 20 years: plain %.3f s, sealed %.3f s, ratio %.2f (target at most 1.30)\n",
                median(findPlain), median(findSealed), median(findSealed) / median(findPlain));

    // Day switches into months not read before: one day of every month.
    std::vector<double> switchPlain, switchSealed;
    for (int year = BenchData::kStartYear; year < BenchData::kStartYear + BenchData::kYears; ++year) {
        for (int month = 1; month <= 12; ++month) {
            switchPlain.push_back(daySwitch(plainDir, plainKeys, month, 1 + (month * 7 + year) % 28, year));
            switchSealed.push_back(daySwitch(sealedDir, sealedKeys, month, 1 + (month * 7 + year) % 28, year));
        }
    }
    std::printf("day switch into another month (%zu): plain median %.2f ms, 95%% %.2f ms, max %.2f ms; sealed "
                "median %.2f ms, 95%% %.2f ms, max %.2f ms (target 5 ms)\n",
                switchSealed.size(), median(switchPlain) * 1e3, percentile95(switchPlain) * 1e3,
                maxOf(switchPlain) * 1e3, median(switchSealed) * 1e3, percentile95(switchSealed) * 1e3,
                maxOf(switchSealed) * 1e3);

    // What the seal itself costs a reader: every month file opened under
    // the data key, nothing else.
    qint64 sealedBytes = 0;
    const double openAll = secondsOf([&] {
        const QDir data(sealedDir + QStringLiteral("DATA1"));
        for (const QString &name : data.entryList({QStringLiteral("DIARY*.DAT")}, QDir::Files)) {
            QFile f(data.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            sealedBytes += bytes.size();
            if (!Seal::openBytes(*sealedKeys.seal, bytes, Seal::associatedName(name)))
                std::printf("%s does not open\n", qPrintable(name));
        }
    });
    std::printf("opening every sealed month file (%.1f MB): %.3f s\n", sealedBytes / 1048576.0, openAll);

    // The password change of the sealed diary, back and forth.
    std::vector<double> change;
    for (int i = 0; i < rounds; ++i) {
        const QByteArray next = i % 2 == 0 ? QByteArray("another password") : kPassword;
        change.push_back(secondsOf([&] { sealedKeys = DataRekey(sealedDir).changeSealedPassword(sealedKeys, next); }));
    }
    std::printf("password change of the sealed diary: median %.3f s, max %.3f s, of which Argon2id about %.3f s "
                "(target 0.5 s)\n",
                median(change), maxOf(change), median(lockTimes));
    return 0;
}
