#pragma once
// The figures of a year and of the whole diary, for the year view and
// `dayvane-records stats`, from the month files read with the data key.
//
// A day is written when its entry holds text (at least one character; an
// icon alone is not writing). Characters and words are counted as the status
// line counts them (TextCounts.h: each CJK character a word). A run is a
// stretch of consecutive calendar days written; a year's runs are cut at its
// ends. The current run counts back from today, or from yesterday while
// today has no entry yet, and only within the year or diary measured (a past
// year has none). The busiest month is the one with the most words, the
// earliest of equals.
//
// Each month file is read once and its figures kept (FiguresCache) until the
// file changes, as the search keeps its texts; the months of a measure are
// read on every core.

#include <array>
#include <memory>
#include <mutex>

#include <QHash>
#include <QList>
#include <QString>

#include "core/diary/DiaryDay.h"
#include "platform/FileStamp.h"
#include "recordstore/DataKeys.h"

struct DayFigures {
    bool entry = false; // a "Journal" record exists
    qint32 icon = 0;
    qint32 size = 0; // "Size", the measure of the calendar's stars
    int characters = 0;
    int words = 0;
    bool written() const { return characters > 0; }
};

struct MonthFigures {
    FileStamp stamp;
    bool readable = true;              // false: the file did not read with the key (left out of every figure)
    std::array<DayFigures, 32> days{}; // by day number
};

class FiguresCache {
public:
    // The month's figures, read now unless the kept ones are of the file as
    // it is. Thread-safe.
    std::shared_ptr<const MonthFigures> month(const QString &dataDir, const DataKeys &keys, int month, int year);
    void clear();

private:
    std::mutex m_mutex;
    QString m_dataDir;
    DataKeys m_keys;
    QHash<qint64, std::shared_ptr<const MonthFigures>> m_months; // year * 16 + month
};

struct Figures {
    int daysWritten = 0;
    qint64 characters = 0;
    qint64 words = 0;
    int longestRun = 0;
    DiaryDay longestRunEnd; // the last day of the (first) longest run
    int currentRun = 0;
    DiaryDay busiestMonth; // its first day; null when no month has words
    qint64 busiestMonthWords = 0;
    QList<qint64> wordsPerMonth; // a year: January to December
    QList<DiaryDay> unreadable;  // months left out (first days)
};

// A year's days with their figures, January to December.
struct YearFigures {
    int year = 0;
    std::array<std::shared_ptr<const MonthFigures>, 12> months;
    Figures figures;
};

YearFigures yearFigures(FiguresCache &cache, const QString &dataDir, const DataKeys &keys, int year,
                        const DiaryDay &today);
// Every month file present.
Figures diaryFigures(FiguresCache &cache, const QString &dataDir, const DataKeys &keys, const DiaryDay &today);

// The shade of a day in the year view, 0 (no entry, or an entry without
// size) to 4, from its stars (MonthFiles::starCount): 1 to 5 stars give 1,
// up to 15 give 2, up to 35 give 3, more give 4.
int shadeLevel(qint32 size);
