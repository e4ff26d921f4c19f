// Converter timings on a generated archive of the previous version: ten years
// of month files (1995 to 2004) with an entry every day, scrambled with an old
// password. Times the conversion in-process and the built dayconv on the
// command line, the way a user with a big archive runs it.
//
// Usage: convert_bench [lines-per-day] [runs]

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "core/diary/MonthFile.h"
#include "convert/DataConverter.h"
#include "convert/OldScramble.h"
#include "platform/registry/Registry.h"

namespace {

// The password that scrambles every line of the archive. main also stores it, scrambled with
// kPasswordKeyText, under Dayvane\Sys OnTop, and passes it to both converters.
const QByteArray kPassword = "bench pw";

// Writes one old month file per month from kFirstYear to kLastYear. Each day is a section keyed by
// its date with Cnt, Icon and linesPerDay scrambled LineNN values, all lines ending in CRLF.
void writeArchive(const QString &appDir, int linesPerDay)
{
    QDir().mkpath(appDir + "DATA");
    const QByteArray sentence = "Walked to the river after work; the water was high and brown.";
    for (int year = DataConverter::kFirstYear; year <= DataConverter::kLastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            QByteArray text;
            for (int day = 1; day <= QDate(year, month, 1).daysInMonth(); ++day) {
                text += '[' + DiaryDay(year, month, day).dateKey().toLatin1() + "]\r\n";
                // Icon cycles 0 to 6 with the day of the month; the 10th gets 3.
                text += "Cnt=" + QByteArray::number(linesPerDay) + "\r\nIcon=" + QByteArray::number(day % 7) + "\r\n";
                for (int i = 0; i < linesPerDay; ++i) {
                    // Every fifth line empty: a paragraph break.
                    const QByteArray line = (i % 5 == 4) ? QByteArray() : sentence;
                    // i = 4 gives Line04 holding the scrambled empty line; from i = 100 the key
                    // grows to Line100.
                    text += QString::asprintf("Line%02d=", i).toLatin1() + OldScramble::ScrambleText(kPassword, line)
                        + "\r\n";
                }
            }
            // The month and year are not padded: March 1998 is CAL31998.DAT, November 1998 is
            // CAL111998.DAT.
            QFile file(appDir + QString::asprintf("DATA/CAL%d%d.DAT", month, year));
            // A failed open or short write stops the program, so no timing runs on a partial
            // archive.
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                qFatal("cannot write the archive");
        }
    }
}

// Deletes the converter's output (DATA1 and calstore.dat) so each run starts from the old archive;
// DATA is kept.
void clearOutput(const QString &appDir)
{
    QDir(appDir + "DATA1").removeRecursively();
    QFile::remove(appDir + "calstore.dat");
}

// Takes v by value so sorting leaves the caller's list alone. An even count picks the upper
// middle: four values give index 2. runs is at least 1, so v is never empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text, so a bad, zero or negative argument becomes 1.
    const int linesPerDay = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString appDir = dir.path() + '/';
    // Set in this process before the registry write. systemEnvironment below picks it up, so
    // dayconv gets it too.
    qputenv("DAYVANE_REGISTRY_DIR", QFile::encodeName(dir.path() + "/registry"));
    Registry::writeValue(RegistryRoot::CurrentUser, "Dayvane\\Sys", "OnTop",
                         OldScramble::ScrambleText(OldScramble::kPasswordKeyText, kPassword));
    writeArchive(appDir, linesPerDay);
    // These counts are fixed text, not counted from the files written.
    std::printf("archive: 120 old month files, 3653 days, %d line(s) a day\n", linesPerDay);

    std::vector<double> inProcess;
    int carried = 0;
    for (int r = 0; r < runs; ++r) {
        clearOutput(appDir);
        DataConverter converter(appDir, converterFont());
        QElapsedTimer timer;
        timer.start();
        // The timer covers convert() only, not building the converter.
        if (converter.convert(QString::fromLatin1(kPassword)) != DataConverter::Outcome::Converted)
            qFatal("conversion refused");
        inProcess.push_back(timer.nsecsElapsed() / 1e6);
        // Only the last run's count is printed.
        carried = converter.report().daysCarried;
    }
    std::printf("in-process conversion: median %.1f ms over %d runs (%d days carried)\n", median(inProcess), runs,
                carried);

    std::vector<double> commandLine;
    for (int r = 0; r < runs; ++r) {
        clearOutput(appDir);
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        QElapsedTimer timer;
        timer.start();
        // This timing includes the process start, unlike the in-process one.
        process.start(QStringLiteral(DAYCONV_PATH),
                      {"--password", QString::fromLatin1(kPassword), "--dir", dir.path()});
        // Waits at most 600000 ms, ten minutes; a timeout or nonzero exit aborts with dayconv's
        // stderr.
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            qFatal("dayconv failed: %s", process.readAllStandardError().constData());
        commandLine.push_back(timer.nsecsElapsed() / 1e6);
        // Only the first run's output is shown.
        if (r == 0)
            std::printf("dayconv says: %s", process.readAllStandardOutput().constData());
    }
    std::printf("dayconv --password P --dir D: median %.1f ms over %d runs (whole process)\n", median(commandLine),
                runs);
    return 0;
}
