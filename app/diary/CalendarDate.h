#pragma once
// The date held by the month calendar, with the calendar's rules for moving it.
//
// Date elements: 1 = year, 2 = month, 3 = day. Setting an element ignores a
// value below 1, a month above 12 and a day beyond the length of the month
// shown at that moment; a changed year or month keeps the day, cut to the new
// month's length. Leap years follow the Gregorian rule.

#include <QDate>

#include "Clock.h"

class CalendarDate {
public:
    CalendarDate() : CalendarDate(Clock::today()) {}
    explicit CalendarDate(const QDate &date);

    int GetDateElement(int index) const;
    // Returns true when the date changed.
    bool SetDateElement(int index, int value);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    QDate date() const { return QDate(m_year, m_month, m_day); }

    int DaysThisMonth() const { return daysInMonth(m_year, m_month); }
    static int daysInMonth(int year, int month);

    // One month or year on or back; the day is cut to the new month's length
    // (29 February becomes 28 February in a year that has none). A step that
    // would leave the years 1 to 9999 does nothing and returns false.
    bool NextMonth();
    bool PrevMonth();
    bool NextYear();
    bool PrevYear();

    // Day of the week of the first day of the month: 0 = Sunday ... 6 = Saturday.
    int firstWeekDay() const;

    static constexpr int kMinYear = 1;
    static constexpr int kMaxYear = 9999;

    bool operator==(const CalendarDate &other) const = default;

private:
    void cutDay();

    int m_year;
    int m_month;
    int m_day;
};
