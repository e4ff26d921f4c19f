#include "recordstore/DataFileInternal.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include "platform/Errors.h"

namespace {

// Removes the temporary files that a writer killed between creating and
// renaming left in a folder (a directory read: microseconds even for a
// folder of twenty years of months): hidden ".NAME.XXXXXX" beside record files
// ("*.dat" in any letter case). Called with the folder's write lock held, so
// no live writer's temporary file can be among them.
void removeLeftovers(int dirFd)
{
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        // "." + name ending in .dat + "." + six letters or digits
        if (name.size() < 1 + 5 + 7 || name.at(0) != '.')
            continue;
        const QByteArray suffix = name.right(7);
        if (suffix.at(0) != '.')
            continue;
        bool random = true;
        for (qsizetype i = 1; i < suffix.size(); ++i) {
            const char c = suffix.at(i);
            random = random && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (!random || !name.chopped(7).toLower().endsWith(".dat"))
            continue;
        struct stat st { };
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// The advisory write lock of a folder (flock on the folder itself). Other
// processes wait for it; within this process it is counted, so stores on
// files of one folder never wait for each other.
class FolderLocks {
public:
    static FolderLocks &instance()
    {
        static FolderLocks locks;
        return locks;
    }

    // Returns a token for release(); raises EFileError when the folder
    // cannot be opened or stays locked by another writer for too long.
    std::pair<dev_t, ino_t> acquire(const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            throw EFileError(QCoreApplication::translate("TDataFile", "Cannot open the folder \"%1\": %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        }
        struct stat st { };
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            throw EFileError(QCoreApplication::translate("TDataFile", "Cannot open the folder \"%1\": %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(err))));
        }
        const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        std::unique_lock guard(m_mutex);
        if (auto it = m_held.find(id); it != m_held.end()) {
            ++it->second.count;
            ::close(fd);
            return id;
        }
        guard.unlock();
        // A writer holds the lock for milliseconds; one that holds it much
        // longer is stuck, and the user hears of it instead of a hang.
        constexpr int kWaitMs = 15000;
        int waited = 0;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                // A file system without locks (some network mounts): write
                // without one, as before there were locks.
                if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP)
                    break;
                const int err = errno;
                ::close(fd);
                throw EFileError(QCoreApplication::translate("TDataFile", "Cannot lock the folder \"%1\": %2")
                                     .arg(folder, QString::fromLocal8Bit(std::strerror(err))));
            }
            if (waited >= kWaitMs) {
                ::close(fd);
                throw EFileError(QCoreApplication::translate(
                                     "TDataFile", "The folder \"%1\" is being changed by another program; try again.")
                                     .arg(folder));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            waited += 5;
        }
        removeLeftovers(fd);
        guard.lock();
        m_held.emplace(id, Held{fd, 1});
        return id;
    }

    void release(const std::pair<dev_t, ino_t> &id)
    {
        std::lock_guard guard(m_mutex);
        auto it = m_held.find(id);
        if (it == m_held.end())
            return;
        if (--it->second.count == 0) {
            ::close(it->second.fd); // closing drops the flock
            m_held.erase(it);
        }
    }

private:
    struct Held {
        int fd;
        int count;
    };
    std::mutex m_mutex;
    std::map<std::pair<dev_t, ino_t>, Held> m_held;
};

} // namespace
namespace DataFileInternal {

FolderLock::FolderLock(const QString &folder) : m_id(FolderLocks::instance().acquire(folder)), m_held(true) { }

FolderLock::~FolderLock()
{
    release();
}

FolderLock::FolderLock(FolderLock &&o) noexcept : m_id(o.m_id), m_held(std::exchange(o.m_held, false)) { }

FolderLock &FolderLock::operator=(FolderLock &&o) noexcept
{
    if (this != &o) {
        release();
        m_id = o.m_id;
        m_held = std::exchange(o.m_held, false);
    }
    return *this;
}

void FolderLock::release()
{
    if (m_held)
        FolderLocks::instance().release(m_id);
    m_held = false;
}

} // namespace DataFileInternal
