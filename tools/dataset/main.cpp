// dayvane-dataset DIR --years N --start-year Y [--password P | --password-stdin] [--entry-size BYTES |
//                 --text-chars N] [--rednotebook DIR]
//
// Writes a generated diary into the application directory DIR for
// measurements: DIR/DATA1 gets a month file for every month of the years
// Y .. Y+N-1 with an entry every day (about BYTES of formatted RTF, 2048 when
// not given), and DIR/calstore.dat the stored password ("System"/"Handle"),
// as after a password change: the folder opens in the application and in
// dayvane-records. With a password the month files are scrambled with its
// key. The output depends on the options only.
//
// No password option means no password: nothing is asked, the folder is new.
// Exit status: 0 done, 2 error.

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

#include "platform/Errors.h"
#include "platform/LocalNames.h"
#include "platform/PasswordInput.h"
#include "tools/dataset/Dataset.h"

namespace {

const char kUsage[] = "usage: dayvane-dataset DIR --years N --start-year Y [--password P | --password-stdin]\n"
                      "                       [--entry-size BYTES | --text-chars N] [--rednotebook DIR]\n"
                      "\n"
                      "Writes a generated diary into the application directory DIR (calstore.dat and\n"
                      "DATA1). --password P scrambles it with the key of P; other users of the machine\n"
                      "can see P in the process list. --password-stdin reads the password from the\n"
                      "first line of standard input instead. Without either there is no password.\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "dayvane-dataset: %s\n", message.toUtf8().constData());
    return 2;
}

bool toNumber(const QByteArray &text, int min, int max, int &value)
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
    // The bytes as given: Qt's decoded arguments would turn a name that is not
    // UTF-8 into the name of another folder.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    Dataset::Options options;
    bool haveYears = false, haveStart = false, haveDir = false;
    PasswordInput::Source passwords = PasswordInput::Source::given(QByteArray());
    bool passwordOption = false;
    QByteArray dir;
    for (int i = 0; i < args.size(); ++i) {
        const QByteArray &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--years" && hasValue) {
            if (!toNumber(args[++i], 1, 500, options.years))
                return usage();
            haveYears = true;
        } else if (arg == "--start-year" && hasValue) {
            if (!toNumber(args[++i], 1, 9999, options.startYear))
                return usage();
            haveStart = true;
        } else if (arg == "--password" && hasValue && !passwordOption) {
            passwords = PasswordInput::Source::given(args[++i]);
            passwordOption = true;
        } else if (arg == "--password-stdin" && !passwordOption) {
            passwords = PasswordInput::Source::lines(stdin);
            passwordOption = true;
        } else if (arg == "--text-chars" && hasValue) {
            if (!toNumber(args[++i], 1, 1 << 24, options.textChars))
                return usage();
        } else if (arg == "--rednotebook" && hasValue) {
            options.rednotebookDir = LocalNames::decode(args[++i]);
        } else if (arg == "--entry-size" && hasValue) {
            if (!toNumber(args[++i], 1, 1 << 24, options.entrySize))
                return usage();
        } else if (!arg.startsWith("--") && !haveDir) {
            dir = arg;
            haveDir = true;
        } else {
            return usage();
        }
    }
    if (dir.isEmpty() || !haveYears || !haveStart || options.startYear + options.years - 1 > 9999)
        return usage();

    try {
        options.appDir = LocalNames::decode(dir);
        if (!options.appDir.endsWith(QLatin1Char('/')))
            options.appDir += QLatin1Char('/');
        const QByteArray password = passwords.next(QString());
        options.password = QString::fromUtf8(password);
        // The application compares the UTF-8 of what is typed: other bytes
        // could never be typed at its gate.
        if (options.password.toUtf8() != password)
            return fail(QCoreApplication::translate("dayvane-dataset", "The password is not valid UTF-8."));

        QElapsedTimer timer;
        timer.start();
        const Dataset::Summary summary = Dataset::generate(options);
        std::printf("%d months, %d entries, %lld bytes of RTF, %lld bytes of month files, %.1f s\n", summary.months,
                    summary.entries, static_cast<long long>(summary.rtfBytes),
                    static_cast<long long>(summary.fileBytes), timer.elapsed() / 1000.0);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    return 0;
}
