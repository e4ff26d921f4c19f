#include "platform/RuntimeDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeDir {

namespace {

// Makes dir (mode 0700) when missing and checks that it is ours: a folder,
// not a link, owned by this user. Tightens its mode to 0700.
bool ensurePrivate(const QByteArray &dir)
{
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString path()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/')) {
        // The session's folder is made by the system; a missing one (a test's
        // scratch home) is made as the system would.
        ::mkdir(runtime.constData(), 0700);
        const QByteArray dir = runtime + "/dayvane";
        if (ensurePrivate(dir))
            return QFile::decodeName(dir) + QLatin1Char('/');
    }
    return tmpPath();
}

QString tmpPath()
{
    const QByteArray dir = "/tmp/dayvane-" + QByteArray::number(qulonglong(::getuid()));
    if (ensurePrivate(dir))
        return QFile::decodeName(dir) + QLatin1Char('/');
    return {};
}

QString keyOf(const QString &appDir)
{
    QString canonical = QFileInfo(appDir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(appDir).absoluteFilePath();
    while (canonical.size() > 1 && canonical.endsWith(QLatin1Char('/')))
        canonical.chop(1);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(canonical.toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(32));
}

} // namespace RuntimeDir
