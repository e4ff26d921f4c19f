/*
 * Opens data files through one checked path and writes user-chosen files by replacing them.
 * openChecked opens without blocking, checks the descriptor with fstat and returns an Opened
 * holding a descriptor and size, a missing flag, or a reason. The three open functions differ only
 * in their flags and in whether blocking is turned back on.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace RegularFile {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// O_NONBLOCK keeps open() itself from waiting on a FIFO without a writer (or
// reader); the fstat then tells what was opened.
Opened openChecked(const QString &path, int flags, mode_t mode, bool blocking = true)
{
    Opened result;
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        const int error = errno;
        // Missing is reported only when not creating; with O_CREAT, ENOENT means a folder on the
        // way is gone, and its text becomes the reason.
        if (!(flags & O_CREAT) && (error == ENOENT || error == ENOTDIR))
            result.missing = true;
        else if (error == ENXIO || error == EISDIR)
            result.reason = notRegularReason(); // a FIFO without reader, a socket, a directory
        else
            result.reason = errnoText(error);
        return result;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        result.reason = errnoText(errno);
        ::close(fd);
        return result;
    }
    // The check is made on the open descriptor, not on the path, so the file that was checked is
    // the file that gets read.
    if (!S_ISREG(st.st_mode)) {
        result.reason = notRegularReason();
        ::close(fd);
        return result;
    }
    // Regular files never block; later reads and writes go as usual.
    if (blocking) {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0)
            ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    result.fd = fd;
    result.size = st.st_size;
    return result;
}

} // namespace

Opened openForReading(const QString &path)
{
    return openChecked(path, O_RDONLY, 0);
}

Opened openForOneRead(const QString &path)
{
    return openChecked(path, O_RDONLY, 0, false);
}

Opened openForAppending(const QString &path, unsigned mode)
{
    return openChecked(path, O_WRONLY | O_APPEND | O_CREAT, mode_t(mode));
}

QString notRegularReason()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

unsigned newFileMode()
{
    // umask() can only be read by setting it; the program's threads do not
    // create files meanwhile.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    // Example: umask 022 gives 0644, and umask 0 gives 0664, because others never get write
    // access.
    return unsigned(0666 & ~mask & ~S_IWOTH);
}

QString writeChosenFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray target = encoded;
    mode_t mode = mode_t(newFileMode());
    struct stat st { };
    // lstat looks at the name itself, so a link is seen as a link and not as what it points to.
    if (::lstat(encoded.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A link: only one to a regular file is followed, and then its
            // target is what gets replaced.
            char *resolved = ::realpath(encoded.constData(), nullptr);
            if (!resolved)
                return QCoreApplication::translate("RegularFile", "it is a link to nothing");
            // From here target is the resolved path, so the temporary goes beside the real file
            // and the link itself is kept.
            target = resolved;
            std::free(resolved);
            if (::stat(target.constData(), &st) != 0)
                return errnoText(errno);
        }
        if (!S_ISREG(st.st_mode))
            return notRegularReason();
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errnoText(errno);
    }

    const qsizetype slash = target.lastIndexOf('/');
    // Example: "docs/report.txt" gives "docs/.report.txt.XXXXXX", and a bare "report.txt" uses
    // "./" as its folder.
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray("./");
    const QByteArray base = slash >= 0 ? target.mid(slash + 1) : target;
    QByteArray temporary = folder + '.' + base + ".XXXXXX";
    // mkostemp fills in the XXXXXX and creates the file exclusively with mode 0600; fchmod later
    // sets the final mode.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errnoText(errno);
    // Every later failure closes and removes the temporary, so the target stays untouched and
    // nothing is left beside it.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return errnoText(error);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += n;
    }
    // The data is synced before the rename, so the name never points at a file whose bytes are not
    // yet on disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    return {};
}

} // namespace RegularFile
