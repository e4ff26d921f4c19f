#include "tools/scheduler/SchedulerCore.h"

#include <QCoreApplication>
#include <QLocale>

#include "core/DateText.h"
#include "core/setup/SchedulerJobs.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/registry/Registry.h"

namespace SchedulerProgram {

QString reminderBody(const QDate &date, const QString &message, bool late)
{
    const QString day = DateText::shortDate(date);
    if (late)
        return QCoreApplication::translate("dayvane-scheduler", "Missed reminder for %1:\n%2").arg(day, message);
    return QCoreApplication::translate("dayvane-scheduler", "Reminder for %1:\n%2").arg(day, message);
}

} // namespace SchedulerProgram

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("dayvane-scheduler", text);
}

const QString kLog = QStringLiteral("Log");
const QByteArray kDayvanePrefix = "DayvaneEvent - ";
const char kShown[] = "Shown";
const QString kCmd = QStringLiteral("Cmd");

// "Job000" ... "Job255" (any case) gives its number, anything else -1.
int jobNumber(const QString &subKey)
{
    if (subKey.size() != 6 || !subKey.startsWith(QLatin1String("job"), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int number = subKey.mid(3).toInt(&ok);
    if (!ok || !subKey.at(3).isDigit() || number > SchedulerKeys::kLastJobNumber)
        return -1;
    return number;
}

QByteArray stamp(const char *what)
{
    return QByteArray(what) + ' ' + Clock::now().toString(Qt::ISODate).toUtf8();
}

} // namespace

JobChecker::JobChecker(ShowReminder show, SchedulerLog log) : m_show(std::move(show)), m_log(std::move(log)) { }

CheckReport JobChecker::check(const QDate &today)
{
    CheckReport report;
    try {
        // Dayvane reads this to learn that the scheduler ran today; it is
        // written only when it changes, so a check leaves an unchanged
        // registry file alone.
        if (ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")) != today.day())
            WriteSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day"), today.day());

        const RegistryKey key =
            RegistryKey::open(RegistryRoot::LocalMachine, QString::fromLatin1(SchedulerKeys::kKeyPath));
        QList<int> numbers;
        for (const QString &name : key.subKeyNames()) {
            const int number = jobNumber(name);
            if (number >= 0)
                numbers.append(number);
        }
        std::sort(numbers.begin(), numbers.end());
        for (int number : numbers)
            handleJob(number, today, report);
    } catch (const DayvaneError &error) {
        report.errors.append(error.message());
        m_log(error.message());
    }
    return report;
}

void JobChecker::handleJob(int number, const QDate &today, CheckReport &report)
{
    const QString section = SchedulerKeys::jobSection(number);
    SchedulerJob job;
    ReadJob(number, job);
    // An empty description is a free job number to Dayvane.
    if (job.Desc.isEmpty() || job.Hold)
        return;
    // Dayvane writes a job value by value, Del last, and a check may fall in
    // between: a job of Dayvane's counts once its Del is there and its
    // description is that of its date.
    if (job.Desc.startsWith(kDayvanePrefix)) {
        const RegistryKey key = RegistryKey::open(
            RegistryRoot::LocalMachine, QString::fromLatin1(SchedulerKeys::kKeyPath) + QLatin1Char('\\') + section);
        if (!key.hasValue(QStringLiteral("Del"))
            || job.Desc != SchedulerKeys::eventDescription(DiaryDay(job.Year, job.Month, job.Day)))
            return;
    }

    // A Log that is not empty marks a job dealt with. One shown before its
    // Del was written is deleted now.
    if (!job.Log.isEmpty()) {
        if (job.Del && job.Log.startsWith(kShown))
            RegistryKey::open(RegistryRoot::LocalMachine, QString::fromLatin1(SchedulerKeys::kKeyPath))
                .deleteSubKey(section);
        return;
    }

    const QDate date(job.Year, job.Month, job.Day);
    if (!date.isValid()) {
        m_log(tr("%1: no valid date (%2-%3-%4); not shown.").arg(section).arg(job.Year).arg(job.Month).arg(job.Day));
        return;
    }
    if (date > today)
        return;

    if (!job.Cmd.startsWith('!')) {
        // Commands of other kinds could start programs; Dayvane never writes
        // them, and they are never run here.
        m_log(tr("%1: the command \"%2\" is not a message; it is not run.").arg(section, QString::fromUtf8(job.Cmd)));
        WriteSchedulerString(section, kLog, stamp("Not run"));
        report.notRun.append(number);
        return;
    }

    const bool late = date < today;
    const QString message = QString::fromUtf8(job.Cmd.mid(1));
    QString error;
    if (!m_show(QString::fromLatin1(SchedulerProgram::kTitle), SchedulerProgram::reminderBody(date, message, late),
                &error)) {
        const QString line = tr("%1: the reminder could not be shown: %2").arg(section, error);
        m_log(line);
        report.errors.append(line);
        return;
    }
    report.shown.append(number);
    if (late)
        report.late.append(number);
    m_log(tr("%1: shown the reminder for %2.").arg(section, date.toString(Qt::ISODate)));

    // Dayvane may have written a new message into this job while it was
    // shown; that one stays, to be shown in turn.
    if (ReadSchedulerString(section, kCmd) != job.Cmd || !ReadSchedulerString(section, kLog).isEmpty())
        return;
    if (job.Del) {
        RegistryKey::open(RegistryRoot::LocalMachine, QString::fromLatin1(SchedulerKeys::kKeyPath))
            .deleteSubKey(section);
    } else {
        WriteSchedulerString(section, kLog, stamp(kShown));
    }
}
