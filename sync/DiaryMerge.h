#pragma once
// Merging the conflict copies that file-sync engines leave in a diary folder
// (ConflictCopies.h) into the files they are copies of, item by item: each
// day of a month file, the notes, the to-do text and each cell of the
// organizer's grid in STORE.DAT, and the special days of calstore.dat.
//
// The rules (doc/sync.md):
// - An item that only one side changed since the two copies parted takes
//   that side's value, silently; so does an item that only one side has.
//   Which side changed is told by the items' version stamps
//   (recordstore/ItemStamp.h).
// - An item both sides changed is never decided silently: decide() is asked
//   (the app shows both versions; the tool keeps both with --keep-both), and
//   without an answer the item is left as it is and the copy stays.
// - calstore.dat keeps this device's settings (the file in place); special
//   days added on either side are kept. A copy of calstore.dat that holds
//   another password (it was changed on the other device) stops the whole
//   merge before anything is written, until that password is given
//   (Options::otherPassword): the other device's files were written under
//   keys this session does not have.
// - With the other password, the merge opens what the other device wrote
//   under it, and the diary keeps this device's password: the data files in
//   DATA1/ that open only under the other password are first rewritten
//   under this device's keys, one atomic replacement each, so this device
//   can read every month afterwards. The copies themselves go to Merged/ as
//   they are.
// - A copy that does not open (damaged, another key) is reported and left
//   where it is; nothing of it is merged.
//
// Safety: each original is changed by one atomic replacement, under the
// folder's write lock, through the record store. All of them are synced
// before the first copy moves to Merged/ beside DATA1/ (never deleted). A kill
// at any point leaves every text of both sides in place, and a rerun merges
// again to the same result: what was taken already reads as the same.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "recordstore/DataKeys.h"
#include "sync/ConflictCopies.h"

namespace DiaryMerge {

enum class Outcome {
    KeptOurs,    // only this side changed: it stays
    TookTheirs,  // only the copy changed: its value was taken
    Joined,      // both changed: both kept, joined
    ChoseOurs,   // both changed: this side's kept, as chosen
    ChoseTheirs, // both changed: the copy's taken, as chosen
    Unmerged,    // both changed: left for later
    Added,       // special days of the copy added to this side's
};

struct ItemResult {
    QString label; // "2021-03-05", "Notes", ...
    Outcome outcome;
};

struct FileResult {
    ConflictCopies::Copy copy;
    enum class Status { Merged, Unmerged, Failed };
    Status status = Status::Merged;
    QList<ItemResult> items; // the items in which the two differed
    QString error;           // Failed: why
    bool otherKey = false;   // Failed: it opens with neither password given
    QString movedTo;         // where the copy went (empty on a dry run)
};

// A both-sided item for the user.
struct Conflict {
    const ConflictCopies::Copy &copy;
    QString label;
    bool rich = true;                 // RTF (a day, the notes, the to-do); else UTF-8 text (a cell)
    std::optional<QByteArray> ours;   // this side's value; nullopt: removed here
    std::optional<QByteArray> theirs; // the copy's; nullopt: removed there
};

enum class Choice { Leave, Ours, Theirs, Both };

struct Options {
    DataKeys keys; // of the data files
    // The password the other device's files were written under, when it
    // differs from this device's; kept in memory only.
    std::optional<QByteArray> otherPassword;
    bool dryRun = false; // decide and report, write nothing
    // Asked for every both-sided item; null leaves them all.
    std::function<Choice(const Conflict &)> decide;
    // Called at each step that a kill test stops at: after each original is
    // written, after all are synced, after each copy is moved.
    std::function<void(const char *step)> checkpoint;
};

struct Result {
    QList<FileResult> files;
    // Set when nothing was merged because a copy holds another password
    // (and passwordNeeded is set), or the password given does not open it.
    QString refusal;
    bool passwordNeeded = false;
    // Data files of DATA1/ rewritten from the other password's keys to this
    // device's (names inside DATA1/; on a dry run, those that would be).
    QStringList rekeyed;
    bool unmerged() const;
    bool failed() const;
    // True when the other device's password would let more be merged: a
    // copy of the settings holds another password, or a copy does not open
    // with this device's.
    bool needsOtherPassword() const;
};

// Merges every conflict copy of a data file of appDir (ending with '/').
// Raises the record store's errors only for the originals themselves
// (which the program cannot go on without); a bad copy is a Failed file.
Result mergeAll(const QString &appDir, const Options &options);
// The same for the copies given (a subset of ConflictCopies::find).
Result merge(const QString &appDir, const QList<ConflictCopies::Copy> &copies, const Options &options);
// After a merge of copies whose result needsOtherPassword(), with
// options.otherPassword now given: merges what the first merge could not
// (every copy after a refusal, else the copies that did not open) and
// returns the two results as one.
Result mergeAgain(const QString &appDir, const QList<ConflictCopies::Copy> &copies, const Result &first,
                  const Options &options);

// Two entries joined: ours, a line naming the copy's date, theirs. size gets
// the joined text's length (the "Size" record).
QByteArray joinEntries(const QByteArray &ours, const QByteArray &theirs, const QString &copyDate, qint32 *size);
// The separator line's text.
QString separatorText(const QString &copyDate);

// One line for the report of an item: "2021-03-05: taken from the copy".
QString describe(Outcome outcome);

} // namespace DiaryMerge
