/*
 * Finds the application directory, creates it and its private data folder, and fills it with the
 * shipped pictures and sayings. resolve tries DAYVANE_DIR first. Next it tries the program
 * directory, when that is writable and isSharedProgramDir rejects it. Last it falls back to the
 * per-user data location. withSlash ends each result with '/'. installShippedFiles takes each item
 * from shippedSource and hands it to copyMissing, which leaves files already present untouched.
 */
#include "platform/AppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include "platform/Errors.h"
#include "platform/LocalNames.h"

namespace AppDirectory {

namespace {

QString withSlash(QString dir)
{
    // cleanPath drops a trailing slash, so one is added back: "/opt/app/" and "/opt/app" both give
    // "/opt/app/".
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool isWritableDir(const QString &dir)
{
    const QByteArray native = QFile::encodeName(dir);
    // Creating files needs both write and search permission on the folder; access checks these for
    // the real user.
    return QFileInfo(dir).isDir() && ::access(native.constData(), W_OK | X_OK) == 0;
}

void copyMissing(const QString &from, const QString &to)
{
    QFileInfo source(from);
    if (source.isDir()) {
        // The target folder is created even when the source is empty; entries are copied one by
        // one so that existing ones stay.
        QDir().mkpath(to);
        const QDir dir(from);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            copyMissing(dir.filePath(name), to + QLatin1Char('/') + name);
        return;
    }
    // Picture names are matched without regard to case ("img1.BMP" and
    // "img1.bmp" are one picture), as on the file system they came from.
    const QFileInfo target(to);
    const QStringList present = target.dir().entryList(QDir::Files);
    for (const QString &name : present)
        if (name.compare(target.fileName(), Qt::CaseInsensitive) == 0)
            return;
    // The copy happens only when no name in the target folder matches; QFile::copy itself also
    // refuses an existing destination.
    QFile::copy(from, to);
    // Resource files come read-only; the user may later replace a picture.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The source of one shipped item: the installed copy when there is one,
// else the compiled-in one; empty when neither exists.
QString shippedSource(const QString &programDir, const QString &name)
{
    if (!programDir.isEmpty()) {
        const QString installed = installedDataDir(programDir) + name;
        if (QFileInfo::exists(installed))
            return installed;
    }
    const QString compiled = QStringLiteral(":/shipped/") + name;
    return QFileInfo::exists(compiled) ? compiled : QString();
}

} // namespace

bool isSharedProgramDir(const QString &dir)
{
    // A path that does not exist has no canonical form and is never treated as shared.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    static const QStringList shared = {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"),
                                       QStringLiteral("/bin"), QStringLiteral(DAYVANE_INSTALL_BINDIR)};
    for (const QString &candidate : shared) {
        // Each known directory is canonicalised as well, so a link such as /bin pointing to
        // /usr/bin compares equal.
        const QString known = QFileInfo(candidate).canonicalFilePath();
        if (!known.isEmpty() && known == canonical)
            return true;
    }
    return false;
}

QString installedDataDir(const QString &programDir)
{
    return withSlash(programDir + QLatin1Char('/') + QStringLiteral(DAYVANE_DATA_FROM_BINDIR));
}

QString resolve(const QString &programDir)
{
    // fromEnvironment may throw for an unusable DAYVANE_DIR, and resolve lets the error pass.
    const QString fromEnv = LocalNames::fromEnvironment("DAYVANE_DIR");
    if (!fromEnv.isEmpty())
        return withSlash(QDir(fromEnv).absolutePath());
    if (isWritableDir(programDir) && !isSharedProgramDir(programDir))
        return withSlash(programDir);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return withSlash(base + QStringLiteral("/dayvane"));
}

QString unusableReason()
{
    try {
        // Called only for its exception: a usable or unset DAYVANE_DIR gives an empty reason.
        LocalNames::fromEnvironment("DAYVANE_DIR");
    } catch (const DayvaneError &error) {
        return error.message();
    }
    return QString();
}

bool ensureExists(const QString &appDir)
{
    return QDir().mkpath(appDir);
}

bool ensurePrivateDir(const QString &dir)
{
    // An existing folder keeps whatever permissions it already has.
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    // Only the last folder gets owner-only rights; parents that mkpath creates keep the default
    // ones.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

void installShippedFiles(const QString &appDir, const QString &programDir)
{
    // Images is a folder and is merged file by file; the two sayings files are copied as single
    // files.
    for (const QString &name : {QStringLiteral("Images"), QStringLiteral("TAGS.DAT"), QStringLiteral("TAGS_EN.DAT")}) {
        const QString source = shippedSource(programDir, name);
        if (!source.isEmpty())
            copyMissing(source, appDir + name);
    }
}

} // namespace AppDirectory
