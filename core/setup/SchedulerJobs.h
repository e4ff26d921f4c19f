#pragma once
// Reminders handed to the scheduler program SKIVERN.EXE, which lives beside
// the application and is not part of it. The hand-over is a job entry in the
// scheduler's registry key; after writing a job the application makes sure
// that the scheduler runs. The job in the registry is a reminder's only record:
// the application never lists, changes or deletes reminders otherwise.
//
// Registry layout (HKEY_LOCAL_MACHINE\Software\Brellin\Skivern, see
// doc/scheduler.md): one subkey "Job000" ... "Job254" a job, every value a
// string, numbers as decimal text; subkey "Sys" value "Day" is written by the
// scheduler and only read here.
//
// Every read or write opens the scheduler key (creating it when missing), does
// its one step and closes it again, so values the scheduler writes at its own
// times are always seen. Registry failures raise EFileError (Registry.h) and
// end the operation at that point.

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/diary/DiaryDay.h"

namespace SchedulerKeys {

inline constexpr char kKeyPath[] = "Software\\Brellin\\Skivern"; // under HKEY_LOCAL_MACHINE
inline constexpr char kProgramName[] = "SKIVERN.EXE";            // in the application directory
inline constexpr char kShortcutName[] = "Skivern Scheduler";     // its autostart entry
// The scheduler that ships with Dayvane, installed beside the application.
inline constexpr char kOwnProgramName[] = "dayvane-scheduler";

// The application hands out job numbers 0 to 254; the routines that read and
// write one job accept 0 to 255.
inline constexpr int kJobCount = 255;
inline constexpr int kLastJobNumber = 255;
// A job field holds at most 255 bytes, so a message has at most 254 bytes
// after the "!" of Cmd.
inline constexpr int kFieldBytes = 255;
inline constexpr int kMaxMessageBytes = kFieldBytes - 1;

// "Job%03d" of the job number.
QString jobSection(int number);
// "DayvaneEvent - %d%d%d" of month, day and year, without leading zeros or
// separators (5 March 2001 gives "DayvaneEvent - 352001"). Two dates of a year
// can give the same text; a job's Day, Month and Year tell them apart.
QByteArray eventDescription(const DiaryDay &date);

} // namespace SchedulerKeys

// Provides the scheduler under its name in the application directory the way
// the shipped pictures and sayings are provided: when appDir holds no
// "SKIVERN.EXE", it becomes a symbolic link to the dayvane-scheduler in
// programDir (the folder of the running program), so a reminder set in a fresh
// installation is shown with no other set-up. An existing program of that name
// is never replaced; a link to a dayvane-scheduler that is gone (an
// installation that moved, or a folder synced from another device) is made
// anew for this machine, and any other link is left alone. Gives whether a
// link was made; failures leave things as they were.
bool installSchedulerProgram(const QString &appDir, const QString &programDir);

// One job as the application writes it: texts as the registry's bytes (UTF-8),
// numbers and flags as values.
struct SchedulerJob {
    QByteArray Desc; // identifies the job of a date
    QByteArray Cmd;  // "!" followed by the reminder message
    QByteArray hr;   // always "A"
    QByteArray mn;   // always empty
    QByteArray Days; // weekday pattern, always "0000000"
    QByteArray Log;  // always empty
    quint16 Month = 0;
    quint16 Day = 0;
    quint16 Year = 0;
    bool Hold = false;
    bool Del = false;
};

// One value of a subkey ("Sys", "Job003") of the scheduler key. A missing
// subkey or value reads as empty; a write creates the subkey.
QByteArray ReadSchedulerString(const QString &section, const QString &name);
void WriteSchedulerString(const QString &section, const QString &name, const QByteArray &value);
// The leading decimal number of the value: blanks skipped, an optional sign,
// digits; anything else ends it; no number gives 0. Numbers beyond the 32-bit
// range stop at its ends.
qint32 ReadSchedulerInteger(const QString &section, const QString &name);
void WriteSchedulerInteger(const QString &section, const QString &name, qint32 value);

// For 0 <= number <= 255 reads the job's eleven values (texts as they are,
// Day, Month and Year as numbers, Hold and Del as numbers where not 0 is
// true); any other number leaves job untouched.
void ReadJob(int number, SchedulerJob &job);
// For 0 <= number <= 255 writes the values in the order Desc, Cmd, Days, mn,
// hr, Log, Day, Month, Year, Hold, Del; any other number writes nothing.
void WriteJob(int number, const SchedulerJob &job);

// The lowest job number 0..254 whose Desc equals desc byte for byte, or -1.
int FindJobByDescription(const QByteArray &desc);
// The lowest job number 0..254 that holds the reminder of this date: its Desc
// is the date's description and its Day, Month and Year are the date's. Dates
// whose descriptions coincide (12 January and 2 November of a year) thus keep
// separate jobs. -1 when there is none.
int FindJobForDate(const DiaryDay &date);
// The message of the date's stored reminder (its job's Cmd after "!"), or "".
QString storedReminder(const DiaryDay &date);
// The lowest job number 0..254 whose Desc is empty (a missing job counts as
// empty), or -1.
int FindFreeJob();

// The scheduler program, its start and its autostart entry. The environment
// (the autostart entries and the process start) can be replaced, so the
// decision when to start the scheduler can be checked without starting
// anything.
class ReminderScheduler {
public:
    struct Environment {
        std::function<bool(const QString &name)> entryExists;
        // name, program path, description, working directory; raises on failure.
        std::function<void(const QString &, const QString &, const QString &, const QString &)> writeEntry;
        // Gives false when there was no entry; raises when it cannot be deleted.
        std::function<bool(const QString &name)> removeEntry;
        // Starts program detached, with no arguments, in workingDir; never
        // through a shell. Gives whether it started.
        std::function<bool(const QString &program, const QString &workingDir)> startProgram;

        // XDG autostart entries and QProcess::startDetached.
        static Environment system();
    };

    // appDir: the application directory, ending with '/'.
    explicit ReminderScheduler(const QString &appDir, Environment environment = Environment::system());

    // appDir + "SKIVERN.EXE".
    QString schedulerPath() const;

    enum class ShortcutMode { Create, Delete, Exists };
    // Create: writes the autostart entry "Skivern Scheduler" for target, with
    // target's folder as working directory. Delete: removes it (a missing one
    // is no error). Exists: whether it is there (target plays no part). The
    // result is true only for Exists when the entry is there. Failures to
    // write or delete raise EFileError.
    bool SchedulerShortcut(const QString &target, ShortcutMode mode);

    // Starts the scheduler at path unless something shows that it runs or
    // will run: "Sys"/"Day" equal to today's day of the month (the scheduler
    // ran today), the autostart entry (it starts with every session), or no
    // program at path. Otherwise makes the autostart entry, then starts the
    // program. Gives whether a start was made.
    bool EnsureSchedulerRunning(const QString &path);

    // Writes the job of the date: the date's own job when there is one (a
    // second reminder for a date replaces the first), else the first free one.
    // Then EnsureSchedulerRunning, whether or not a job was written. Gives the
    // job number, or -1 when all 255 are in use (nothing written).
    // A message of more than kMaxMessageBytes UTF-8 bytes raises
    // EInvalidOperation and writes nothing.
    int ScheduleReminder(const QString &message, const DiaryDay &date);

private:
    QString m_appDir;
    Environment m_env;
};
