#pragma once
// Backups of an application directory.
//
// A backup is one zip archive of calstore.dat, DATA1/ and Images/, copied as
// they are on disk (a scrambled or sealed diary stays so; no key is needed),
// named by the local date and time it was made: "dayvane-YYYYMMDD-HHMMSS.zip".
// It is written under a temporary name, read back and checked member by
// member against the bytes taken from the files, and only then renamed into
// place; after that the oldest archives beyond the number to keep go.
//
// A restore checks the archive whole, unpacks it beside the diary
// (".restore/" in the application directory), makes a backup of the current
// state, then moves the unpacked files over the diary's one by one with
// rename. A journal (".restore/JOURNAL") written before the first move lists
// the moves and the month files to remove; recoverRestore() finishes an
// interrupted restore from it, or throws away an unpacked tree that never got
// its journal. So a crash leaves the old state or, once recovered, the
// restored one. Pictures in Images/ that the archive lacks are kept; the
// diary's own files (calstore.dat, DATA1/) become exactly the archive's.
//
// Errors raise DayvaneError subclasses (EFileError for files that cannot be
// read or written, EInvalidOperation for an archive that is damaged or not a
// backup) with a message for the user.

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

namespace Backup {

inline constexpr int kDefaultKeep = 10;

// Called now and then during long work: done of total steps (files).
using Progress = std::function<void(int done, int total)>;

// AppDir + "Backup/".
QString defaultFolder(const QString &appDir);
// The folder the user chose (stored in calstore.dat), or the default one.
QString folderOf(const QString &appDir);
// Stores the chosen folder; an empty one or the default means the default.
void setFolder(const QString &appDir, const QString &folder);

// Makes a backup of appDir in folder (created when missing), keeps the newest
// keep archives there (at least 1) and returns the new archive's path.
QString make(const QString &appDir, const QString &folder, int keep = kDefaultKeep,
             const Progress &progress = {});

struct Archive {
    QString path;
    QDateTime made;  // from the name
    int entries = 0; // files in it (calstore.dat, the DATA1 files, the pictures)
};
// The backups in folder, newest first. An archive that cannot be read is
// listed with entries -1.
QList<Archive> list(const QString &folder);
// When the newest backup in folder was made (from its name, without opening
// it); invalid when the folder holds none.
QDateTime lastMade(const QString &folder);

// Replaces appDir's files with the archive's, after making a backup of the
// current state in backupFolder (kept as make() keeps). The caller holds the
// directory's lock. A damaged archive, or one that is not a backup, is refused
// before anything in appDir changes.
void restore(const QString &appDir, const QString &archive, const QString &backupFolder,
             int keep = kDefaultKeep, const Progress &progress = {});

// What decides which password opens appDir's diary: the stored "Handle" and
// the records of the lock of a sealed diary ("Seal"). A running program whose
// mark changed with a restore holds keys that no longer open the data.
QByteArray passwordMark(const QString &appDir);

// Finishes a restore that a crash interrupted after its journal was written,
// or removes the unpacked tree of one that did not get that far. Returns true
// when there was anything to do. Runs before anything reads appDir's files.
bool recoverRestore(const QString &appDir);

} // namespace Backup
