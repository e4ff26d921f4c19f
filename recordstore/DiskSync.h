#pragma once
// Making a replaced file durable: its data, then the entry in its folder that
// names it (a rename only survives a power cut once the folder is on the disk
// too).

#include <QByteArray>

namespace DiskSync {

// fsync of the open file fd (skipped when fd < 0), then of folder (a local
// path in the file system's encoding). Returns 0, or the errno of the first
// failure; the folder is synced also when the file failed. A folder that
// cannot be opened, or whose file system cannot sync folders (EINVAL), counts
// as synced. fd stays open.
int syncFileAndFolder(int fd, const QByteArray &folder);

// The outcome of syncing one path: error is 0, or the errno of the failure;
// opening tells whether the path could not even be opened.
struct PathResult {
    int error = 0;
    bool opening = false;
};

// fsync of the file or folder at path (a local path in the file system's
// encoding), opened read-only for the purpose. A file system that cannot sync
// it (EINVAL) counts as synced; unlike syncFileAndFolder, a path that cannot
// be opened is a failure.
PathResult syncPath(const QByteArray &path);

} // namespace DiskSync
