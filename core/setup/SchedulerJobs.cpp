/*
 * Reads and writes the job entries of an external scheduler program, kept as string values in one
 * subkey per job under a single registry key, and makes sure that program runs. All job access
 * goes through the string read and write helpers: numbers pass through them as decimal text, and a
 * whole job passes as eleven values. The searches over job numbers 0..254 read only Desc until a
 * job is worth a full read. ScheduleReminder finds the date's job or a free one, writes it, then
 * calls EnsureSchedulerRunning, which checks the scheduler's "Sys" day and the autostart entry
 * through the replaceable Environment. installSchedulerProgram separately places the link that
 * schedulerPath() names.
 */
#include "core/setup/SchedulerJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <limits>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/registry/Registry.h"
#include "platform/xdg/AutostartEntry.h"

namespace SchedulerKeys {

QString jobSection(int number)
{
    // Width 3 padded with '0': 7 gives "Job007" and 255 gives "Job255".
    return QStringLiteral("Job%1").arg(number, 3, 10, QLatin1Char('0'));
}

QByteArray eventDescription(const DiaryDay &date)
{
    return "DayvaneEvent - " + QByteArray::number(date.month()) + QByteArray::number(date.day())
        + QByteArray::number(date.year());
}

} // namespace SchedulerKeys

using namespace SchedulerKeys;

namespace {

RegistryKey openSchedulerKey()
{
    return RegistryKey::open(RegistryRoot::LocalMachine, QString::fromLatin1(kKeyPath), RegistryKey::CreateIfMissing);
}

bool validJobNumber(int number)
{
    // This accepts 0..255 and rejects -1, so passing the -1 of a failed search to ReadJob or
    // WriteJob touches nothing.
    return number >= 0 && number <= kLastJobNumber;
}

// atoi-like: the scheduler may write "5" or " 5\n"; anything after the digits
// is ignored, and a value without digits counts as 0.
qint32 leadingNumber(const QByteArray &text)
{
    qsizetype i = 0;
    // These six characters are the ones C's isspace accepts in the C locale, so " 5\n" skips the
    // blank and reads 5.
    while (i < text.size()
           && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v'
               || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    qint64 value = 0;
    // Saturating at 2^31 keeps value*10+9 far inside qint64, so a run of any number of digits
    // cannot overflow.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = qMin(value * 10 + (text[i] - '0'), limit);
    // Because the limit is 2^31, "-2147483648" negates to exactly the qint32 minimum, and
    // "-99999999999" stops there too.
    if (negative)
        return qint32(-value);
    // The positive side clamps one lower: "3000000000" gives 2147483647.
    return qint32(qMin<qint64>(value, std::numeric_limits<qint32>::max()));
}

} // namespace

QByteArray ReadSchedulerString(const QString &section, const QString &name)
{
    // Only the write passes CreateIfMissing for the subkey, so reading a job that was never
    // written does not ask for the subkey to be created.
    return openSchedulerKey().subKey(section).readValue(name);
}

void WriteSchedulerString(const QString &section, const QString &name, const QByteArray &value)
{
    openSchedulerKey().subKey(section, RegistryKey::CreateIfMissing).writeValue(name, value);
}

qint32 ReadSchedulerInteger(const QString &section, const QString &name)
{
    // For example, "1" gives 1, and a missing value reads as empty and gives 0.
    return leadingNumber(ReadSchedulerString(section, name));
}

void WriteSchedulerInteger(const QString &section, const QString &name, qint32 value)
{
    // QByteArray::number(-5) gives "-5", which leadingNumber reads back as -5.
    WriteSchedulerString(section, name, QByteArray::number(value));
}

void ReadJob(int number, SchedulerJob &job)
{
    if (!validJobNumber(number))
        return;
    const QString section = jobSection(number);
    job.Desc = ReadSchedulerString(section, QStringLiteral("Desc"));
    job.Cmd = ReadSchedulerString(section, QStringLiteral("Cmd"));
    job.hr = ReadSchedulerString(section, QStringLiteral("hr"));
    job.mn = ReadSchedulerString(section, QStringLiteral("mn"));
    job.Days = ReadSchedulerString(section, QStringLiteral("Days"));
    job.Log = ReadSchedulerString(section, QStringLiteral("Log"));
    // The quint16 cast keeps the low 16 bits, so a stored "-1" becomes 65535 and "70000" becomes
    // 4464.
    job.Day = quint16(ReadSchedulerInteger(section, QStringLiteral("Day")));
    job.Month = quint16(ReadSchedulerInteger(section, QStringLiteral("Month")));
    job.Year = quint16(ReadSchedulerInteger(section, QStringLiteral("Year")));
    // Any non-zero value counts as set, so "2" and "-1" both read as true.
    job.Hold = ReadSchedulerInteger(section, QStringLiteral("Hold")) != 0;
    job.Del = ReadSchedulerInteger(section, QStringLiteral("Del")) != 0;
}

void WriteJob(int number, const SchedulerJob &job)
{
    if (!validJobNumber(number))
        return;
    const QString section = jobSection(number);
    // Each value is its own registry write, so a failure raised partway leaves the earlier values
    // new and the later ones as they were.
    WriteSchedulerString(section, QStringLiteral("Desc"), job.Desc);
    WriteSchedulerString(section, QStringLiteral("Cmd"), job.Cmd);
    WriteSchedulerString(section, QStringLiteral("Days"), job.Days);
    WriteSchedulerString(section, QStringLiteral("mn"), job.mn);
    WriteSchedulerString(section, QStringLiteral("hr"), job.hr);
    WriteSchedulerString(section, QStringLiteral("Log"), job.Log);
    WriteSchedulerInteger(section, QStringLiteral("Day"), job.Day);
    WriteSchedulerInteger(section, QStringLiteral("Month"), job.Month);
    WriteSchedulerInteger(section, QStringLiteral("Year"), job.Year);
    // Flags are stored as "1" or "0", which ReadJob's non-zero test reads back unchanged.
    WriteSchedulerInteger(section, QStringLiteral("Hold"), job.Hold ? 1 : 0);
    WriteSchedulerInteger(section, QStringLiteral("Del"), job.Del ? 1 : 0);
}

// The searches read a job's Desc first and its other values only when they
// matter: a search then costs one registry read a job rather than eleven,
// with the same result as comparing whole jobs.
namespace {
QByteArray jobDescription(int number)
{
    return ReadSchedulerString(jobSection(number), QStringLiteral("Desc"));
}
} // namespace

int FindJobByDescription(const QByteArray &desc)
{
    // Passing an empty desc finds the same job as FindFreeJob, because missing values read as
    // empty.
    for (int number = 0; number < kJobCount; ++number) {
        if (jobDescription(number) == desc)
            return number;
    }
    return -1;
}

int FindJobForDate(const DiaryDay &date)
{
    const QByteArray desc = eventDescription(date);
    for (int number = 0; number < kJobCount; ++number) {
        // Only jobs whose Desc matches get the full eleven-value read.
        if (jobDescription(number) != desc)
            continue;
        SchedulerJob job;
        ReadJob(number, job);
        // Desc is compared again on the full read; the date fields separate colliding
        // descriptions, such as Month 1 against Month 11 for "1212001".
        if (job.Desc == desc && job.Month == date.month() && job.Day == date.day() && job.Year == date.year())
            return number;
    }
    return -1;
}

QString storedReminder(const DiaryDay &date)
{
    const int number = FindJobForDate(date);
    if (number < 0)
        return {};
    SchedulerJob job;
    ReadJob(number, job);
    // A job found by date whose Cmd lacks the '!' gives "" rather than its command text.
    if (!job.Cmd.startsWith('!'))
        return {};
    // The decoding mirrors ScheduleReminder's toUtf8, so "!Dentist" gives "Dentist" and a Cmd of
    // just "!" gives "".
    return QString::fromUtf8(job.Cmd.mid(1));
}

int FindFreeJob()
{
    for (int number = 0; number < kJobCount; ++number) {
        if (jobDescription(number).isEmpty())
            return number;
    }
    return -1;
}

bool installSchedulerProgram(const QString &appDir, const QString &programDir)
{
    const QFileInfo program(QDir(programDir).filePath(QString::fromLatin1(kOwnProgramName)));
    // With no executable dayvane-scheduler in programDir there is nothing to link to, and nothing
    // in appDir is touched.
    if (!program.isFile() || !program.isExecutable())
        return false;
    // appDir is expected to end with '/'; the name is appended directly.
    const QString name = appDir + QString::fromLatin1(kProgramName);
    const QFileInfo present(name);
    // A regular file, or a link that still resolves, is an existing program and is kept.
    if (present.exists())
        return false;
    // exists() follows links: a link that this program made (it names a
    // dayvane-scheduler) and that leads nowhere now — an installation that
    // moved or went away, or a diary folder synced from another device whose
    // scheduler lives elsewhere — is made again for this machine. A link the
    // user made to something else is left alone.
    if (present.isSymLink()) {
        // Only the file name of the link target is checked, so a dangling link to a
        // dayvane-scheduler in any folder qualifies for replacement.
        if (QFileInfo(present.symLinkTarget()).fileName() != QLatin1String(kOwnProgramName))
            return false;
        if (!QFile::remove(name))
            return false;
    }
    // canonicalFilePath resolves links in programDir, so the new link points at the real file.
    return QFile::link(program.canonicalFilePath(), name);
}

ReminderScheduler::Environment ReminderScheduler::Environment::system()
{
    Environment env;
    env.entryExists = [](const QString &name) { return AutostartEntry::exists(name); };
    env.writeEntry = [](const QString &name, const QString &program, const QString &description,
                        const QString &workingDir) { AutostartEntry::write(name, program, description, workingDir); };
    env.removeEntry = [](const QString &name) { return AutostartEntry::remove(name); };
    env.startProgram = [](const QString &program, const QString &workingDir) {
        // The empty QStringList means the program gets no arguments.
        return QProcess::startDetached(program, QStringList(), workingDir);
    };
    return env;
}

ReminderScheduler::ReminderScheduler(const QString &appDir, Environment environment)
    : m_appDir(appDir), m_env(std::move(environment))
{ }

QString ReminderScheduler::schedulerPath() const
{
    return m_appDir + QString::fromLatin1(kProgramName);
}

bool ReminderScheduler::SchedulerShortcut(const QString &target, ShortcutMode mode)
{
    const QString name = QString::fromLatin1(kShortcutName);
    switch (mode) {
    // With target "/opt/app/X" the working directory is "/opt/app"; Create always returns false.
    case ShortcutMode::Create: m_env.writeEntry(name, target, name, QFileInfo(target).absolutePath()); return false;
    case ShortcutMode::Delete: m_env.removeEntry(name); return false;
    // Exists ignores target, which is why EnsureSchedulerRunning passes an empty one.
    case ShortcutMode::Exists: return m_env.entryExists(name);
    }
    // This is reached only for a value outside the three enumerators.
    return false;
}

bool ReminderScheduler::EnsureSchedulerRunning(const QString &path)
{
    // Only the day of the month is compared: the scheduler notes the day on
    // which it last ran.
    if (ReadSchedulerInteger(QStringLiteral("Sys"), QStringLiteral("Day")) == Clock::today().day())
        return false;
    // The entry starts the scheduler with every session, so it runs already.
    if (SchedulerShortcut(QString(), ShortcutMode::Exists))
        return false;
    // With no program at path, no entry is written, so the autostart entry never names a missing
    // file.
    if (!QFileInfo(path).isFile())
        return false;
    // The entry is written before the start; if writing it raises, the program is not started.
    SchedulerShortcut(path, ShortcutMode::Create);
    // The result of the start is not examined: the entry starts the scheduler
    // with the next session in any case.
    m_env.startProgram(path, QFileInfo(path).absolutePath());
    return true;
}

int ReminderScheduler::ScheduleReminder(const QString &message, const DiaryDay &date)
{
    const QByteArray text = message.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 127 two-byte characters such as "é" make 254
    // bytes and pass, while 128 make 256 and raise.
    if (text.size() > kMaxMessageBytes)
        throw EInvalidOperation(QStringLiteral("The reminder message has %1 bytes; a reminder holds at most %2.")
                                    .arg(text.size())
                                    .arg(kMaxMessageBytes));
    // The date's own job is reused first, so only a first reminder for a date takes a free job.
    int number = FindJobForDate(date);
    if (number < 0)
        number = FindFreeJob();

    SchedulerJob job;
    job.Desc = eventDescription(date);
    // With at most 254 message bytes, "!" plus text fits the 255-byte field.
    job.Cmd = "!" + text;
    job.hr = "A";
    job.Days = "0000000";
    job.Month = quint16(date.month());
    job.Day = quint16(date.day());
    job.Year = quint16(date.year());
    job.Hold = false;
    job.Del = true;
    // When every job is in use, number is -1 and nothing is written, but the scheduler is still
    // checked below.
    if (number >= 0)
        WriteJob(number, job);

    EnsureSchedulerRunning(schedulerPath());
    return number;
}
