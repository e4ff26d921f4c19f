#pragma once
// What an importer reads out of another program's diary, before anything is
// written: the entries of the source, each with its day, its time when the
// source has one and its text as a formatted document; and the problems met
// on the way, each naming its file and line.
//
// Readers never throw for bad input: a malformed file, a wrong date, an
// unknown encoding, an archive member outside its folder or a file over the
// size limit becomes a Problem, and the reader goes on with the rest. Only a
// source that cannot be read at all (a missing folder, an archive that is not
// a zip) raises DayvaneError.

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

#include "core/diary/DiaryDay.h"

class QTextDocument;

namespace Transfer {

// The sources an import reads.
enum class SourceKind {
    RedNotebook, // a RedNotebook data folder of YYYY-MM.txt month files
    DayOne,      // a Day One JSON export: a zip of *.json and photos/
    Jrnl,        // a jrnl JSON export (jrnl --export json)
    Markdown,    // a folder of Markdown or text files, one a day
    DayvaneJson, // Dayvane's own lossless JSON export
};

// "rednotebook", "dayone", "jrnl", "markdown", "json" as the command line
// names them; false for any other name.
bool sourceKindOfName(const QString &name, SourceKind *kind);
QString nameOfSourceKind(SourceKind kind);
// The name the separator line above appended text gives ("RedNotebook"),
// in English whatever the interface language, as the diary stores it.
QString displayName(SourceKind kind);

struct Problem {
    QString file; // the path inside the source ("2024-03.txt", "Journal.json")
    int line = 0; // 1-based; 0 when the problem is the file as a whole
    QString message;
    // "2024-03.txt:12: message"
    QString describe() const;
};

struct SourceEntry {
    DiaryDay day;
    QTime time;   // invalid when the source gives no time
    QString file; // where the entry came from, for messages
    int line = 0;
    std::shared_ptr<QTextDocument> document; // the formatted text, tags line included
    qint32 icon = 0;                         // an icon the day gets when it has none (starred entries)

    // Dayvane's own JSON carries the stored records themselves: into a day
    // without an entry they are written byte for byte.
    bool exact = false;
    QByteArray rtf;
    bool hasIcon = false;
    bool hasSize = false;
    qint32 size = 0;
};

struct SourceData {
    SourceKind kind = SourceKind::Markdown;
    QList<SourceEntry> entries; // in the order read
    QList<Problem> problems;
    int skipped = 0; // entries or files left out for a problem
};

// Limits on what a source may hand us; larger things are problems.
inline constexpr qint64 kMaxTextFile = 64 * 1024 * 1024;         // a month file, a JSON document, a note
inline constexpr qint64 kMaxPicture = 32 * 1024 * 1024;          // one picture
inline constexpr qint64 kMaxArchiveTotal = 2048LL * 1024 * 1024; // everything unpacked from one zip

// The icon a starred entry gives a day that has none: icon 3, the star.
inline constexpr qint32 kStarredIcon = 3;

} // namespace Transfer
