/*
 * Thin fsync wrappers that report errno values instead of throwing: syncFileAndFolder flushes an
 * open file and then the entry of its folder, and syncPath flushes one path opened read-only for
 * the purpose.
 */
#include "recordstore/DiskSync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DiskSync {

int syncFileAndFolder(int fd, const QByteArray &folder)
{
    int error = 0;
    if (fd >= 0 && ::fsync(fd) != 0)
        error = errno;
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // The folder's own errno is recorded only when the file synced without error.
        if (::fsync(dirFd) != 0 && errno != EINVAL && error == 0)
            error = errno;
        ::close(dirFd);
    }
    return error;
}

PathResult syncPath(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno, true};
    PathResult result;
    if (::fsync(fd) != 0 && errno != EINVAL)
        result.error = errno;
    ::close(fd);
    return result;
}

} // namespace DiskSync
