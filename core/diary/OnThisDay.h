#pragma once
// "On this day": the entries written on the same date in other years, read
// from the month files with the data key (sealed diaries included), for the
// calendar page's list and `dayvane-records on-this-day`.
//
// 29 February: a year without it lists, on 28 February, the 29 February
// entries of earlier leap years after their 28 February ones, so an entry of
// a leap day comes back once a year, on the last day of February, as a day
// moved to another year is cut to its month's length (DiaryDay::withYear).
// 29 February itself lists the 29 February entries of earlier leap years.

#include <QList>
#include <QString>

#include "core/diary/DiaryDay.h"
#include "recordstore/DataKeys.h"

struct Memory {
    DiaryDay day;
    qint32 icon = 0;   // 1..6, or 0 for none
    QString firstLine; // the first paragraph with text, trimmed; empty for an entry without text
};

struct Memories {
    QList<Memory> entries; // the newest year first
    // Month files that did not read with the key or are damaged: left out.
    QList<DiaryDay> unreadable;
};

// The entries of month/day in the years before beforeYear, with the rule for
// 29 February above. beforeYear 0: every year, and only that exact date.
Memories memoriesOf(const QString &dataDir, const DataKeys &keys, int month, int day, int beforeYear);

// The first paragraph of text that holds more than spaces, trimmed, line
// breaks inside it made spaces.
QString firstLineOf(const QString &plainText);
