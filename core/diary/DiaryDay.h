#pragma once
// DiaryDay: a day of the diary as year, month and day, the one date type of
// the pages, Find, the reports and the tools.
//
// A DiaryDay holds any three numbers: a walk over the month files visits day
// numbers 1 to 31 of every month, 30 February included, and a day of 0 names
// no day. isValid() tells a real calendar day (years 1 to 9999, Gregorian leap
// years); isNull() the day of 0 that names none.
//
// On disk a day is its date key "%02d%02d%04d" (month, day, year: 5 March 2001
// is 03052001) in the month file DIARY%02d%d.DAT of its month and year
// (DIARY032001.DAT).

#include <QDate>
#include <QString>

#include <compare>

class DiaryDay {
public:
    constexpr DiaryDay() = default;
    constexpr DiaryDay(int year, int month, int day) : m_year(year), m_month(month), m_day(day) { }

    // An invalid QDate gives the null day.
    static DiaryDay fromQDate(const QDate &date);
    // The QDate of a valid day; an invalid QDate otherwise.
    QDate toQDate() const;

    constexpr int year() const { return m_year; }
    constexpr int month() const { return m_month; }
    constexpr int day() const { return m_day; }

    constexpr bool isNull() const { return m_day == 0; }
    bool isValid() const;
    // The same month of the same year.
    constexpr bool sameMonth(const DiaryDay &other) const { return m_year == other.m_year && m_month == other.m_month; }

    // "03052001" for 5 March 2001.
    QString dateKey() const;
    // dataDir + "DIARY%02d%d.DAT" of the day's month and year; dataDir ends with '/'.
    QString monthFileName(const QString &dataDir) const;

    // The calendar day after and before; a step that would leave the years
    // 1 to 9999 gives the day itself. Only for valid days.
    DiaryDay next() const;
    DiaryDay previous() const;

    // The same day number in another year or month, cut to that month's length
    // (29 February becomes 28 February in a year that has none).
    DiaryDay withYear(int year) const;
    DiaryDay withMonth(int month) const;
    DiaryDay withDay(int day) const { return DiaryDay(m_year, m_month, day); }

    // Length of the day's month; 0 for a month outside 1..12.
    int daysInMonth() const { return daysInMonth(m_year, m_month); }
    static int daysInMonth(int year, int month);

    // The month's Chinese name ("一月" for 1), as the Chinese interface
    // writes it; empty for a month outside 1..12.
    static QString monthName(int month);
    // The month's English name ("January" for 1), as the English interface
    // writes it; empty for a month outside 1..12.
    static QString englishMonthName(int month);
    // The day of a long date as the status line and the report headings
    // write it, "<month name> D, YYYY" ("一月 5, 2000" or "January 5, 2000",
    // whatever the interface language); spaces around it are allowed. The
    // null day for any other text or a day that does not exist.
    static DiaryDay fromLongText(const QString &text);
    // The month's name in the interface language, as the calendar's month
    // list and the report headings show it ("一月", or "January" in English).
    static QString shownMonthName(int month);

    static constexpr int kMinYear = 1;
    static constexpr int kMaxYear = 9999;

    constexpr bool operator==(const DiaryDay &) const = default;
    // Year, then month, then day.
    constexpr std::strong_ordering operator<=>(const DiaryDay &) const = default;

private:
    // Declared in this order so that the ordering above is by year, month, day.
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};
