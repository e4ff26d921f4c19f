// Record store timings on a full month file: 31 days, each with a 2 KB
// "Journal", an "Icon" and a "Size" record, under a data key.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"

namespace {

const QByteArray kDataKey = PasswordTransform("benchmark password", TransformDirection::Forward);

QString dateKey(int day)
{
    return QStringLiteral("03%1%2").arg(day, 2, 10, QLatin1Char('0')).arg(2001);
}

QByteArray journal(int day)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    while (rtf.size() < 2048 - 1)
        rtf += "Day " + QByteArray::number(day) + " went well. ";
    rtf.truncate(2047);
    return rtf + "}";
}

// A day's three records: the entry of day n (its "Journal", "Icon" and
// "Size") under key.
void writeDay(TDataFile &file, const QString &key, int n)
{
    file.WriteStream("Journal", key, journal(n));
    file.WriteInteger("Icon", key, n % 7);
    file.WriteInteger("Size", key, 1500 + n);
}

struct MonthFile {
    QTemporaryDir dir;
    QString path = dir.filePath("DIARY032001.DAT");

    MonthFile()
    {
        TDataFile file(path);
        file.Key = kDataKey;
        file.BeginBatch();
        for (int day = 1; day <= 31; ++day)
            writeDay(file, dateKey(day), day);
        file.CommitBatch();
    }
};

// What rebuilding the calendar marks of a month does: per day, whether there
// is an entry, its size, whether there is an icon and its number.
qint64 readMarks(TDataFile &file)
{
    qint64 sum = 0;
    for (int day = 1; day <= 31; ++day) {
        const QString key = dateKey(day);
        if (file.ValueExists("Journal", key))
            sum += file.ReadInteger("Size", key, 0);
        if (file.ValueExists("Icon", key))
            sum += file.ReadInteger("Icon", key, 0);
    }
    return sum;
}

void BM_MarksRefresh124Lookups(benchmark::State &state)
{
    MonthFile month;
    TDataFile file(month.path);
    file.Key = kDataKey;
    qint64 sum = 0;
    for (auto _ : state)
        sum += readMarks(file);
    benchmark::DoNotOptimize(sum);
    state.counters["lookups"] = 124;
}
BENCHMARK(BM_MarksRefresh124Lookups)->Unit(benchmark::kMicrosecond);

// The same, including opening the month file, as the application does it.
void BM_OpenAndMarksRefresh(benchmark::State &state)
{
    MonthFile month;
    qint64 sum = 0;
    for (auto _ : state) {
        TDataFile file(month.path);
        file.Key = kDataKey;
        sum += readMarks(file);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_OpenAndMarksRefresh)->Unit(benchmark::kMicrosecond);

// Saving one day: open, three writes in one batch, one atomic replacement of
// the ~100 KB file; with flush, fsync of file and folder too.
void saveOneDayBatch(benchmark::State &state, bool flush)
{
    MonthFile month;
    int day = 0;
    for (auto _ : state) {
        TDataFile file(month.path);
        file.Key = kDataKey;
        file.BeginBatch();
        writeDay(file, dateKey(day % 31 + 1), day);
        file.CommitBatch();
        if (flush)
            file.Flush();
        ++day;
    }
}

// No fsync.
void BM_SaveOneDayBatch(benchmark::State &state)
{
    saveOneDayBatch(state, false);
}
BENCHMARK(BM_SaveOneDayBatch)->Unit(benchmark::kMicrosecond);

// The same save with Flush, as the entry editor does it: this measures the
// disk more than the store.
void BM_SaveOneDayBatchAndFlush(benchmark::State &state)
{
    saveOneDayBatch(state, true);
}
BENCHMARK(BM_SaveOneDayBatchAndFlush)->Unit(benchmark::kMicrosecond);

// Loading one day's entry: open the month file and read its journal.
void BM_OpenAndReadOneJournal(benchmark::State &state)
{
    MonthFile month;
    QByteArray data;
    for (auto _ : state) {
        TDataFile file(month.path);
        file.Key = kDataKey;
        benchmark::DoNotOptimize(file.ReadStream("Journal", dateKey(17), data));
    }
}
BENCHMARK(BM_OpenAndReadOneJournal)->Unit(benchmark::kMicrosecond);

// Three separate writes outside a batch: three replacements of the file.
void BM_SaveOneDayUnbatched(benchmark::State &state)
{
    MonthFile month;
    TDataFile file(month.path);
    file.Key = kDataKey;
    int day = 0;
    for (auto _ : state) {
        writeDay(file, dateKey(day % 31 + 1), day);
        ++day;
    }
}
BENCHMARK(BM_SaveOneDayUnbatched)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
