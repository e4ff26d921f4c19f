#pragma once
// DATA1/STORE.DAT: the notes, the to-do list and the organizer's password
// grid, in one record file scrambled with the data key:
//   "Store"/"Notes", "Store"/"ToDo"   the text as an RTF document
//   "Size"/"Notes", "Size"/"ToDo"     4-byte integer, the text's length when
//                                     saved (entryTextLength); only a hint
//   "Passwords"/"CCRR"                one grid cell, column then row in two
//                                     digits each ("0001" ... "0220"), as a
//                                     NUL-terminated string; an emptied cell
//                                     is an empty string, never deleted
//   "Stamp"/"Notes", "Stamp"/"ToDo", "Stamp"/"Passwords.CCRR"
//                                     the version stamp of each text and cell
//                                     (recordstore/ItemStamp.h, doc/sync.md)
// A text or cell that already holds the value written is left as it is.
//
// An OrganizerStore opens the file for one step (it is closed when the object
// goes); nothing stays open between user actions. Record store errors pass
// ("Invalid password." for a file under another key).

#include <QByteArray>
#include <QString>

#include "recordstore/DataFile.h"
#include "recordstore/DataKeys.h"
#include "recordstore/ItemStamp.h"
#include "recordstore/RecordBatch.h"

namespace OrganizerStoreFile {

inline constexpr int kColumns = 3; // description, name, password
inline constexpr int kRows = 20;   // data rows 1 ... 20

inline constexpr char kStoreSection[] = "Store";
inline constexpr char kSizeSection[] = "Size";
inline constexpr char kPasswordsSection[] = "Passwords";
inline constexpr char kNotes[] = "Notes";
inline constexpr char kToDo[] = "ToDo";

// dataDir + "STORE.DAT"; dataDir ends with '/'.
QString fileName(const QString &dataDir);
// "%02d%02d" of column and row: cell (2, 20) is "0220".
QString cellIdent(int column, int row);
// The stamp's item name of a cell: "Passwords.0220".
QString cellItem(int column, int row);

// What a text (rtf and size) and a cell are for their version stamps.
ItemStamp::Content encodeText(const QByteArray &rtf, qint32 size);
ItemStamp::Content textContent(TDataFile &file, const QString &ident);
ItemStamp::Content cellContent(TDataFile &file, int column, int row);

} // namespace OrganizerStoreFile

class OrganizerStore {
public:
    // Opens (creating it empty when missing) STORE.DAT in dataDir with key.
    OrganizerStore(const QString &dataDir, const DataKeys &keys);

    // The "Store" record of ident ("Notes" or "ToDo"); false when missing.
    bool hasText(const QString &ident);
    // Its RTF bytes; empty when missing.
    QByteArray text(const QString &ident);
    // Writes "Store" (rtf) and "Size" (size) of ident as one atomic change.
    void writeText(const QString &ident, const QByteArray &rtf, qint32 size);
    // Deletes "Store" and "Size" of ident as one atomic change.
    void removeText(const QString &ident);

    // The text of grid cell (column 0..2, row 1..20); empty when missing.
    QString cell(int column, int row);
    void writeCell(int column, int row, const QString &text);
    // Writes every data cell, value(column, row) giving its text, as one
    // atomic change.
    template <typename CellText>
    void writeGrid(CellText value)
    {
        RecordBatch batch(m_file);
        for (int row = 1; row <= OrganizerStoreFile::kRows; ++row)
            for (int column = 0; column < OrganizerStoreFile::kColumns; ++column)
                putCell(column, row, value(column, row));
        batch.commit();
    }

    // Makes what was written reach the disk without making the caller wait
    // (BackgroundSync.h; the program drains the worker before it ends).
    void flushInBackground() { m_file.FlushInBackground(); }

    TDataFile &file() { return m_file; }

private:
    // writeCell inside the caller's batch.
    void putCell(int column, int row, const QString &text);

    TDataFile m_file;
};
