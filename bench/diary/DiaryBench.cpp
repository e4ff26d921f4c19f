// Calendar page timings on the 20-year data set: switching days (the save of
// a changed entry, the marks of the month and the load of the next day, then
// the repaint), a full month's marks refresh, and a save and a load alone.
// Targets: a day switch under 5 ms, a marks refresh under 2 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include <cstdio>
#include <memory>

#include "app/diary/DiaryPage.h"
#include "app/diary/StringsCalendar.h"
#include "app/page/AppState.h"
#include "bench/diary/BenchData.h"

namespace {

QString g_appDir;

class BenchHost : public PageHost {
public:
    AppState appState;
    DiaryPage *page = nullptr;
    QString status;
    AppState &state() override { return appState; }
    void ShowStatus(const QString &text) override { status = text.isEmpty() ? page->statusDateText() : text; }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return nullptr; }
};

// The page started on a day of the data set, as the main window starts it.
struct Page {
    BenchHost host;
    std::unique_ptr<DiaryPage> page;
    explicit Page(const QDate &date)
    {
        host.appState.AppDir = g_appDir;
        page = std::make_unique<DiaryPage>(host);
        host.page = page.get();
        page->applyStartDate(DiaryDay::fromQDate(date));
        page->startUp();
        host.appState.DiaryReady = true;
        page->resize(900, 500);
        page->show();
        page->firstActivation();
        host.appState.FirstActivation = false;
        page->windowActivated();
        QCoreApplication::processEvents();
    }
};

// A changed entry is saved, the marks are rebuilt and the next day is loaded
// and painted: what a click on another day does.
void BM_SwitchDayWithChangedEntry(benchmark::State &state)
{
    Page p(QDate(2005, 3, 15));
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
    Page p(QDate(2005, 3, 15));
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
    Page p(QDate(2005, 3, 15));
    for (auto _ : state)
        p.page->RefreshMonthMarks(false);
    if (p.page->Cal->cellStrings(31).isEmpty())
        state.SkipWithError("no marks: the data set is missing");
}
BENCHMARK(BM_RefreshMonthMarks31Days)->Unit(benchmark::kMillisecond);

void BM_SaveEntry(benchmark::State &state)
{
    Page p(QDate(2005, 3, 15));
    for (auto _ : state) {
        p.page->EntryModified = true;
        p.page->SaveEntry(p.page->CurrentDate);
    }
}
BENCHMARK(BM_SaveEntry)->Unit(benchmark::kMillisecond);

void BM_LoadEntry(benchmark::State &state)
{
    Page p(QDate(2005, 3, 15));
    const DiaryDay d = p.page->CurrentDate;
    for (auto _ : state)
        p.page->LoadEntry(d, p.page->Memo1);
}
BENCHMARK(BM_LoadEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_appDir = BenchData::ensure(BenchData::location());
    BenchData::printSize(g_appDir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
