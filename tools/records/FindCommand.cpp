// dayvane-records find: the Find page's search from the command line. It runs
// the application's own search (DiarySearch) and, where the page stops at
// each match for Find next, goes on to the end of the range, printing every
// match. Month files are only read: searching never creates one.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "core/search/DiarySearch.h"
#include "core/search/PhraseFinder.h"
#include "core/search/SearchTextCache.h"
#include "tools/records/Commands.h"

namespace RecordsTool {

// MMDDYYYY, as the application's command-line date.
DiaryDay parseDate(const char *option, const QByteArray &text)
{
    const auto usage = [&] {
        return UsageError(
            QStringLiteral("--%1 takes a date as MMDDYYYY, such as 03052001.").arg(QString::fromLatin1(option)));
    };
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw usage();
    const DiaryDay day(text.mid(4).toInt(), text.left(2).toInt(), text.mid(2, 2).toInt());
    if (day.month() < 1 || day.month() > 12 || day.day() < 1 || day.day() > 31 || day.year() < 1)
        throw usage();
    return day;
}

namespace {

// The paragraph of text that holds position, as one line.
QString paragraphAt(const QString &text, qsizetype position)
{
    const QChar separator(QChar::ParagraphSeparator);
    const qsizetype start = position > 0 ? text.lastIndexOf(separator, position - 1) + 1 : 0;
    qsizetype end = text.indexOf(separator, position);
    if (end < 0)
        end = text.size();
    QString paragraph = text.mid(start, end - start);
    paragraph.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
    return paragraph;
}

} // namespace

int runFind(Invocation &inv)
{
    QString appDir = QDir::cleanPath(inv.fileName());
    if (!appDir.endsWith(QLatin1Char('/')))
        appDir += QLatin1Char('/');
    const QString dataDir = MonthFiles::dataDir(appDir);
    if (!QFileInfo(SettingsFile::path(appDir)).isFile() || !QFileInfo(dataDir).isDir()) {
        throw DayvaneError(
            QStringLiteral("%1 is not an application directory (it needs calstore.dat and DATA1).").arg(appDir));
    }

    // The data key after the check the start-up gate makes.
    const DataKeys key = inv.dataKey(appDir);

    // The range: the options, else from the first day of the earliest month
    // file to the last day number of the latest.
    DiaryDay from, to;
    const QList<DiaryDay> months = MonthFiles::presentMonths(dataDir);
    if (!months.isEmpty()) {
        const auto [first, last] = std::minmax_element(months.begin(), months.end());
        from = first->withDay(1);
        to = last->withDay(31);
    }
    if (inv.has("from"))
        from = parseDate("from", inv.option("from"));
    if (inv.has("to"))
        to = parseDate("to", inv.option("to"));
    if (months.isEmpty() && !(inv.has("from") && inv.has("to")))
        return kExitNotFound; // no month file: nothing to search

    const QString phrase = inv.name(1);
    const FindOptions options{inv.has("case"), inv.has("words"), inv.has("regex")};
    if (const PhraseFinder finder(phrase, options); !finder.isValid())
        throw UsageError(finder.errorText());
    DiarySearch search;
    search.textCache()->setRetaining(false); // one walk: the months' texts are not needed after it
    const DiaryLocation location{dataDir, key};
    int matches = 0;
    int skipped = 0;
    // A month that does not open is named and skipped; the others are searched.
    const auto reportSkipped = [&](const DiarySearch::Result &r) {
        for (const auto &[month, message] : r.skipped) {
            ++skipped;
            inv.warn(QCoreApplication::translate("dayvane-records", "skipped %1/%2 (%3): %4")
                         .arg(month.month())
                         .arg(month.year())
                         .arg(QDir::toNativeSeparators(MonthFiles::fileName(dataDir, month.month(), month.year())),
                              message));
        }
    };
    DiarySearch::Result result = search.startSearch(from, to, phrase, options, location);
    reportSkipped(result);
    while (result.outcome == DiarySearch::Outcome::Found) {
        ++matches;
        inv.print(scanDayText(result.day) + QLatin1Char('\t') + QString::number(result.position) + QLatin1Char('\t')
                  + paragraphAt(result.entryText, result.position) + QLatin1Char('\n'));
        result = search.ContinueSearch(location);
        reportSkipped(result);
    }
    // Nothing found is not "not there" when a month could not be searched.
    return matches > 0 ? kExitOk : skipped > 0 ? kExitError : kExitNotFound;
}

} // namespace RecordsTool
