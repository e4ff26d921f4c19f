#pragma once
// The journal of a restore and the folder it works in, without the archive
// library: every program that writes a diary finishes an interrupted restore
// before it writes (PendingWork.h), and the command-line tool must not load
// libarchive to do so.
//
// A restore unpacks the archive into ".restore/" in the application
// directory, then writes ".restore/JOURNAL":
//
//     dayvane restore 1
//     put calstore.dat          (a file of the stage moved over its place)
//     put DATA1/DIARY012020.DAT
//     drop DATA1/DIARY022020.DAT (a file of the diary the archive lacks)
//
// and carries it out; a crash after the journal reached the disk is finished
// from it by whoever writes next, one before it leaves a stage without a
// journal, which is thrown away.
//
// ".restore/" is always a plain 0700 folder of this user, made by the restore
// itself. Everything below is done relative to folder descriptors opened
// without following links (platform/WorkDir.h): a ".restore" that is a link
// is removed by its name and never entered, one that is a folder of another
// user or with other permissions is left alone and refused, and the diary's
// DATA1/ and Images/ must be plain folders too. Files moved into the diary
// are 0600 and its folders 0700, whatever the archive or the umask said.

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/WorkDir.h"

namespace RestoreJournal {

inline constexpr char kStageName[] = ".restore";
inline constexpr char kJournalName[] = "JOURNAL";
inline constexpr char kHeader[] = "dayvane restore 1";

using Progress = std::function<void(int done, int total)>;

// A name below the diary that a journal may name: calstore.dat or a path
// below DATA1/ or Images/ without empty, "." or ".." steps or backslashes.
bool isDiaryPath(const QString &name);

// True when appDir (ending with '/') has a stage, finished or not.
bool pending(const QString &appDir);

// A new, empty stage in the folder appFd (appDir), made 0700; a stage left
// before is removed first (as recover() would).
WorkDir::Fd makeStage(int appFd, const QString &appDir);

// The folder below stage for the member name's folder, made (0700) step by
// step without following links; returns it and sets leaf to the file's name.
WorkDir::Fd stageFolderFor(int stageFd, const QString &appDir, const QString &member, QByteArray &leaf);

// Writes and syncs the journal into the stage: puts are members unpacked in
// the stage, drops the diary's files to remove.
void write(int stageFd, const QString &appDir, const QStringList &puts, const QStringList &drops);

// Carries out the stage's journal (each step may already have been done),
// then removes the stage.
void apply(const QString &appDir, const Progress &progress = {});

// Removes the stage of appDir (only what is provably ours: see above).
void discard(const QString &appDir);

enum class Recovered {
    Nothing,   // no stage
    Finished,  // a restore whose journal was written was carried out
    Discarded, // a stage without a journal (or a ".restore" that was no folder) was removed
};
// Finishes a restore whose journal was written, or throws away a stage
// without one. The caller holds the directory's lock.
Recovered recover(const QString &appDir);

} // namespace RestoreJournal
