// dayvane-scheduler against a private session bus (dbus-daemon --session)
// on which a fake notification service records what it is asked to show.
// The clock is fixed: the checker is given its day, the program --date.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "core/DateText.h"
#include "core/setup/SchedulerJobs.h"
#include "platform/registry/Registry.h"
#include "tools/scheduler/DesktopNotifier.h"
#include "tools/scheduler/SchedulerCore.h"

namespace {

// The fixed day of every check. Its day of month, 5, is what the tests expect under Sys/Day, and
// the program runs get the same day as --date 2001-03-05.
const QDate kToday(2001, 3, 5);

QString schedulerPath()
{
    // DAYVANE_BIN_DIR is a string literal pasted in at build time, so the path is fixed when the
    // test is compiled.
    return QStringLiteral(DAYVANE_BIN_DIR "/dayvane-scheduler");
}

// The private bus and the fake service, shared by the whole suite.
struct PrivateSession {
    // Holds shown.jsonl. As the first member it is destroyed last, after the destructor has killed
    // both processes that use it.
    QTemporaryDir dir;
    // Started with --nofork so the daemon stays this QProcess's child and can be killed in the
    // destructor.
    QProcess daemon;
    QProcess fake;
    // The address the daemon printed. start() also exports it as DBUS_SESSION_BUS_ADDRESS, which
    // the fake and every scheduler started later inherit.
    QString address;
    // The fake appends one JSON line per notification here. SetUp deletes it, so shown() sees only
    // the current test's notifications.
    QString shownFile;
    QString failure; // why the session could not be set up

    // Returns false with failure set instead of asserting, because SetUpTestSuite ignores the
    // result and each SetUp reports the failure instead.
    bool start()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(10000))
            return fail("dbus-daemon cannot be started (scripts/deps.sh installs it)");
        // Waits until a whole line is buffered. The loop also ends when ten seconds pass with no
        // new output, and then the empty read below is reported.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) { }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        if (address.isEmpty())
            return fail("dbus-daemon printed no address");
        // Set before the fake starts, since a QProcess without its own environment takes the
        // current one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        shownFile = dir.filePath(QStringLiteral("shown.jsonl"));
        // FAKE_NOTIFICATIONS is a build-time path; the argument names the file the fake writes to.
        fake.start(QStringLiteral(FAKE_NOTIFICATIONS), {shownFile});
        while (!fake.canReadLine() && fake.waitForReadyRead(10000)) { }
        // The fake prints "ready" only after it owns the notification name, so once this passes, a
        // notification sent on the bus reaches it. If the fake never started, readLine returns
        // nothing and this fails too.
        if (fake.readLine().trimmed() != "ready")
            return fail("the fake notification service did not start");
        return true;
    }

    // Returns false so start() can end with a single return fail(...).
    bool fail(const char *why)
    {
        failure = QString::fromLatin1(why);
        return false;
    }

    ~PrivateSession()
    {
        // The fake goes first, while the bus it is on still runs. Each kill is waited for so no
        // process outlives the suite.
        for (QProcess *p : {&fake, &daemon}) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
};

// Created in SetUpTestSuite and deleted in TearDownTestSuite; every helper reads through it in
// between.
PrivateSession *g_session = nullptr;

// Brace order is date, cmd, hold, del. {kToday, "!x", false, false} is a job not held and kept
// after it shows, while {kToday, "!x"} is deleted after it shows.
struct JobSpec {
    QDate date;
    QByteArray cmd;
    bool hold = false;
    bool del = true;
};

// A job as Dayvane writes it.
void writeJob(int number, const JobSpec &spec)
{
    SchedulerJob job;
    // The same description AJobShowsOnlyOnceWrittenWhole writes value by value, derived from the
    // date.
    job.Desc = SchedulerKeys::eventDescription(DiaryDay::fromQDate(spec.date));
    job.Cmd = spec.cmd;
    job.hr = "A";
    job.Days = "0000000";
    job.Month = quint16(spec.date.month());
    job.Day = quint16(spec.date.day());
    job.Year = quint16(spec.date.year());
    job.Hold = spec.hold;
    job.Del = spec.del;
    WriteJob(number, job);
}

// A missing file gives an empty list, which is how a test with nothing shown ends, since SetUp
// deletes the file. Empty pieces, such as the one after the final newline, are skipped.
QList<QJsonObject> shown()
{
    QList<QJsonObject> result;
    QFile file(g_session->shownFile);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    return result;
}

// Waits (without asserting any time) for something another process does.
bool eventually(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms for up to 60 s. A timeout returns false, and callers wrap the call in
    // EXPECT_TRUE.
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool jobExists(int number)
{
    // Looks at the job's key itself, as the Deleted cases need to see the whole section gone
    // rather than read empty values.
    return Registry::keyExists(RegistryRoot::LocalMachine,
                               QString::fromLatin1(SchedulerKeys::kKeyPath) + QLatin1Char('\\')
                                   + SchedulerKeys::jobSection(number));
}

class SchedulerTest : public ::testing::Test {
protected:
    // The result of start() is ignored here. Failure is checked in each SetUp, so every test fails
    // with the reason.
    static void SetUpTestSuite()
    {
        g_session = new PrivateSession;
        g_session->start();
    }
    static void TearDownTestSuite()
    {
        // The destructor kills the fake and the daemon.
        delete g_session;
        g_session = nullptr;
    }

    void SetUp() override
    {
        // JobsShowOnTheirDatesOnce also calls SetUp by hand between its cases, so everything here
        // must work when run again.
        ASSERT_TRUE(g_session->failure.isEmpty()) << g_session->failure.toStdString();
        const QString dir = qEnvironmentVariable("DAYVANE_REGISTRY_DIR");
        ASSERT_FALSE(dir.isEmpty());
        // The registry's files are removed and its cache dropped afterwards, so no job or Sys
        // value from an earlier test or case is read back.
        QDir(dir).removeRecursively();
        Registry::dropCache();
        QFile::remove(g_session->shownFile);
    }

    JobChecker checker(const QDBusConnection &bus)
    {
        // The bus is captured by value. The logger captures this, so a checker must not outlive
        // its test.
        return JobChecker([bus](const QString &title, const QString &body,
                                QString *error) { return DesktopNotifier(bus).show(title, body, error); },
                          [this](const QString &line) { log.append(line); });
    }

    static QDBusConnection privateBus()
    {
        // Qt returns the existing connection when the name "scheduler-test" is already connected,
        // so all tests share one connection to the private bus.
        return QDBusConnection::connectToBus(g_session->address, QStringLiteral("scheduler-test"));
    }

    QStringList log;
};

// Each job alone, checked twice on kToday: what shows, and what becomes of
// the job. Nothing shows a second time.
TEST_F(SchedulerTest, JobsShowOnTheirDatesOnce)
{
    // Deleted means the job's key is gone. Marked means Cmd is kept and Log is written. Untouched
    // means Cmd is kept and Log is still empty.
    enum After { Deleted, Marked, Untouched };
    QTemporaryDir scratch;
    // The "not a message" case asks to create this file; the last check proves the command was
    // never run.
    const QString victim = scratch.filePath(QStringLiteral("ran"));
    struct Case {
        const char *name;
        JobSpec job;
        bool shows;
        bool late;
        After after;
        QString bodyHas;
    } cases[] = {
        {"due today, deleted", {kToday, "!call home"}, true, false, Deleted, QStringLiteral("call home")},
        {"due today, kept", {kToday, "!call home", false, false}, true, false, Marked, QStringLiteral("call home")},
        {"not yet due", {kToday.addDays(1), "!tomorrow"}, false, false, Untouched, {}},
        {"held", {kToday, "!wait", true, true}, false, false, Untouched, {}},
        {"missed, shown late", {QDate(2001, 2, 27), "!missed it"}, true, true, Deleted, QStringLiteral("missed it")},
        {"missed, kept",
         {QDate(2000, 12, 31), "!last year", false, false},
         true,
         true,
         Marked,
         QStringLiteral("last year")},
        {"not a message", {kToday, "touch " + QFile::encodeName(victim)}, false, false, Marked, {}},
        {"markup shows as typed", {kToday, "!a <b> & c"}, true, false, Deleted, QStringLiteral("a &lt;b&gt; &amp; c")},
        {"UTF-8 message",
         {kToday, QStringLiteral("!打電話回家").toUtf8()},
         true,
         false,
         Deleted,
         QStringLiteral("打電話回家")},
    };
    const QDBusConnection bus = privateBus();
    ASSERT_TRUE(bus.isConnected());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the registry and the shown file between cases, so every case can use job 7.
        SetUp();
        const int number = 7;
        writeJob(number, c.job);
        JobChecker check = checker(bus);
        const CheckReport first = check.check(kToday);
        // The second check on the same day must show nothing: each shown job is either deleted or
        // has its Log marked.
        const CheckReport second = check.check(kToday);
        EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(u'\n').toStdString();
        EXPECT_TRUE(second.shown.isEmpty());
        EXPECT_EQ(first.shown.contains(number), c.shows);
        EXPECT_EQ(first.late.contains(number), c.late);
        // The check records the day of month of the date it ran for, here 5.
        EXPECT_EQ(ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")), 5);

        const QList<QJsonObject> notes = shown();
        // An ASSERT ends the whole test, so a wrong count stops the remaining cases.
        ASSERT_EQ(notes.size(), c.shows ? 1 : 0);
        if (c.shows) {
            const QJsonObject n = notes.first();
            EXPECT_EQ(n[QStringLiteral("summary")].toString(), QStringLiteral("Dayvane"));
            EXPECT_EQ(n[QStringLiteral("app")].toString(), QStringLiteral("Dayvane"));
            EXPECT_EQ(n[QStringLiteral("timeout")].toInt(), 0); // stays until closed
            const QString body = n[QStringLiteral("body")].toString();
            EXPECT_TRUE(body.contains(c.bodyHas)) << body.toStdString();
            // The date the reminder was for, also when shown late.
            EXPECT_TRUE(body.contains(DateText::shortDate(c.job.date))) << body.toStdString();
        }

        // After a deletion these values are not looked at; only jobExists decides that case.
        SchedulerJob after;
        ReadJob(number, after);
        switch (c.after) {
        case Deleted: EXPECT_FALSE(jobExists(number)); break;
        case Marked:
            EXPECT_EQ(after.Cmd, c.job.cmd);
            EXPECT_FALSE(after.Log.isEmpty());
            break;
        case Untouched:
            EXPECT_EQ(after.Cmd, c.job.cmd);
            EXPECT_TRUE(after.Log.isEmpty());
            break;
        }
    }
    EXPECT_FALSE(QFile::exists(victim)) << "a command that is not a message was run";
}

// Dayvane writes Log empty when the user sets a reminder again, so a kept
// job set anew for the same date shows again, with the new text.
TEST_F(SchedulerTest, AReminderSetAgainShowsAgain)
{
    const QDBusConnection bus = privateBus();
    JobChecker check = checker(bus);
    // Kept job 0 shows and gets its Log marked. It is then written anew with an empty Log and
    // shows again.
    writeJob(0, {kToday, "!first", false, false});
    check.check(kToday);
    writeJob(0, {kToday, "!second", false, false});
    check.check(kToday);
    const QList<QJsonObject> notes = shown();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[1][QStringLiteral("body")].toString().contains(QStringLiteral("second")));
}

// Dayvane writes a job value by value; a check in between shows nothing and
// marks nothing, and the job shows once it is whole. A job shown while its
// Del was 0 goes once Del is set.
TEST_F(SchedulerTest, AJobShowsOnlyOnceWrittenWhole)
{
    JobChecker check = checker(privateBus());
    const QString section = SchedulerKeys::jobSection(1);
    WriteSchedulerString(section, QStringLiteral("Desc"), SchedulerKeys::eventDescription(DiaryDay(2001, 3, 5)));
    WriteSchedulerString(section, QStringLiteral("Cmd"), "!call home");
    // Only Desc and Cmd exist so far.
    EXPECT_TRUE(check.check(kToday).shown.isEmpty()); // no date yet
    WriteSchedulerInteger(section, QStringLiteral("Day"), 5);
    WriteSchedulerInteger(section, QStringLiteral("Month"), 3);
    WriteSchedulerInteger(section, QStringLiteral("Year"), 2001);
    WriteSchedulerInteger(section, QStringLiteral("Hold"), 0);
    EXPECT_TRUE(check.check(kToday).shown.isEmpty()); // no Del yet
    // The partial job was not marked either, so it can still show once whole.
    EXPECT_TRUE(ReadSchedulerString(section, QStringLiteral("Log")).isEmpty());
    WriteSchedulerInteger(section, QStringLiteral("Del"), 0);
    // With Del 0 the job shows and stays.
    EXPECT_EQ(check.check(kToday).shown, QList<int>{1});
    EXPECT_TRUE(jobExists(1));

    // Setting Del on a job already shown removes it without a second notification.
    WriteSchedulerInteger(section, QStringLiteral("Del"), 1);
    EXPECT_TRUE(check.check(kToday).shown.isEmpty());
    EXPECT_FALSE(jobExists(1));
    EXPECT_EQ(shown().size(), 1);
}

// Without the notification service the job stays due and shows once the
// service answers.
TEST_F(SchedulerTest, AReminderThatCannotBeShownStaysDue)
{
    writeJob(2, {kToday, "!call home"});
    // A bus address with no daemon behind it gives a connection that is not connected, so every
    // show fails.
    JobChecker offline =
        checker(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
    const CheckReport failed = offline.check(kToday);
    // There is one error for the one due job, which stays unmarked and in place.
    EXPECT_EQ(failed.errors.size(), 1);
    EXPECT_TRUE(failed.shown.isEmpty());
    EXPECT_TRUE(jobExists(2));

    // A new checker on the private bus finds the job still due.
    const CheckReport retried = checker(privateBus()).check(kToday);
    EXPECT_EQ(retried.shown, QList<int>{2});
    EXPECT_EQ(shown().size(), 1);
}

struct ProgramRun {
    // Stays -1 when the program does not finish within two minutes or ends by a crash.
    int exitCode = -1;
    QByteArray out, err;
};

ProgramRun runScheduler(const QStringList &args,
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(schedulerPath(), args);
    ProgramRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST_F(SchedulerTest, OnceShowsWhatIsDueAndEnds)
{
    writeJob(0, {kToday, "!call home"});
    // Due tomorrow, so it must outlive this run.
    writeJob(1, {kToday.addDays(1), "!not yet"});
    const ProgramRun r =
        runScheduler({QStringLiteral("--once"), QStringLiteral("--date"), QStringLiteral("2001-03-05")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first()[QStringLiteral("body")].toString().contains(QStringLiteral("call home")));
    EXPECT_FALSE(jobExists(0));
    EXPECT_TRUE(jobExists(1));
    EXPECT_EQ(ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")), 5);
}

TEST_F(SchedulerTest, WithoutASessionBusItSaysSoAndExits2)
{
    writeJob(0, {kToday, "!call home"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // Both --once and the running mode, given no arguments, must fail the same way and leave job 0
    // alone.
    for (const QStringList &args : {QStringList{QStringLiteral("--once")}, QStringList{}}) {
        const ProgramRun r = runScheduler(args, env);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("session bus")) << r.err.toStdString();
    }
    EXPECT_TRUE(jobExists(0));
}

// The running scheduler: one a session, a job written while it runs shows
// at once, and SIGTERM ends it cleanly.
TEST_F(SchedulerTest, RunningSchedulerWatchesTheJobsAndEndsOnSigterm)
{
    QProcess running;
    running.start(schedulerPath(), {QStringLiteral("--date"), QStringLiteral("2001-03-05")});
    ASSERT_TRUE(running.waitForStarted(30000));
    // Its first check notes the day.
    ASSERT_TRUE(eventually([] { return ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")) == 5; }));

    // A second instance with the same day ends with 0 and leaves the first one running.
    const ProgramRun second = runScheduler({QStringLiteral("--date"), QStringLiteral("2001-03-05")});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(running.state(), QProcess::Running);

    // Shows without a restart, and is then deleted as its Del is set.
    writeJob(4, {kToday, "!written while running"});
    EXPECT_TRUE(eventually([] { return shown().size() == 1; }));
    EXPECT_TRUE(eventually([] { return !jobExists(4); }));
    // Neither of these may show: one is due in two days and the other is held. The final count of
    // one proves it.
    writeJob(5, {kToday.addDays(2), "!later"});
    writeJob(6, {kToday, "!held", true});
    EXPECT_TRUE(eventually([] { return jobExists(6); }));

    ::kill(pid_t(running.processId()), SIGTERM);
    // A SIGTERM that the program handles ends it normally with code 0. Ended by the signal itself,
    // the status would be a crash.
    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
    EXPECT_EQ(shown().size(), 1);
}

} // namespace

// The QCoreApplication must exist before any QProcess or D-Bus use in the tests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
