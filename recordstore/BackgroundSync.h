#pragma once
// Makes replaced record files reach the disk without making the user wait.
//
// A record file is always replaced atomically (a new file renamed over the old
// one), so a crash of the program never leaves half a record. Forcing the new
// file to the disk (fsync) protects against a power cut as well, but costs
// milliseconds on slow disks: done on the user's path it is felt at every day
// switch. A store hands that wait to this worker instead, which syncs each file
// and its folder in the order they were handed over.

#include <functional>

#include <QString>

namespace BackgroundSync {

// Takes over fd (an open descriptor of the file to sync; closed by the worker)
// and syncs it, then the folder dirPath.
void enqueue(int fd, const QString &dirPath);

// Blocks until everything handed over so far has been synced. The program
// calls it before it ends.
void waitForAll();

// Called from the worker thread when a sync fails (the message names the
// folder and the system's error). Without a handler the message goes to stderr.
void setErrorHandler(std::function<void(const QString &message)> handler);

} // namespace BackgroundSync
