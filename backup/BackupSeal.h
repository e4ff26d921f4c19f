#pragma once
// The backups made before a diary was sealed, or before its password changed.
//
// A backup is a copy of the diary's files as they were: one made before
// sealing holds calstore.dat with "Handle", from which the password falls
// out, and the months scrambled only. Sealing therefore removes the backups
// in the diary's own backup folders (the default "Backup/" and a chosen
// folder inside the application directory), after the user agreed; the
// backups in a chosen folder outside the diary are the user's to deal with
// and are named in a warning. After a password change that only re-wraps
// the data key, every older backup still opens with the old password, and
// its lock still unwraps the data key of today's months unless that key was
// rotated.
//
// Only names and files: the archives are not opened.

#include <QString>
#include <QStringList>

namespace BackupSeal {

struct OldBackups {
    QStringList inDiary;  // archives in the diary's own backup folders
    QString outside;      // the chosen folder outside the diary, when it holds archives
    int outsideCount = 0; // archives there

    bool any() const { return !inDiary.isEmpty() || outsideCount > 0; }
};

// The backups of appDir (ending with '/') that exist now.
OldBackups find(const QString &appDir);

// Removes the archives of inDiary and syncs their folders. Raises EFileError
// naming the first one that cannot be removed (those before it are gone).
void removeInDiary(const OldBackups &backups);

} // namespace BackupSeal
