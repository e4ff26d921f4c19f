/*
 * Keeps one scheduler per user and registry by taking exclusive flock locks on files named after
 * the user id, a hash of the registry folder, and a suffix. checkExclusively runs a single
 * JobChecker check under the "check" lock. SchedulerService starts checks from three sources:
 * changes to the registry folder (settled by a short timer), a timer a second after midnight, and
 * a one-minute tick that retries failed checks and catches missed date changes. checkNow records
 * the day, the registry file's stamp and whether the check failed, and the later triggers compare
 * against these. start watches the folder first, then checks, then starts the minute timer.
 */
#include "tools/scheduler/SchedulerService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/registry/Registry.h"
#include "tools/scheduler/SchedulerCore.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("dayvane-scheduler", text);
}

QString lockFolder()
{
    // The runtime folder is used only when it is set and absolute; otherwise the temporary folder
    // is used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime;
    return QDir::tempPath();
}

// Two registries (a test's, the user's) get two schedulers.
QString registryTag()
{
    // If Registry::directory throws, dir stays empty and its hash still gives a tag.
    QString dir;
    try {
        dir = Registry::directory();
    } catch (const DayvaneError &) { }
    // Uses the canonical path, so two spellings of the same folder share one scheduler. The tag is
    // the first 16 hex digits of the SHA-256 hash.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? dir : canonical).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

SessionLock::SessionLock(const QString &suffix)
{
    // For example, user id 1000 with suffix "run" gives dayvane-scheduler-1000-TAG.run.lock, where
    // arg fills %2 with the tag and %3 with the suffix.
    m_path =
        lockFolder() + QStringLiteral("/dayvane-scheduler-%1-%2.%3.lock").arg(::getuid()).arg(registryTag(), suffix);
}

SessionLock::~SessionLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SessionLock::open()
{
    // Opens the file once; later calls reuse the same descriptor.
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).path());
    // O_NOFOLLOW refuses a symbolic link in the lock file's place, and O_CLOEXEC keeps the
    // descriptor out of started programs.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = tr("Cannot open the lock file %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool SessionLock::tryLock()
{
    // When another process holds the lock, this returns false and leaves m_error empty; main
    // relies on that to tell an already-running scheduler from a failure.
    return open() && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

bool SessionLock::lock()
{
    if (!open())
        return false;
    // A signal that interrupts the wait (EINTR) only restarts it.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = tr("Cannot lock %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

bool checkExclusively(JobChecker &checker, const QDate &today, QString *error)
{
    // The lock is freed when this object is destroyed at return, which closes the descriptor.
    SessionLock lock(QStringLiteral("check"));
    if (!lock.lock()) {
        *error = lock.error();
        return false;
    }
    const CheckReport report = checker.check(today);
    *error = report.errors.join(QLatin1Char('\n'));
    return report.errors.isEmpty();
}

SchedulerService::SchedulerService(JobChecker &checker, QObject *parent)
    : QObject(parent),
      m_checker(checker),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this)),
      m_midnight(new QTimer(this)),
      m_minute(new QTimer(this))
{
    // Each directoryChanged signal restarts the 250 ms timer, so a burst of changes leads to one
    // registryChanged call, 250 ms after the last change.
    m_settle->setSingleShot(true);
    m_settle->setInterval(250);
    m_midnight->setSingleShot(true);
    m_minute->setInterval(60 * 1000);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle->start(); });
    connect(m_settle, &QTimer::timeout, this, &SchedulerService::registryChanged);
    connect(m_midnight, &QTimer::timeout, this, &SchedulerService::checkNow);
    connect(m_minute, &QTimer::timeout, this, &SchedulerService::minuteTick);
}

void SchedulerService::start()
{
    // Watching starts before the first check, so a change made during that check still starts the
    // settle timer.
    watchRegistry();
    checkNow();
    m_minute->start();
}

FileStamp SchedulerService::registryStamp()
{
    try {
        // Returns a default FileStamp when the registry path cannot be found.
        return FileStamp::ofPath(Registry::filePath(RegistryRoot::LocalMachine));
    } catch (const DayvaneError &) {
        return {};
    }
}

void SchedulerService::watchRegistry()
{
    // The registry file is replaced by a rename, so its folder is watched.
    QString dir;
    try {
        dir = Registry::directory();
    } catch (const DayvaneError &) {
        return;
    }
    // minuteTick calls this every minute, so the check keeps a folder from being added twice,
    // while a folder that could not be found at start is watched later.
    if (m_watcher->directories().contains(dir))
        return;
    QDir().mkpath(dir);
    m_watcher->addPath(dir);
}

void SchedulerService::checkNow()
{
    const QDate today = Clock::today();
    QString error;
    // A failed check sets m_retry, and the next minute tick runs the check again.
    m_retry = !checkExclusively(m_checker, today, &error);
    m_checkedOn = today;
    // Taken after the check, so the check's own writes do not start another.
    m_checkedStamp = registryStamp();
    armMidnight();
}

void SchedulerService::registryChanged()
{
    // Folder changes that leave the registry file's stamp equal to the one taken after the last
    // check start no new check.
    if (registryStamp() != m_checkedStamp)
        checkNow();
}

void SchedulerService::minuteTick()
{
    // Watching is retried each minute, in case the registry folder could not be found at start.
    watchRegistry();
    // A suspended machine misses its timers; a failed reminder is tried again.
    if (m_retry || Clock::today() != m_checkedOn)
        checkNow();
}

void SchedulerService::armMidnight()
{
    // For example, at 23:59:30 the next midnight is 30000 ms away, and adding 1000 gives 31000.
    // The result is kept between 1 s and 24 h plus 1 s.
    const QDateTime now = Clock::now();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    // A second past midnight, so the day has turned when the check runs.
    m_midnight->start(int(qBound<qint64>(1000, now.msecsTo(next) + 1000, qint64(24) * 3600 * 1000 + 1000)));
}
