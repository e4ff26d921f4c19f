#pragma once
// The running scheduler: one per user session and registry, checking the jobs
// at its start, whenever the registry file changes, when a day begins, and
// again after a reminder could not be shown.

#include <QDate>
#include <QObject>
#include <QString>

#include "platform/FileStamp.h"

class JobChecker;
class QFileSystemWatcher;
class QTimer;

// An exclusive lock on a file in $XDG_RUNTIME_DIR (the temporary folder when
// that is unset), named after the registry folder so that each registry has
// its own scheduler. Held as long as the object lives; a crash frees it.
class SessionLock {
public:
    // suffix tells the locks of one registry apart ("run", "check").
    explicit SessionLock(const QString &suffix);
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // Without waiting: false when another process holds it.
    bool tryLock();
    // Waits for another holder to let go; false when the file cannot be made.
    bool lock();
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    bool open();

    QString m_path;
    QString m_error;
    int m_fd = -1;
};

// One check under the "check" lock, so a `--once` run and the running
// scheduler never show a reminder both.
bool checkExclusively(JobChecker &checker, const QDate &today, QString *error);

class SchedulerService : public QObject {
    Q_OBJECT
public:
    explicit SchedulerService(JobChecker &checker, QObject *parent = nullptr);

    // The first check, then watching the registry and the clock.
    void start();

private:
    void checkNow();
    void registryChanged();
    void minuteTick();
    void armMidnight();
    void watchRegistry();

    static FileStamp registryStamp();

    JobChecker &m_checker;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;   // lets a burst of changes settle into one check
    QTimer *m_midnight; // the start of the next day
    QTimer *m_minute;   // date changes the timer missed (suspend), retries
    QDate m_checkedOn;
    FileStamp m_checkedStamp;
    bool m_retry = false;
};
