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
// Only regular files are taken, each opened without following a link or
// waiting on a FIFO, and none larger than kFileLimit; anything else found
// among the diary's files (a link, a FIFO, a device, a file too large) is
// left out and named to the caller. Archives are written 0600; a backup
// folder the backup makes is 0700, and so is the diary's own "Backup/",
// which must be a plain folder of this user. The temporary file of a backup
// that was killed (".dayvane-*.zip.part", regular, not held by a running
// backup) is removed by the next backup into the same folder.
//
// A restore takes only archives that look like our backups: regular members
// named calstore.dat, DATA1/DIARYmmYYYY.DAT, DATA1/STORE.DAT or Images/...,
// no other kind of member (link, folder, FIFO), no two names that differ only
// in case, a calstore.dat that reads as a record file, and month files unless
// the diary has none now either. Sizes are bounded before a byte is
// unpacked: each member's stated size and the running total may not exceed
// restoreLimit(): four times the diary's present size plus 1 GiB; a member
// that holds more than it states is refused as it is unpacked.
//
// The restore checks the archive whole, unpacks it beside the diary
// (".restore/", RestoreJournal.h), makes a backup of the current state (the
// archive being restored is never rotated away by it), then moves the
// unpacked files over the diary's one by one with rename, following its
// journal; a crash leaves the old state or, once recovered by whichever
// program writes next (PendingWork.h), the restored one. Pictures in Images/
// that the archive lacks are kept; the diary's own files (calstore.dat,
// DATA1/) become exactly the archive's, 0600 in 0700 folders.
//
// Errors raise DayvaneError subclasses (EFileError for files that cannot be
// read or written, EInvalidOperation for an archive that is damaged or not a
// backup) with a message for the user.

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Backup {

inline constexpr int kDefaultKeep = 10;
// The largest file a backup takes (a month file is some hundred kilobytes).
inline constexpr qint64 kFileLimit = qint64(512) * 1024 * 1024;
// What a restore may unpack on top of four times the diary's present size.
inline constexpr qint64 kRestoreAllowance = qint64(1) << 30;

// Called now and then during long work: done of total steps (files).
using Progress = std::function<void(int done, int total)>;

// AppDir + "Backup/".
QString defaultFolder(const QString &appDir);
// The folder the user chose (stored in calstore.dat), or the default one.
QString folderOf(const QString &appDir);
// Stores the chosen folder; an empty one or the default means the default.
void setFolder(const QString &appDir, const QString &folder);

// Makes a backup of appDir in folder (created 0700 when missing), keeps the
// newest keep archives there (at least 1) and returns the new archive's path.
// skipped (when given) receives what was left out, one line each ("PATH: why").
// keepAlso is never removed by the rotation (the archive a restore reads).
QString make(const QString &appDir, const QString &folder, int keep = kDefaultKeep, const Progress &progress = {},
             QStringList *skipped = nullptr, const QString &keepAlso = {});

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
// directory's lock. A damaged archive, or one that is not a backup (see
// above), is refused before anything in appDir changes.
void restore(const QString &appDir, const QString &archive, const QString &backupFolder, int keep = kDefaultKeep,
             const Progress &progress = {});

// The total a restore into appDir may unpack: 4 × its files' size + 1 GiB.
qint64 restoreLimit(const QString &appDir);

// What an archive holds and what is there now, for the user to see before a
// restore. Raises as restore() does for an archive it would refuse.
struct Side {
    int months = 0;     // month files
    QDate first, last;  // the first day of the first and of the last month
    bool store = false; // STORE.DAT (organizer and notes)
    int pictures = 0;   // files in Images/
    qint64 bytes = 0;
    bool hasPassword = false;
    bool sealed = false;
};
struct Summary {
    Side archive;
    Side present;
    QStringList lost;             // months of the diary that the archive lacks (DIARYmmYYYY.DAT)
    bool passwordChanges = false; // the archive's password (or seal) is not the present one
    // The archive is not sealed and the diary is: a restore unseals it.
    bool unseals() const { return present.sealed && !archive.sealed; }
};
Summary summarize(const QString &appDir, const QString &archive);
// The summary as lines for the user (English source text, translated).
QString describe(const Summary &summary);

// The check of restore() on an archive held in memory, without unpacking:
// throws EInvalidOperation for one that is not a backup within limit bytes.
// Returns the number of members.
int checkArchive(const QByteArray &zip, qint64 limit, bool requireMonths);

// What decides which password opens appDir's diary: the stored "Handle" and
// the records of the lock of a sealed diary ("Seal"). A running program whose
// mark changed with a restore holds keys that no longer open the data.
QByteArray passwordMark(const QString &appDir);

// Finishes a restore that a crash interrupted after its journal was written,
// or removes the unpacked tree of one that did not get that far. Returns true
// when there was anything to do. Runs before anything reads appDir's files;
// PendingWork::finish() runs it with the re-key's recovery.
bool recoverRestore(const QString &appDir);

} // namespace Backup
