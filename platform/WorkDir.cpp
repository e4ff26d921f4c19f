/*
 * Works on folders and files through descriptors opened relative to an already opened parent, so
 * each step is checked on what was actually opened and not on a path looked up again. Fd owns one
 * descriptor and closes it. openFolder starts a chain, and the child and file functions go one
 * name further down it, refusing links and wrong types. The shown string serves only for messages.
 * Failures throw EFileError, except a missing name, which gives an empty Fd.
 */
#include "platform/WorkDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkDir {

namespace {

// For messages only: joins the name to the shown path with exactly one slash, so "/data/" and "x"
// give "/data/x".
QString child(const QString &shown, const QByteArray &name)
{
    return shown.endsWith(QLatin1Char('/')) ? shown + QFile::decodeName(name)
                                            : shown + QLatin1Char('/') + QFile::decodeName(name);
}

[[noreturn]] void notFolder(const QString &shown)
{
    throw EFileError(
        QCoreApplication::translate("WorkDir",
                                    "%1 is not a plain folder of this user (a link, a file or another user's folder); "
                                    "nothing was done there.")
            .arg(QDir::toNativeSeparators(shown)));
}

} // namespace

// The old descriptor is closed before taking over the other's; self-assignment is skipped so a
// descriptor is not closed and then kept.
Fd &Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Hands the descriptor over: afterwards this Fd closes nothing and the caller owns it.
int Fd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

QString describe(const QString &path, int err)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err)));
}

// what is a prefix such as "The folder cannot be opened:", followed by the native path and the
// system's text for err.
void fail(const QString &what, const QString &path, int err)
{
    throw EFileError(what.isEmpty() ? describe(path, err) : what + QStringLiteral(" ") + describe(path, err));
}

Fd openFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be opened:"), path, errno);
    return Fd(fd);
}

Fd openChild(int parent, const QByteArray &name, const QString &shown, bool mustBeOwn)
{
    // O_NOFOLLOW makes a link fail with ELOOP instead of being followed, and O_DIRECTORY makes a
    // file fail with ENOTDIR; both count as not a folder.
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A missing child is not an error; the caller gets an Fd without a descriptor and checks
        // valid().
        if (err == ENOENT)
            return {};
        if (err == ELOOP || err == ENOTDIR)
            notFolder(child(shown, name));
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be opened:"), child(shown, name), err);
    }
    Fd folder(fd);
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be opened:"), child(shown, name), errno);
    // mustBeOwn also refuses a real folder when it belongs to another user.
    if (!S_ISDIR(st.st_mode) || (mustBeOwn && st.st_uid != ::geteuid()))
        notFolder(child(shown, name));
    return folder;
}

Fd makeChild(int parent, const QByteArray &name, const QString &shown, bool makePrivate)
{
    // EEXIST is let through so an existing folder is reused; openChild then refuses it when it is
    // a link or not a folder.
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be created:"), child(shown, name), errno);
    Fd folder = openChild(parent, name, shown);
    if (!folder.valid())
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be created:"), child(shown, name), ENOENT);
    // A reused folder may have a wider mode; when asked, it is set to 0700 on the open descriptor.
    if (makePrivate && ::fchmod(folder.get(), 0700) != 0)
        fail(QCoreApplication::translate("WorkDir", "The folder's permissions cannot be set:"), child(shown, name),
             errno);
    return folder;
}

bool isPrivate(int fd)
{
    struct stat st { };
    // The mode must be exactly 0700: any group or other bit, and also setuid, setgid or sticky,
    // makes the folder not private.
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

Fd createFile(int parent, const QByteArray &name, const QString &shown)
{
    // O_EXCL refuses any existing name, link or not, so the descriptor is always for a file
    // created here.
    const int fd = ::openat(parent, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QCoreApplication::translate("WorkDir", "The file cannot be created:"), child(shown, name), errno);
    Fd file(fd);
    // The umask may have taken bits off 0600 at creation; fchmod sets the mode exactly.
    if (::fchmod(fd, 0600) != 0)
        fail(QCoreApplication::translate("WorkDir", "The file's permissions cannot be set:"), child(shown, name),
             errno);
    return file;
}

Fd openFile(int parent, const QByteArray &name, const QString &shown)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the type check below then
    // refuses it.
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return {};
        if (err == ELOOP)
            throw EFileError(QCoreApplication::translate("WorkDir", "%1 is a link, not a file; it was not read.")
                                 .arg(QDir::toNativeSeparators(child(shown, name))));
        fail(QCoreApplication::translate("WorkDir", "The file cannot be read:"), child(shown, name), err);
    }
    Fd file(fd);
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        fail(QCoreApplication::translate("WorkDir", "The file cannot be read:"), child(shown, name), errno);
    if (!S_ISREG(st.st_mode))
        throw EFileError(QCoreApplication::translate("WorkDir", "%1 is not a regular file; it was not read.")
                             .arg(QDir::toNativeSeparators(child(shown, name))));
    return file;
}

void writeAll(int fd, const QByteArray &data, const QString &shown)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QCoreApplication::translate("WorkDir", "The file cannot be written:"), shown, errno);
        }
        p += n;
        left -= n;
    }
}

QByteArray readAll(int fd, qint64 limit, const QString &shown)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        fail(QCoreApplication::translate("WorkDir", "The file cannot be read:"), shown, errno);
    if (!S_ISREG(st.st_mode))
        throw EFileError(QCoreApplication::translate("WorkDir", "%1 is not a regular file; it was not read.")
                             .arg(QDir::toNativeSeparators(shown)));
    // The size is checked here and again while reading, since the file can grow after fstat.
    if (st.st_size > limit)
        throw EFileError(QCoreApplication::translate("WorkDir", "%1 is larger than %2 bytes; it was not read.")
                             .arg(QDir::toNativeSeparators(shown))
                             .arg(limit));
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // The descriptor may be non-blocking, as openFile leaves it, so EAGAIN is read again
            // just like EINTR.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            fail(QCoreApplication::translate("WorkDir", "The file cannot be read:"), shown, errno);
        }
        if (n == 0)
            break;
        if (data.size() + n > limit)
            throw EFileError(QCoreApplication::translate("WorkDir", "%1 is larger than %2 bytes; it was not read.")
                                 .arg(QDir::toNativeSeparators(shown))
                                 .arg(limit));
        data.append(buffer, n);
    }
    return data;
}

void sync(int fd, const QString &shown)
{
    // EINVAL and EROFS mean the descriptor cannot be synced at all, as with a special file or a
    // read-only file system, and are not failures.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        fail(QCoreApplication::translate("WorkDir", "The data cannot be written to the disk:"), shown, errno);
}

void removeTree(int parent, const QByteArray &name, const QString &shown)
{
    struct stat st { };
    // AT_SYMLINK_NOFOLLOW: a link to a folder is seen as a link, so only the link goes and never
    // what it points to.
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be removed:"), child(shown, name), errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        // A file, a link, a FIFO: only the name goes.
        if (::unlinkat(parent, name.constData(), 0) != 0 && errno != ENOENT)
            fail(QCoreApplication::translate("WorkDir", "The file cannot be removed:"), child(shown, name), errno);
        return;
    }
    const QString here = child(shown, name);
    // openChild refuses a folder that has become a link since fstatat; a folder that vanished
    // leaves nothing to remove.
    Fd folder = openChild(parent, name, shown);
    if (!folder.valid())
        return;
    // closedir closes the descriptor fdopendir took, so it gets a copy and folder stays open for
    // the removals below.
    const int listFd = ::dup(folder.get());
    if (listFd < 0)
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be read:"), here, errno);
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        ::close(listFd);
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be read:"), here, err);
    }
    // All names are gathered and the listing is closed before anything is removed, so the
    // directory does not change while it is read and only one listing is open at a time.
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            names.append(entryName);
    }
    ::closedir(dir);
    for (const QByteArray &entryName : std::as_const(names))
        removeTree(folder.get(), entryName, here);
    // The folder is empty by now, so AT_REMOVEDIR takes it; a name already gone counts as done.
    if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(QCoreApplication::translate("WorkDir", "The folder cannot be removed:"), here, errno);
}

} // namespace WorkDir
