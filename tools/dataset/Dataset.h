#pragma once
// A generated diary for measurements: a whole application directory that
// every program opens. Month files with an entry every day, as the calendar
// page writes them (formatted RTF from the RTF writer, "Icon", "Size"),
// optionally scrambled with the key of a password, in the private folder
// DATA1, and calstore.dat holding that key as "System"/"Handle" (empty
// without a password), as a password change or the converter leaves it.
//
// The same options always give the same bytes: the text and formats of a day
// come from a generator seeded with its date, and nothing depends on the
// clock or the machine. Needs a QGuiApplication (documents and fonts).

#include <QByteArray>
#include <QString>

namespace Dataset {

struct Options {
    QString appDir; // the application directory; month files go to appDir/DATA1
    int startYear = 2000;
    int years = 20;
    QString password;     // empty: unscrambled files, an empty "Handle"
    int entrySize = 2048; // RTF bytes an entry reaches at least (one paragraph more)
    // Above 0: instead, characters of text an entry reaches at least, mostly
    // English with some Chinese, formatted as a rich editor writes a long
    // entry (a font, size or colour change in nearly every sentence).
    int textChars = 0;
    // Not empty: the same text also as RedNotebook's month files (YYYY-MM.txt)
    // in this folder, to measure that program on the same diary.
    QString rednotebookDir;
};

struct Summary {
    int months = 0;
    int entries = 0;
    qint64 rtfBytes = 0;  // all "Journal" records together
    qint64 fileBytes = 0; // all month files together
};

// The data key of a password, as the application derives it.
QByteArray keyOf(const QString &password);

// The RTF entry of one day (deterministic for the date and size).
QByteArray entryRtf(int year, int month, int day, int entrySize, int textChars = 0);
// The icon the data set gives a day: 0 on most days, 1..6 on some.
int entryIcon(int year, int month, int day);

// Writes the data set; existing month files of those months are replaced.
// Throws the record store's errors.
Summary generate(const Options &options);

} // namespace Dataset
