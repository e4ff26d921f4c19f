// Find and report timings on the 20-year data set (an entry every day, about
// 2 KB of formatted RTF each).
//   - Find over all 20 years for a phrase that is not there (/0 Chinese, /1
//     English), through the Find page as the user starts it (status line and
//     events included, up to the moment the end message would show). The
//     first iteration reads the months; every later one is a second Find,
//     from the texts kept in memory. Target: under 20 ms.
//   - The same walk in the search class alone, and one Find next that stops
//     on a match (the entry loaded into the view).
//   - The Find page's list of hits as a phrase is typed, one keystroke each
//     (the texts in memory after the first): target under 50 ms. /0 a word
//     found on most days, /1 a phrase found nowhere.
//   - On this day over 20 years (target under 20 ms) and a year of the year
//     view built from the month files (target under 100 ms), and the whole
//     diary's figures.
//   - A report of one full year (365 entries) through the report page, with
//     the report view shown and painted (target: under 0.2 s), and the same
//     year built into a bare document, to tell building from layout.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "core/diary/DiaryFigures.h"
#include "app/diary/DiaryPage.h"
#include "core/diary/OnThisDay.h"
#include "app/diary/YearView.h"
#include "app/search/HitList.h"
#include "app/editor/RichEditRawRtf.h"
#include "app/page/AppState.h"
#include "app/search/FindPage.h"
#include "core/search/ReportBuilder.h"
#include "app/search/ReportPage.h"
#include "app/search/SearchSession.h"
#include "bench/diary/BenchData.h"
#include "bench/diary/PageBench.h"

namespace {

QString g_appDir;

class BenchHost : public PageHost {
public:
    AppState appState;
    DiaryPage *diary = nullptr;
    QWidget window;
    QElapsedTimer clock;
    qint64 endedAtNs = -1; // when the status line went back to the date
    int progressTexts = 0;

    AppState &state() override { return appState; }
    void ShowStatus(const QString &text) override
    {
        if (text.isEmpty())
            endedAtNs = clock.nsecsElapsed();
        else if (text.startsWith(QStringLiteral("  正在尋找")))
            ++progressTexts;
    }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return &window; }
};

// The two pages in a shown window, over the data set.
struct Pages {
    BenchHost host;
    std::unique_ptr<DiaryPage> diaryPage;
    SearchSession session;
    FindPage *find = nullptr;
    ReportPage *report = nullptr;
    QTimer boxCloser;

    Pages()
    {
        host.appState.AppDir = g_appDir;
        diaryPage = std::make_unique<DiaryPage>(host);
        host.diary = diaryPage.get();
        diaryPage->startUp();
        host.appState.DiaryReady = true;
        host.appState.FirstActivation = false;
        auto *layout = new QHBoxLayout(&host.window);
        find = new FindPage(host, session, &host.window);
        report = new ReportPage(
            host, session, [this] { return diaryPage->calendar().toQDate(); }, &host.window);
        layout->addWidget(find);
        layout->addWidget(report);
        host.window.resize(1200, 700);
        host.window.show();
        QCoreApplication::processEvents();
        // The end message is answered at once (it is shown after the time
        // taken).
        boxCloser.setInterval(1);
        QObject::connect(&boxCloser, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    box->accept();
        });
        boxCloser.start();
    }
};

const QDate kFirst(BenchData::kStartYear, 1, 1);
const QDate kLast(BenchData::kStartYear + BenchData::kYears - 1, 12, 31);
const QString kAbsent = QStringLiteral("這個片語不在日記裡");
// Found nowhere either, but its first and last letters are everywhere: the
// harder case for the phrase matching (without case).
const QString kAbsentLatin = QStringLiteral("an absent phrase");

void BM_FindPageAbsentPhrase20Years(benchmark::State &state)
{
    Pages p;
    p.find->FindFromDate->setDate(kFirst);
    p.find->FindToDate->setDate(kLast);
    p.find->Phrase->setText(state.range(0) == 0 ? kAbsent : kAbsentLatin);
    int progress = 0;
    for (auto _ : state) {
        p.host.endedAtNs = -1;
        p.host.progressTexts = 0;
        p.host.clock.start();
        p.find->FindBtn->click();
        if (p.host.endedAtNs < 0) {
            state.SkipWithError("the search did not reach the end");
            return;
        }
        state.SetIterationTime(p.host.endedAtNs / 1e9);
        progress = p.host.progressTexts;
    }
    state.counters["status_updates"] = progress;
}
BENCHMARK(BM_FindPageAbsentPhrase20Years)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchClassAbsentPhrase20Years(benchmark::State &state)
{
    const DiaryLocation location{g_appDir + QStringLiteral("DATA1/"), QByteArray()};
    for (auto _ : state) {
        DiarySearch search;
        const auto r =
            search.startSearch(DiaryDay(kFirst.year(), 1, 1), DiaryDay(kLast.year(), 12, 31), kAbsent, false, location);
        if (r.outcome != DiarySearch::Outcome::EndOfRange)
            state.SkipWithError("unexpected match");
    }
}
BENCHMARK(BM_SearchClassAbsentPhrase20Years)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One Find next with a match: the walk to it, the entry loaded into the view,
// the phrase selected and scrolled into view. "。" ends most sentences of the
// data set, so nearly every step is a match in the same or the next entry.
void BM_FindNextMatch(benchmark::State &state)
{
    Pages p;
    p.find->FindFromDate->setDate(QDate(2010, 1, 1));
    p.find->FindToDate->setDate(QDate(2010, 12, 31));
    p.find->Phrase->setText(QStringLiteral("。"));
    p.find->FindBtn->click();
    for (auto _ : state) {
        p.host.endedAtNs = -1;
        p.find->AgainBtn->click();
        if (p.host.endedAtNs >= 0)
            p.find->FindBtn->click(); // the end of the year: again from its start
    }
}
BENCHMARK(BM_FindNextMatch)->Unit(benchmark::kMicrosecond);

// One keystroke on the Find page: the list of every hit over 20 years made
// again for the phrase as it now reads (a typed letter, a deleted one).
void BM_HitListKeystroke20Years(benchmark::State &state)
{
    Pages p;
    p.find->FindFromDate->setDate(kFirst);
    p.find->FindToDate->setDate(kLast);
    const QString phrase = state.range(0) == 0 ? QStringLiteral("bicycle") : kAbsentLatin;
    p.find->Phrase->setText(phrase);
    p.find->refreshHits(); // the first list reads the months
    bool shorter = false;
    for (auto _ : state) {
        // Alternately one letter less and the whole phrase again.
        p.find->Phrase->setText(shorter ? phrase : phrase.chopped(1));
        shorter = !shorter;
        p.find->refreshHits();
    }
    state.counters["hits"] = p.find->Hits->hitCount();
}
BENCHMARK(BM_HitListKeystroke20Years)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The On this day list of a day, from the month files (20 years).
void BM_OnThisDay20Years(benchmark::State &state)
{
    const QString dataDir = g_appDir + QStringLiteral("DATA1/");
    int entries = 0;
    for (auto _ : state)
        entries = int(memoriesOf(dataDir, QByteArray(), 6, 15, kLast.year() + 1).entries.size());
    state.counters["entries"] = entries;
}
BENCHMARK(BM_OnThisDay20Years)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A year of the year view built as it opens: its twelve months read and
// measured (a cache made afresh each time, as for the first view).
void BM_YearViewFirstBuild(benchmark::State &state)
{
    const QString dataDir = g_appDir + QStringLiteral("DATA1/");
    const DiaryDay today(kLast.year(), 12, 31);
    for (auto _ : state) {
        FiguresCache cache;
        const YearFigures year = yearFigures(cache, dataDir, QByteArray(), 2010, today);
        benchmark::DoNotOptimize(year.figures.words);
    }
}
BENCHMARK(BM_YearViewFirstBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The year view window itself, shown and painted.
void BM_YearViewWindow(benchmark::State &state)
{
    AppState app;
    app.AppDir = g_appDir;
    for (auto _ : state) {
        YearView view(app, std::make_shared<FiguresCache>(), 2010, {});
        view.show();
        view.Canvas->repaint();
    }
}
BENCHMARK(BM_YearViewWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole diary's figures, the first time (every month read) and from the
// kept months.
void BM_DiaryFigures(benchmark::State &state)
{
    const QString dataDir = g_appDir + QStringLiteral("DATA1/");
    FiguresCache kept;
    if (state.range(0) == 1)
        diaryFigures(kept, dataDir, QByteArray(), DiaryDay(kLast.year(), 12, 31));
    for (auto _ : state) {
        FiguresCache fresh;
        const Figures f =
            diaryFigures(state.range(0) == 0 ? fresh : kept, dataDir, QByteArray(), DiaryDay(kLast.year(), 12, 31));
        benchmark::DoNotOptimize(f.words);
    }
}
BENCHMARK(BM_DiaryFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReportOneYear(benchmark::State &state)
{
    Pages p;
    p.report->FromDate->setDate(QDate(2010, 1, 1));
    p.report->ToDate->setDate(QDate(2010, 12, 31));
    int length = 0;
    for (auto _ : state) {
        p.report->Button10->click();
        QCoreApplication::processEvents(); // laid out and painted
        length = p.report->ReportView->document()->characterCount();
    }
    state.counters["report_chars"] = length;
    state.counters["report_blocks"] = p.report->ReportView->document()->blockCount();
}
BENCHMARK(BM_ReportOneYear)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same year built into a bare document (no view, so nothing laid out):
// what building costs apart from layout and painting.
void BM_ReportOneYearBuiltOnly(benchmark::State &state)
{
    const DiaryLocation location{g_appDir + QStringLiteral("DATA1/"), QByteArray()};
    int length = 0;
    for (auto _ : state) {
        QTextDocument report;
        ReportBuilder builder(report, location, &DiaryDay::monthName);
        ScanRangeRecord range;
        range.cursor = DiaryDay(2010, 1, 1);
        range.end = DiaryDay(2010, 12, 31);
        builder.build(range);
        length = report.characterCount();
    }
    state.counters["report_chars"] = length;
}
BENCHMARK(BM_ReportOneYearBuiltOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return PageBench::runOnDataSet(argc, argv, [](const QString &appDir) { g_appDir = appDir; });
}
