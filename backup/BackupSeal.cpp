/*
 * Finds the archives of a diary's backups by name and removes the ones kept inside the diary.
 * find() reads the chosen backup folder from the settings and resolves a relative one against
 * appDir. A chosen folder inside the diary joins the default "Backup/" among the diary's own
 * folders, whose archives are listed one by one. One outside is only reported, with its count, and
 * only when it holds archives. removeInDiary() takes that list, unlinks each path and then syncs
 * each folder it touched once.
 */
#include "backup/BackupSeal.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Settings.h"
#include "platform/Errors.h"
#include "recordstore/DiskSync.h"

namespace BackupSeal {

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The archives a backup writes ("dayvane-YYYYMMDD-HHMMSS[-N].zip"), as
// regular files (a link is not followed out of the folder).
QStringList archivesIn(const QString &folder)
{
    // The glob pre-filters; the anchored pattern keeps only exact names, so
    // "dayvane-YYYYMMDD-HHMMSS-2.zip" is taken and "dayvane-old.zip" is not.
    static const QRegularExpression pattern(QStringLiteral("^dayvane-\\d{8}-\\d{6}(-\\d+)?\\.zip$"));
    QStringList found;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("dayvane-*.zip")}, QDir::Files | QDir::System)) {
        if (pattern.match(info.fileName()).hasMatch())
            found.append(info.filePath());
    }
    // The stamps have fixed width, so the text sort is also a sort by time, oldest first.
    found.sort();
    return found;
}

// True when folder lies inside appDir (after resolving links).
bool inside(const QString &folder, const QString &appDir)
{
    const QString f = QFileInfo(folder).canonicalFilePath();
    const QString a = QFileInfo(appDir).canonicalFilePath();
    // A path that does not exist has no canonical form; then the cleaned paths are compared as
    // text instead.
    if (f.isEmpty() || a.isEmpty())
        return withSlash(QDir::cleanPath(folder)).startsWith(withSlash(QDir::cleanPath(appDir)));
    // Both sides end with '/', so "/x/diary2/" is not taken as inside "/x/diary/".
    return withSlash(f).startsWith(withSlash(a));
}

} // namespace

OldBackups find(const QString &appDir0)
{
    const QString appDir = withSlash(appDir0);
    OldBackups result;
    const QString defaultFolder = appDir + QStringLiteral("Backup/");
    QString chosen;
    // Settings that cannot be read leave chosen empty, so only the default folder is searched.
    try {
        SettingsFile settings(appDir);
        chosen = settings.readText(SettingsKeys::BackupDir);
    } catch (const DayvaneError &) { }
    QStringList own{defaultFolder};
    if (!chosen.isEmpty()) {
        chosen = withSlash(QFileInfo(chosen).isRelative() ? appDir + chosen : chosen);
        if (inside(chosen, appDir)) {
            // A chosen folder that resolves to "Backup/" itself is not added again, so no archive
            // is listed twice.
            if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(defaultFolder).canonicalFilePath())
                own.append(chosen);
        } else {
            const QStringList there = archivesIn(chosen);
            if (!there.isEmpty()) {
                result.outside = chosen;
                result.outsideCount = int(there.size());
            }
        }
    }
    for (const QString &folder : std::as_const(own))
        result.inDiary += archivesIn(folder);
    return result;
}

void removeInDiary(const OldBackups &backups)
{
    QStringList folders;
    for (const QString &path : backups.inDiary) {
        // An archive already gone (ENOENT) is not an error; any other failure stops here, before
        // any folder is synced.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            throw EFileError(QStringLiteral("Cannot remove \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    // Each folder is synced once, however many archives it lost, so the removals reach the disk.
    for (const QString &folder : std::as_const(folders))
        DiskSync::syncPath(QFile::encodeName(folder));
}

} // namespace BackupSeal
