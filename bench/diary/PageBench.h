#pragma once
// What the benchmarks of the pages share: the calendar page started on a day
// of a diary as the main window starts it, and a main() that runs the
// benchmarks on the 20-year data set.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <memory>

#include "app/diary/DiaryPage.h"
#include "app/page/AppState.h"
#include "bench/diary/BenchData.h"

namespace PageBench {

class DiaryHost : public PageHost {
public:
    AppState appState;
    DiaryPage *page = nullptr;
    QString status;
    AppState &state() override { return appState; }
    void ShowStatus(const QString &text) override { status = text.isEmpty() ? page->statusDateText() : text; }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return nullptr; }
};

// The calendar page of appDir, shown and activated on date.
struct Page {
    DiaryHost host;
    std::unique_ptr<DiaryPage> page;
    Page(const QString &appDir, const QDate &date)
    {
        host.appState.AppDir = appDir;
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

// The whole of a page benchmark's main(): the application (offscreen unless
// QT_QPA_PLATFORM names another platform), the data set made or found and
// its size printed, ready called with its folder, then the benchmarks the
// command line selects.
inline int runOnDataSet(int argc, char **argv, const std::function<void(const QString &appDir)> &ready)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString appDir = BenchData::ensure(BenchData::location());
    BenchData::printSize(appDir);
    ready(appDir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace PageBench
