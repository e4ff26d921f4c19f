// The search without widgets: the walk and its end test, Find next within an
// entry and across days, the matching rule, the state a report leaves, month
// files never created, the errors of a wrong key, and a report built into a
// bare document.

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "core/search/DiarySearch.h"
#include "core/search/ReportBuilder.h"
#include "core/search/ReportSource.h"
#include "core/search/SearchTextCache.h"
#include "platform/Errors.h"
#include "recordstore/DataFile.h"
#include "tests/core/search/SearchFixture.h"

using namespace SearchTest;
using Outcome = DiarySearch::Outcome;

Q_DECLARE_METATYPE(DiaryDay)

namespace {

DiaryDay d(int month, int day, int year)
{
    return DiaryDay(year, month, day);
}

// The days a walk from first to last visits, as the search reports them.
QList<DiaryDay> visited(const DiaryDay &first, const DiaryDay &last, Outcome *outcome = nullptr)
{
    SearchTest::Diary diary;
    DiarySearch search;
    QList<DiaryDay> days;
    const auto result =
        search.startSearch(first, last, QStringLiteral("x"), false, diary.location(), [&](const DiaryDay &day) {
            days << day;
            return true;
        });
    if (outcome)
        *outcome = result.outcome;
    return days;
}

} // namespace

namespace QTest {
template <>
char *toString(const DiaryDay &day)
{
    return qstrdup(qPrintable(scanDayText(day)));
}
} // namespace QTest

class SearchCoreTest : public QObject {
    Q_OBJECT

private slots:
    void walk_data()
    {
        QTest::addColumn<DiaryDay>("first");
        QTest::addColumn<DiaryDay>("last");
        QTest::addColumn<int>("count");
        QTest::addColumn<DiaryDay>("lastVisited");
        QTest::addColumn<int>("outcome");

        const int end = int(Outcome::EndOfRange);
        QTest::newRow("one day") << d(1, 1, 2001) << d(1, 1, 2001) << 1 << d(1, 1, 2001) << end;
        // Every day number 1..31 of every month, existing or not.
        QTest::newRow("over the end of February") << d(2, 28, 2001) << d(3, 1, 2001) << 5 << d(3, 1, 2001) << end;
        QTest::newRow("over the year's end") << d(12, 30, 2001) << d(1, 2, 2002) << 4 << d(1, 2, 2002) << end;
        QTest::newRow("a whole year") << d(1, 1, 2001) << d(12, 31, 2001) << 12 * 31 << d(12, 31, 2001) << end;
        // First day after the last: each of day, month and year at least the
        // last day's ends the walk.
        QTest::newRow("10 May to 15 March") << d(5, 10, 2001) << d(3, 15, 2001) << 6 << d(5, 15, 2001) << end;
        QTest::newRow("20 May to 15 March") << d(5, 20, 2001) << d(3, 15, 2001) << 1 << d(5, 20, 2001) << end;
        QTest::newRow("20 Jan 2001 to 15 Mar 2000")
            << d(1, 20, 2001) << d(3, 15, 2000) << 0 << DiaryDay() << int(Outcome::EmptyRange);
        QTest::newRow("10 Jan 2001 to 15 Mar 2001")
            << d(1, 10, 2001) << d(3, 15, 2001) << 22 + 31 + 15 << d(3, 15, 2001) << end;
        QTest::newRow("15 June 2001 to 10 June 2001") << d(6, 15, 2001) << d(6, 10, 2001) << 1 << d(6, 15, 2001) << end;
        QTest::newRow("first year after last year")
            << d(1, 1, 2002) << d(12, 31, 2001) << 0 << DiaryDay() << int(Outcome::EmptyRange);
        // The state before any Find: the all-zero range ends at once.
        QTest::newRow("nothing set") << DiaryDay() << DiaryDay() << 1 << DiaryDay() << end;
    }

    void walk()
    {
        QFETCH(DiaryDay, first);
        QFETCH(DiaryDay, last);
        QFETCH(int, count);
        QFETCH(DiaryDay, lastVisited);
        QFETCH(int, outcome);

        Outcome result;
        const QList<DiaryDay> days = visited(first, last, &result);
        QCOMPARE(int(result), outcome);
        QCOMPARE(days.size(), count);
        if (count > 0) {
            QCOMPARE(days.first(), first);
            QCOMPARE(days.last(), lastVisited);
        }
        for (qsizetype i = 1; i < days.size(); ++i)
            QCOMPARE(days[i], nextScanDay(days[i - 1]));
    }

    void findNextInTheSameEntryThenLaterDays_data()
    {
        QTest::addColumn<bool>("retaining");
        QTest::newRow("texts kept for the next Find") << true;
        // The command line's one walk: only the texts of matching entries are
        // kept, to go on from a match.
        QTest::newRow("one walk") << false;
    }

    void findNextInTheSameEntryThenLaterDays()
    {
        QFETCH(bool, retaining);
        Diary diary;
        diary.write(1, 3, 2001, {QStringLiteral("xx abc"), QStringLiteral("yy abc")});
        diary.write(2, 1, 2001, {QStringLiteral("abc at the start")});
        diary.write(3, 5, 2001, {QStringLiteral("nothing here")});

        DiarySearch search;
        search.textCache()->setRetaining(retaining);
        auto r = search.startSearch(d(1, 1, 2001), d(3, 31, 2001), QStringLiteral("abc"), false, diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::Found));
        QCOMPARE(r.day, d(1, 3, 2001));
        QCOMPARE(r.position, 3);
        QCOMPARE(r.entryText, QStringLiteral("xx abc\u2029yy abc"));
        QCOMPARE(search.FindResumeOffset, 6);
        QCOMPARE(search.ScanRange.cursor, d(1, 3, 2001));

        r = search.ContinueSearch(diary.location());
        QCOMPARE(r.day, d(1, 3, 2001));
        QCOMPARE(r.position, 10);

        // Day 1 of a later month: found at 0, and Find next goes on in it.
        r = search.ContinueSearch(diary.location());
        QCOMPARE(r.day, d(2, 1, 2001));
        QCOMPARE(r.position, 0);
        QCOMPARE(search.FindResumeOffset, 3);

        r = search.ContinueSearch(diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
        QCOMPARE(r.day, d(3, 31, 2001));
        QCOMPARE(search.ScanRange.cursor, d(3, 31, 2001));
        QCOMPARE(search.FindResumeOffset, 0);
    }

    void sameEntryTwiceOnDayOneOfALaterMonth()
    {
        Diary diary;
        diary.write(2, 1, 2001, {QStringLiteral("x and x")});
        DiarySearch search;
        auto r = search.startSearch(d(1, 20, 2001), d(3, 31, 2001), QStringLiteral("x"), false, diary.location());
        QCOMPARE(r.day, d(2, 1, 2001));
        QCOMPARE(r.position, 0);
        r = search.ContinueSearch(diary.location());
        QCOMPARE(r.day, d(2, 1, 2001));
        QCOMPARE(r.position, 6);
    }

    void overlappingOccurrencesAreSkipped()
    {
        Diary diary;
        diary.write(4, 2, 2001, {QStringLiteral("aaa")});
        DiarySearch search;
        auto r = search.startSearch(d(4, 1, 2001), d(4, 30, 2001), QStringLiteral("aa"), false, diary.location());
        QCOMPARE(r.position, 0);
        QCOMPARE(search.FindResumeOffset, 2);
        r = search.ContinueSearch(diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
    }

    void matchOnTheLastDayThenTheEndAgainAndAgain()
    {
        Diary diary;
        diary.write(4, 30, 2001, {QStringLiteral("end of April")});
        DiarySearch search;
        auto r = search.startSearch(d(4, 1, 2001), d(4, 30, 2001), QStringLiteral("April"), false, diary.location());
        QCOMPARE(r.day, d(4, 30, 2001));
        QCOMPARE(r.position, 7);
        for (int i = 0; i < 2; ++i) {
            // The rest of that entry, then the end; the cursor and the offset
            // stay, so every further Find next searches that rest again.
            r = search.ContinueSearch(diary.location());
            QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
            QCOMPARE(search.ScanRange.cursor, d(4, 30, 2001));
            QCOMPARE(search.FindResumeOffset, 12);
        }
    }

    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("position");

        QTest::newRow("abc finds ABC without case") << "xABC"
                                                    << "abc" << false << 1;
        QTest::newRow("abc misses ABC with case") << "xABC"
                                                  << "abc" << true << -1;
        QTest::newRow("exact with case") << "ABC abc"
                                         << "abc" << true << 4;
        QTest::newRow("accented letters fold") << "Ärger"
                                               << "äR" << false << 0;
        QTest::newRow("Greek folds") << "ΣΟΦΙΑ"
                                     << "σοφ" << false << 0;
        QTest::newRow("Chinese") << "今天早上下了一場小雨"
                                 << "下了" << false << 4;
        QTest::newRow("not across a paragraph break") << "ab\u2029cd"
                                                      << "bc" << false << -1;
        QTest::newRow("empty phrase matches nothing") << "abc"
                                                      << "" << false << -1;
    }

    void matching()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(bool, matchCase);
        QFETCH(int, position);
        QCOMPARE(DiarySearch::findInText(text, phrase, 0, matchCase), position);

        // The same through a stored entry.
        Diary diary;
        diary.write(7, 7, 2007, text.split(QChar(0x2029)));
        DiarySearch search;
        const auto r = search.startSearch(d(7, 7, 2007), d(7, 7, 2007), phrase, matchCase, diary.location());
        QCOMPARE(r.position, position);
    }

    void aReportRangeMovesFindNext()
    {
        // A report sets ScanRange and leaves the phrase and the offset: Find
        // next then walks the report's range from its first day, starting
        // that day at the kept offset.
        Diary diary;
        diary.write(1, 10, 2001, {QStringLiteral("one cat")});
        diary.write(6, 1, 2001, {QStringLiteral("cat cat and cat")});
        DiarySearch search;
        auto r = search.startSearch(d(1, 1, 2001), d(1, 31, 2001), QStringLiteral("cat"), false, diary.location());
        QCOMPARE(r.position, 4);
        QCOMPARE(search.FindResumeOffset, 7);

        search.ScanRange = {d(6, 1, 2001), d(6, 30, 2001)};
        r = search.ContinueSearch(diary.location());
        QCOMPARE(r.day, d(6, 1, 2001));
        QCOMPARE(r.position, 12); // from offset 7: the occurrences at 0 and 4 are passed
    }

    void searchingCreatesNoMonthFile()
    {
        Diary diary;
        diary.write(5, 5, 2005, {QStringLiteral("only entry")});
        const QStringList before = diary.files();
        DiarySearch search;
        search.ContinueSearch(diary.location()); // before any Find: month 0 of year 0
        search.startSearch(d(1, 1, 2004), d(12, 31, 2006), QStringLiteral("zzz"), false, diary.location());
        QCOMPARE(diary.files(), before);

        ReportSource source(diary.location());
        QVERIFY(!source.entry(DiaryDay(2003, 3, 1)));
        QVERIFY(source.entry(DiaryDay(2005, 5, 5)));
        QVERIFY(!source.entry(DiaryDay(2005, 5, 6)));
        QCOMPARE(diary.files(), before);
    }

    void aMonthThatDoesNotOpenIsSkippedAndNamed()
    {
        // One month written under another key (a wrong password's put, a
        // file from another diary) among months of the diary's own key.
        Diary diary;
        diary.key = "secret";
        diary.write(3, 2, 2001, {QStringLiteral("hidden in March")});
        diary.key = "other";
        diary.write(4, 5, 2001, {QStringLiteral("hidden in April")});
        diary.key = "secret";
        diary.write(5, 6, 2001, {QStringLiteral("hidden in May")});
        DiarySearch search;
        auto r = search.startSearch(d(2, 27, 2001), d(5, 31, 2001), QStringLiteral("hidden"), false, diary.location());
        QCOMPARE(r.day, d(3, 2, 2001));
        QVERIFY(r.skipped.isEmpty());
        r = search.ContinueSearch(diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::Found));
        QCOMPARE(r.day, d(5, 6, 2001));
        QCOMPARE(r.skipped.size(), 1);
        QCOMPARE(r.skipped.first().first, d(4, 1, 2001));
        QCOMPARE(r.skipped.first().second, TDataFile::InvalidPasswordMessage());
        // A wrong key for the whole diary: every month is skipped and named.
        r = search.startSearch(d(1, 1, 2001), d(12, 31, 2001), QStringLiteral("hidden"), false,
                               DiaryLocation{diary.dataDir(), QByteArray("wrong")});
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
        QCOMPARE(r.skipped.size(), 3);
    }

    void aStoppedWalkResumesOnTheDayItStopped()
    {
        Diary diary;
        diary.write(8, 9, 2001, {QStringLiteral("needle")});
        DiarySearch search;
        auto r = search.startSearch(d(8, 1, 2001), d(8, 31, 2001), QStringLiteral("needle"), false, diary.location(),
                                    [](const DiaryDay &day) { return day.day() < 9; });
        QCOMPARE(int(r.outcome), int(Outcome::Stopped));
        QCOMPARE(search.ScanRange.cursor, d(8, 9, 2001));
        r = search.ContinueSearch(diary.location());
        QCOMPARE(r.day, d(8, 9, 2001));
    }

    // The list of hits names exactly the matches that Find and then Find
    // next step through, in their order: the command line prints the list.
    void hitListIsWhatFindNextStepsThrough_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("options"); // 1 case, 2 whole words, 4 regular expression
        QTest::addColumn<DiaryDay>("from");
        QTest::addColumn<DiaryDay>("to");
        QTest::addColumn<bool>("retaining");
        for (const bool retaining : {true, false}) {
            const char *kept = retaining ? ", texts kept" : ", one walk";
            QTest::addRow("every month%s", kept) << "tea" << 0 << d(1, 1, 2001) << d(12, 31, 2003) << retaining;
            QTest::addRow("part of a range%s", kept) << "tea" << 0 << d(1, 4, 2001) << d(5, 9, 2003) << retaining;
            QTest::addRow("first day after the last%s", kept)
                << "a" << 0 << d(5, 9, 2003) << d(3, 1, 2003) << retaining;
            QTest::addRow("overlapping%s", kept) << "aa" << 0 << d(1, 1, 2001) << d(12, 31, 2003) << retaining;
            QTest::addRow("regex, words, case%s", kept)
                << "t\\w+" << 7 << d(1, 1, 2001) << d(12, 31, 2003) << retaining;
            QTest::addRow("nowhere%s", kept) << "coffee" << 0 << d(1, 1, 2001) << d(12, 31, 2003) << retaining;
        }
    }

    void hitListIsWhatFindNextStepsThrough()
    {
        QFETCH(QString, phrase);
        QFETCH(int, options);
        QFETCH(DiaryDay, from);
        QFETCH(DiaryDay, to);
        QFETCH(bool, retaining);
        Diary diary;
        diary.write(3, 31, 2001, {QStringLiteral("aaaa tea aaa"), QStringLiteral("ＴＥＡ and then Tea")});
        diary.write(3, 1, 2001, {QStringLiteral("tea for two, tea for three")});
        diary.write(2, 28, 2002, {QStringLiteral("Tea, teas and teapots")});
        diary.write(5, 9, 2003, {QStringLiteral("茶 and tea, aaaaa, the teapot")});
        diary.write(5, 10, 2003, {QStringLiteral("a later tea")});
        const FindOptions findOptions{(options & 1) != 0, (options & 2) != 0, (options & 4) != 0};

        QStringList stepped;
        DiarySearch find;
        find.textCache()->setRetaining(retaining);
        for (auto r = find.startSearch(from, to, phrase, findOptions, diary.location()); r.outcome == Outcome::Found;
             r = find.ContinueSearch(diary.location())) {
            stepped << QStringLiteral("%1 %2 %3").arg(scanDayText(r.day)).arg(r.position).arg(r.length);
        }

        QStringList listed;
        DiarySearch list;
        list.textCache()->setRetaining(retaining);
        const auto end =
            list.collectHits(from, to, phrase, findOptions, diary.location(), [&](DiarySearch::MonthHits &&month) {
                for (const DiarySearch::Hit &hit : month.hits) {
                    listed << QStringLiteral("%1 %2 %3").arg(scanDayText(hit.day)).arg(hit.position).arg(hit.length);
                    // The text of a day with hits is there to show.
                    if (month.text->text[size_t(hit.day.day())].isEmpty())
                        return false;
                }
                return true;
            });
        QCOMPARE(int(end), int(DiarySearch::HitsEnd::Complete));
        QCOMPARE(listed, stepped);
        if (phrase != QStringLiteral("coffee"))
            QVERIFY(!listed.isEmpty());
    }

    // A walk that keeps few texts: every day's text is visited as month()
    // gives it, and only those asked for are kept, unless the cache retains.
    void aOneWalkMonthKeepsOnlyTheTextsAskedFor()
    {
        Diary diary;
        diary.write(6, 2, 2003, {QStringLiteral("first day")});
        diary.write(6, 9, 2003, {QStringLiteral("kept day"), QStringLiteral("two")});
        diary.write(6, 30, 2003, {QStringLiteral("last day")});
        const QString dataDir = diary.dataDir();
        const DataKeys key = diary.location().key;
        for (const bool retaining : {false, true}) {
            SearchTextCache cache;
            cache.setRetaining(retaining);
            const std::shared_ptr<const MonthText> whole = cache.month(dataDir, key, 6, 2003);
            QMap<int, QString> seen;
            const std::shared_ptr<const MonthText> walked =
                cache.month(dataDir, key, 6, 2003, [&seen](int day, QStringView text) {
                    seen.insert(day, text.toString());
                    return day == 9;
                });
            QVERIFY(walked->readable);
            QCOMPARE(walked->hasEntry, whole->hasEntry);
            QCOMPARE(seen.keys(), QList<int>({2, 9, 30}));
            for (const int day : {2, 9, 30}) {
                QCOMPARE(seen.value(day), whole->text[size_t(day)]);
                QCOMPARE(walked->text[size_t(day)], retaining || day == 9 ? whole->text[size_t(day)] : QString());
            }
        }
        // A month under another key is not readable, and nothing is visited.
        SearchTextCache cache;
        cache.setRetaining(false);
        bool visited = false;
        const auto other = cache.month(dataDir, DataKeys(QByteArray("another key")), 6, 2003,
                                       [&visited](int, QStringView) { return visited = true; });
        QVERIFY(!other->readable);
        QVERIFY(!visited);
    }

    void textsAreKeptUntilTheirMonthFileChanges()
    {
        Diary diary;
        diary.write(4, 10, 2002, {QStringLiteral("before typing")});
        diary.write(5, 11, 2002, {QStringLiteral("another month")});
        DiarySearch search;
        // To the end of the year: every month a later walk may read ahead
        // is read once here.
        auto r =
            search.startSearch(d(4, 1, 2002), d(12, 31, 2002), QStringLiteral("typed words"), false, diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
        // The texts the cache holds for April to December; a month read
        // again is held anew.
        auto held = [&] {
            QList<std::shared_ptr<const MonthText>> months;
            for (int month = 4; month <= 12; ++month)
                months << search.textCache()->month(diary.dataDir(), diary.location().key, month, 2002);
            return months;
        };
        const auto first = held();

        // Nothing changed: the second Find reads no month again.
        r = search.startSearch(d(4, 1, 2002), d(5, 31, 2002), QStringLiteral("another"), false, diary.location());
        QCOMPARE(r.day, d(5, 11, 2002));
        QCOMPARE(held(), first);

        // The entry saved after typing, at once: the same length, so only the
        // replaced file tells.
        diary.write(4, 10, 2002, {QStringLiteral("typed words!!")});
        r = search.startSearch(d(4, 1, 2002), d(5, 31, 2002), QStringLiteral("typed words"), false, diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::Found));
        QCOMPARE(r.day, d(4, 10, 2002));
        QCOMPARE(r.position, 0);
        QCOMPARE(r.entryText, QStringLiteral("typed words!!"));
        QCOMPARE(r.entryRtf, plainRtf({QStringLiteral("typed words!!")}));
        const auto after = held();
        QVERIFY(after[0] != first[0]); // April, read again
        QCOMPARE(after.mid(1), first.mid(1));

        // A removed month file: its entries are gone for Find as well.
        QVERIFY(QFile::remove(MonthFiles::fileName(diary.dataDir(), 5, 2002)));
        r = search.startSearch(d(4, 1, 2002), d(5, 31, 2002), QStringLiteral("another"), false, diary.location());
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
    }

    void manyMonthsFoundInDateOrder()
    {
        // More months than the walk reads ahead at once: every match, in order.
        Diary diary;
        QList<DiaryDay> written;
        for (int year = 2001; year <= 2003; ++year) {
            for (int month = 1; month <= 12; month += (year == 2002 ? 1 : 5)) {
                const int day = 1 + (month * 7 + year) % 28;
                diary.write(month, day, year, {QStringLiteral("x"), QStringLiteral("a needle and a needle")});
                written << d(month, day, year);
            }
        }
        DiarySearch search;
        QList<DiaryDay> found;
        auto r = search.startSearch(d(1, 1, 2001), d(12, 31, 2003), QStringLiteral("NEEDLE"), false, diary.location());
        while (r.outcome == Outcome::Found) {
            QCOMPARE(r.position, found.size() % 2 == 0 ? 4 : 17);
            found << r.day;
            r = search.ContinueSearch(diary.location());
        }
        QCOMPARE(int(r.outcome), int(Outcome::EndOfRange));
        QCOMPARE(found.size(), written.size() * 2);
        for (qsizetype i = 0; i < written.size(); ++i) {
            QCOMPARE(found.at(2 * i), written.at(i));
            QCOMPARE(found.at(2 * i + 1), written.at(i));
        }
    }

    void reportHeader()
    {
        QCOMPARE(reportHeaderText(QStringLiteral("一月"), 5, 2000), QStringLiteral("一月 5, 2000"));
        QCOMPARE(reportHeaderText(QStringLiteral("十二月"), 31, 1999), QStringLiteral("十二月 31, 1999"));
    }
    void aReportBuildsIntoABareDocument()
    {
        Diary diary;
        diary.write(1, 7, 2000, {QStringLiteral("second"), QStringLiteral("day")});
        diary.write(1, 5, 2000, {QStringLiteral("first")});
        diary.write(2, 1, 2000, {QStringLiteral("outside")});
        QTextDocument report;
        QStringList events;
        int daysVisited = 0;
        ReportBuilder::Hooks hooks;
        hooks.appending = [&](const QString &header) { events << header; };
        hooks.appended = [&] { events << QStringLiteral("in"); };
        hooks.goOn = [&] { return ++daysVisited < 40; };
        ReportBuilder builder(
            report, diary.location(), [](int month) { return QStringLiteral("M%1").arg(month); }, hooks);

        QVERIFY(builder.build(ScanRangeRecord{d(1, 1, 2000), d(1, 31, 2000)}));
        QCOMPARE(events,
                 (QStringList{QStringLiteral("M1 5, 2000"), QStringLiteral("in"), QStringLiteral("M1 7, 2000"),
                              QStringLiteral("in")}));
        QStringList texts;
        for (QTextBlock b = report.begin(); b.isValid(); b = b.next())
            texts << b.text();
        // Header and an empty line, the entry and two empty lines, per day.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("M1 5, 2000"), QString(), QStringLiteral("first"), QString(), QString(),
                              QStringLiteral("M1 7, 2000"), QString(), QStringLiteral("second"), QStringLiteral("day"),
                              QString(), QString(), QString()}));
        QTextCursor c(&report);
        c.setPosition(2);
        QCOMPARE(c.charFormat().font().families().value(0), QStringLiteral("MS Sans Serif"));
        QVERIFY(c.charFormat().font().bold() && c.charFormat().font().underline());
        c.setPosition(int(report.toRawText().indexOf(QStringLiteral("first"))) + 1);
        QVERIFY(!c.charFormat().font().bold() && !c.charFormat().font().underline());

        // A hook that says stop ends the walk after the day it was asked on.
        report.clear();
        events.clear();
        daysVisited = 38; // stops after the 2nd day visited
        QVERIFY(!builder.build(ScanRangeRecord{d(1, 6, 2000), d(1, 31, 2000)}));
        QCOMPARE(events, (QStringList{QStringLiteral("M1 7, 2000"), QStringLiteral("in")}));
        daysVisited = 0;
        QVERIFY(!builder.appendDay(DiaryDay(2000, 1, 6)));
        QVERIFY(builder.appendDay(DiaryDay(2000, 2, 1)));
        QVERIFY(report.toPlainText().contains(QStringLiteral("outside")));
    }
};

// QtGui: the report is a text document, laid out with fonts.
QTEST_MAIN(SearchCoreTest)
#include "search_core_test.moc"
