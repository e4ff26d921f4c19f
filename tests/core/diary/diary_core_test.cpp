// The diary's core without widgets: the diary day (its key, its month file,
// its steps) and what an entry is on disk (saveEntry, loadEntry).

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "core/diary/DiaryDay.h"
#include "core/diary/MonthFile.h"
#include "core/diary/TextCounts.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

// Registers DiaryDay as a Qt meta-type so it can be a QTest data column and be read back with
// QFETCH in the _data and test slot pairs below.
Q_DECLARE_METATYPE(DiaryDay)

namespace QTest {
// QTest uses this to print a DiaryDay when a QCOMPARE fails, as year-month-day without padding
// (2001-3-5). QTest frees the returned string with delete[], so it must come from qstrdup.
template <>
char *toString(const DiaryDay &day)
{
    // qPrintable's buffer lasts only until the end of this expression, so it is copied before the
    // function returns.
    return qstrdup(qPrintable(QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day())));
}
} // namespace QTest

// One QTemporaryDir serves every slot, so files written by one slot stay on disk for the later
// ones. The slots keep apart by each using its own month and year (3/2001, 6/2002, 7/2003,
// 8/2004). Every saveEntry row reuses the 3/2001 file.
class DiaryCoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The trailing slash is needed because the month file name is joined straight onto the folder,
    // as "/d/" + "DIARY032001.DAT".
    QString dataDir() const { return m_dir.path() + QLatin1Char('/'); }

private slots:
    void names()
    {
        const DiaryDay day(2001, 3, 5);
        // The key is the month and day padded to two digits, then the year padded to four: 5 March
        // 2001 gives "03" "05" "2001".
        QCOMPARE(day.dateKey(), QStringLiteral("03052001"));
        // A month file is named folder + "DIARY" + two-digit month + unpadded year + ".DAT".
        QCOMPARE(day.monthFileName(QStringLiteral("/d/")), QStringLiteral("/d/DIARY032001.DAT"));
        // The year as many digits as it has in the file name, four in the key.
        QCOMPARE(DiaryDay(812, 11, 30).dateKey(), QStringLiteral("11300812"));
        // An empty folder gives the bare name. The year 812 stays three digits: "DIARY" + "11" +
        // "812".
        QCOMPARE(DiaryDay(812, 11, 30).monthFileName(QString()), QStringLiteral("DIARY11812.DAT"));
        // MonthFiles::fileName takes the month before the year, which is the reverse of DiaryDay's
        // (year, month, day) constructor.
        QCOMPARE(MonthFiles::fileName(QStringLiteral("/d/"), 3, 2001), day.monthFileName(QStringLiteral("/d/")));
        // Months and years outside the calendar, as the format writes them.
        QCOMPARE(DiaryDay(7, 13, 1).monthFileName(QString()), QStringLiteral("DIARY137.DAT"));
        // Padding is a minimum width and never a cut, so month 100 keeps all three digits.
        QCOMPARE(DiaryDay(123456789, 100, 1).monthFileName(QString()), QStringLiteral("DIARY100123456789.DAT"));
        // A negative year keeps its sign after the padded month: "01" then "-5".
        QCOMPARE(DiaryDay(-5, 1, 1).monthFileName(QString()), QStringLiteral("DIARY01-5.DAT"));
        // Month 0 pads to "00" and year 0 prints as "0", giving DIARY000.
        QCOMPARE(DiaryDay(0, 0, 1).monthFileName(QString()), QStringLiteral("DIARY000.DAT"));
        // The keys of days the walk visits outside the calendar and of years
        // past four digits: as the format writes them.
        QCOMPARE(DiaryDay(2001, 3, 0).dateKey(), QStringLiteral("03002001"));
        // In the key, year 0 pads to "0000".
        QCOMPARE(DiaryDay(0, 12, 31).dateKey(), QStringLiteral("12310000"));
        QCOMPARE(DiaryDay(9999, 1, 9).dateKey(), QStringLiteral("01099999"));
        // A five-digit year makes a nine-character key: "01" "09" "10000".
        QCOMPARE(DiaryDay(10000, 1, 9).dateKey(), QStringLiteral("010910000"));
        // The minus sign counts toward the width, so day -1 is already two characters and gets no
        // zero.
        QCOMPARE(DiaryDay(2001, 3, -1).dateKey(), QStringLiteral("03-12001"));
        // Month 100 overflows its two places: "100" + "01" + "2001".
        QCOMPARE(DiaryDay(2001, 100, 1).dateKey(), QStringLiteral("100012001"));
    }

    // Each row pairs a day with whether it is a real calendar day. The null, year 0 and year 10000
    // rows show that only years 1 to 9999 are accepted.
    void validity_data()
    {
        QTest::addColumn<DiaryDay>("day");
        QTest::addColumn<bool>("valid");
        QTest::newRow("29 February 2000") << DiaryDay(2000, 2, 29) << true;
        // 1900 divides by 100 but not by 400, so it has no 29 February.
        QTest::newRow("29 February 1900") << DiaryDay(1900, 2, 29) << false;
        QTest::newRow("30 February, as the walk visits it") << DiaryDay(2001, 2, 30) << false;
        QTest::newRow("31 April") << DiaryDay(2001, 4, 31) << false;
        QTest::newRow("null") << DiaryDay() << false;
        QTest::newRow("year 0") << DiaryDay(0, 1, 1) << false;
        QTest::newRow("year 10000") << DiaryDay(10000, 1, 1) << false;
        QTest::newRow("1 January 1") << DiaryDay(1, 1, 1) << true;
    }

    // isValid and toQDate must agree. A valid day must also survive the round trip through QDate
    // unchanged.
    void validity()
    {
        QFETCH(DiaryDay, day);
        QFETCH(bool, valid);
        QCOMPARE(day.isValid(), valid);
        QCOMPARE(day.toQDate().isValid(), valid);
        if (valid)
            QCOMPARE(DiaryDay::fromQDate(day.toQDate()), day);
    }

    // Each row is a day and the day right after it, across a month end, a common and a leap
    // February, and a year end.
    void steps_data()
    {
        QTest::addColumn<DiaryDay>("day");
        QTest::addColumn<DiaryDay>("next");
        QTest::newRow("inside a month") << DiaryDay(2001, 3, 5) << DiaryDay(2001, 3, 6);
        QTest::newRow("end of January") << DiaryDay(2001, 1, 31) << DiaryDay(2001, 2, 1);
        QTest::newRow("end of February") << DiaryDay(2001, 2, 28) << DiaryDay(2001, 3, 1);
        QTest::newRow("end of a leap February") << DiaryDay(2004, 2, 28) << DiaryDay(2004, 2, 29);
        QTest::newRow("end of the year") << DiaryDay(2001, 12, 31) << DiaryDay(2002, 1, 1);
    }

    // The same pair tests three things: next, previous as its inverse, and operator< ordering.
    void steps()
    {
        QFETCH(DiaryDay, day);
        QFETCH(DiaryDay, next);
        QCOMPARE(day.next(), next);
        QCOMPARE(next.previous(), day);
        QVERIFY(day < next);
    }

    // At the edges of years 1 to 9999, stepping returns the same day instead of leaving the range.
    void stepsStopAtTheCalendarsYears()
    {
        QCOMPARE(DiaryDay(9999, 12, 31).next(), DiaryDay(9999, 12, 31));
        QCOMPARE(DiaryDay(1, 1, 1).previous(), DiaryDay(1, 1, 1));
    }

    void otherMonthOrYearCutsTheDay()
    {
        // Changing the month or year clamps the day to the target month's last day: 31 March
        // becomes 30 April, and 29 February 2000 becomes 28 February 2001.
        QCOMPARE(DiaryDay(2001, 3, 31).withMonth(4), DiaryDay(2001, 4, 30));
        QCOMPARE(DiaryDay(2000, 2, 29).withYear(2001), DiaryDay(2001, 2, 28));
        QCOMPARE(DiaryDay(2001, 1, 31).withMonth(2), DiaryDay(2001, 2, 28));
        QCOMPARE(DiaryDay(2004, 1, 31).withMonth(2), DiaryDay(2004, 2, 29));
        // Year first, then month, then day.
        QVERIFY(DiaryDay(2000, 12, 31) < DiaryDay(2001, 1, 1));
        QVERIFY(DiaryDay(2001, 1, 31) < DiaryDay(2001, 2, 1));
    }

    // ---------------------------------------------------------------- entries

    void saveEntry_data()
    {
        // Each row gives the new text, the new icon, whether an entry must remain, and the size it
        // must store.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("isEntry");
        QTest::addColumn<int>("size");
        QTest::newRow("39 characters") << QString(39, QLatin1Char('x')) << 0 << true << 39;
        // The size is 5 for four letters, so the paragraph break counts as one.
        QTest::newRow("two paragraphs") << QStringLiteral("ab\ncd") << 0 << true << 5;
        // An icon with no text still keeps the entry, with size 0.
        QTest::newRow("an icon alone") << QString() << 3 << true << 0;
        // Empty text with icon 0 or -1 removes the entry.
        QTest::newRow("empty, no icon") << QString() << 0 << false << 0;
        QTest::newRow("empty, icon -1") << QString() << -1 << false << 0;
    }

    // Each case replaces an entry that had text and icon 2.
    void saveEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(bool, isEntry);
        QFETCH(int, size);
        const QString key = DiaryDay(2001, 3, 5).dateKey();
        {
            // The writer lives in its own block, so it is gone before the file is reopened, and
            // the checks read what is on disk.
            MonthFile file(dataDir(), 3, 2001, QByteArrayLiteral("k"));
            QTextDocument before;
            before.setPlainText(QStringLiteral("before"));
            file.saveEntry(5, before, 2);
            QTextDocument document;
            document.setPlainText(text);
            file.saveEntry(5, document, icon);
        }
        // ExistingOnly opens the file that was written instead of creating a new one.
        MonthFile file(dataDir(), 3, 2001, QByteArrayLiteral("k"), TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(file.hasEntry(5), isEntry);
        // At the raw record level, the size record under the day's key exists exactly when an
        // entry remains.
        QCOMPARE(file.file().ValueExists(QLatin1String(MonthFiles::kSize), key), isEntry);
        if (isEntry) {
            QCOMPARE(file.entrySize(5), size);
            QCOMPARE(file.ReadDayIcon(5), icon);
            // The journal is stored as RTF. Converting it back with newline breaks must give the
            // original text.
            QCOMPARE(rtfPlainText(file.journal(5), RtfBreaks::Newlines), text);
        } else {
            // The icon record of a removed entry stays; no reader consults it.
            QCOMPARE(file.file().ReadInteger(QLatin1String(MonthFiles::kIcon), key, 0), 2);
            // ReadDayIcon reports 0 for the removed day even though the raw icon record still
            // holds 2.
            QCOMPARE(file.ReadDayIcon(5), 0);
        }
    }

    void entriesDeclareBig5AndWriteCharactersAsUnicode()
    {
        // The empty key {} opens the file without a key.
        MonthFile file(dataDir(), 6, 2002, {});
        QTextDocument document;
        document.setPlainText(QStringLiteral("日記 x"));
        file.saveEntry(1, document, 0);
        const QByteArray rtf = file.journal(1);
        // Code page 950 appears among the RTF control words.
        QVERIFY2(rtf.contains("\\ansicpg950"), rtf.constData());
        QVERIFY2(rtf.contains("\\u26085"), rtf.constData()); // 日
        // The size counts characters, not bytes: two Han characters, a space and x make 4.
        QCOMPARE(file.entrySize(1), 4);
    }

    void loadEntry()
    {
        MonthFile file(dataDir(), 7, 2003, {});
        QTextDocument stored;
        stored.setPlainText(QStringLiteral("第一行\nsecond"));
        file.saveEntry(9, stored, 4);

        QTextDocument document;
        document.setPlainText(QStringLiteral("left alone"));
        // A day with no entry returns false and leaves the document's text untouched.
        QVERIFY(!file.loadEntry(10, document));
        QCOMPARE(document.toPlainText(), QStringLiteral("left alone"));
        QVERIFY(file.loadEntry(9, document));
        QCOMPARE(document.toPlainText(), stored.toPlainText());
        // The length entryTextLength finds in the loaded document equals the size stored at save
        // time.
        QCOMPARE(entryTextLength(document), file.entrySize(9));
    }

    // Rows are "month day, year" headings. A day that cannot exist, trailing text, a missing comma
    // or empty input all give the null DiaryDay.
    void longDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DiaryDay>("day");
        QTest::newRow("report heading") << QStringLiteral("一月 5, 2000") << DiaryDay(2000, 1, 5);
        QTest::newRow("two-character month") << QStringLiteral("十二月 31, 1999") << DiaryDay(1999, 12, 31);
        QTest::newRow("status line, leading spaces") << QStringLiteral("  二月 29, 2024") << DiaryDay(2024, 2, 29);
        // An impossible day gives null, not a day clamped to 28 February.
        QTest::newRow("29 February of a common year") << QStringLiteral("二月 29, 2023") << DiaryDay();
        QTest::newRow("day 0") << QStringLiteral("三月 0, 2023") << DiaryDay();
        // The English interface's headings read back too, in any interface.
        QTest::newRow("English heading") << QStringLiteral("March 5, 2023") << DiaryDay(2023, 3, 5);
        QTest::newRow("English, status line") << QStringLiteral("  December 31, 1999") << DiaryDay(1999, 12, 31);
        QTest::newRow("English, 29 February of a common year") << QStringLiteral("February 29, 2023") << DiaryDay();
        QTest::newRow("unknown month") << QStringLiteral("Mars 5, 2023") << DiaryDay();
        // English month names must match in case.
        QTest::newRow("month in lower case") << QStringLiteral("march 5, 2023") << DiaryDay();
        // The whole text must be the heading, so anything after the year fails the parse.
        QTest::newRow("entry text after it") << QStringLiteral("一月 5, 2000 went skating") << DiaryDay();
        QTest::newRow("no comma") << QStringLiteral("一月 5 2000") << DiaryDay();
        QTest::newRow("empty") << QString() << DiaryDay();
    }

    void longDateText()
    {
        QFETCH(QString, text);
        QFETCH(DiaryDay, day);
        QCOMPARE(DiaryDay::fromLongText(text), day);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("characters");
        QTest::newRow("empty") << QString() << 0 << 0;
        // Apostrophes and the hyphen keep "Don't", "it's" and "e-mail" whole, so there are 4
        // words. Spaces and punctuation count among the 25 characters.
        QTest::newRow("English with punctuation") << QStringLiteral("Don't panic, it's e-mail.") << 4 << 25;
        // The letters are 3 + 3 + 5 = 11; the \n and U+2029 breaks are left out.
        QTest::newRow("breaks are not characters") << QStringLiteral("one\ntwo\u2029three") << 3 << 11;
        QTest::newRow("each Han character a word") << QStringLiteral("今天很好") << 4 << 4;
        // The full-width comma and full stop count as characters but not as words, giving 4 words
        // and 6 characters.
        QTest::newRow("CJK punctuation is no word") << QStringLiteral("今天，很好。") << 4 << 6;
        // 我, 用, Qt and 寫 make 4 words, since a Latin run is one word; the characters are 5.
        QTest::newRow("Latin run beside Han") << QStringLiteral("我用Qt寫") << 4 << 5;
        // Each kana and each hangul syllable is a word, 4 + 2 = 6; the space brings the characters
        // to 7.
        QTest::newRow("kana and hangul") << QStringLiteral("ひらがな 한국") << 6 << 7;
        QTest::newRow("a lone dash is no word") << QStringLiteral("a - b") << 2 << 5;
        QTest::newRow("number") << QStringLiteral("3.5 km") << 2 << 6;
        // U+20000 takes two UTF-16 units but counts as one character. With the space and x, that
        // makes 3.
        QTest::newRow("surrogate pair is one character") << QStringLiteral("\U00020000 x") << 2 << 3;
        QTest::newRow("spaces only") << QStringLiteral("   ") << 0 << 3;
    }

    void counts()
    {
        QFETCH(QString, text);
        QFETCH(int, words);
        QFETCH(int, characters);
        const TextCounts counted = countText(text);
        QCOMPARE(counted.words, words);
        QCOMPARE(counted.characters, characters);
    }

    // A month's journals read at once: the same days and bytes as the day by
    // day reads, an icon alone counted as an entry with an empty journal, day
    // 0 as the walk names it.
    void journalsAtOnce()
    {
        MonthFile file(dataDir(), 8, 2004, QByteArrayLiteral("k"));
        // The arguments are day, RTF, icon and size. Days 0 and 31 test both ends of the range the
        // month read covers.
        file.writeEntry(0, "{\\rtf1 zero}", 0, 4);
        file.writeEntry(3, "{\\rtf1 three}", 1, 5);
        file.writeEntry(31, {}, 2, 0);
        // Day 3 gets a second journal record and day 9 a journal with no other records. The loop
        // only asks that the month read and the day reads agree.
        file.file().WriteStream(QLatin1String(MonthFiles::kJournal), DiaryDay(2004, 8, 3).dateKey(), "first");
        file.file().WriteStream(QLatin1String(MonthFiles::kJournal), DiaryDay(2004, 8, 9).dateKey(), "nine");
        const MonthFile::Journals all = file.journals();
        // The 4 entries are days 0, 3 and 31 from writeEntry and day 9 from its bare journal
        // record.
        QCOMPARE(int(all.hasEntry.count()), 4);
        for (int day = 0; day <= 31; ++day) {
            QCOMPARE(all.hasEntry.test(size_t(day)), file.hasEntry(day));
            QCOMPARE(all.rtf[size_t(day)], file.journal(day));
        }
        QCOMPARE(all.rtf[9], QByteArray("nine"));
        QVERIFY(all.hasEntry.test(31));

        // A month with no file, opened ExistingOnly, reads as no entries rather than failing.
        MonthFile missing(dataDir(), 9, 2004, QByteArrayLiteral("k"), TDataFile::OpenMode::ExistingOnly);
        QVERIFY(missing.journals().hasEntry.none());
        MonthFile wrongKey(dataDir(), 8, 2004, QByteArrayLiteral("other"), TDataFile::OpenMode::ExistingOnly);
        // An existing file under another key makes journals() throw EInvalidOperation.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, wrongKey.journals());
    }
};

QTEST_MAIN(DiaryCoreTest)
#include "diary_core_test.moc"
