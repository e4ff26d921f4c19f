/*
 * Holds a year, month and day, lets callers read or set one element by index, and steps by month
 * or year within the years kMinYear to kMaxYear. Every change of year or month goes through
 * cutDay, so the day never exceeds the length of the month it lands in.
 */
#include "CalendarDate.h"

CalendarDate::CalendarDate(const QDate &date)
    : m_year(date.year()), m_month(date.month()), m_day(date.day())
{
}

int CalendarDate::daysInMonth(int year, int month)
{
    // February holds 28 here; the leap-year case is handled below.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month has no length: 0 is returned, not an index outside the table.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && QDate::isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

int CalendarDate::GetDateElement(int index) const
{
    switch (index) {
    case 1: return m_year;
    case 2: return m_month;
    case 3: return m_day;
    default: return 0;
    }
}

bool CalendarDate::SetDateElement(int index, int value)
{
    // A value equal to the current one also returns false, so true always means the date changed.
    if (value < 1)
        return false;
    switch (index) {
    case 1:
        if (value > kMaxYear || value == m_year)
            return false;
        m_year = value;
        cutDay();
        return true;
    case 2:
        if (value > 12 || value == m_month)
            return false;
        m_month = value;
        cutDay();
        return true;
    case 3:
        // The limit is the length of the month held now: in April, 31 is refused because April has
        // 30 days.
        if (value > DaysThisMonth() || value == m_day)
            return false;
        m_day = value;
        return true;
    default:
        return false;
    }
}

void CalendarDate::cutDay()
{
    // For example, 31 January stepped to February becomes 28 February, or 29 February in a leap
    // year.
    m_day = qMin(m_day, DaysThisMonth());
}

bool CalendarDate::NextMonth()
{
    if (m_month == 12) {
        // Stepping past December of kMaxYear would leave the supported years, so nothing moves.
        if (m_year >= kMaxYear)
            return false;
        m_month = 1;
        ++m_year;
    } else {
        ++m_month;
    }
    cutDay();
    return true;
}

bool CalendarDate::PrevMonth()
{
    if (m_month == 1) {
        if (m_year <= kMinYear)
            return false;
        m_month = 12;
        --m_year;
    } else {
        --m_month;
    }
    cutDay();
    return true;
}

bool CalendarDate::NextYear()
{
    if (m_year >= kMaxYear)
        return false;
    ++m_year;
    cutDay();
    return true;
}

bool CalendarDate::PrevYear()
{
    if (m_year <= kMinYear)
        return false;
    --m_year;
    cutDay();
    return true;
}

int CalendarDate::firstWeekDay() const
{
    // Qt numbers Monday to Sunday as 1 to 7, so % 7 turns Sunday (7) into 0 and leaves Monday to
    // Saturday as 1 to 6.
    return QDate(m_year, m_month, 1).dayOfWeek() % 7; // Qt: 1 = Monday ... 7 = Sunday
}
