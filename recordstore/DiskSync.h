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

} // namespace DiskSync
