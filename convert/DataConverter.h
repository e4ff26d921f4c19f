#pragma once
// DataConverter: carries the data of the previous version of the program (its
// password in the registry, one INI text file a month under DATA) into this
// system's files in the application directory: the month diary files
// DATA1/DIARY%02d%d.DAT, scrambled with the new data key, and the password
// record "System"/"Handle" of calstore.dat, from which the application's
// start-up gate takes the password. UI-free (QtGui for the text document).
//
// Old data (see OldScramble.h for the substitution):
// - Password: HKEY_CURRENT_USER\Dayvane, subkey "Sys", value "OnTop", scrambled
//   with the fixed key text; a missing value is no password.
// - Month file DATA/CAL%d%d.DAT: a section "%02d%02d%04d" (month, day, year)
//   per day with "Cnt" (count of lines, 0 when missing), "Icon" (-1 when
//   missing) and "Line00", "Line01", ... scrambled with the user's password
//   (plain when there was none).
//
// What is carried: every day of January 1995 to December 2004, and of any old
// month file outside those years (those would otherwise be lost without a
// word), whose section has "Cnt" > 0. Each becomes the three records
// "Journal", "Icon", "Size" that the diary writes for a day; "Icon" is carried
// unchanged (-1 when the old day had none). Days without lines are left alone
// in the new file: entries already there stay. Every month of the range gets
// a file, even when nothing is carried into it.
//
// Each month file is written as one atomic replacement, so a failure or a stop
// leaves every month either wholly converted or as it was, and is synced to the
// disk before the next month. The password record is written last, after every
// month, and synced too; a record-store error stops the run and leaves it
// unwritten. A requested stop ends the run after the current month
// and still writes the password record, so the months written so far open in
// the application with the password that keyed them.
//
// A sealed diary in the application directory (doc/sealed-format.md) is
// converted into as it is: the typed password must unlock its data key
// (else nothing is written), the months are sealed with it, and no password
// record is written: the lock already there stays.

#include <functional>

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include "core/diary/MonthFile.h"
#include "recordstore/DataKeys.h"

class IniFile;
class TDataFile;

// What a run carried, for the summary and the warnings.
struct ConversionReport {
    int daysCarried = 0;
    int monthsWritten = 0; // month files written (created or updated)
    int oldFilesRead = 0;  // old month files found and read
    bool dataFolderFound = false;
    QList<DiaryDay> outsideRange; // old months outside the year range, carried too
    qint64 droppedBytes = 0;      // bytes of old lines outside the old alphabet (cannot be carried)
    QStringList notCarried;       // old sections with lines that name no day of their month file
    QStringList shortened;        // days whose absurd "Cnt" was cut to the lines present
    QStringList otherKey;         // month files left untouched that do not open with the new key
    bool stopped = false;
};

// The day ReadOldDay found.
struct OldDay {
    int count = 0; // "Cnt"; the day is carried when > 0
    int icon = -1; // "Icon", -1 when missing
};

class DataConverter {
public:
    static constexpr int kFirstYear = 1995;
    static constexpr int kLastYear = 2004;
    // Entries are written with this code page declared, as the diary does.
    static constexpr int kEntryCodePage = 950;
    // A "Cnt" above this is believed only as far as lines are present: a
    // damaged count must not make millions of empty paragraphs.
    static constexpr int kMaxLinesBeyondPresent = 10000;

    enum class Outcome { Converted, WrongPassword, Stopped };

    // appDir: the application directory, ending with '/'. font: the font the
    // entries are written in (the converter window's font).
    DataConverter(const QString &appDir, const QFont &font);

    const QString &appDir() const { return m_appDir; }

    // The whole conversion: checks the typed password against the old one
    // (WrongPassword: nothing was written), converts every month, then writes
    // the password record. Raises the record store's and the file layer's
    // errors (DayvaneError); months converted before an error stay written.
    // Raises EInvalidOperation when called while a run is going on (from a
    // progress callback): two runs never work on the same files at once.
    Outcome convert(const QString &typedPassword);

    bool isRunning() const { return m_running; }
    // Asks a running conversion to stop after the month it is on.
    void requestStop() { m_stopRequested = true; }

    // Called before each day is read (month, day, year), and after each month
    // is written (month, year, days carried into it). The window shows the
    // date and lets pending events run here.
    std::function<void(int, int, int)> dayStarted;
    std::function<void(int, int, int)> monthWritten;

    // The last run's account.
    const ConversionReport &report() const { return m_report; }

    // The old password as stored: the "OnTop" value descrambled with the
    // fixed key text (empty when missing).
    static QByteArray readOldPassword();
    // Byte for byte, case counting: the typed text as UTF-8, or when that
    // differs, as Big5 (code page 950), the old build's encoding.
    static bool passwordMatches(const QByteArray &oldPassword, const QString &typed);

    // The walk over the months with the new data key. lineKey: the key text
    // the old lines were scrambled with (the old password).
    void ConvertAllMonths(const DataKeys &newKey, const QByteArray &lineKey);

    // Reads a day of an old month file into dayText: its lines joined by single
    // spaces into paragraphs, each ending with a space; an empty line after
    // the first ends a paragraph and adds an empty line. dayText is cleared
    // first, also for a day without lines (count 0, icon -1).
    OldDay ReadOldDay(const IniFile &oldMonth, int month, int day, int year, const QByteArray &lineKey);

    // Writes dayText and the icon as the day's "Journal", "Icon" and "Size", in
    // this order, into the open month file.
    void WriteNewDay(TDataFile &newMonth, int month, int day, int year, qint32 icon);

    // The work buffer: each day's paragraphs are collected here and saved as
    // the entry's RTF. Never shown.
    QTextDocument dayText;

private:
    void convertMonth(const QString &dataDir, const QString &oldPath, int month, int year, const DataKeys &newKey,
                      const QByteArray &lineKey);

    QString m_appDir;
    bool m_running = false;
    bool m_stopRequested = false;
    ConversionReport m_report;
    class FileSyncGroup *m_monthSyncs = nullptr; // the months of the run under way
};

// The converter window's font, without widgets: "新細明體" 12 pixels high with
// the CJK faces of a Linux desktop behind it.
QFont converterFont();
