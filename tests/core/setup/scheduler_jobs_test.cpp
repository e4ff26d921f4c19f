// Scheduler jobs in the registry and the decision when the scheduler program
// is started, against a scratch registry directory. The autostart entries and
// the process start are recorded by a fake environment, so nothing is started.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "core/setup/SchedulerJobs.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/registry/Registry.h"
#include "platform/xdg/AutostartEntry.h"

namespace {

// Autostart entries and starts, recorded instead of made.
struct FakeSession {
    // Keyed by entry name only; jobs' start decisions look at the key alone, so a one-element
    // list, as schedulerStart stores, still counts as an entry.
    QMap<QString, QStringList> entries; // name -> program, description, working directory
    QList<QStringList> starts;          // program, working directory

    // Each lambda captures this, so the records land in this FakeSession; a scheduler given the
    // Environment must not outlive it. init assigns a new FakeSession in place, so the captured
    // address stays the same.
    ReminderScheduler::Environment environment()
    {
        ReminderScheduler::Environment env;
        env.entryExists = [this](const QString &name) { return entries.contains(name); };
        env.writeEntry = [this](const QString &name, const QString &program, const QString &description,
                                const QString &dir) {
            entries[name] = {program, description, dir};
        };
        // True only when an entry of that name was there to remove.
        env.removeEntry = [this](const QString &name) { return entries.remove(name) > 0; };
        // Records the start and always reports success, so no test here sees a failed start.
        env.startProgram = [this](const QString &program, const QString &dir) {
            starts.append({program, dir});
            return true;
        };
        return env;
    }
};

// Opens, without creating, the job's key; jobSection(0) yields "Job000", so tests use isOpen() to
// see whether a job was ever written.
RegistryKey jobKey(int number)
{
    return RegistryKey::open(RegistryRoot::LocalMachine,
                             QStringLiteral("Software\\Brellin\\Skivern\\") + SchedulerKeys::jobSection(number));
}

} // namespace

class SchedulerTest : public QObject {
    Q_OBJECT

private:
    // A fresh scratch directory per test, reached through DAYVANE_REGISTRY_DIR; m_config likewise
    // stands in for XDG_CONFIG_HOME.
    std::unique_ptr<QTemporaryDir> m_registry;
    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_config;
    FakeSession m_session;

    // Ends in '/' so file names can be appended directly; comparisons with the directory itself
    // use m_appDir->path(), which has no slash.
    QString appDir() const { return m_appDir->path() + QLatin1Char('/'); }
    // Only makes SKIVERN.EXE exist, without execute permission; schedulerStart still expects a
    // start with this file, and installSchedulerProgram leaves such a non-link file alone.
    void installScheduler()
    {
        QFile program(appDir() + QStringLiteral("SKIVERN.EXE"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
    }

private slots:
    // The variables are set before dropCache so no registry state read from the previous test's
    // directory survives. The fixed day, 15 June, is what the "15" and "14" rows of
    // schedulerStart_data are measured against.
    void init()
    {
        m_registry = std::make_unique<QTemporaryDir>();
        m_appDir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("DAYVANE_REGISTRY_DIR", QFile::encodeName(m_registry->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        Registry::dropCache();
        m_session = FakeSession();
        Clock::setFixedForTests(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    }

    // Hands the clock a null QDateTime and drops the cache again, so nothing read from this test's
    // scratch registry carries over.
    void cleanup()
    {
        Clock::setFixedForTests(QDateTime());
        Registry::dropCache();
    }

    // Month, day and year are joined unpadded: 3, 5, 2001 give "352001". The message is stored
    // behind "!", the hour as "A", seven zero days, Hold "0" and Del "1".
    void jobWrittenWithEveryValue()
    {
        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("call home"), DiaryDay(2001, 3, 5)), 0);

        const RegistryKey key = jobKey(0);
        QVERIFY(key.isOpen());
        QCOMPARE(key.path(), QStringLiteral("Software\\Brellin\\Skivern\\Job000"));
        // The order of names is compared too, so the writer's order of values is part of what is
        // checked.
        const QStringList order{"Desc", "Cmd", "Days", "mn", "hr", "Log", "Day", "Month", "Year", "Hold", "Del"};
        QCOMPARE(key.valueNames(), order);
        const QList<QByteArray> expected{
            "DayvaneEvent - 352001", "!call home", "0000000", "", "A", "", "5", "3", "2001", "0", "1"};
        for (int i = 0; i < order.size(); ++i) {
            const auto value = key.value(order[i]);
            QVERIFY2(value.has_value(), qPrintable(order[i]));
            QCOMPARE(*value, expected[i]);
        }

        // Reading back turns the numeric strings into quint16 fields and "0"/"1" into bools.
        SchedulerJob job;
        ReadJob(0, job);
        QCOMPARE(job.Desc, QByteArray("DayvaneEvent - 352001"));
        QCOMPARE(job.Cmd, QByteArray("!call home"));
        QCOMPARE(job.hr, QByteArray("A"));
        QCOMPARE(job.Days, QByteArray("0000000"));
        QCOMPARE(job.Month, quint16(3));
        QCOMPARE(job.Day, quint16(5));
        QCOMPARE(job.Year, quint16(2001));
        QCOMPARE(job.Hold, false);
        QCOMPARE(job.Del, true);
    }

    // Blanks at both ends, quotes, a backslash and a percent sign must reach Cmd as the message's
    // UTF-8 bytes unchanged; 31 December 2026 gives "12312026".
    void messageKeptAsTyped()
    {
        ReminderScheduler scheduler(appDir(), m_session.environment());
        const QString message = QStringLiteral("  打電話回家 \"now\" \\ 100%  ");
        scheduler.ScheduleReminder(message, DiaryDay(2026, 12, 31));
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")), "!" + message.toUtf8());
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Desc")), QByteArray("DayvaneEvent - 12312026"));
    }

    // A later reminder for 5 March finds job 0 by its date and overwrites Cmd; 6 March took the
    // next job, 1, and no job 2 is made.
    void sameDateTwiceReusesItsJob()
    {
        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("first"), DiaryDay(2001, 3, 5)), 0);
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("other day"), DiaryDay(2001, 3, 6)), 1);
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("second"), DiaryDay(2001, 3, 5)), 0);
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")), QByteArray("!second"));
        QCOMPARE(jobKey(1).readValue(QStringLiteral("Cmd")), QByteArray("!other day"));
        QVERIFY(!jobKey(2).isOpen());
    }

    // Job 2 has an empty Desc but still a Cmd, and is counted free: freeness goes by Desc alone.
    // The new reminder overwrites its Cmd, and job 3 after it is untouched.
    void firstFreeJob()
    {
        for (int n : {0, 1, 3})
            WriteSchedulerString(SchedulerKeys::jobSection(n), QStringLiteral("Desc"), "someone else's job");
        WriteSchedulerString(SchedulerKeys::jobSection(2), QStringLiteral("Desc"), QByteArray());
        WriteSchedulerString(SchedulerKeys::jobSection(2), QStringLiteral("Cmd"), "!old");
        QCOMPARE(FindFreeJob(), 2);

        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("new date"), DiaryDay(2026, 7, 4)), 2);
        QCOMPARE(jobKey(2).readValue(QStringLiteral("Desc")), QByteArray("DayvaneEvent - 742026"));
        QCOMPARE(jobKey(2).readValue(QStringLiteral("Cmd")), QByteArray("!new date"));
        QCOMPARE(jobKey(3).readValue(QStringLiteral("Desc")), QByteArray("someone else's job"));
    }

    // 1, 12, 2000 and 11, 2, 2000 both join to "1122000", so the Desc alone cannot tell them
    // apart; the stored Month does. FindJobByDescription returns the lowest match, 0, while
    // FindJobForDate picks job 1.
    void collidingDatesKeepTheirOwnJobs()
    {
        // 12 January 2000 and 2 November 2000 share "DayvaneEvent - 1122000".
        QCOMPARE(SchedulerKeys::eventDescription(DiaryDay(2000, 1, 12)),
                 SchedulerKeys::eventDescription(DiaryDay(2000, 11, 2)));
        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("January"), DiaryDay(2000, 1, 12)), 0);
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("November"), DiaryDay(2000, 11, 2)), 1);
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("January again"), DiaryDay(2000, 1, 12)), 0);
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("November again"), DiaryDay(2000, 11, 2)), 1);

        QCOMPARE(jobKey(0).readValue(QStringLiteral("Desc")), QByteArray("DayvaneEvent - 1122000"));
        QCOMPARE(jobKey(1).readValue(QStringLiteral("Desc")), QByteArray("DayvaneEvent - 1122000"));
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")), QByteArray("!January again"));
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Month")), QByteArray("1"));
        QCOMPARE(jobKey(1).readValue(QStringLiteral("Cmd")), QByteArray("!November again"));
        QCOMPARE(jobKey(1).readValue(QStringLiteral("Month")), QByteArray("11"));
        QCOMPARE(FindJobByDescription("DayvaneEvent - 1122000"), 0);
        QCOMPARE(FindJobForDate(DiaryDay(2000, 11, 2)), 1);
        QCOMPARE(FindJobByDescription("dayvaneevent - 1122000"), -1); // case counts
    }

    // Every Desc is filled, so there is no free job and the call returns -1 without writing any
    // Cmd.
    void allJobsInUse()
    {
        for (int n = 0; n < SchedulerKeys::kJobCount; ++n)
            WriteSchedulerString(SchedulerKeys::jobSection(n), QStringLiteral("Desc"), "busy");
        installScheduler();
        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("no room"), DiaryDay(2001, 3, 5)), -1);
        for (int n = 0; n <= SchedulerKeys::kLastJobNumber; ++n)
            QVERIFY(!jobKey(n).hasValue(QStringLiteral("Cmd")));
        // The scheduler check still runs.
        QCOMPARE(m_session.starts.size(), 1);
    }

    // 84 × 3 bytes + 2 = 254 bytes, kMaxMessageBytes; with the leading "!" the Cmd value is 255
    // bytes, kFieldBytes.
    void messageLengthInBytes()
    {
        ReminderScheduler scheduler(appDir(), m_session.environment());
        // 84 three-byte characters and two ASCII ones: 254 bytes, the most a job holds.
        const QString longest = QString(84, QChar(0x5099)) + QStringLiteral("ab");
        QCOMPARE(longest.toUtf8().size(), SchedulerKeys::kMaxMessageBytes);
        QCOMPARE(scheduler.ScheduleReminder(longest, DiaryDay(2001, 3, 5)), 0);
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")).size(), SchedulerKeys::kFieldBytes);

        // 85 × 3 = 255 bytes, one over the limit: the throw comes before a job key for 6 March is
        // opened, and job 0 keeps the earlier text.
        const QString tooLong = QString(85, QChar(0x5099)); // 255 bytes
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, scheduler.ScheduleReminder(tooLong, DiaryDay(2001, 3, 6)));
        QVERIFY(!jobKey(1).isOpen());
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")), "!" + longest.toUtf8());
    }

    // WriteJob accepts 255 but writes nothing for 256 or -1, so Job255 is the only subkey under
    // the scheduler's key.
    void jobNumbersOutsideTheRange()
    {
        SchedulerJob job;
        job.Desc = "edge";
        WriteJob(255, job);
        QVERIFY(jobKey(255).isOpen());
        WriteJob(256, job);
        WriteJob(-1, job);
        QVERIFY(!jobKey(256).isOpen());
        QCOMPARE(
            RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern")).subKeyNames(),
            QStringList{"Job255"});

        // ReadJob outside the range leaves the struct as it was; for 255 it replaces Cmd with the
        // stored empty value. FindJobByDescription still never reaches 255.
        SchedulerJob untouched;
        untouched.Cmd = "kept";
        ReadJob(-1, untouched);
        ReadJob(256, untouched);
        QCOMPARE(untouched.Cmd, QByteArray("kept"));
        ReadJob(255, untouched);
        QCOMPARE(untouched.Desc, QByteArray("edge"));
        QCOMPARE(untouched.Cmd, QByteArray());
        // Job 255 is never handed out.
        QCOMPARE(FindJobByDescription("edge"), -1);
    }

    // Leading blanks are skipped, trailing text is ignored, a sign is read, no digits gives 0, and
    // values past qint32 clamp to its maximum or minimum.
    void readSchedulerInteger_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << QByteArray("15") << 15;
        QTest::newRow("blanks and trailing text") << QByteArray("  12abc") << 12;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        QTest::newRow("plus") << QByteArray("+3") << 3;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("no digits") << QByteArray("abc") << 0;
        QTest::newRow("sign only") << QByteArray("-") << 0;
        QTest::newRow("too large") << QByteArray("99999999999") << std::numeric_limits<qint32>::max();
        QTest::newRow("too small") << QByteArray("-99999999999") << std::numeric_limits<qint32>::min();
    }

    // A missing value reads as 0 and a missing key as an empty string.
    void readSchedulerInteger()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, number);
        WriteSchedulerString(QStringLiteral("Sys"), QStringLiteral("Day"), stored);
        QCOMPARE(ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")), number);
        QCOMPARE(ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Missing")), 0);
        QCOMPARE(ReadSchedulerString(QStringLiteral("NoSuchKey"), QStringLiteral("Day")), QByteArray());
    }

    // With the clock fixed on the 15th, "15" means the scheduler ran today and "14" another day.
    void schedulerStart_data()
    {
        QTest::addColumn<QByteArray>("sysDay"); // "Sys"/"Day"; empty: not written
        QTest::addColumn<bool>("shortcut");     // the scheduler's autostart entry is there
        QTest::addColumn<bool>("program");      // SKIVERN.EXE is in the application directory
        QTest::addColumn<bool>("started");
        QTest::newRow("nothing shows it runs") << QByteArray() << false << true << true;
        QTest::newRow("ran today") << QByteArray("15") << false << true << false;
        QTest::newRow("ran on another day") << QByteArray("14") << false << true << true;
        QTest::newRow("entry present") << QByteArray() << true << true << false;
        QTest::newRow("program missing") << QByteArray() << false << false << false;
    }

    // The job is written whatever the start decision; only the start and the entry depend on the
    // row.
    void schedulerStart()
    {
        QFETCH(QByteArray, sysDay);
        QFETCH(bool, shortcut);
        QFETCH(bool, program);
        QFETCH(bool, started);
        if (!sysDay.isEmpty())
            WriteSchedulerString(QStringLiteral("Sys"), QStringLiteral("Day"), sysDay);
        // This entry points to another path, yet its presence alone stops the start, since
        // entryExists checks the name only.
        if (shortcut)
            m_session.entries[QStringLiteral("Skivern Scheduler")] = QStringList{"/elsewhere/SKIVERN.EXE"};
        if (program)
            installScheduler();

        ReminderScheduler scheduler(appDir(), m_session.environment());
        QCOMPARE(scheduler.ScheduleReminder(QStringLiteral("call home"), DiaryDay(2001, 3, 5)), 0);
        QCOMPARE(jobKey(0).readValue(QStringLiteral("Cmd")), QByteArray("!call home")); // written in every case

        const QString exe = appDir() + QStringLiteral("SKIVERN.EXE");
        // A start passes the program path and the application directory without its trailing
        // slash, and writes the entry with program, name and that directory.
        if (started) {
            QCOMPARE(m_session.starts, (QList<QStringList>{{exe, m_appDir->path()}}));
            QCOMPARE(m_session.entries.value(QStringLiteral("Skivern Scheduler")),
                     (QStringList{exe, QStringLiteral("Skivern Scheduler"), m_appDir->path()}));
        } else {
            // Without a start the entry is neither added nor removed.
            QVERIFY(m_session.starts.isEmpty());
            QCOMPARE(m_session.entries.contains(QStringLiteral("Skivern Scheduler")), shortcut);
        }

        // Later reminders never start it again while the entry stays.
        scheduler.ScheduleReminder(QStringLiteral("again"), DiaryDay(2001, 3, 6));
        // After a start the entry exists, so later reminders never start again; rows that did not
        // start stay at zero.
        scheduler.ScheduleReminder(QStringLiteral("and again"), DiaryDay(2001, 3, 7));
        QCOMPARE(m_session.starts.size(), started ? 1 : 0);
    }

    // A fresh installation: the scheduler that ships beside the program is
    // linked in under the scheduler's name, and the first reminder starts it.
    // Whatever the user put there under that name stays.
    void schedulerProgramProvided()
    {
        // installSchedulerProgram yields true only when it makes the link: false with no source,
        // false while the source is not executable, false once the link is there.
        QTemporaryDir programDir;
        const QString own = programDir.filePath(QStringLiteral("dayvane-scheduler"));
        const QString name = appDir() + QStringLiteral("SKIVERN.EXE");

        // Nothing to link, or nothing that runs.
        QVERIFY(!installSchedulerProgram(appDir(), programDir.path()));
        {
            QFile program(own);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
        }
        QVERIFY(!installSchedulerProgram(appDir(), programDir.path()));
        QVERIFY(!QFileInfo(name).isSymLink());

        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(installSchedulerProgram(appDir(), programDir.path()));
        // The link target is the source's canonical path, compared after resolving, so a temporary
        // directory reached through a link still matches.
        QCOMPARE(QFileInfo(name).symLinkTarget(), QFileInfo(own).canonicalFilePath());
        QVERIFY(!installSchedulerProgram(appDir(), programDir.path())); // there already

        ReminderScheduler scheduler(appDir(), m_session.environment());
        scheduler.ScheduleReminder(QStringLiteral("call home"), DiaryDay(2026, 6, 15));
        QCOMPARE(m_session.starts, (QList<QStringList>{{name, m_appDir->path()}}));
        QCOMPARE(m_session.entries.value(QStringLiteral("Skivern Scheduler")).value(0), name);

        // A link of ours whose program went away (the folder came from
        // another device, where the scheduler lives elsewhere) is made anew.
        QVERIFY(QFile::remove(name));
        // Like the left-alone case below, this link dangles; the two differ only in the target's
        // file name, "dayvane-scheduler" here.
        QVERIFY(QFile::link(QStringLiteral("/elsewhere/bin/dayvane-scheduler"), name));
        QVERIFY(installSchedulerProgram(appDir(), programDir.path()));
        QCOMPARE(QFileInfo(name).symLinkTarget(), QFileInfo(own).canonicalFilePath());

        // A dangling link the user made to something else is left alone.
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::link(programDir.filePath(QStringLiteral("gone")), name));
        QVERIFY(!installSchedulerProgram(appDir(), programDir.path()));
        QCOMPARE(QFileInfo(name).symLinkTarget(), programDir.filePath(QStringLiteral("gone")));

        // A program of the user's own is never replaced.
        QVERIFY(QFile::remove(name));
        installScheduler();
        QVERIFY(!installSchedulerProgram(appDir(), programDir.path()));
        QVERIFY(!QFileInfo(name).isSymLink());
    }

    // Without an Environment the real autostart folder under m_config is used. Only Exists answers
    // through the result: Create and Delete both yield false, even when nothing is there to
    // delete.
    void schedulerShortcutModes()
    {
        // The real autostart folder of this test's configuration directory.
        ReminderScheduler scheduler(appDir());
        const QString exe = appDir() + QStringLiteral("SKIVERN.EXE");
        QVERIFY(!scheduler.SchedulerShortcut(QString(), ReminderScheduler::ShortcutMode::Exists));
        QVERIFY(!scheduler.SchedulerShortcut(exe, ReminderScheduler::ShortcutMode::Create));
        QVERIFY(scheduler.SchedulerShortcut(QString(), ReminderScheduler::ShortcutMode::Exists));

        // The entry's file name is the scheduler's name plus ".desktop"; Exec is checked through
        // AutostartEntry's own escaping, so quoting rules are not repeated here.
        QFile entry(m_config->path() + QStringLiteral("/autostart/Skivern Scheduler.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Name=Skivern Scheduler")));
        QVERIFY(
            lines.contains(QStringLiteral("Exec=") + AutostartEntry::escapeValue(AutostartEntry::execArgument(exe))));
        QVERIFY(lines.contains(QStringLiteral("Path=") + m_appDir->path()));
        QVERIFY(lines.contains(QStringLiteral("Comment=Skivern Scheduler")));
        entry.close();

        QVERIFY(!scheduler.SchedulerShortcut(QString(), ReminderScheduler::ShortcutMode::Delete));
        QVERIFY(!entry.exists());
        QVERIFY(!scheduler.SchedulerShortcut(QString(), ReminderScheduler::ShortcutMode::Delete)); // missing: no error
        QVERIFY(!scheduler.SchedulerShortcut(QString(), ReminderScheduler::ShortcutMode::Exists));
    }

    // The registry file is overwritten with unparsable text; the EFileError from reading it ends
    // ScheduleReminder before the start check, so no start is recorded.
    void registryFailureEndsTheReminder()
    {
        // A registry root that cannot be parsed: the error reaches the caller
        // and nothing is started.
        QFile root(Registry::filePath(RegistryRoot::LocalMachine));
        QVERIFY(root.open(QIODevice::WriteOnly));
        root.write("not a registry file\n");
        root.close();
        installScheduler();
        ReminderScheduler scheduler(appDir(), m_session.environment());
        QVERIFY_THROWS_EXCEPTION(EFileError, scheduler.ScheduleReminder(QStringLiteral("x"), DiaryDay(2001, 3, 5)));
        QVERIFY(m_session.starts.isEmpty());
    }
};

// Runs the Qt tests without a GUI application; init and cleanup wrap each test slot.
QTEST_GUILESS_MAIN(SchedulerTest)
#include "scheduler_jobs_test.moc"
