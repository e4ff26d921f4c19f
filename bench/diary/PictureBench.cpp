// Pictures in the diary: the 20-year data set of the calendar benchmarks, and
// a copy of it in which every July holds a photo entry each day (the day's
// text and a JPEG of about 150 KB, stored as \binN the way the editor stores
// pictures). Measured: switching
// days inside a photo month (load, layout and paint of the photo; with and
// without the save of the entry left), and a Find over the 20 years of both
// diaries for a phrase that is nowhere, which must take about as long with the
// photos as without: the scanner passes a picture's data in one step.
// Targets: a day switch in a photo month under 50 ms; the Find with photos
// within 10 % of the Find without.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>
#include <memory>

#include "core/diary/MonthFile.h"
#include "core/search/DiarySearch.h"
#include "bench/diary/BenchData.h"
#include "bench/diary/PageBench.h"
#include "platform/rtf/RtfCodec.h"

namespace {

QString g_plainDir; // the data set
QString g_photoDir; // the same with photo months
constexpr int kPhotoMonth = 7;
constexpr int kPhotoBytes = 150 * 1024; // the JPEG

// A photo-like JPEG of about kPhotoBytes: smooth colour with some grain, made
// from the seed so every day has its own.
QByteArray photo(quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(1600, 1200, QImage::Format_RGB32);
    const int r0 = rng.bounded(256), g0 = rng.bounded(256);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grain = int(rng.bounded(24));
            line[x] = qRgb((r0 + x / 8 + grain) & 255, (g0 + y / 6 + grain) & 255, (x + y) / 16 & 255);
        }
    }
    for (int quality = 80; quality > 10; quality -= 10) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, "jpeg");
        w.setQuality(quality);
        w.write(img);
        if (out.size() <= kPhotoBytes * 11 / 10)
            return out;
    }
    return {};
}

// The RTF group the writer makes of a 1600 × 1200 JPEG shown 400 × 300 in
// a stored entry (RtfWriteOptions::storedEntry).
QByteArray pictGroup(const QByteArray &jpeg)
{
    return "{\\pict\\jpegblip\\picw1600\\pich1200\\picwgoal6000\\pichgoal4500\r\n\\bin"
        + QByteArray::number(jpeg.size()) + ' ' + jpeg + '}';
}

// A copy of the data set with a photo in every entry of every July, made once.
QString ensurePhotoCopy(const QString &plainDir)
{
    const QString dir = QDir(plainDir).absolutePath() + QStringLiteral("-photos/");
    const QByteArray stamp = "july photos in binary " + QByteArray::number(kPhotoBytes) + '\n';
    QFile stampFile(dir + QStringLiteral("photos.stamp"));
    if (stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp)
        return dir;
    stampFile.close();
    std::printf("making the photo copy in %s ...\n", qPrintable(dir));
    std::fflush(stdout);
    QDir().mkpath(dir + QStringLiteral("DATA1"));
    QDir data(plainDir + QStringLiteral("DATA1"));
    for (const QString &name : data.entryList(QDir::Files)) {
        QFile::remove(dir + QStringLiteral("DATA1/") + name);
        QFile::copy(data.filePath(name), dir + QStringLiteral("DATA1/") + name);
    }
    QFile::remove(dir + QStringLiteral("calstore.dat"));
    QFile::copy(plainDir + QStringLiteral("calstore.dat"), dir + QStringLiteral("calstore.dat"));
    for (int year = BenchData::kStartYear; year < BenchData::kStartYear + BenchData::kYears; ++year) {
        MonthFile month(dir + QStringLiteral("DATA1/"), kPhotoMonth, year, DataKeys{});
        for (int day = 1; day <= 31; ++day) {
            QByteArray rtf = month.journal(day);
            const qsizetype end = rtf.lastIndexOf('}');
            if (end < 0)
                continue;
            rtf.insert(end, pictGroup(photo(quint32(year * 100 + day))) + "\\par\r\n");
            month.writeEntry(day, rtf, month.ReadDayIcon(day), entryTextLength(rtf));
        }
        month.flush();
    }
    if (stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stampFile.write(stamp);
    return dir;
}

using PageBench::Page;

// A click on the next or previous day inside a photo month: the marks of the
// month, the load of the next photo entry and its paint (the JPEG decoded).
void BM_SwitchDayInPhotoMonth(benchmark::State &state)
{
    const bool changed = state.range(0) != 0;
    Page p(g_photoDir, QDate(2005, kPhotoMonth, 15));
    int delta = 1;
    for (auto _ : state) {
        if (changed) {
            // A real edit, so the save leaves a new text and the month file
            // is written again: a character typed at the end, or taken away
            // again (the entries of the data set keep their size).
            QTextCursor cursor(p.page->Memo1->document());
            cursor.movePosition(QTextCursor::End);
            if (p.page->Memo1->toPlainText().endsWith(QLatin1Char('x')))
                cursor.deletePreviousChar();
            else
                cursor.insertText(QStringLiteral("x"));
            p.page->EntryModified = true;
        }
        p.page->MoveDay(delta);
        p.page->Memo1->viewport()->repaint();
        QCoreApplication::processEvents();
        delta = -delta;
    }
    state.counters["entry_kb"] =
        double(MonthFile(g_photoDir + QStringLiteral("DATA1/"), kPhotoMonth, 2005, DataKeys{}).journal(15).size())
        / 1024.0;
}
BENCHMARK(BM_SwitchDayInPhotoMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same on the diary without photos, for comparison.
void BM_SwitchDayWithoutPhotos(benchmark::State &state)
{
    Page p(g_plainDir, QDate(2005, kPhotoMonth, 15));
    int delta = 1;
    for (auto _ : state) {
        p.page->MoveDay(delta);
        p.page->Memo1->viewport()->repaint();
        QCoreApplication::processEvents();
        delta = -delta;
    }
}
BENCHMARK(BM_SwitchDayWithoutPhotos)->Unit(benchmark::kMillisecond);

// Find over the 20 years, phrase nowhere: 0 without photos, 1 with a photo
// month every year.
void BM_FindAbsentPhrase20Years(benchmark::State &state)
{
    const QString dir = state.range(0) == 0 ? g_plainDir : g_photoDir;
    const DiaryLocation location{dir + QStringLiteral("DATA1/"), QByteArray()};
    const int last = BenchData::kStartYear + BenchData::kYears - 1;
    for (auto _ : state) {
        DiarySearch search;
        const auto r = search.startSearch(DiaryDay(BenchData::kStartYear, 1, 1), DiaryDay(last, 12, 31),
                                          QStringLiteral("這個片語不在日記裡"), false, location);
        if (r.outcome != DiarySearch::Outcome::EndOfRange)
            state.SkipWithError("unexpected match");
    }
    const BenchData::SetSize size = BenchData::measure(dir);
    state.counters["data_mb"] = size.bytes / 1048576.0;
}
BENCHMARK(BM_FindAbsentPhrase20Years)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The search text of one entry with its photo and without: the scanner
// passes the picture's bytes in one step.
void BM_SearchTextOfEntry(benchmark::State &state)
{
    const QString dir = state.range(0) == 0 ? g_plainDir : g_photoDir;
    const QByteArray rtf = MonthFile(dir + QStringLiteral("DATA1/"), kPhotoMonth, 2005, DataKeys{}).journal(15);
    for (auto _ : state)
        benchmark::DoNotOptimize(rtfSearchText(rtf));
    state.counters["entry_kb"] = rtf.size() / 1024.0;
}
BENCHMARK(BM_SearchTextOfEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return PageBench::runOnDataSet(argc, argv, [](const QString &appDir) {
        g_plainDir = appDir;
        g_photoDir = ensurePhotoCopy(g_plainDir);
        const BenchData::SetSize photos = BenchData::measure(g_photoDir);
        std::printf("photo copy: every July with a photo entry a day; %d month files, %.1f MB\n", photos.monthFiles,
                    photos.bytes / 1048576.0);
    });
}
