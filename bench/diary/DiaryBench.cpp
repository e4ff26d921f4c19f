// Calendar page timings on the 20-year data set: switching days (the save of
// a changed entry, the marks of the month and the load of the next day, then
// the repaint), a full month's marks refresh, and a save and a load alone.
// Targets: a day switch under 5 ms, a marks refresh under 2 ms.

#include <QTextEdit>

#include "app/diary/StringsCalendar.h"
#include "bench/diary/PageBench.h"

namespace {

QString g_appDir;

using PageBench::Page;

// A changed entry is saved, the marks are rebuilt and the next day is loaded
// and painted: what a click on another day does.
void BM_SwitchDayWithChangedEntry(benchmark::State &state)
{
    Page p(g_appDir, QDate(2005, 3, 15));
    int delta = 1;
    for (auto _ : state) {
        p.page->EntryModified = true; // the entry in the editor was changed
        p.page->MoveDay(delta);
        QCoreApplication::processEvents();
        delta = -delta;
    }
    benchmark::DoNotOptimize(p.host.status);
}
BENCHMARK(BM_SwitchDayWithChangedEntry)->Unit(benchmark::kMillisecond);

void BM_SwitchDayUnchanged(benchmark::State &state)
{
    Page p(g_appDir, QDate(2005, 3, 15));
    int delta = 1;
    for (auto _ : state) {
        p.page->MoveDay(delta);
        QCoreApplication::processEvents();
        delta = -delta;
    }
}
BENCHMARK(BM_SwitchDayUnchanged)->Unit(benchmark::kMillisecond);

void BM_RefreshMonthMarks31Days(benchmark::State &state)
{
    Page p(g_appDir, QDate(2005, 3, 15));
    for (auto _ : state)
        p.page->RefreshMonthMarks(false);
    if (p.page->Cal->cellStrings(31).isEmpty())
        state.SkipWithError("no marks: the data set is missing");
}
BENCHMARK(BM_RefreshMonthMarks31Days)->Unit(benchmark::kMillisecond);

void BM_SaveEntry(benchmark::State &state)
{
    Page p(g_appDir, QDate(2005, 3, 15));
    for (auto _ : state) {
        p.page->EntryModified = true;
        p.page->SaveEntry(p.page->CurrentDate);
    }
}
BENCHMARK(BM_SaveEntry)->Unit(benchmark::kMillisecond);

void BM_LoadEntry(benchmark::State &state)
{
    Page p(g_appDir, QDate(2005, 3, 15));
    const DiaryDay d = p.page->CurrentDate;
    for (auto _ : state)
        p.page->LoadEntry(d, p.page->Memo1);
}
BENCHMARK(BM_LoadEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return PageBench::runOnDataSet(argc, argv, [](const QString &appDir) { g_appDir = appDir; });
}
