/*
 * Implements DiaryDay, a year, month and day with its own validity range, and the names derived
 * from it: the eight-digit record key, the month file name and the month names. The stepping and
 * replacing functions keep the day within the target month and stop at the year limits instead of
 * leaving them. fromLongText reads back a long heading through the same month names.
 */
#include "core/diary/DiaryDay.h"

#include <QRegularExpression>
#include <QCoreApplication>

DiaryDay DiaryDay::fromQDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return DiaryDay(date.year(), date.month(), date.day());
}

QDate DiaryDay::toQDate() const
{
    return isValid() ? QDate(m_year, m_month, m_day) : QDate();
}

bool DiaryDay::isValid() const
{
    // daysInMonth() is 0 for a month outside 1..12, so such a month fails the day check.
    return m_year >= kMinYear && m_year <= kMaxYear && m_day >= 1 && m_day <= daysInMonth();
}

QString DiaryDay::dateKey() const
{
    // Every record lookup of a month names its day by this key: the usual
    // dates are written digit by digit, the rest through the format.
    if (m_month >= 0 && m_month <= 99 && m_day >= 0 && m_day <= 99 && m_year >= 0 && m_year <= 9999) {
        // Month, day and year as MMDDYYYY: 15 June 2026 gives "06152026", the same text the format
        // below would give.
        const char16_t digits[8] = {
            char16_t('0' + m_month / 10),     char16_t('0' + m_month % 10),  char16_t('0' + m_day / 10),
            char16_t('0' + m_day % 10),       char16_t('0' + m_year / 1000), char16_t('0' + m_year / 100 % 10),
            char16_t('0' + m_year / 10 % 10), char16_t('0' + m_year % 10),
        };
        return QString(reinterpret_cast<const QChar *>(digits), 8);
    }
    return QString::asprintf("%02d%02d%04d", m_month, m_day, m_year);
}

QString DiaryDay::monthFileName(const QString &dataDir) const
{
    // "DIARY%02d%d.DAT", written digit by digit for the usual months: a
    // search names every month file it reads.
    if (m_month >= 0 && m_month <= 99 && m_year >= 0) {
        QString name;
        name.reserve(dataDir.size() + 20);
        name += dataDir;
        name += QLatin1StringView("DIARY");
        name += QChar(u'0' + m_month / 10);
        name += QChar(u'0' + m_month % 10);
        // The year is not padded: June 2026 in "/d/" gives "/d/DIARY062026.DAT", and June 987
        // gives "DIARY06987.DAT".
        name += QString::number(m_year);
        name += QLatin1StringView(".DAT");
        return name;
    }
    return dataDir + QString::asprintf("DIARY%02d%d.DAT", m_month, m_year);
}

namespace {
const char *const kMonthNames[12] = {QT_TRANSLATE_NOOP("DiaryDay", "一月"),   QT_TRANSLATE_NOOP("DiaryDay", "二月"),
                                     QT_TRANSLATE_NOOP("DiaryDay", "三月"),   QT_TRANSLATE_NOOP("DiaryDay", "四月"),
                                     QT_TRANSLATE_NOOP("DiaryDay", "五月"),   QT_TRANSLATE_NOOP("DiaryDay", "六月"),
                                     QT_TRANSLATE_NOOP("DiaryDay", "七月"),   QT_TRANSLATE_NOOP("DiaryDay", "八月"),
                                     QT_TRANSLATE_NOOP("DiaryDay", "九月"),   QT_TRANSLATE_NOOP("DiaryDay", "十月"),
                                     QT_TRANSLATE_NOOP("DiaryDay", "十一月"), QT_TRANSLATE_NOOP("DiaryDay", "十二月")};
} // namespace

QString DiaryDay::monthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    // The text as written, untranslated; fromLongText matches it alongside the English name, while
    // shownMonthName gives the translated text.
    return QString::fromUtf8(kMonthNames[month - 1]);
}

QString DiaryDay::englishMonthName(int month)
{
    static const char *const kEnglish[12] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(kEnglish[month - 1]);
}

QString DiaryDay::shownMonthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QCoreApplication::translate("DiaryDay", kMonthNames[month - 1]);
}

int DiaryDay::daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // QDate follows the Gregorian rule: 2024 gives 29, 1900 gives 28.
    if (month == 2 && QDate::isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

DiaryDay DiaryDay::next() const
{
    if (m_day < daysInMonth())
        return DiaryDay(m_year, m_month, m_day + 1);
    if (m_month < 12)
        return DiaryDay(m_year, m_month + 1, 1);
    // On the last day of kMaxYear the day is returned unchanged rather than leaving the range;
    // previous() does the same at kMinYear.
    if (m_year >= kMaxYear)
        return *this;
    return DiaryDay(m_year + 1, 1, 1);
}

DiaryDay DiaryDay::previous() const
{
    if (m_day > 1)
        return DiaryDay(m_year, m_month, m_day - 1);
    if (m_month > 1)
        return DiaryDay(m_year, m_month - 1, daysInMonth(m_year, m_month - 1));
    if (m_year <= kMinYear)
        return *this;
    return DiaryDay(m_year - 1, 12, 31);
}

DiaryDay DiaryDay::withYear(int year) const
{
    // The day is clamped to the new month's length: 29 February 2024 with withYear(2023) gives 28
    // February.
    return DiaryDay(year, m_month, qMin(m_day, daysInMonth(year, m_month)));
}

DiaryDay DiaryDay::withMonth(int month) const
{
    // 31 January 2024 with withMonth(2) gives 29 February.
    return DiaryDay(m_year, month, qMin(m_day, daysInMonth(m_year, month)));
}

DiaryDay DiaryDay::fromLongText(const QString &text)
{
    // Matches "name D, YYYY" with one or two day digits and up to four year digits, e.g. "June 15,
    // 2026".
    static const QRegularExpression kLongDate(QStringLiteral("^\\s*(\\S+) ([0-9]{1,2}), ([0-9]{1,4})\\s*$"));
    const QRegularExpressionMatch match = kLongDate.match(text);
    if (!match.hasMatch())
        return {};
    for (int month = 1; month <= 12; ++month) {
        if (match.captured(1) != monthName(month) && match.captured(1) != englishMonthName(month))
            continue;
        const DiaryDay day(match.captured(3).toInt(), month, match.captured(2).toInt());
        // A matched name with an impossible day, such as "February 30, 2024", gives the invalid
        // default rather than a clamped day.
        return day.isValid() ? day : DiaryDay();
    }
    return {};
}
