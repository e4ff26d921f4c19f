// dayvane-records find: the Find page's search from the command line. It runs
// the application's own search (DiarySearch) over the range in one walk, as
// the page's list of hits does, and prints every match that Find and Find
// next step through. Month files are only read: searching never creates one.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "core/search/DiarySearch.h"
#include "core/search/PhraseFinder.h"
#include "core/search/SearchTextCache.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"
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
    if (const PhraseFinder check(phrase, options); !check.isValid())
        throw UsageError(check.errorText());
    // One walk over the range, as the Find page's list of hits takes it: the
    // matches Find and then Find next step through, each month read once
    // however many matches it holds.
    DiarySearch search;
    search.textCache()->setRetaining(false); // one walk: only the texts of entries with hits are kept
    const DiaryLocation location{dataDir, key};
    int matches = 0;
    int skipped = 0;
    const auto printMatch = [&](const DiaryDay &day, qsizetype position, const QString &text) {
        ++matches;
        inv.print(scanDayText(day) + QLatin1Char('\t') + QString::number(position) + QLatin1Char('\t')
                  + paragraphAt(text, position) + QLatin1Char('\n'));
    };
    const PhraseFinder finder(phrase, options);
    search.collectHits(from, to, phrase, options, location, [&](DiarySearch::MonthHits &&month) {
        if (month.text && month.text->readable) {
            for (const DiarySearch::Hit &hit : month.hits)
                printMatch(hit.day, hit.position, month.text->text[size_t(hit.day.day())]);
            return true;
        }
        // A month whose texts did not read: the record store names what is
        // wrong, and the other months are searched. Should it open now (the
        // file changed meanwhile), its days of the walk are searched through
        // it, as Find next does.
        try {
            MonthFile file(dataDir, month.month, month.year, key, TDataFile::OpenMode::ExistingOnly);
            for (int d = std::max(month.firstDay, 0); d <= std::min(month.lastDay, 31); ++d) {
                if (!file.hasEntry(d))
                    continue;
                const QString text = rtfSearchText(file.journal(d));
                for (const PhraseFinder::Match &match : finder.matchesIn(text))
                    printMatch(DiaryDay(month.year, month.month, d), match.position, text);
            }
        } catch (const DayvaneError &error) {
            ++skipped;
            inv.warn(QCoreApplication::translate("dayvane-records", "skipped %1/%2 (%3): %4")
                         .arg(month.month)
                         .arg(month.year)
                         .arg(QDir::toNativeSeparators(MonthFiles::fileName(dataDir, month.month, month.year)),
                              error.message()));
        }
        return true;
    });
    // Nothing found is not "not there" when a month could not be searched.
    return matches > 0 ? kExitOk : skipped > 0 ? kExitError : kExitNotFound;
}

} // namespace RecordsTool
