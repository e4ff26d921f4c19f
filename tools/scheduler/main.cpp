// dayvane-scheduler: shows the reminders that Dayvane hands over as jobs in
// the registry, as desktop notifications. Dayvane starts it (through the
// scheduler's name in the application directory, a link to this program) and
// puts it into the session's autostart; see doc/scheduler.md.
//
// Exit status: 0 done (also when another scheduler already runs), 2 error.

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QStringList>

#include "core/Language.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/QuitSignals.h"
#include "platform/registry/Registry.h"
#include "tools/scheduler/DesktopNotifier.h"
#include "tools/scheduler/SchedulerCore.h"
#include "tools/scheduler/SchedulerService.h"

namespace {

// The same numbers as the exit status stated in the usage text.
enum ExitCode { Done = 0, Failed = 2 };

QString tr(const char *text)
{
    return QCoreApplication::translate("dayvane-scheduler", text);
}

// Flushes at once, so each line appears immediately even when the stream goes to a pipe or a file.
void say(FILE *stream, const QString &text)
{
    std::fprintf(stream, "dayvane-scheduler: %s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

int fail(const QString &message)
{
    say(stderr, message);
    return Failed;
}

QString usage()
{
    return tr("Usage: dayvane-scheduler [--once] [--date YYYY-MM-DD] [--lang zh_TW|en]\n"
              "\n"
              "Shows Dayvane's reminders as desktop notifications on their dates.\n"
              "Without --once it keeps running: one scheduler a session, checking at\n"
              "its start, whenever the reminders change and when a day begins.\n"
              "\n"
              "  --once       check, show what is due and end\n"
              "  --date DATE  take DATE as today\n"
              "  --lang LANG  the language of its texts: zh_TW or en (else the system's)\n"
              "  --help       show this text\n"
              "  --version    show the version\n"
              "\n"
              "The reminders are read from $DAYVANE_REGISTRY_DIR, else from\n"
              "dayvane/registry in the user's configuration folder.\n"
              "Exit status: 0 done (also when a scheduler already runs), 2 error.\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(SchedulerProgram::kProgramName));
    QCoreApplication::setApplicationVersion(QStringLiteral(DAYVANE_VERSION));

    // The language is installed before the loop, so the usage text and error messages come out
    // translated. The loop rejects every argument except --help, -h, --version, --once and --date.
    QStringList args = app.arguments().mid(1);
    Language::install(Language::choose(Language::takeForced(args), std::nullopt, Language::systemLocaleName()));

    bool once = false;
    QDate date;
    // The first --help or --version found ends the program with status 0, whatever other arguments
    // come before or after it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage().toLocal8Bit().constData(), stdout);
            return Done;
        }
        if (a == QLatin1String("--version")) {
            std::printf("dayvane-scheduler %s\n", DAYVANE_VERSION);
            return Done;
        }
        if (a == QLatin1String("--once")) {
            once = true;
        } else if (a == QLatin1String("--date") || a.startsWith(QLatin1String("--date="))) {
            // Accepts both --date=TEXT and --date TEXT. A --date with nothing after it leaves the
            // text empty, which fails as an invalid date below.
            QString text;
            if (a.startsWith(QLatin1String("--date=")))
                text = a.mid(7);
            else if (i + 1 < args.size())
                text = args[++i];
            // Only ISO dates are accepted, such as 2001-03-05.
            date = QDate::fromString(text, Qt::ISODate);
            if (!date.isValid())
                return fail(tr("--date needs a date like 2001-03-05, not \"%1\".").arg(text));
        } else {
            return fail(tr("Unknown argument \"%1\". Try dayvane-scheduler --help.").arg(a));
        }
    }
    // Fixes the clock at 00:00 of the given date, so Clock::today gives that date for the checks.
    if (date.isValid())
        Clock::setFixedForTests(QDateTime(date, QTime(0, 0)));

    try {
        // Called only so that a registry folder that cannot be found fails here, before any lock
        // or bus connection.
        Registry::directory();
    } catch (const DayvaneError &error) {
        return fail(error.message());
    }

    // One scheduler a session; a --once check runs beside it, in turn.
    SessionLock running(QStringLiteral("run"));
    // A --once run does not take the "run" lock. A false result from tryLock with no error means
    // another scheduler holds the lock, which counts as done.
    if (!once && !running.tryLock()) {
        if (!running.error().isEmpty())
            return fail(running.error());
        say(stdout, tr("A scheduler already runs in this session."));
        return Done;
    }

    // Both modes need the session bus, because every reminder is shown through it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(tr("No D-Bus session bus, so no reminder can be shown: %1").arg(bus.lastError().message()));

    DesktopNotifier notifier(bus);
    // The checker holds notifier by reference; both live in main until it returns.
    JobChecker checker([&notifier](const QString &title, const QString &body,
                                   QString *error) { return notifier.show(title, body, error); },
                       [](const QString &line) { say(stderr, line); });

    if (once) {
        QString error;
        // Any error in the check, including a reminder that could not be shown, gives exit status
        // 2.
        return checkExclusively(checker, Clock::today(), &error) ? Done : Failed;
    }

    quitOnTerminationSignals(&app);
    // The service works inside app.exec's event loop, and the "run" lock stays held as long as
    // running lives, which is until main returns.
    SchedulerService service(checker);
    service.start();
    return app.exec();
}
