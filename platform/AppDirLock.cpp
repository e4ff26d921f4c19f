#include "platform/AppDirLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/RuntimeDir.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The holder's line is short; anything longer is not ours and is cut.
constexpr qsizetype kMaxHolderLine = 256;

int openLockFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted in the folder is not followed to another
    // file. O_CLOEXEC: programs started by the holder do not inherit it.
    int fd;
    do
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // flock needs no write access: an existing lock file in a folder
        // this user cannot write still keeps its writers apart.
        do
            fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
    }
    return fd;
}

AppDirLock::Holder readHolder(int fd)
{
    char buffer[kMaxHolderLine];
    ssize_t n;
    do
        n = ::pread(fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    AppDirLock::Holder holder;
    if (n <= 0)
        return holder;
    const QString line = QString::fromUtf8(buffer, n).section(QLatin1Char('\n'), 0, 0).trimmed();
    const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
    bool ok = false;
    const qint64 pid = space > 0 ? line.mid(space + 1).toLongLong(&ok) : 0;
    if (ok && pid > 0) {
        holder.name = line.left(space);
        holder.pid = pid;
    } else {
        holder.name = line;
    }
    return holder;
}

void writeHolder(int fd, const QString &holderName)
{
    // Only for the messages of others: a file that cannot be written (a
    // read-only lock file) leaves them with "another program".
    const QByteArray line = holderName.toUtf8() + ' ' + QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        ssize_t n;
        do
            n = ::pwrite(fd, line.constData(), size_t(line.size()), 0);
        while (n < 0 && errno == EINTR);
    }
}

} // namespace

QString AppDirLock::Holder::describe() const
{
    if (name.isEmpty())
        return QCoreApplication::translate("AppDirLock", "another program");
    if (pid <= 0)
        return name;
    return QCoreApplication::translate("AppDirLock", "%1 (pid %2)").arg(name).arg(pid);
}

QString AppDirLock::filePath(const QString &appDir)
{
    if (const QString runtime = RuntimeDir::path(); !runtime.isEmpty())
        return runtime + RuntimeDir::keyOf(appDir) + QStringLiteral(".lock");
    QString path = appDir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(kFileName);
}

std::optional<AppDirLock> AppDirLock::tryAcquire(const QString &appDir, const QString &holderName, Holder *holder)
{
    // A folder that is not there has nothing to keep apart; the caller's
    // own work reports it.
    if (!QFileInfo(appDir).isDir())
        return AppDirLock(-1);
    const int fd = openLockFile(filePath(appDir));
    if (fd < 0)
        return AppDirLock(-1);
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            if (holder)
                *holder = readHolder(fd);
            ::close(fd);
            return std::nullopt;
        }
        // A file system without flock: nothing can be coordinated there.
        ::close(fd);
        return AppDirLock(-1);
    }
    writeHolder(fd, holderName);
    return AppDirLock(fd);
}

AppDirLock AppDirLock::acquireOrThrow(const QString &appDir, const QString &holderName)
{
    Holder holder;
    std::optional<AppDirLock> lock = tryAcquire(appDir, holderName, &holder);
    if (!lock) {
        throw EDirInUse(QCoreApplication::translate("AppDirLock", "%1 has this diary open; close it first.")
                            .arg(holder.describe()));
    }
    return std::move(*lock);
}

AppDirLock::AppDirLock(AppDirLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }

AppDirLock &AppDirLock::operator=(AppDirLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

AppDirLock::~AppDirLock()
{
    // Closing the only descriptor of the open file description releases the
    // lock; the file stays for the next holder.
    if (m_fd >= 0)
        ::close(m_fd);
}
