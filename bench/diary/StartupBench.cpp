// Start-up of the real program on the 20-year data set: the time from starting
// dayvane until its window is shown, its first activation has loaded the
// calendar's month and day, and the events that queued have run; and the
// program's resident memory at that moment. Targets: under 0.3 s and 80 MB.
//
// dayvane is run with DAYVANE_QUIT_AFTER_START (it then prints its memory and
// closes itself), on the offscreen platform, opened on a day of the data set.
//
// diary_startup_bench [RUNS]   (default 7; one warm-up run comes first)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

#include "bench/diary/BenchData.h"

namespace {

struct Run {
    double seconds = 0;
    double rssMb = 0;
    double peakMb = 0;
};

bool runOnce(const QString &appDir, Run &run)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DAYVANE_DIR"), appDir);
    env.insert(QStringLiteral("DAYVANE_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(DAYVANE_PROGRAM), {QStringLiteral("06152010")});
    QByteArray out;
    while (!out.contains("dayvane-ready")) {
        if (!process.waitForReadyRead(20000))
            return false;
        out += process.readAllStandardOutput();
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    process.waitForFinished(20000);
    static const QRegularExpression pattern(QStringLiteral("VmRSS (\\d+) kB VmHWM (\\d+) kB"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(out));
    if (match.hasMatch()) {
        run.rssMb = match.captured(1).toDouble() / 1024.0;
        run.peakMb = match.captured(2).toDouble() / 1024.0;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString appDir = BenchData::ensure(BenchData::location());
    BenchData::printSize(appDir);

    Run warmUp;
    if (!runOnce(appDir, warmUp)) {
        std::fprintf(stderr, "dayvane did not report its start\n");
        return 1;
    }
    QList<Run> results;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!runOnce(appDir, run)) {
            std::fprintf(stderr, "dayvane did not report its start\n");
            return 1;
        }
        results << run;
    }
    std::sort(results.begin(), results.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    const Run &median = results[results.size() / 2];
    double peak = 0;
    for (const Run &r : results)
        peak = std::max(peak, r.peakMb);
    std::printf("start to a shown, usable window (%lld runs): min %.3f s, median %.3f s, max %.3f s\n",
                static_cast<long long>(results.size()), results.first().seconds, median.seconds,
                results.last().seconds);
    std::printf("resident memory then: VmRSS %.1f MB (median run), VmHWM at most %.1f MB\n", median.rssMb, peak);
    return 0;
}
