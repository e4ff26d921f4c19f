#pragma once
// Find across the diary, without widgets: the walk over the days of a range,
// the phrase matched against the plain text of each entry, and the state that
// lets Find next go on where the last match ended. The Find page drives it,
// and so does `dayvane-records find`.
//
// The walk visits every day number 1 to 31 of every month, whether the date
// exists or not (30 February is visited and simply has no entry), from the
// cursor to the end of the range. It stops on the first day for which the
// end test holds: day, month and year each at least those of the end,
// compared one by one. For a range whose first day is not after its last day
// that is exactly the last day; for a first day after the last day the same
// test decides (10 May to 15 March of one year searches 10 to 15 May), and a
// first year after the last year searches nothing.
//
// Matching works on the entry's text as an editor holds it after loading the
// stored RTF (rtfPlainText): position i of that text is character position i
// of the editor, so a match selects exactly the characters found. Without
// match case, letters compare under Unicode case folding; with it, exactly.
//
// The months ahead of the walk are read, their entries' text extracted and
// searched on all cores at once; the walk then takes their results in date
// order, so what it finds, where it stops and what it reports are those of a
// walk through one entry after the other. The texts stay cached (see
// SearchTextCache) until their month file changes.
//
// Month files are opened read-only, once per month walked, and never created:
// a month without a file has no entries. A file that does not open (another
// key's, damaged, not a regular file) is skipped with its days: the walk goes
// on over the other months, and the result names it with the record store's
// message ("Invalid password."), so one foreign month never hides the rest.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/diary/DiaryDay.h"
#include "core/search/PhraseFinder.h"
#include "recordstore/DataKeys.h"

class MonthFile;
class SearchTextCache;
struct MonthText;

// The cursor and end of the walk, shared by Find and the report builder: a
// report sets the cursor to its first day and the end to its last, so Find
// next after a report walks the report's range. The walk names any day
// number 0..31 of any month, valid date or not; both are null until a search
// or report sets them.
struct ScanRangeRecord {
    DiaryDay cursor;
    DiaryDay end;
};

// The component-wise end test.
bool endTestHolds(const DiaryDay &day, const DiaryDay &end);
// The day the walk visits first when it starts at cursor: the cursor itself,
// or, for a day number above 31 or a month above 12, the start of the next
// month or year.
DiaryDay walkStart(const DiaryDay &cursor);
// The next day number: after 31 comes day 1 of the next month, after month 12
// month 1 of the next year.
DiaryDay nextScanDay(const DiaryDay &day);
// "3/7/2001": month, day and year in decimal without leading zeros.
QString scanDayText(const DiaryDay &day);

// Where the diary lives: the folder of the month files (the application
// directory's DATA1/) and the data key (empty: unscrambled files).
struct DiaryLocation {
    QString dataDir;
    DataKeys key;
};

class DiarySearch {
public:
    // The search state. Find sets all four; Find next only continues; a
    // report overwrites ScanRange and leaves the rest. Never stored.
    ScanRangeRecord ScanRange;
    QString FindPhrase;
    bool FindMatchCase = false;
    // Whole words and regular expression; widths always fold (PhraseFinder.h).
    bool FindWholeWords = false;
    bool FindRegex = false;
    // Where the next search of the cursor day's entry starts.
    qint32 FindResumeOffset = 0;

    enum class Outcome {
        Found,      // a match: the cursor stays on its day
        EndOfRange, // the end test held without a match: the cursor stays on that day
        EmptyRange, // the cursor year was already after the end year
        Stopped,    // progress asked to stop: the cursor stays on the day not yet searched
    };
    struct Result {
        Outcome outcome = Outcome::EmptyRange;
        DiaryDay day;         // the day of the match (Found)
        qint32 position = -1; // the match's character position in the entry (Found)
        qint32 length = 0;    // and its length in characters (Found)
        QByteArray entryRtf;  // the entry as stored (Found)
        QString entryText;    // its plain text, paragraphs split by U+2029 (Found)
        // The months this walk skipped because their file did not open: the
        // month (day 1) and the record store's message.
        QList<QPair<DiaryDay, QString>> skipped;
    };

    // Called for every day before it is searched, with the cursor already on
    // it. Returns false to stop the walk there.
    using Progress = std::function<bool(const DiaryDay &)>;

    // Find: a new search of first..last for phrase, from the start of the
    // first day's entry.
    Result startSearch(const DiaryDay &first, const DiaryDay &last, const QString &phrase, bool matchCase,
                       const DiaryLocation &location, const Progress &progress = {});
    Result startSearch(const DiaryDay &first, const DiaryDay &last, const QString &phrase, FindOptions options,
                       const DiaryLocation &location, const Progress &progress = {});
    FindOptions findOptions() const { return {FindMatchCase, FindWholeWords, FindRegex}; }

    // Find next: walks from the cursor, searching the cursor day's entry from
    // FindResumeOffset and every later day's entry from its start. On a match
    // FindResumeOffset becomes the position after it (so occurrences that
    // overlap the match are not found: "aa" in "aaa" is found at 0 only).
    // A month whose file does not open is skipped and named in the result.
    Result ContinueSearch(const DiaryLocation &location, const Progress &progress = {});

    // Searches one day's entry of the month file ContinueSearch has open, from
    // FindResumeOffset. Returns the match position or -1 (also for a day
    // without entry and outside a walk). Keeps the entry for the result.
    qint32 FindInEntry(const DiaryDay &day, const QString &phrase);

    // The matching rule: the first occurrence of phrase in text at or after
    // from, or -1. An empty phrase matches nothing.
    static qint32 findInText(const QString &text, const QString &phrase, qint32 from, bool matchCase);
    static PhraseFinder::Match findInText(const QString &text, const QString &phrase, qint32 from, FindOptions options);

    // Every match of first..last, for the Find page's list: the days of the
    // walk Find takes (the same range and end test), each entry searched from
    // its start and after each match again from the match's end, so the hits
    // are those that Find and then Find next step through. Leaves the search
    // state alone. Months come in date order, each handed to onMonth with its
    // hits (none for a month without any) once its texts are read; onMonth
    // returns false to stop. A month whose texts do not read (its text not
    // readable: another key, a damaged file) has no hits; Find next names it
    // when it reaches it. An invalid pattern finds nothing. Unless the cache
    // retains texts, a month keeps only the texts of the days with hits.
    struct Hit {
        DiaryDay day;
        qint32 position = 0;
        qint32 length = 0;
    };
    struct MonthHits {
        int month = 0;
        int year = 0;
        std::shared_ptr<const MonthText> text; // the texts the positions are in
        QList<Hit> hits;
        int firstDay = 0; // the day numbers of this month the walk took
        int lastDay = 0;
    };
    using HitSink = std::function<bool(MonthHits &&)>;
    enum class HitsEnd { Complete, Stopped };
    HitsEnd collectHits(const DiaryDay &first, const DiaryDay &last, const QString &phrase, FindOptions options,
                        const DiaryLocation &location, const HitSink &onMonth);

    // The months' texts, kept from one search to the next for as long as
    // this object lives (the application's search session). Created on the
    // first search.
    std::shared_ptr<SearchTextCache> textCache();

private:
    struct MonthMatches;
    MonthFile *m_month = nullptr; // the month file of the walk, while it runs
    std::shared_ptr<SearchTextCache> m_texts;
    QByteArray m_entryRtf;
    QString m_entryText;
    qint32 m_matchLength = 0; // of FindInEntry's last match
};
