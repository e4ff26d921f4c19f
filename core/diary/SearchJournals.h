#pragma once
// The entries of a month file as a search reads them: every day's "Journal"
// with the raw bytes of each picture stored as \binN left out. A month of
// photo entries is megabytes of picture data that holds no text; this read
// steps over those bytes on the disk instead of reading, unscrambling and
// scanning them. What is left reads as the same text: a picture group keeps
// its words, with "\bin0 " in the place of "\binN <N bytes>".
//
// Only a plain month file that reads whole under the key, every record name
// in ASCII, is read this way. Anything else (a sealed or damaged file, a file
// under another key, a picture that cannot be stepped over surely) gives
// nothing, and the caller reads the month through MonthFile::journals(),
// which reports what is wrong as every reader does.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/diary/MonthFile.h"

namespace SearchJournals {

// The journals of the month file at path, read with the scrambling key (empty:
// none) as described above; nothing when the file must be read as a whole.
// A missing file is a month without entries.
std::optional<MonthFile::Journals> read(const QString &path, const QByteArray &key, int month, int year);

// The journals of a month file read whole in one go, for a month of text
// (below sizeLimit): each day's first "Journal" handed to visit, in day
// order, as a view of this thread's read buffer that lasts until visit
// returns. The same surety as above: unless the whole file reads soundly,
// visit is never called. A missing file is read, without entries. The
// buffer is kept for the thread's next month, so that a walk over hundreds
// of months neither asks the system for memory nor faults it in each time.
enum class WholeRead {
    Read,        // every journal visited
    TooLarge,    // sizeLimit bytes or more (pictures): nothing visited
    LeftToStore, // for the record store to read and report: nothing visited
};
WholeRead forEachJournal(const QString &path, const QByteArray &key, int month, int year, qint64 sizeLimit,
                         const std::function<void(int day, QByteArrayView rtf)> &visit);

// The elision on one entry already in memory (for tests and for comparing):
// nothing when a "\bin" in it cannot be stepped over surely.
std::optional<QByteArray> withoutBinaryData(const QByteArray &rtf);

} // namespace SearchJournals
