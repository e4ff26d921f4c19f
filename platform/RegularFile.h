#pragma once
// Opening files that other programs or users may have replaced by something
// else. A FIFO, a device or a directory where a data file belongs must give a
// clear error, never a read that waits forever for a writer that does not
// come: the file is opened without blocking and checked with fstat before
// anything is read from it.

#include <QString>

namespace RegularFile {

struct Opened {
    int fd = -1;          // the open descriptor (the caller owns it), or -1
    bool missing = false; // nothing at the path (fd is -1, reason is empty)
    QString reason;       // why it cannot be read, when fd is -1 and it is not missing
    qint64 size = 0;      // the file's size when it was opened
};

// Opens an existing regular file for reading.
Opened openForReading(const QString &path);

// As openForReading(), for a reader that reads the file once and whole: the
// descriptor is left non-blocking, which spares two system calls. A regular
// file's reads do not wait either way; one that answers EAGAIN (a network
// file system may) must be taken as a failure to read.
Opened openForOneRead(const QString &path);

// Opens (creating it with mode, when missing) a regular file for appending.
// Refuses anything that is not a regular file.
Opened openForAppending(const QString &path, unsigned mode);

// The reason given for a path that is not a regular file.
QString notRegularReason();

// Writes bytes to a file at a path the user chose (an export, a report saved
// from its dialog): the one way every program here writes such a file.
// - An existing path must be a regular file or a link to one; anything else
//   (a FIFO, a device, a directory, a link to one of them, a link to nothing)
//   is refused and left as it is. A link's target is replaced, the link stays.
// - The new bytes go to a hidden file beside the target, synced, then renamed
//   over it: the old file stays whole until the new one is complete.
// - A replaced file keeps its mode; a new one gets 0666 less the umask, and
//   never write access for others.
// Returns empty on success, else the reason (nothing was changed).
QString writeChosenFile(const QString &path, const QByteArray &bytes);

// The mode writeChosenFile gives a new file under the current umask.
unsigned newFileMode();

} // namespace RegularFile
