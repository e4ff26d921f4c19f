// dayvane-records find, run as a program: every match on its own line, the
// range options, case, the password check, exit codes, and no file created.

#include <QProcess>
#include <QTest>

#include "core/Settings.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/core/search/SearchFixture.h"

using namespace SearchTest;

namespace {

// exitCode stays -1 when the run did not finish within a minute, and is -2 when it ended
// abnormally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run findTool(const QStringList &arguments)
{
    QProcess process;
    // find comes first, then the application directory and the phrase. Nothing is written to
    // standard input and the environment is inherited.
    process.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane-records"), QStringList{QStringLiteral("find")} + arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// An application directory: calstore.dat (with the password's key as
// "Handle" when there is one) and a few entries.
void makeDiary(Diary &diary, const QString &password = {})
{
    SettingsFile settings(diary.appDir());
    if (!password.isEmpty()) {
        diary.key = PasswordTransform(password.toUtf8(), TransformDirection::Forward);
        settings.write(SettingsKeys::Handle, diary.key);
    }
    diary.write(1, 3, 2001, {QStringLiteral("Breakfast"), QStringLiteral("a cup of tea, then more tea")});
    // The U+2028 separator stays inside one paragraph; the tool prints it as a space, so every
    // match stays on one output line.
    diary.write(2, 1, 2001, {QStringLiteral("TEA with friends\u2028and cake")});
    // "tea" starts at position 6: 茶 is 0, the space 1, "and" 2–4, the space 5.
    diary.write(5, 9, 2003, {QStringLiteral("茶 and tea")});
}

} // namespace

class FindToolTest : public QObject {
    Q_OBJECT

private slots:
    void printsEveryMatch_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");

        // Each line is date, position and paragraph, separated by tabs. A position counts from the
        // start of the day's text, with one character for each paragraph break. So "Breakfast"
        // plus its break takes 10, and the first "tea" sits at 10 + 9 = 19 and the second at 10 +
        // 24 = 34. A paragraph with two matches is printed once for each match.
        const QString all = QStringLiteral("1/3/2001\t19\ta cup of tea, then more tea\n"
                                           "1/3/2001\t34\ta cup of tea, then more tea\n"
                                           "2/1/2001\t0\tTEA with friends and cake\n"
                                           "5/9/2003\t6\t茶 and tea\n");
        QTest::newRow("every month file") << QStringList{} << 0 << all;
        // --case drops the upper-case "TEA" of February 1 and keeps the lower-case matches.
        QTest::newRow("case") << QStringList{QStringLiteral("--case")} << 0
                              << QStringLiteral("1/3/2001\t19\ta cup of tea, then more tea\n"
                                                "1/3/2001\t34\ta cup of tea, then more tea\n"
                                                "5/9/2003\t6\t茶 and tea\n");
        // Both forms of an option are accepted, a separate value and "=value". Starting on January
        // 4 excludes January 3.
        QTest::newRow("from and to") << QStringList{QStringLiteral("--from"), QStringLiteral("01042001"),
                                                    QStringLiteral("--to=02012001")}
                                     << 0 << QStringLiteral("2/1/2001\t0\tTEA with friends and cake\n");
        // June 2001 to December 2002 has no entry, so the tool exits 1 with no output.
        QTest::newRow("nothing in the range") << QStringList{QStringLiteral("--from"), QStringLiteral("06012001"),
                                                             QStringLiteral("--to"), QStringLiteral("12312002")}
                                              << 1 << QString();
        // First day after the last: day, month and year each at least the
        // last day's end the walk on its first day here.
        QTest::newRow("first day after last day") << QStringList{QStringLiteral("--from"), QStringLiteral("05092003"),
                                                                 QStringLiteral("--to"), QStringLiteral("03012003")}
                                                  << 0 << QStringLiteral("5/9/2003\t6\t茶 and tea\n");
        // From May 9 2003 back to December 31 2002 finds nothing, so the tool exits 1.
        QTest::newRow("first year after last year") << QStringList{QStringLiteral("--from"), QStringLiteral("05092003"),
                                                                   QStringLiteral("--to"), QStringLiteral("12312002")}
                                                    << 1 << QString();
    }

    void printsEveryMatch()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        Diary diary;
        makeDiary(diary);
        // The listing taken before the run is compared afterwards: searching must create no file
        // in DATA1.
        const QStringList files = diary.files();
        const Run run = findTool(QStringList{diary.appDir(), QStringLiteral("tea")} + options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(diary.files(), files);
    }

    void noMatchAndNoFiles()
    {
        Diary diary;
        makeDiary(diary);
        // No match is exit 1 with nothing printed, not an error.
        Run run = findTool({diary.appDir(), QStringLiteral("coffee")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());

        Diary empty;
        // Only the settings file is written, so the directory counts as an application directory
        // with no month files. The search must not create any month file there.
        SettingsFile(empty.appDir()).write(SettingsKeys::PosX, 1);
        run = findTool({empty.appDir(), QStringLiteral("tea")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(empty.files(), QStringList());
    }

    void password_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // The right password gives the four matches of the plain diary. A wrong one gives exit 2
        // with the fixed message.
        QTest::newRow("right password") << QStringList{QStringLiteral("--password"), QStringLiteral("s3cret")} << 0
                                        << QString();
        QTest::newRow("wrong password") << QStringList{QStringLiteral("--password"), QStringLiteral("guess")} << 2
                                        << QStringLiteral("Invalid password.");
        // Without a terminal to ask on, a diary with a password needs one.
        QTest::newRow("none given") << QStringList{} << 2 << QStringLiteral("--password-stdin");
    }

    void password()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        Diary diary;
        makeDiary(diary, QStringLiteral("s3cret"));
        const Run run = findTool(QStringList{diary.appDir(), QStringLiteral("tea")} + options);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 2)
            QVERIFY2(run.err.contains(error), qPrintable(run.err));
        else
            QCOMPARE(run.out.count(QLatin1Char('\n')), 4);
    }

    // Whole words, regular expressions and widths on the command line.
    void options_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // Positions in this paragraph: "tea" at 0, "teapot" at 5, full-width "ｔｅａ" at 13, and
        // "10:30" at 25.
        const QString line = QStringLiteral("6/1/2004\t%1\ttea, teapot, ｔｅａ time at 10:30\n");
        // A plain phrase also matches the full-width letters, so three matches are found.
        QTest::newRow("plain") << QStringLiteral("tea") << QStringList{} << 0
                               << line.arg(0) + line.arg(5) + line.arg(13);
        // --words drops "teapot" and keeps both standalone forms.
        QTest::newRow("whole words") << QStringLiteral("tea") << QStringList{QStringLiteral("--words")} << 0
                                     << line.arg(0) + line.arg(13);
        // The full-width upper-case phrase finds the ASCII "teapot", so width and case are both
        // folded.
        QTest::newRow("full width phrase") << QStringLiteral("ＴＥＡＰＯＴ") << QStringList{} << 0 << line.arg(5);
        QTest::newRow("regex") << QStringLiteral("\\d+:\\d+") << QStringList{QStringLiteral("--regex")} << 0
                               << line.arg(25);
        // te\w\w+ needs at least two word characters after "te", so only "teapot" matches; "tea"
        // has only one.
        QTest::newRow("regex and words") << QStringLiteral("te\\w\\w+")
                                         << QStringList{QStringLiteral("--regex"), QStringLiteral("--words")} << 0
                                         << line.arg(5);
    }

    void options()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        Diary diary;
        // A settings file and one entry on June 1 2004, without the three entries of makeDiary, so
        // the expected lines stay simple.
        SettingsFile(diary.appDir()).write(SettingsKeys::PosX, 1);
        diary.write(6, 1, 2004, {QStringLiteral("tea, teapot, ｔｅａ time at 10:30")});
        const Run run = findTool(QStringList{diary.appDir(), phrase} + options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
    }

    void invalidPattern()
    {
        Diary diary;
        makeDiary(diary);
        // "(tea" has an unclosed group: exit 2, the regex message, and nothing on standard output.
        const Run run = findTool({diary.appDir(), QStringLiteral("(tea"), QStringLiteral("--regex")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("regular expression is not valid")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // The Find page's list of hits and the command line name the same
    // matches for the same phrase and range, in the same order.
    void hitListAgreesWithTheTool_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("every month") << QStringLiteral("tea") << QStringList{} << QStringLiteral("01012001")
                                     << QStringLiteral("12312003");
        QTest::newRow("part of a range") << QStringLiteral("tea") << QStringList{} << QStringLiteral("01042001")
                                         << QStringLiteral("05092003");
        QTest::newRow("first day after the last")
            << QStringLiteral("a") << QStringList{} << QStringLiteral("05092003") << QStringLiteral("03012003");
        // "aa" against runs like "aaaa" checks that both sides count overlapping matches in the
        // same way.
        QTest::newRow("overlapping") << QStringLiteral("aa") << QStringList{} << QStringLiteral("01012001")
                                     << QStringLiteral("12312003");
        QTest::newRow("regex words case")
            << QStringLiteral("t\\w+")
            << QStringList{QStringLiteral("--regex"), QStringLiteral("--words"), QStringLiteral("--case")}
            << QStringLiteral("01012001") << QStringLiteral("12312003");
    }

    void hitListAgreesWithTheTool()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, options);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Diary diary;
        makeDiary(diary);
        // Extra entries on March 31 2001 and May 9 2003 give full-width text, mixed case and runs
        // of "a".
        diary.write(3, 31, 2001, {QStringLiteral("aaaa tea aaa"), QStringLiteral("ＴＥＡ and then Tea")});
        diary.write(5, 9, 2003, {QStringLiteral("茶 and tea, aaaaa, the teapot")});

        const Run run = findTool(
            QStringList{diary.appDir(), phrase, QStringLiteral("--from"), from, QStringLiteral("--to"), to} + options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList expected;
        // Only the date and position fields of each tool line are kept, the same pair the hit list
        // builds below.
        for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            expected.append(line.section(QLatin1Char('\t'), 0, 1));

        // Turns MMDDYYYY into DiaryDay(year, month, day); for example "05092003" becomes
        // DiaryDay(2003, 5, 9).
        const auto day = [](const QString &mmddyyyy) {
            return DiaryDay(mmddyyyy.mid(4).toInt(), mmddyyyy.left(2).toInt(), mmddyyyy.mid(2, 2).toInt());
        };
        // The same flags the tool received become the search options of the page's search.
        const FindOptions findOptions{options.contains(QStringLiteral("--case")),
                                      options.contains(QStringLiteral("--words")),
                                      options.contains(QStringLiteral("--regex"))};
        DiarySearch search;
        QStringList listed;
        int months = 0;
        const auto end = search.collectHits(
            day(from), day(to), phrase, findOptions, diary.location(), [&](DiarySearch::MonthHits &&month) -> bool {
                ++months;
                for (const DiarySearch::Hit &hit : month.hits) {
                    if (hit.day.month() != month.month)
                        return false;
                    // scanDayText formats the day the way the tool prints it, so the lists can be
                    // compared as strings.
                    listed.append(scanDayText(hit.day) + QLatin1Char('\t') + QString::number(hit.position));
                }
                return true;
            });
        QCOMPARE(end, DiarySearch::HitsEnd::Complete);
        // months > 0 and a non-empty list keep the comparison from passing with both sides empty.
        QVERIFY(months > 0);
        QCOMPARE(listed, expected);
        QVERIFY(!listed.isEmpty());
    }

    // A month under another key (a wrong password's put) is named on stderr
    // and passed over; the matches of the others are printed, each month read
    // once however many matches it holds.
    void aMonthThatDoesNotOpenIsNamed()
    {
        Diary diary;
        makeDiary(diary);
        {
            // April 2002 is written directly with a different key, under the same stream name and
            // date key as a diary entry. The inner block ends other's lifetime before the tool
            // runs.
            TDataFile other(MonthFiles::fileName(diary.dataDir(), 4, 2002));
            other.Key = QByteArray("another key");
            other.WriteStream(QStringLiteral("Journal"), DiaryDay(2002, 4, 1).dateKey(),
                              plainRtf({QStringLiteral("tea")}));
        }
        Run run = findTool({diary.appDir(), QStringLiteral("tea")});
        QCOMPARE(run.exitCode, 0);
        // The four matches of the readable months are still printed, and standard error holds
        // exactly one line, which names the skipped month.
        QCOMPARE(run.out.count(QLatin1Char('\n')), 4);
        QVERIFY2(run.err.startsWith(QStringLiteral("dayvane-records: skipped 4/2002 (")), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // Nothing found, and a month not searched: not "not there".
        run = findTool({diary.appDir(), QStringLiteral("coffee")});
        // With no match and a month that could not be searched, the tool exits 2, not 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("skipped 4/2002")));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each row must fail with exit 2, a message on standard error and nothing on standard
        // output.
        QTest::newRow("not an application directory")
            << QStringList{QStringLiteral("/nonexistent"), QStringLiteral("x")};
        QTest::newRow("bad date") << QStringList{QStringLiteral("DIR"), QStringLiteral("x"), QStringLiteral("--from"),
                                                 QStringLiteral("2001-01-01")};
        // Month 13 is refused, like a date in the wrong format.
        QTest::newRow("month 13") << QStringList{QStringLiteral("DIR"), QStringLiteral("x"), QStringLiteral("--to"),
                                                 QStringLiteral("13012001")};
        QTest::newRow("no phrase") << QStringList{QStringLiteral("DIR")};
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        Diary diary;
        makeDiary(diary);
        // DIR is replaced with the real application directory, so only the named argument is
        // wrong.
        arguments.replaceInStrings(QStringLiteral("DIR"), diary.appDir());
        const Run run = findTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(FindToolTest)
#include "find_tool_test.moc"
