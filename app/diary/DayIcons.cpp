/*
 * Finds the day icon picture files under Images/, loads them and masks their background for
 * drawing. It also copies new pictures over them and puts the shipped ones back. Each lookup goes
 * through existingPicture, which matches names without regard to case. Before replacePicture
 * overwrites a picture, it stores the old bytes under Images/replaced/ through WorkDir
 * descriptors. It then writes the new picture through QSaveFile.
 */
#include "app/diary/DayIcons.h"

#include <QBitmap>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/WorkDir.h"

namespace DayIcons {

namespace {

QString canonicalName(int n)
{
    return QStringLiteral("img%1.BMP").arg(n);
}

// The existing file of picture n, or an empty string.
QString existingPicture(const QString &appDir, int n)
{
    const QDir dir(imagesDir(appDir));
    // The exact name is tried first, so "imgN.BMP" wins when another spelling also exists.
    const QString wanted = canonicalName(n);
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    // Hidden files are listed too. When several spellings match, the first in the listing's order
    // is used.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

} // namespace

QString imagesDir(const QString &appDir)
{
    return appDir + QStringLiteral("Images/");
}

QString picturePath(const QString &appDir, int n)
{
    const QString existing = existingPicture(appDir, n);
    return existing.isEmpty() ? imagesDir(appDir) + canonicalName(n) : existing;
}

QImage loadPicture(const QString &appDir, int n)
{
    // A number outside 1 to kCount gives a null image without touching the disk.
    if (n < 1 || n > kCount)
        return {};
    const QString path = existingPicture(appDir, n);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // The format comes from the bytes, not from the extension.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QPixmap transparentPixmap(const QImage &image)
{
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Every pixel with the top-left pixel's colour becomes transparent, not only the pixels at the
    // border.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    return pixmap;
}

QString replacedDir(const QString &appDir)
{
    return imagesDir(appDir) + QStringLiteral("replaced/");
}

bool replacePicture(const QString &appDir, int n, const QString &sourcePath)
{
    if (n < 1 || n > kCount)
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The whole source is read before anything is written, so a failed read leaves every picture
    // untouched.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    source.close();

    QString target = existingPicture(appDir, n);
    if (target.isEmpty()) {
        QDir().mkpath(imagesDir(appDir));
        // With no existing picture, the new file gets the lower-case ".bmp" spelling.
        target = imagesDir(appDir) + QStringLiteral("img%1.bmp").arg(n);
    } else {
        // The picture being replaced is kept, unless it is the same picture.
        QFile old(target);
        if (!old.open(QIODevice::ReadOnly))
            return false;
        const QByteArray oldBytes = old.readAll();
        old.close();
        // Identical bytes return true with nothing kept and nothing written.
        if (oldBytes == bytes)
            return true;
        // Kept below Images/ without following a link: a "replaced" that is
        // a link to elsewhere (or another user's folder) is refused, and the
        // copy is the user's alone.
        try {
            const WorkDir::Fd app = WorkDir::openFolder(appDir);
            const WorkDir::Fd images = WorkDir::makeChild(app.get(), "Images", appDir, false);
            const WorkDir::Fd replaced = WorkDir::makeChild(images.get(), "replaced", imagesDir(appDir));
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QString kept = QStringLiteral("img%1-%2.bmp").arg(n).arg(stamp);
            struct stat st { };
            // A name is taken only if no entry of that name exists, links included:
            // "imgN-stamp.bmp", then "imgN-stamp-2.bmp", "imgN-stamp-3.bmp" and so on.
            for (int k = 2;
                 ::fstatat(replaced.get(), QFile::encodeName(kept).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++k)
                kept = QStringLiteral("img%1-%2-%3.bmp").arg(n).arg(stamp).arg(k);
            const WorkDir::Fd keep = WorkDir::createFile(replaced.get(), QFile::encodeName(kept), replacedDir(appDir));
            WorkDir::writeAll(keep.get(), oldBytes, replacedDir(appDir) + kept);
            // The kept copy is synced before the picture is overwritten, so the old bytes are on
            // disk first.
            WorkDir::sync(keep.get(), replacedDir(appDir) + kept);
        } catch (const EFileError &) {
            // Any failure while keeping the old picture returns before the target is opened.
            return false;
        }
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        // A short write is cancelled, so the existing file stays as it was.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

int restoreShippedPictures(const QString &appDir)
{
    // The shipped pictures are compiled into the program (see AppDir.h).
    const QDir shipped(QStringLiteral(":/shipped/Images"));
    int restored = 0;
    for (int n = 1; n <= kCount; ++n) {
        const QString name = canonicalName(n);
        QString source;
        for (const QString &candidate : shipped.entryList(QDir::Files)) {
            // The loop does not stop at a match, so the last matching name in the listing is used.
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                source = shipped.filePath(candidate);
        }
        // A shipped picture identical to the one on disk still counts, because replacePicture
        // returns true for it.
        if (!source.isEmpty() && replacePicture(appDir, n, source))
            ++restored;
    }
    return restored;
}

QStringList fileNames(const QString &dir)
{
    // A missing directory lists no files, so the result is empty.
    QStringList names = QDir(dir).entryList(QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace DayIcons
