// dayvane-records find, run as a program: every match on its own line, the
// range options, case, the password check, exit codes, and no file created.

#include <QProcess>
#include <QTest>

#include "app/core/Settings.h"
#include "recordstore/PasswordTransform.h"
#include "tests/app/search/SearchFixture.h"

using namespace SearchTest;

namespace {

// exitCode stays -1 on timeout and becomes -2 when the process does not exit normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Puts "find" before the arguments and writes nothing to standard input, then waits up to a
// minute.
Run findTool(const QStringList &arguments)
{
    QProcess process;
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
    // U+2028 separates lines inside one entry; find prints it as a space, as in "TEA with friends
    // and cake".
    diary.write(2, 1, 2001, {QStringLiteral("TEA with friends\u2028and cake")});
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

        // Each line is the date as M/D/YYYY, a tab, the offset of the match in the entry's text, a
        // tab, and the matching line. The offset counts the "Breakfast" line and its break: "tea"
        // is at 9 in its line, plus 10 gives 19, and the second "tea" at 24 gives 34. Each match
        // gets its own output line, even on the same text line.
        const QString all = QStringLiteral("1/3/2001\t19\ta cup of tea, then more tea\n"
                                           "1/3/2001\t34\ta cup of tea, then more tea\n"
                                           "2/1/2001\t0\tTEA with friends and cake\n"
                                           "5/9/2003\t6\t茶 and tea\n");
        QTest::newRow("every month file") << QStringList{} << 0 << all;
        // With --case, "TEA" no longer matches "tea", so the February line drops out.
        QTest::newRow("case") << QStringList{QStringLiteral("--case")} << 0
                              << QStringLiteral("1/3/2001\t19\ta cup of tea, then more tea\n"
                                                "1/3/2001\t34\ta cup of tea, then more tea\n"
                                                "5/9/2003\t6\t茶 and tea\n");
        // "--to=" is accepted as well as a separate value. Starting on January 4 leaves out the
        // January 3 matches.
        QTest::newRow("from and to") << QStringList{QStringLiteral("--from"), QStringLiteral("01042001"),
                                                    QStringLiteral("--to=02012001")}
                                     << 0 << QStringLiteral("2/1/2001\t0\tTEA with friends and cake\n");
        // A range without matches exits with 1 and prints nothing.
        QTest::newRow("nothing in the range") << QStringList{QStringLiteral("--from"), QStringLiteral("06012001"),
                                                             QStringLiteral("--to"), QStringLiteral("12312002")}
                                              << 1 << QString();
        // First day after the last: day, month and year each at least the
        // last day's end the walk on its first day here.
        QTest::newRow("first day after last day") << QStringList{QStringLiteral("--from"), QStringLiteral("05092003"),
                                                                 QStringLiteral("--to"), QStringLiteral("03012003")}
                                                  << 0 << QStringLiteral("5/9/2003\t6\t茶 and tea\n");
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
        const QStringList files = diary.files();
        // Every row searches for "tea"; the list of files must be the same afterwards.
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
        // A phrase that matches nothing gives exit 1 and no output.
        Run run = findTool({diary.appDir(), QStringLiteral("coffee")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());

        Diary empty;
        // Only a settings file is written, so the directory counts as an application directory
        // with no entries. The search exits with 1 and still leaves no month files behind.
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

    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "DIR" is replaced with the real application directory in errors(). Each row must fail
        // with exit 2, a message and empty standard output.
        QTest::newRow("not an application directory") << QStringList{QStringLiteral("/nonexistent"), QStringLiteral("x")};
        QTest::newRow("bad date") << QStringList{QStringLiteral("DIR"), QStringLiteral("x"), QStringLiteral("--from"),
                                                 QStringLiteral("2001-01-01")};
        QTest::newRow("month 13") << QStringList{QStringLiteral("DIR"), QStringLiteral("x"), QStringLiteral("--to"),
                                                 QStringLiteral("13012001")};
        // A directory alone, without a phrase, is an error.
        QTest::newRow("no phrase") << QStringList{QStringLiteral("DIR")};
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        Diary diary;
        makeDiary(diary);
        arguments.replaceInStrings(QStringLiteral("DIR"), diary.appDir());
        const Run run = findTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(FindToolTest)
#include "test_find_tool.moc"
