#pragma once
// Conflict copies that file-sync engines leave beside a data file when both
// devices changed it between two syncs: the engine keeps one version under
// the file's name and the other under a name of its own.
//
//   Syncthing  DIARY032021.sync-conflict-20261213-101500-ABCDEF1.DAT
//   Nextcloud  DIARY032021 (conflicted copy 2026-12-13 101500).DAT
//   Dropbox    DIARY032021 (Laptop's conflicted copy 2026-12-13).DAT
//
// Only copies of data files count: month files and STORE.DAT in DATA1/,
// calstore.dat in the application directory (letter case as the engines
// keep it: the original's name is matched without regard to case). Copies of
// anything else (DEBUG.TXT, the sayings) are not data and are left alone.
//
// The lookup reads each of the two folders once and looks closer only at
// names that hold the word "conflict".

#include <QList>
#include <QString>

namespace ConflictCopies {

enum class Engine { Syncthing, Nextcloud, Dropbox };
enum class Kind { Month, Store, Settings };

struct Copy {
    Kind kind = Kind::Month;
    Engine engine = Engine::Syncthing;
    QString path;         // the copy
    QString originalPath; // the file it is a copy of (it may be missing)
    QString originalName; // "DIARY032021.DAT", as the copy's name spells it
    QString date;         // when the engine made the copy, "2026-12-13" (with
                          // the time "2026-12-13 10:15:00" when the name has it)
    QString device;       // the device the name gives (Dropbox, Syncthing), else empty
    int month = 0;        // a month file's month and year
    int year = 0;
};

// What name is a conflict copy of, and how; false for any other name.
// Only the name is looked at: the kind is set from the original's name.
bool parse(const QString &name, Copy &copy);

// Every conflict copy of a data file of appDir (ending with '/'), sorted by
// path. Two directory reads.
QList<Copy> find(const QString &appDir);

// The folder the merged copies go to: appDir + "Merged/".
QString mergedDir(const QString &appDir);

} // namespace ConflictCopies
