#pragma once
// What identifies one version of a file without reading it: the device and
// inode (a file replaced by rename is another inode), its size and its change
// and modification times to the nanosecond. Two stamps differ when the file
// was replaced, removed, created or written in place.

#include <QString>

struct stat;

struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const FileStamp &) const = default;

    static FileStamp of(const struct stat &st);
    // The file at path now (following links); a missing one gives the stamp
    // of no file.
    static FileStamp ofPath(const QString &path);
};
