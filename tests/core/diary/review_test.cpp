// On this day and the figures of a year, from the library and from
// dayvane-records: a date with gaps between its years, the leap day, a sealed
// diary, and a small diary whose runs and counts are known.

#include <QTest>

#include "core/Settings.h"
#include "core/diary/DiaryFigures.h"
#include "core/diary/OnThisDay.h"
#include "recordstore/Seal.h"
#include "tests/ToolRun.h"
#include "tests/core/search/SearchFixture.h"

using namespace SearchTest;

namespace {

// Each memory becomes "ISO date, icon, first line", kept in the order memoriesOf returns, so the
// comparisons check order as well.
QStringList listed(const Memories &memories)
{
    QStringList out;
    for (const Memory &m : memories.entries)
        out.append(m.day.toQDate().toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(m.icon) + QLatin1Char(' ')
                   + m.firstLine);
    return out;
}

// The small diary of the figures: 2022 has runs of 5 (1-5 January), 5 (27
// February to 3 March), a lone 10 January and 30-31 December, which goes on
// into 1-2 January 2023; 15 June has an icon and no text.
void writeFiguresDiary(Diary &diary)
{
    // The 13 characters include the two spaces.
    const QStringList three{QStringLiteral("one two three")}; // 3 words, 13 characters
    for (int day : {1, 2, 3, 4, 5, 10})
        diary.write(1, day, 2022, three);
    diary.write(2, 27, 2022, three);
    diary.write(2, 28, 2022, three);
    for (int day : {1, 2, 3})
        diary.write(3, day, 2022, three);
    diary.write(12, 30, 2022, three);
    diary.write(12, 31, 2022, {QStringLiteral("今天很好")}); // 4 words, 4 characters
    diary.write(1, 1, 2023, three);
    diary.write(1, 2, 2023, three);
    // The empty RTF with icon 2 and size 0 gives 15 June an icon and no text.
    MonthFile(diary.dataDir(), 6, 2022, diary.key).writeEntry(15, plainRtf({}), 2, 0);
    // 30 February is walked by Find but is no day: it counts for nothing.
    diary.write(2, 30, 2022, three);
    SettingsFile(diary.appDir()).write(SettingsKeys::PosX, 1);
}

} // namespace

class ReviewTest : public QObject {
    Q_OBJECT

private slots:
    // Memories are the entries on the same month and day in years before the selected one, newest
    // first.
    void onThisDayWithGaps()
    {
        Diary diary;
        diary.write(3, 5, 2001, {QStringLiteral("First spring"), QStringLiteral("more")});
        diary.write(3, 6, 2002, {QStringLiteral("the day after, another year")}); // 2002 has the month, not the day
        // Empty and blank lines are skipped, and the first line with text is trimmed before it is
        // shown.
        diary.write(3, 5, 2003, {QString(), QStringLiteral("   "), QStringLiteral("  after empty lines  ")});
        MonthFile(diary.dataDir(), 3, 2005, diary.key).writeEntry(5, plainRtf({QStringLiteral("Icon day")}), 3, 8);
        diary.write(3, 5, 2007, {QStringLiteral("a later year")});

        // Selecting 2007 leaves out 2007 itself and 2002, whose entry is on 6 March.
        QCOMPARE(listed(memoriesOf(diary.dataDir(), diary.key, 3, 5, 2007)),
                 (QStringList{QStringLiteral("2005-03-05 3 Icon day"), QStringLiteral("2003-03-05 0 after empty lines"),
                              QStringLiteral("2001-03-05 0 First spring")}));
        QCOMPARE(listed(memoriesOf(diary.dataDir(), diary.key, 3, 5, 2003)),
                 QStringList{QStringLiteral("2001-03-05 0 First spring")});
        QCOMPARE(memoriesOf(diary.dataDir(), diary.key, 3, 5, 2001).entries.size(), 0);
        // Year 0 takes in every year, so the 2007 entry counts too: 4 in all.
        QCOMPARE(memoriesOf(diary.dataDir(), diary.key, 3, 5, 0).entries.size(), 4); // every year
        // Five month files were written (2001, 2002, 2003, 2005, 2007), and reading memories makes
        // no new ones.
        QCOMPARE(diary.files().size(), 5);                                           // nothing created
    }

    void onThisDayLeapDay_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QStringList>("days");
        // A year without 29 February shows the leap days on 28 February.
        QTest::newRow("28 Feb, not a leap year")
            << QDate(2023, 2, 28) << QStringList{"2021-02-28", "2020-02-28", "2020-02-29", "2016-02-29"};
        // On 29 February only earlier leap days are shown, not their 28 Februaries.
        QTest::newRow("29 Feb") << QDate(2024, 2, 29) << QStringList{"2020-02-29", "2016-02-29"};
        // In a leap year, 28 February does not pull in 29 February.
        QTest::newRow("28 Feb of a leap year") << QDate(2024, 2, 28) << QStringList{"2021-02-28", "2020-02-28"};
        QTest::newRow("1 Mar") << QDate(2023, 3, 1) << QStringList{"2021-03-01"};
    }

    void onThisDayLeapDay()
    {
        QFETCH(QDate, selected);
        QFETCH(QStringList, days);
        Diary diary;
        // Each entry's text is its own ISO date, so the first line identifies the day it came
        // from.
        for (const QDate d :
             {QDate(2016, 2, 29), QDate(2020, 2, 28), QDate(2020, 2, 29), QDate(2021, 2, 28), QDate(2021, 3, 1)})
            diary.write(d.month(), d.day(), d.year(), {d.toString(Qt::ISODate)});
        QStringList got;
        for (const Memory &m :
             memoriesOf(diary.dataDir(), diary.key, selected.month(), selected.day(), selected.year()).entries) {
            QCOMPARE(m.firstLine, m.day.toQDate().toString(Qt::ISODate));
            got.append(m.firstLine);
        }
        QCOMPARE(got, days);
    }

    void onThisDaySealed()
    {
        Diary diary;
        const DataKeys sealed(QByteArray("key"), SealKey::random());
        diary.key = QByteArray();
        MonthFile(diary.dataDir(), 7, 2010, sealed).writeEntry(4, plainRtf({QStringLiteral("sealed summer")}), 1, 13);
        MonthFile(diary.dataDir(), 7, 2011, sealed).writeEntry(4, plainRtf({QStringLiteral("another")}), 0, 7);
        // Here memoriesOf takes the DataKeys, including the seal key, in place of a bare key.
        const Memories open = memoriesOf(diary.dataDir(), sealed, 7, 4, 2012);
        QCOMPARE(listed(open),
                 (QStringList{QStringLiteral("2011-07-04 0 another"), QStringLiteral("2010-07-04 1 sealed summer")}));
        // Without the data key nothing is shown, and the months are named.
        const Memories closed = memoriesOf(diary.dataDir(), DataKeys(QByteArray("key")), 7, 4, 2012);
        QCOMPARE(closed.entries.size(), 0);
        // The two sealed months are reported as unreadable rather than dropped silently.
        QCOMPARE(closed.unreadable.size(), 2);
    }

    void figures()
    {
        Diary diary;
        writeFiguresDiary(diary);
        FiguresCache cache;
        const DiaryDay today(2023, 1, 3); // no entry yet: the current run ends yesterday

        const YearFigures year = yearFigures(cache, diary.dataDir(), diary.key, 2022, today);
        const Figures &y = year.figures;
        // The 13 days are 1–5 and 10 January (6), 27–28 February and 1–3 March (5), and 30–31
        // December (2). The 30 February entry and the icon-only 15 June do not count.
        QCOMPARE(y.daysWritten, 13);
        // Twelve entries of 13 characters, plus 4 for 31 December.
        QCOMPARE(y.characters, 12 * 13 + 4);
        QCOMPARE(y.words, 12 * 3 + 4);
        QCOMPARE(y.longestRun, 5);
        QCOMPARE(y.longestRunEnd, DiaryDay(2022, 1, 5)); // the first of the two runs of 5
        QCOMPARE(y.currentRun, 0);                       // a past year has none
        // The busiest month is given as its first day. January's six entries of 3 words make 18.
        QCOMPARE(y.busiestMonth, DiaryDay(2022, 1, 1));
        QCOMPARE(y.busiestMonthWords, 18);
        // February has 2 × 3 = 6 words, March 3 × 3 = 9, and December 3 + 4 = 7.
        QCOMPARE(y.wordsPerMonth, (QList<qint64>{18, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
        // months is indexed from 0, so index 5 is June. Its icon-only day is an entry but not a
        // written one.
        QCOMPARE(year.months[5]->days[15].icon, 2);
        QVERIFY(year.months[5]->days[15].entry);
        QVERIFY(!year.months[5]->days[15].written());

        const Figures y2023 = yearFigures(cache, diary.dataDir(), diary.key, 2023, today).figures;
        QCOMPARE(y2023.daysWritten, 2);
        // Today (3 January) has no entry, so the run counts 1–2 January and stops at the year's
        // start.
        QCOMPARE(y2023.currentRun, 2); // cut at the year's start
        QCOMPARE(y2023.longestRun, 2);

        const Figures all = diaryFigures(cache, diary.dataDir(), diary.key, today);
        // Over both years: 13 + 2 = 15 days, 40 + 6 = 46 words and 160 + 26 = 186 characters.
        QCOMPARE(all.daysWritten, 15);
        QCOMPARE(all.words, 46);
        QCOMPARE(all.characters, 186);
        QCOMPARE(all.longestRun, 5);
        QCOMPARE(all.currentRun, 4); // 30 December to 2 January
        QCOMPARE(all.busiestMonth, DiaryDay(2022, 1, 1));

        // Today written: the run counts it; a gap yesterday ends it.
        QCOMPARE(diaryFigures(cache, diary.dataDir(), diary.key, DiaryDay(2023, 1, 2)).currentRun, 4);
        // When today is 4 January, yesterday (3 January) has no entry, so the run is 0.
        QCOMPARE(diaryFigures(cache, diary.dataDir(), diary.key, DiaryDay(2023, 1, 4)).currentRun, 0);

        // A changed month file is read again.
        diary.write(4, 1, 2022, {QStringLiteral("four more words here")});
        // After the April file is written, the cache gives April's 4 words instead of its earlier
        // 0.
        QCOMPARE(yearFigures(cache, diary.dataDir(), diary.key, 2022, today).figures.wordsPerMonth[3], 4);
    }

    void tool()
    {
        Diary diary;
        writeFiguresDiary(diary);
        // --today takes the MMDDYYYY form of dateKey. The output must match the library's figures
        // for 2022.
        ToolRun run = runRecordsTool({QStringLiteral("stats"), diary.appDir(), QStringLiteral("--year"),
                                      QStringLiteral("2022"), QStringLiteral("--today"), QStringLiteral("01032023")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
                 QByteArray("days-written: 13\n"
                            "characters: 160\n"
                            "words: 40\n"
                            "longest-run: 5\n"
                            "longest-run-end: 2022-01-05\n"
                            "current-run: 0\n"
                            "busiest-month: 2022-01\n"
                            "busiest-month-words: 18\n"
                            "words-per-month: 18 6 9 0 0 0 0 0 0 0 0 7\n"));
        // Without --year, the figures cover the whole diary.
        run = runRecordsTool(
            {QStringLiteral("stats"), diary.appDir(), QStringLiteral("--today"), QStringLiteral("01032023")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("days-written: 15\n"));
        QVERIFY(run.out.contains("current-run: 4\n"));

        Diary leap;
        for (const QDate d : {QDate(2020, 2, 28), QDate(2020, 2, 29), QDate(2021, 2, 28)})
            leap.write(d.month(), d.day(), d.year(),
                       {QStringLiteral("line of ") + d.toString(Qt::ISODate), QStringLiteral("second")});
        SettingsFile(leap.appDir()).write(SettingsKeys::PosX, 1);
        // on-this-day takes MMDD and prints the year, a tab and the first line. A leap day shown
        // on 28 February is printed with its full date.
        run = runRecordsTool({QStringLiteral("on-this-day"), leap.appDir(), QStringLiteral("0228"),
                              QStringLiteral("--year"), QStringLiteral("2023")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
                 QByteArray("2021\tline of 2021-02-28\n2020\tline of 2020-02-28\n2020-02-29\tline of 2020-02-29\n"));
        run = runRecordsTool({QStringLiteral("on-this-day"), leap.appDir(), QStringLiteral("0229")});
        QCOMPARE(run.out, QByteArray("2020\tline of 2020-02-29\n"));
        run = runRecordsTool({QStringLiteral("on-this-day"), leap.appDir(), QStringLiteral("0301")});
        // 1 March has no entries in this diary, and the tool exits with status 1.
        QCOMPARE(run.status, 1);
        run = runRecordsTool({QStringLiteral("on-this-day"), leap.appDir(), QStringLiteral("1332")});
        // The month 13, day 32 argument exits with status 2.
        QCOMPARE(run.status, 2);
    }
};

// Runs the tests with no GUI application object.
QTEST_GUILESS_MAIN(ReviewTest)
#include "review_test.moc"
