// dayvane-records on-this-day and stats: the calendar page's On this day list
// and the year view's figures from the command line. Month files are only
// read.

#include <QDate>

#include <algorithm>

#include "core/diary/DiaryFigures.h"
#include "core/diary/MonthFile.h"
#include "core/diary/OnThisDay.h"
#include "platform/Clock.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

namespace {

// The year must be a whole number from DiaryDay::kMinYear to DiaryDay::kMaxYear. The trimmed
// comparison turns away a value with spaces around it, such as " 2020", even when toInt reads it.
int parseYear(const Invocation &inv)
{
    bool ok = false;
    const QByteArray text = inv.option("year");
    const int year = text.toInt(&ok);
    if (!ok || year < DiaryDay::kMinYear || year > DiaryDay::kMaxYear || text.trimmed() != text)
        throw UsageError(QStringLiteral("--year takes a year from 1 to 9999."));
    return year;
}

} // namespace

int runOnThisDay(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    // The second positional argument is the day; the first names the application directory.
    const QByteArray mmdd = inv.args.at(1);
    // Only exactly four ASCII digits give a month and day. "305" or "03a5" leave both at 0, and
    // the range check below rejects them.
    const bool digits =
        mmdd.size() == 4 && std::all_of(mmdd.begin(), mmdd.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int month = digits ? mmdd.left(2).toInt() : 0;
    const int day = digits ? mmdd.mid(2).toInt() : 0;
    // Days are bounded by the year 2000, a leap year, so 0229 passes and 0230 does not.
    if (month < 1 || month > 12 || day < 1 || day > DiaryDay::daysInMonth(2000, month))
        throw UsageError(QStringLiteral("MMDD is a day of the year as month and day, such as 0305."));
    // Without --year, 0 goes to memoriesOf.
    const int before = inv.has("year") ? parseYear(inv) : 0;
    const DataKeys key = inv.dataKey(appDir);
    const Memories memories = memoriesOf(MonthFiles::dataDir(appDir), key, month, day, before);
    // Month files that do not read with the key only cost a warning; the memories from the other
    // files are still printed.
    for (const DiaryDay &m : memories.unreadable)
        inv.warn(QStringLiteral("%1 does not read with this key; left out.")
                     .arg(m.monthFileName(MonthFiles::dataDir(appDir))));
    for (const Memory &m : memories.entries) {
        // A memory on the asked day of the month prints its year alone ("2021"). One on another
        // day prints its full ISO date ("2021-02-28").
        const QString year = m.day.day() == day ? QString::number(m.day.year()) : m.day.toQDate().toString(Qt::ISODate);
        inv.print(year + QLatin1Char('\t') + m.firstLine + QLatin1Char('\n'));
    }
    // Status 1 means no entry was found, even when unreadable files were left out.
    return memories.entries.isEmpty() ? kExitNotFound : kExitOk;
}

int runStats(Invocation &inv)
{
    const QString appDir = applicationDirectory(inv);
    // --today replaces the clock's date as the "today" the figures are computed against.
    DiaryDay today = DiaryDay::fromQDate(Clock::today());
    if (inv.has("today"))
        today = parseDate("today", inv.option("today"));
    if (!today.isValid())
        throw UsageError(QStringLiteral("--today is not a day of the calendar."));
    // A year of 0 asks for figures over the whole diary instead of one year.
    const int year = inv.has("year") ? parseYear(inv) : 0;
    const DataKeys key = inv.dataKey(appDir);
    const QString dataDir = MonthFiles::dataDir(appDir);
    FiguresCache cache;
    Figures f;
    if (year)
        f = yearFigures(cache, dataDir, key, year, today).figures;
    else
        f = diaryFigures(cache, dataDir, key, today);
    for (const DiaryDay &m : f.unreadable)
        inv.warn(QStringLiteral("%1 does not read with this key; left out.").arg(m.monthFileName(dataDir)));
    // Every figure prints as "name: value" on a line of its own.
    const auto line = [&inv](const char *name, const QString &value) {
        inv.print(QString::fromLatin1(name) + QStringLiteral(": ") + value + QLatin1Char('\n'));
    };
    // A null day prints an empty value, so the line is still there.
    const auto dayText = [](const DiaryDay &d) { return d.isNull() ? QString() : d.toQDate().toString(Qt::ISODate); };
    line("days-written", QString::number(f.daysWritten));
    line("characters", QString::number(f.characters));
    line("words", QString::number(f.words));
    line("longest-run", QString::number(f.longestRun));
    line("longest-run-end", dayText(f.longestRunEnd));
    line("current-run", QString::number(f.currentRun));
    // The year is padded to four digits and the month to two: year 987, month 3 gives "0987-03".
    line("busiest-month",
         f.busiestMonth.isNull() ? QString()
                                 : QStringLiteral("%1-%2")
                                       .arg(f.busiestMonth.year(), 4, 10, QLatin1Char('0'))
                                       .arg(f.busiestMonth.month(), 2, 10, QLatin1Char('0')));
    line("busiest-month-words", QString::number(f.busiestMonthWords));
    // Only a single year's figures list the words of each month, joined by spaces.
    if (year) {
        QStringList words;
        for (const qint64 w : f.wordsPerMonth)
            words.append(QString::number(w));
        line("words-per-month", words.join(QLatin1Char(' ')));
    }
    return kExitOk;
}

} // namespace RecordsTool
