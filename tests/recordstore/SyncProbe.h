#pragma once
// Which files a test program forced to the disk, in order.
//
// Include this header in exactly one source file of a test program: its fsync
// then stands in front of the C library's for the whole program (the record
// store, its background worker and every other caller reach it by name). It
// notes the path of the descriptor and then syncs for real.

#include <climits>
#include <cstdio>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace SyncProbe {

struct State {
    std::mutex mutex;
    QStringList paths;
};

inline State &state()
{
    static State s;
    return s;
}

// Forgets what was synced so far.
inline void clear()
{
    std::lock_guard lock(state().mutex);
    state().paths.clear();
}

// The paths synced since the last clear(), in order, folders included. Call
// BackgroundSync::waitForAll() first when the syncs may run in the background.
inline QStringList synced()
{
    std::lock_guard lock(state().mutex);
    return state().paths;
}

// True when the file (any spelling of its path) was synced since clear().
inline bool wasSynced(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && synced().contains(canonical);
}

} // namespace SyncProbe

extern "C" int fsync(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        std::lock_guard lock(SyncProbe::state().mutex);
        SyncProbe::state().paths.append(QFile::decodeName(target));
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
