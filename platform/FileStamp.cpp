/*
 * Captures a file's device, inode, size and change times from stat, so that two observations of a
 * path can be compared.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <QFile>

FileStamp FileStamp::of(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds merge into one count: 2 s and 5 ns give 2000000005.
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

FileStamp FileStamp::ofPath(const QString &path)
{
    struct stat st { };
    // A failing stat returns a default stamp instead of one built by of, so exists is not set to
    // true.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return of(st);
}
