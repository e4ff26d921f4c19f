#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

namespace RegularFile {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// O_NONBLOCK keeps open() itself from waiting on a FIFO without a writer (or
// reader); the fstat then tells what was opened.
Opened openChecked(const QString &path, int flags, mode_t mode)
{
    Opened result;
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        const int error = errno;
        if (!(flags & O_CREAT) && (error == ENOENT || error == ENOTDIR))
            result.missing = true;
        else if (error == ENXIO || error == EISDIR)
            result.reason = notRegularReason(); // a FIFO without reader, a socket, a directory
        else
            result.reason = errnoText(error);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.reason = errnoText(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.reason = notRegularReason();
        ::close(fd);
        return result;
    }
    // Regular files never block; later reads and writes go as usual.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    result.fd = fd;
    return result;
}

} // namespace

Opened openForReading(const QString &path)
{
    return openChecked(path, O_RDONLY, 0);
}

Opened openForAppending(const QString &path, unsigned mode)
{
    return openChecked(path, O_WRONLY | O_APPEND | O_CREAT, mode_t(mode));
}

QString notRegularReason()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

} // namespace RegularFile
