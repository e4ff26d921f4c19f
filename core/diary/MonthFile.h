#pragma once
// Month diary files: one record file a month, DATA1/DIARY%02d%d.DAT (month in
// two digits, then the year), holding up to three records a day under the date
// key "%02d%02d%04d" (month, day, year):
//   "Journal"  the entry as an RTF document (no terminating NUL); a day has an
//              entry exactly when this record exists
//   "Icon"     4-byte integer, 1..6 picks a day icon, anything below 1 is none
//   "Size"     4-byte integer, the entry's text length when it was saved; it
//              grades the calendar's stars
// No reader consults "Icon" or "Size" of a day without "Journal".
//   "Stamp"    the day's version stamp (recordstore/ItemStamp.h): every
//              change of a day through writeEntry or removeEntry adds a
//              version, so that two copies of the month kept apart by a
//              file-sync engine merge day by day (doc/sync.md)
//
// A MonthFile opens the month's file for one step (it is closed when the object
// goes) with the data key set; nothing stays open between user actions.
//
// What an entry is lives here as well (saveEntry, loadEntry): the editor's
// document is stored as RTF that declares Big5 (code page 950) and writes
// every character as \uN, with its text length as "Size"; an empty document
// without an icon is no entry at all. These two are defined in
// MonthFileDocument.cpp, in dv_diary_core (QtGui); the rest of MonthFile is in
// dv_diary_files (QtCore only).

#include <array>
#include <bitset>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/diary/DiaryDay.h"
#include "recordstore/DataFile.h"
#include "recordstore/DataKeys.h"
#include "recordstore/ItemStamp.h"

class QTextDocument;

namespace MonthFiles {

// "DATA1/" under the application directory; appDir ends with '/'.
QString dataDir(const QString &appDir);
// dataDir + "DIARY%02d%d.DAT"; March 2001 gives DIARY032001.DAT.
QString fileName(const QString &dataDir, int month, int year);
// Rebuilds a damaged month file from every record that still reads (the
// original is kept beside it; see TDataFile::Salvage).
TDataFile::SalvageReport repair(const QString &dataDir, int month, int year, const QByteArray &key);

// Stars of a day with an entry of the given size: size / 40 + 1 for a size
// above 0 (1 to 39 characters give one star, 40 to 79 two), else none.
int starCount(qint32 size);

// The month files present in dataDir, each as the first day of its month, in
// no fixed order. Years beyond 9999 are listed as their names give them.
QList<DiaryDay> presentMonths(const QString &dataDir);

// The first day with an entry in the month files of dataDir, read with keys;
// the null day when no file holds one. A month file that cannot be read is
// passed over. Nothing is created or written.
DiaryDay firstEntryDay(const QString &dataDir, const DataKeys &keys);

inline constexpr char kJournal[] = "Journal";
inline constexpr char kIcon[] = "Icon";
inline constexpr char kSize[] = "Size";

// Writes a day's three records under dateKey: "Journal", "Icon" and "Size",
// in this order, as every writer of month files does.
void writeDay(TDataFile &file, const QString &dateKey, const QByteArray &rtf, qint32 icon, qint32 size);
// Removes every copy of a record: another writer may have left one more than
// once, a read takes the first, and an older copy must never come back in
// the place of what was written or removed.
void removeEveryCopy(TDataFile &file, const QString &section, const QString &ident);

// What a day is for its version stamp: its "Journal", "Icon" and "Size", or
// nothing for a day without an entry.
ItemStamp::Content encodeDay(const QByteArray &rtf, qint32 icon, qint32 size);
ItemStamp::Content dayContent(TDataFile &file, const QString &dateKey);

} // namespace MonthFiles

class MonthFile {
public:
    // Opens the month file of (month, year) in dataDir with the data key. With
    // OpenMode::ExistingOnly a missing file reads as a month without entries
    // and is not created (searching and reporting never create files).
    MonthFile(const QString &dataDir, int month, int year, const DataKeys &keys,
              TDataFile::OpenMode mode = TDataFile::OpenMode::CreateIfMissing);

    // A damaged month file raises EDamagedFile on every read, unless the
    // month is opened to be shown read-only: then the entries before the
    // damage read as usual and damaged() tells. Writes are refused either way.
    void showDamagedReadOnly() { m_file.SetReadDamaged(true); }
    bool damaged() { return m_file.Check() == TDataFile::State::Damaged; }

    int month() const { return m_month; }
    int year() const { return m_year; }

    bool hasEntry(int day);
    // The stored RTF of the day, empty when the day has no entry.
    QByteArray journal(int day);
    // Every day's stored RTF (day numbers 0 to 31) from one look at the disk:
    // the month as it was at that moment, for a search that reads them all.
    struct Journals {
        std::bitset<32> hasEntry;
        std::array<QByteArray, 32> rtf; // empty for a day without an entry
    };
    Journals journals();
    // The same handed to visit(day, rtf) day by day, without a copy of each
    // entry: rtf holds only during the call.
    void forEachJournal(const std::function<void(int day, QByteArrayView rtf)> &visit);
    // "Icon" of a day with an entry (0 when missing); 0 for a day without one.
    qint32 ReadDayIcon(int day);
    // "Size" of a day with an entry (0 when missing); 0 for a day without one.
    qint32 entrySize(int day);
    // n asterisks for a day with an entry whose size gives n stars, else "".
    QString DayMarkText(int day);

    // Writes the day's three records, in the order "Journal", "Icon", "Size",
    // and its version stamp, as one atomic change of the file. Copies of them
    // that another writer left (only the first is ever read) go with the old
    // values. A day that already holds these values is not written at all:
    // the file keeps its bytes and its modification time.
    void writeEntry(int day, const QByteArray &rtf, qint32 icon, qint32 size);
    // Removes the day's entry: "Journal" and "Size" go, every copy of them;
    // "Icon" stays; the stamp tells the removal. A day without an entry is
    // left alone.
    void removeEntry(int day);
    // Saves document as the day's entry with the icon: an empty document with
    // no icon (below 1) removes the entry (removeEntry); anything else is
    // written as the day's three records (writeEntry), the RTF declaring Big5
    // and "Size" the document's text length. An icon alone makes an entry: an
    // empty "Journal" document with "Size" 0.
    void saveEntry(int day, const QTextDocument &document, qint32 icon);
    // Replaces document's content with the day's stored entry and returns
    // true; returns false and leaves document alone when the day has none.
    bool loadEntry(int day, QTextDocument &document);

    // Makes what was written reach the disk.
    void flush() { m_file.Flush(); }
    // The same without making the caller wait for the disk.
    void flushInBackground() { m_file.FlushInBackground(); }

    TDataFile &file() { return m_file; }

private:
    QString key(int day) const { return DiaryDay(m_year, m_month, day).dateKey(); }

    int m_month;
    int m_year;
    TDataFile m_file;
};
