#pragma once
// One writer per application directory.
//
// Every program that changes the diary's files — dayvane for as long as it
// runs, and the tools that re-key or convert the data while they run — holds
// an advisory flock on the folder's lock file. A second program finds the
// lock taken and either hands over (dayvane) or refuses with the holder's
// name. Programs that only read never take it.
//
// The lock file lives in this machine's runtime folder (RuntimeDir.h),
// named by a hash of the folder's canonical path: "<hash>.lock". Nothing of
// it is in the diary folder, so a file-sync engine that carries the folder
// to another device carries no lock that means nothing there. Only when no
// private runtime folder can be had does the lock fall back to the folder's
// own ".dayvane.lock", as before.
//
// The lock belongs to an open file description of the holder: the kernel
// drops it when the holder closes the file or dies, so a crash never leaves
// the folder locked. For the same reason the file itself is never removed
// (a removal races with a program that has just opened it). It holds one
// line, "NAME PID", written by the current holder, for the messages of the
// others; it is created readable by its owner only.
//
// The descriptor is not inherited by programs the holder starts: a child
// that outlives its parent must not keep the folder locked.

#include <optional>

#include <QString>

#include "platform/Errors.h"

// The folder is held by another program. The message names the holder, e.g.
// "dayvane (pid 1234) has this diary open; close it first."
class EDirInUse : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};

class AppDirLock {
public:
    // The lock file in the folder itself, when there is no runtime folder.
    static constexpr char kFileName[] = ".dayvane.lock";

    // Who holds the lock, as its lock file says. Empty name and pid 0 when
    // the holder has not written the file yet.
    struct Holder {
        QString name;
        qint64 pid = 0;
        // "dayconv (pid 1234)", or "another program" when nothing is known.
        QString describe() const;
    };

    // Takes the lock of appDir for holderName (the program's name, written
    // into the lock file with this process's id) without waiting. Returns the
    // lock, held until it is destroyed; nullopt when another open file
    // description holds it, with *holder (when given) filled from the file.
    //
    // A lock file that cannot be opened or created at all (a directory that
    // does not exist or is read-only) gives a lock that holds nothing: such a
    // folder cannot be written by anyone, and the caller's own work reports
    // what is wrong with it.
    static std::optional<AppDirLock> tryAcquire(const QString &appDir, const QString &holderName,
                                                Holder *holder = nullptr);

    // The one-line check of a tool that changes the folder's files: takes the
    // lock, or raises EDirInUse naming the holder.
    static AppDirLock acquireOrThrow(const QString &appDir, const QString &holderName);

    // The lock file's path for appDir (with or without its trailing '/'):
    // in the runtime folder, else in appDir.
    static QString filePath(const QString &appDir);

    AppDirLock(AppDirLock &&other) noexcept;
    AppDirLock &operator=(AppDirLock &&other) noexcept;
    AppDirLock(const AppDirLock &) = delete;
    AppDirLock &operator=(const AppDirLock &) = delete;
    ~AppDirLock();

    // False for the lock of a folder where no lock file could be made.
    bool holds() const { return m_fd >= 0; }

private:
    explicit AppDirLock(int fd) : m_fd(fd) { }
    int m_fd = -1;
};
