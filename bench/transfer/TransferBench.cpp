// Import and export timings on 20 years of diary (7,305 days, 2001 to 2020):
// a RedNotebook data folder read and imported into an empty diary, a second
// import of the same folder (everything recognised, nothing written), and the
// JSON export of the imported diary.
//
// Usage: transfer_bench [runs] [REDNOTEBOOK-FOLDER]
// Without a folder, one is generated: a paragraph or three a day with
// txt2tags marks, a list every few days, some Chinese, categories. A folder
// made by `dayvane-dataset --rednotebook DIR` may be given instead.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/diary/MonthFile.h"
#include "transfer/DiaryExport.h"
#include "transfer/DiaryImport.h"
#include "transfer/SourceReaders.h"

namespace {

void writeRedNotebook(const QString &folder)
{
    QDir().mkpath(folder);
    const QByteArray sentences[] = {
        "Walked to the **river** after work; the water was //high and brown//.",
        "Met __Anna__ for coffee, talked about the --old-- new plans for the garden.",
        "今天天氣很好，我們去了公園散步。**很開心**。",
        "Read [the article https://example.com/a] about bread, then baked two loaves.",
    };
    for (int year = 2001; year <= 2020; ++year) {
        for (int month = 1; month <= 12; ++month) {
            QByteArray text;
            for (int day = 1; day <= QDate(year, month, 1).daysInMonth(); ++day) {
                text += QByteArray::number(day) + ":\n  text: |-\n";
                if (day % 10 == 1)
                    text += "    = A heading =\n";
                for (int i = 0; i < 1 + day % 3; ++i)
                    text += "    " + sentences[(day + i) % 4] + ' ' + sentences[(day + i + 1) % 4] + '\n';
                if (day % 4 == 0)
                    text += "    - first item\n    - second item\n      - nested item\n";
                if (day % 5 == 0)
                    text += "  Tags: {work: null, home: null}\n";
            }
            QFile out(QStringLiteral("%1/%2-%3.txt").arg(folder).arg(year).arg(month, 2, 10, QLatin1Char('0')));
            if (out.open(QIODevice::WriteOnly))
                out.write(text);
        }
    }
}

QString emptyDiary(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/DATA1"));
    QFile(dir + QStringLiteral("/calstore.dat")).open(QIODevice::WriteOnly);
    return dir + u'/';
}

// CPU time of the process in ms: on a shared machine wall times swing
// several-fold, CPU times much less.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir work;
    QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : work.filePath(QStringLiteral("rednotebook"));
    if (argc <= 2)
        writeRedNotebook(source);

    std::vector<double> readTimes, importTimes, againTimes, exportTimes;
    std::vector<double> readCpu, importCpu, againCpu, exportCpu;
    int days = 0;
    qint64 jsonBytes = 0;
    for (int run = 0; run < runs; ++run) {
        const QString appDir = emptyDiary(work.filePath(QStringLiteral("diary%1").arg(run)));
        QElapsedTimer t;
        t.start();
        double c = cpuMs();
        const Transfer::SourceData data = Transfer::readRedNotebook(source);
        readTimes.push_back(t.nsecsElapsed() / 1e6);
        readCpu.push_back(cpuMs() - c);
        t.restart();
        c = cpuMs();
        const Transfer::ImportSummary summary = Transfer::importDiary(data, appDir, DataKeys());
        importTimes.push_back(t.nsecsElapsed() / 1e6);
        importCpu.push_back(cpuMs() - c);
        days = summary.daysNew;
        t.restart();
        c = cpuMs();
        const Transfer::SourceData again = Transfer::readRedNotebook(source);
        const Transfer::ImportSummary none = Transfer::importDiary(again, appDir, DataKeys());
        againTimes.push_back(t.nsecsElapsed() / 1e6);
        againCpu.push_back(cpuMs() - c);
        if (none.entriesAdded != 0)
            std::fprintf(stderr, "a second import added %d entries\n", none.entriesAdded);
        t.restart();
        c = cpuMs();
        jsonBytes = Transfer::diaryJson(appDir, DataKeys()).size();
        exportTimes.push_back(t.nsecsElapsed() / 1e6);
        exportCpu.push_back(cpuMs() - c);
        QDir(appDir).removeRecursively();
    }
    std::printf("RedNotebook, %d days, medians of %d runs (wall / CPU):\n", days, runs);
    std::printf("  read (YAML, txt2tags, documents)      %8.1f / %8.1f ms\n", median(readTimes), median(readCpu));
    std::printf("  import into an empty diary            %8.1f / %8.1f ms\n", median(importTimes), median(importCpu));
    std::printf("  read + import, together               %8.1f / %8.1f ms (target 2000)\n",
                median(readTimes) + median(importTimes), median(readCpu) + median(importCpu));
    std::printf("  the same again (recognised, no write) %8.1f / %8.1f ms\n", median(againTimes), median(againCpu));
    std::printf("  JSON export (%lld bytes)           %8.1f / %8.1f ms (target 1000)\n",
                static_cast<long long>(jsonBytes), median(exportTimes), median(exportCpu));
    return 0;
}
