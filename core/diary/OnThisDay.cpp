/*
 * Lists the entries written on one date in earlier years of the diary, newest year first, each
 * with its icon and first line of text. memoriesOf gathers the years whose month file is present
 * and opens each one. It turns each stored entry into plain text and hands that text to
 * firstLineOf. A month file that throws DayvaneError is reported as unreadable rather than
 * stopping the list.
 */
#include "core/diary/OnThisDay.h"

#include <algorithm>

#include <QDate>

#include "core/diary/MonthFile.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

QString firstLineOf(const QString &plainText)
{
    qsizetype start = 0;
    // The bound is <= so that text ending in a break still ends the loop. Example: "\n  \nHi"
    // gives an empty line, then "  " trimmed to empty, then "Hi".
    while (start <= plainText.size()) {
        qsizetype end = start;
        while (end < plainText.size() && plainText[end] != QChar::ParagraphSeparator && plainText[end] != u'\n'
               && plainText[end] != u'\r')
            ++end;
        QString line = plainText.mid(start, end - start).trimmed();
        if (!line.isEmpty()) {
            // Line separators inside the paragraph survive trimmed(), so they become spaces here.
            line.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
            return line;
        }
        start = end + 1;
    }
    return {};
}

Memories memoriesOf(const QString &dataDir, const DataKeys &keys, int month, int day, int beforeYear)
{
    QList<int> years;
    for (const DiaryDay &m : MonthFiles::presentMonths(dataDir)) {
        if (m.month() == month && (beforeYear == 0 || m.year() < beforeYear))
            years.append(m.year());
    }
    std::sort(years.begin(), years.end(), std::greater<int>());
    // The leap-day rule only applies when beforeYear names a year without 29 February and the date
    // asked for is 28 February.
    const bool leapDayToo = beforeYear != 0 && month == 2 && day == 28 && !QDate::isLeapYear(beforeYear);

    Memories result;
    for (const int year : years) {
        try {
            MonthFile file(dataDir, month, year, keys, TDataFile::OpenMode::ExistingOnly);
            const TDataFile::ReadScope held(file.file());
            const auto take = [&](int d) {
                const QByteArray rtf = file.journal(d);
                // An entry with empty text but a record of its own, such as an icon-only day, is
                // still listed.
                if (rtf.isEmpty() && !file.hasEntry(d))
                    return;
                result.entries.append(
                    Memory{DiaryDay(year, month, d), file.ReadDayIcon(d), firstLineOf(rtfSearchText(rtf))});
            };
            take(day);
            if (leapDayToo && QDate::isLeapYear(year))
                take(29);
        } catch (const DayvaneError &) {
            // Day 1 only names the month that failed, not a day.
            result.unreadable.append(DiaryDay(year, month, 1));
        }
    }
    return result;
}
