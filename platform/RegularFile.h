#pragma once
// Opening files that other programs or users may have replaced by something
// else. A FIFO, a device or a directory where a data file belongs must give a
// clear error, never a read that waits forever for a writer that does not
// come: the file is opened without blocking and checked with fstat before
// anything is read from it.

#include <QString>

namespace RegularFile {

struct Opened {
    int fd = -1;      // the open descriptor (the caller owns it), or -1
    bool missing = false; // nothing at the path (fd is -1, reason is empty)
    QString reason;   // why it cannot be read, when fd is -1 and it is not missing
};

// Opens an existing regular file for reading.
Opened openForReading(const QString &path);

// Opens (creating it with mode, when missing) a regular file for appending.
// Refuses anything that is not a regular file.
Opened openForAppending(const QString &path, unsigned mode);

// The reason given for a path that is not a regular file.
QString notRegularReason();

} // namespace RegularFile
