// dayvane-dataset DIR --years N --start-year Y [--password P] [--entry-size BYTES]
//
// Writes a generated diary into the application directory DIR for
// measurements: DIR/DATA1 gets a month file for every month of the years
// Y .. Y+N-1 with an entry every day (about BYTES of formatted RTF, 2048 when
// not given). With a password the month files are scrambled with its key and
// DIR/calstore.dat holds the key as "System"/"Handle", as after a password
// change. The output depends on the options only.

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

#include "Dataset.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: dayvane-dataset DIR --years N --start-year Y [--password P] [--entry-size BYTES]\n");
    return 2;
}

bool toNumber(const QString &text, int min, int max, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= min && value <= max;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    Dataset::Options options;
    bool haveYears = false, haveStart = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--years") && hasValue) {
            if (!toNumber(args[++i], 1, 500, options.years))
                return usage();
            haveYears = true;
        } else if (arg == QLatin1String("--start-year") && hasValue) {
            if (!toNumber(args[++i], 1, 9999, options.startYear))
                return usage();
            haveStart = true;
        } else if (arg == QLatin1String("--password") && hasValue) {
            options.password = args[++i];
        } else if (arg == QLatin1String("--entry-size") && hasValue) {
            if (!toNumber(args[++i], 1, 1 << 24, options.entrySize))
                return usage();
        } else if (!arg.startsWith(QLatin1String("--")) && options.appDir.isEmpty()) {
            options.appDir = arg;
        } else {
            return usage();
        }
    }
    if (options.appDir.isEmpty() || !haveYears || !haveStart || options.startYear + options.years - 1 > 9999)
        return usage();
    if (!options.appDir.endsWith(QLatin1Char('/')))
        options.appDir += QLatin1Char('/');

    try {
        QElapsedTimer timer;
        timer.start();
        const Dataset::Summary summary = Dataset::generate(options);
        std::printf("%d months, %d entries, %lld bytes of RTF, %lld bytes of month files, %.1f s\n",
                    summary.months, summary.entries, static_cast<long long>(summary.rtfBytes),
                    static_cast<long long>(summary.fileBytes), timer.elapsed() / 1000.0);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "dayvane-dataset: %s\n", error.what());
        return 1;
    }
    return 0;
}
