#pragma once
// Finishing what a crash left, before anything writes a diary.
//
// Two kinds of work run in steps that a crash can interrupt, each with its
// own journal: a restore (".restore/JOURNAL", RestoreJournal.h) and a change
// of password, seal or unseal ("DATA1/REKEY.DAT", password/DataRekey.h).
// Whichever program writes the diary next — dayvane at its start, every
// command of dayvane-records that writes, dayconv — finishes or undoes both
// under the directory's lock before its first write; otherwise its own work
// would be undone later, when the old journal is finished after all.
//
// The restore goes first: it replaces calstore.dat, which decides the
// re-key's outcome and the password. Neither needs the password.

#include <QString>

#include "password/DataRekey.h"
#include "backup/RestoreJournal.h"
#include "platform/AppDirLock.h"

namespace PendingWork {

struct Outcome {
    RestoreJournal::Recovered restore = RestoreJournal::Recovered::Nothing;
    RekeyOutcome rekey = RekeyOutcome::NothingPending;
};

// True when appDir (ending with '/') holds a journal or a restore's stage.
bool pending(const QString &appDir);

// Finishes or undoes both kinds, as described above; the caller holds the
// lock. pass, when given, runs the re-key's recovery (its checkpoints count
// on). Raises DayvaneError when a step fails; an undecided re-key is
// returned, not raised.
Outcome finish(const QString &appDir, DataRekey *pass = nullptr);

// The start of a tool that writes appDir: takes its lock for program (or
// raises EDirInUse naming the holder), then finishes what is pending. An
// undecided re-key raises: nothing is written over it. report, when given,
// receives the outcome.
AppDirLock settle(const QString &appDir, const QString &program, DataRekey *pass = nullptr, Outcome *report = nullptr);

// The line that tells a user what finish() did; empty when nothing was
// pending.
QString describe(const Outcome &outcome);

} // namespace PendingWork
