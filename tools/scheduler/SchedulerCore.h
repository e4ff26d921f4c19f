#pragma once
// The heart of dayvane-scheduler, free of any user interface: it reads the
// reminder jobs that Dayvane writes into the scheduler's registry key
// (doc/scheduler.md) and shows the ones that are due.
//
// A job is due from the start of its date (Year, Month, Day) on. A job whose
// date has passed while no scheduler ran is shown at the next check, once,
// saying the date it was for. Jobs with Hold not 0 wait. A job's Cmd is
// "!" followed by the text to show; any other command is never run, only
// logged. After a job was shown it is deleted when its Del is not 0, and
// otherwise marked as done in its Log value; a job whose Log is not empty is
// done and never shown again. A job of Dayvane's counts only once it is
// written whole (its Del is there, its description is that of its date). Dayvane writes Log empty whenever the user sets
// a reminder again, so a reminder set anew for the same date shows again.
//
// Every check also notes today's day of the month under "Sys"/"Day", which
// tells Dayvane that the scheduler ran today.

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace SchedulerProgram {

// The program's own name; Dayvane starts it under the scheduler's name
// (SKIVERN.EXE in the application directory), a link to this program.
inline constexpr char kProgramName[] = "dayvane-scheduler";
// The title of every notification.
inline constexpr char kTitle[] = "Dayvane";

// The text of a notification: the date the reminder was for, and the message.
// A late reminder says that it was missed.
QString reminderBody(const QDate &date, const QString &message, bool late);

} // namespace SchedulerProgram

// Shows one reminder (a desktop notification). Gives false with a reason
// when it could not be shown; the job then stays due for the next check.
using ShowReminder = std::function<bool(const QString &title, const QString &body, QString *error)>;
// Where the scheduler's log lines go (stderr in the program).
using SchedulerLog = std::function<void(const QString &line)>;

struct CheckReport {
    QList<int> shown;   // job numbers shown (late ones included)
    QList<int> late;    // of those, the ones whose date had passed
    QList<int> notRun;  // jobs whose command does not start with "!"
    QStringList errors; // reminders that could not be shown, registry failures
};

class JobChecker {
public:
    JobChecker(ShowReminder show, SchedulerLog log);

    // Shows every job due on or before today that has not been shown yet,
    // deletes or marks it, and writes "Sys"/"Day". Registry failures are
    // caught and reported in errors; the jobs read so far are handled.
    CheckReport check(const QDate &today);

private:
    void handleJob(int number, const QDate &today, CheckReport &report);

    ShowReminder m_show;
    SchedulerLog m_log;
};
