#pragma once
// Bringing the entries another diary program kept into this diary.
//
// The rules, whatever the source:
// - The entries of one day are joined in time order; an entry with a time
//   stands under a line giving it ("09:30").
// - A day without an entry gets the imported text as its entry (an entry of
//   Dayvane's own JSON export byte for byte). A day that has one keeps it
//   whole, and the imported text goes after it, below a separator line that
//   names the source ("--- Imported from RedNotebook ---"). Nothing stored is
//   replaced or removed.
// - An entry whose text the day already holds is recognised and not added
//   again: its plain text, with every run of white space made one space, is
//   looked for, as whole words, in the day's plain text taken the same way
//   (EntryText::comparableText). So an import run twice adds nothing the
//   second time, and a run that was interrupted adds only what the first
//   run did not get to write.
// - Each month is written as one batch (RecordBatch): the month file holds
//   all of the month's imported days or none of them. A kill at any moment
//   followed by a rerun therefore leaves every entry present exactly once.
// - A starred entry gives its day icon 3 (the star) when the day has no icon.
//
// importDiary() is the whole import of a command or dialog: a backup of the
// application directory first, then importInto(). The caller holds the
// directory's lock (AppDirLock) for as long as it runs, and has finished any
// pending restore or re-key first.

#include <functional>

#include <QList>
#include <QString>

#include "recordstore/DataKeys.h"
#include "transfer/ImportSource.h"

namespace Transfer {

struct ImportSummary {
    int daysNew = 0;         // days that had no entry and get one
    int daysAppended = 0;    // days with an entry that get text added
    int entriesAdded = 0;    // source entries written
    int entriesPresent = 0;  // source entries the diary holds already
    int skipped = 0;         // entries or files left out for a problem
    QList<Problem> problems; // every problem, by file and line
    QString backup;          // the backup made first (importDiary only)
};

struct ImportOptions {
    // False: count what an import would do and write nothing (--dry-run,
    // the preview of the import dialog).
    bool write = true;
    // After each month: done of total months.
    std::function<void(int done, int total)> progress;
};

// The separator line above text appended to an existing entry.
QString separatorText(SourceKind kind);

// Imports source into the month files of dataDir (ending with '/') under
// keys. Raises DayvaneError when a month file cannot be read or written; the
// months written before stay (each is whole) and a rerun adds the rest.
ImportSummary importInto(const SourceData &source, const QString &dataDir, const DataKeys &keys,
                         const ImportOptions &options = {});

// A backup of appDir (Backup::make into its chosen folder), then importInto
// its diary. Nothing is backed up without options.write, nor when a first
// look finds nothing to add.
ImportSummary importDiary(const SourceData &source, const QString &appDir, const DataKeys &keys,
                          const ImportOptions &options = {});

// The summary as lines for a person: the counts, then each problem.
QStringList describe(const ImportSummary &summary, bool written);

} // namespace Transfer
