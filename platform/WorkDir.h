#pragma once
// Working below a folder descriptor, for the folders a program makes inside
// the diary (".restore/", "Backup/") and the files it writes there.
//
// A name inside the diary may have been replaced by a symbolic link — left by
// a crash, by another user, or carried from another machine by a sync engine
// — that points anywhere. Checking a path and then using it races with
// whoever changes it, so every step here opens a folder without following a
// link (O_DIRECTORY | O_NOFOLLOW), checks the descriptor it got (fstat), and
// works relative to it (openat, renameat, unlinkat). A folder the program
// works in must be a plain folder of this user, and it is made 0700 whatever
// the umask says; new files are 0600. A removal enters only such folders and
// never follows a link: a link inside goes, what it points to stays.
//
// Errors raise EFileError naming the path and the system's reason (e.g.
// "No space left on device").

#include <QByteArray>
#include <QString>

#include "platform/Errors.h"

namespace WorkDir {

// An open descriptor, closed with the object. Move-only.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) { }
    Fd(Fd &&other) noexcept : m_fd(other.release()) { }
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// "PATH: reason" for errno err.
QString describe(const QString &path, int err);
[[noreturn]] void fail(const QString &what, const QString &path, int err);

// The user's own folder at path (a link the user made to it is followed:
// the diary may live elsewhere). Raises when it cannot be opened.
Fd openFolder(const QString &path);

// The folder name below parent, opened without following a link. Returns an
// invalid Fd when nothing has that name; raises when the name is a link or
// anything but a folder, or (mustBeOwn) a folder of another user.
Fd openChild(int parent, const QByteArray &name, const QString &shown, bool mustBeOwn = true);

// As openChild, but a missing folder is made (0700). With makePrivate the
// folder (new or found) is then set to 0700.
Fd makeChild(int parent, const QByteArray &name, const QString &shown, bool makePrivate = true);

// True when fd is a folder of this user with mode 0700.
bool isPrivate(int fd);

// A new regular file name below parent, opened for reading and writing with mode 0600
// (never over an existing name, never through a link).
Fd createFile(int parent, const QByteArray &name, const QString &shown);

// The regular file name below parent, opened for reading without following a
// link or waiting on a FIFO. Returns an invalid Fd when it is missing;
// raises when it is anything but a regular file.
Fd openFile(int parent, const QByteArray &name, const QString &shown);

// Writes all of data to fd; raises with the system's reason.
void writeAll(int fd, const QByteArray &data, const QString &shown);

// Reads the regular file at fd whole, refusing one larger than limit.
QByteArray readAll(int fd, qint64 limit, const QString &shown);

// fsync of fd (a file or a folder); a file system that cannot sync a folder
// counts as synced.
void sync(int fd, const QString &shown);

// Removes name below parent: a file or link by its name, a folder of this
// user with all it holds (links inside removed, never followed). A folder of
// another user, or one that cannot be opened, stops the removal with an
// error. Nothing at name is fine.
void removeTree(int parent, const QByteArray &name, const QString &shown);

} // namespace WorkDir
