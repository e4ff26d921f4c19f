// The Find page driven through its controls: the entry of a match in the
// view with the phrase selected, Find next, the status line, the message at
// the end, the buttons during a run, a close request during a run, and Find
// next after a report.

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include "app/search/DatePicker.h"
#include "app/search/HitList.h"
#include <QLabel>
#include <QListView>
#include "platform/Errors.h"
#include "tests/app/search/PagesFixture.h"

using namespace SearchTest;

namespace {

const QString kEnd = QStringLiteral("沒有發現相同的。");

// An entry as the editor writes one: paragraphs with formats, a bulleted
// item, a tab, a line break and characters outside the BMP before the text
// that is searched for.
QByteArray formattedEntry()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("第一段 "));
    c.insertText(QStringLiteral("粗體"), bold);
    c.insertText(QStringLiteral("\t😀 emoji"), QTextCharFormat());
    c.insertBlock();
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("item one"));
    c.insertBlock();
    c.insertText(QStringLiteral("line") + QChar(QChar::LineSeparator) + QStringLiteral("break Needle here"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("The needle again, 針 and 針."));
    return saveRtf(doc);
}

} // namespace

class FindPageTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Clock::setFixedForTests(QDateTime(QDate(2026, 6, 15), QTime(12, 0))); }
    void cleanup() { Clock::setFixedForTests(QDateTime()); }

    void controlsAsTheFormGivesThem()
    {
        Pages p;
        QCOMPARE(p.find->objectName(), QStringLiteral("PageFind"));
        QVERIFY(p.find->FindFromDate->calendarPopup());
        QCOMPARE(p.find->FindBtn->text(), QStringLiteral("尋找"));
        QCOMPARE(p.find->FindBtn->toolTip(), QStringLiteral("開始搜尋"));
        QCOMPARE(p.find->AgainBtn->text(), QStringLiteral("尋找下一個"));
        QCOMPARE(p.find->AgainBtn->toolTip(), QStringLiteral("檢視下一個片語"));
        QCOMPARE(p.find->CaseSensitive->text(), QStringLiteral("大小寫視為相異"));
        QVERIFY(p.find->FndEdit->isReadOnly());
        QCOMPARE(p.host.attached.value(p.find->FndEdit), EditorRole::View);
        p.find->enterPage();
        QTRY_VERIFY(p.find->Phrase->hasFocus());
    }

    void aTypedYearIsTheYearTyped()
    {
        // Two-digit years left the century of the date shown: "12/31/19"
        // typed over 1999 meant 1919, and a Find over 2000 to 2019 found
        // nothing.
        for (const char *name : {"en_US", "de_DE", "zh_TW"}) {
            const QString format = datePickerFormat(QLocale(QString::fromLatin1(name)));
            QVERIFY2(format.count(QLatin1String("yyyy")) == 1, qPrintable(format));
        }
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        Pages p;
        QDateEdit *to = p.find->FindToDate;
        QCOMPARE(to->displayFormat(), QStringLiteral("M/d/yyyy"));
        to->setDate(QDate(1999, 11, 21));
        QCOMPARE(to->text(), QStringLiteral("11/21/1999"));
        to->setFocus();
        to->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(to, QStringLiteral("2019"));
        QCOMPARE(to->date(), QDate(2019, 11, 21));
    }

    // A first Find covers the whole diary: the pickers start at the first
    // day with an entry and at today (they once started on a single day in
    // 1999, so a first Find found nothing). What the user sets stays.
    void pickersStartOnTheWholeDiary()
    {
        {
            Pages p;
            p.find->enterPage();
            QCOMPARE(p.find->FindFromDate->date(), QDate(2026, 6, 15)); // no entry: today
            QCOMPARE(p.find->FindToDate->date(), QDate(2026, 6, 15));
        }
        Pages p;
        p.diary.write(1, 5, 2010, {QStringLiteral("later")});
        p.diary.write(3, 7, 2001, {QStringLiteral("the first entry")});
        p.diary.write(12, 1, 2030, {QStringLiteral("a plan")});
        p.find->enterPage();
        QCOMPARE(p.find->FindFromDate->date(), QDate(2001, 3, 7));
        QCOMPARE(p.find->FindToDate->date(), QDate(2026, 6, 15));
        p.find->Phrase->setText(QStringLiteral("first"));
        p.find->FindBtnClick();
        QCOMPARE(p.selected(), QStringLiteral("first"));

        p.find->FindFromDate->setDate(QDate(2005, 1, 1));
        p.find->leavePage();
        p.find->enterPage();
        QCOMPARE(p.find->FindFromDate->date(), QDate(2005, 1, 1));
    }

    void findThenFindNextToTheEnd()
    {
        Pages p;
        p.diary.write(1, 3, 2001, {QStringLiteral("an Apple a day"), QStringLiteral("apple pie")});
        p.diary.write(1, 9, 2001, {QStringLiteral("no fruit")});
        p.diary.write(2, 1, 2001, {QStringLiteral("APPLE")});
        MessageBoxWatcher boxes;
        p.findRange(QDate(2001, 1, 1), QDate(2001, 2, 28), QStringLiteral("apple"));

        QTest::mouseClick(p.find->FindBtn, Qt::LeftButton);
        QCOMPARE(p.host.statuses.first(), QStringLiteral("  正在尋找 ->  1/1/2001"));
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  1/3/2001"));
        QCOMPARE(p.find->FndEdit->toPlainText(), QStringLiteral("an Apple a day\napple pie"));
        QCOMPARE(p.selectionStart(), 3);
        QCOMPARE(p.selected(), QStringLiteral("Apple"));
        QVERIFY(p.find->FndEdit->hasFocus());

        QTest::mouseClick(p.find->AgainBtn, Qt::LeftButton);
        QCOMPARE(p.selectionStart(), 15);
        QCOMPARE(p.selected(), QStringLiteral("apple"));

        QTest::mouseClick(p.find->AgainBtn, Qt::LeftButton);
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  2/1/2001"));
        QCOMPARE(p.selected(), QStringLiteral("APPLE"));
        QVERIFY(boxes.seen.isEmpty());

        p.host.statuses.clear();
        QTest::mouseClick(p.find->AgainBtn, Qt::LeftButton);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].caption, QStringLiteral("搜尋"));
        QCOMPARE(boxes.seen[0].text, kEnd);
        QCOMPARE(boxes.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!boxes.seen[0].owned);
        QCOMPARE(p.host.lastStatus(), p.diaryPage->statusDateText());
        // The view keeps the last match.
        QCOMPARE(p.selected(), QStringLiteral("APPLE"));
    }

    // Typing fills the list with every match of the range; a click shows one
    // with its match selected and Find next goes on after it; a pattern that
    // is not valid is named under the phrase and lists nothing.
    void hitListAsThePhraseIsTyped()
    {
        Pages p;
        p.diary.write(1, 3, 2001, {QStringLiteral("an Apple a day"), QStringLiteral("apple pie")});
        p.diary.write(1, 9, 2001, {QStringLiteral("no fruit")});
        p.diary.write(2, 1, 2001, {QStringLiteral("ＡＰＰＬＥ and pineapple")});
        p.diary.write(3, 1, 2001, {QStringLiteral("apple out of the range")});
        MessageBoxWatcher boxes;
        p.find->FindFromDate->setDate(QDate(2001, 1, 1));
        p.find->FindToDate->setDate(QDate(2001, 2, 28));
        p.find->Phrase->setFocus();
        QTest::keyClicks(p.find->Phrase, QStringLiteral("app"));
        QTRY_COMPARE(p.find->Hits->hitCount(), 4);
        QTest::keyClicks(p.find->Phrase, QStringLiteral("le"));
        QTRY_COMPARE(p.find->Hits->snippet(0).match, QStringLiteral("Apple"));
        QCOMPARE(p.find->Hits->hitCount(), 4);
        const auto row = [&p](int r) { return p.find->Hits->index(r).data().toString(); };
        QCOMPARE(row(0), QStringLiteral("2001-01-03  an Apple a day"));
        QCOMPARE(row(2), QStringLiteral("2001-02-01  ＡＰＰＬＥ and pineapple"));
        QCOMPARE(p.find->Hits->snippet(3).match, QStringLiteral("apple"));
        QCOMPARE(p.find->HitCount->text(), QStringLiteral("4 matches on 2 days"));

        p.find->WholeWords->setChecked(true);
        QTRY_COMPARE(p.find->Hits->hitCount(), 3);

        // A click on the hit in "apple pie": its entry with the match selected.
        const QRect second = p.find->HitList->visualRect(p.find->Hits->index(1));
        QTest::mouseClick(p.find->HitList->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(p.find->FndEdit->toPlainText(), QStringLiteral("an Apple a day\napple pie"));
        QCOMPARE(p.selectionStart(), 15);
        QCOMPARE(p.selected(), QStringLiteral("apple"));
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  1/3/2001"));
        // Find next steps on to the next hit, the full-width one.
        QTest::mouseClick(p.find->AgainBtn, Qt::LeftButton);
        QCOMPARE(p.selected(), QStringLiteral("ＡＰＰＬＥ"));
        QVERIFY(boxes.seen.isEmpty());

        p.find->RegexBox->setChecked(true);
        p.find->Phrase->setText(QStringLiteral("app(le"));
        QTRY_VERIFY(p.find->PatternError->isVisible());
        QVERIFY(p.find->PatternError->text().contains(QStringLiteral("not valid")));
        QCOMPARE(p.find->Hits->hitCount(), 0);
        QTest::mouseClick(p.find->FindBtn, Qt::LeftButton);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, p.find->PatternError->text());
        p.find->Phrase->setText(QStringLiteral("\\bp\\w+"));
        QTRY_COMPARE(p.find->Hits->hitCount(), 2); // pie, pineapple
        QVERIFY(!p.find->PatternError->isVisible());
    }

    void theSelectionLandsOnTheCharactersFound()
    {
        Pages p;
        p.diary.write(6, 6, 2006, formattedEntry());
        p.findRange(QDate(2006, 6, 1), QDate(2006, 6, 30), QStringLiteral("needle"));
        p.find->FindBtnClick();
        QCOMPARE(p.selected(), QStringLiteral("Needle"));
        p.find->AgainBtnClick();
        QCOMPARE(p.selected(), QStringLiteral("needle"));
        p.find->Phrase->setText(QStringLiteral("針"));
        p.find->FindBtnClick();
        p.find->AgainBtnClick();
        QCOMPARE(p.selected(), QStringLiteral("針"));
        const QString text = p.find->FndEdit->document()->toRawText();
        QCOMPARE(p.selectionStart(), int(text.lastIndexOf(QStringLiteral("針"))));
        // The view got the entry as the calendar page loads it: left
        // alignment where the entry sets none, its own bold kept.
        QTextCursor bold(p.find->FndEdit->document());
        bold.setPosition(int(text.indexOf(QStringLiteral("粗體"))) + 1);
        QVERIFY(bold.charFormat().font().bold());
    }

    void caseBox_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("found");
        QTest::newRow("off: abc finds ABC") << false << true;
        QTest::newRow("on: abc misses ABC") << true << false;
    }

    void caseBox()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, found);
        Pages p;
        p.diary.write(3, 3, 2003, {QStringLiteral("xyz ABC")});
        MessageBoxWatcher boxes;
        p.findRange(QDate(2003, 3, 1), QDate(2003, 3, 31), QStringLiteral("abc"), matchCase);
        p.find->FindBtnClick();
        QCOMPARE(boxes.seen.isEmpty(), found);
        QCOMPARE(p.selected(), found ? QStringLiteral("ABC") : QString());
    }

    void findNextBeforeAnyFindEndsAtOnce()
    {
        Pages p;
        p.diary.write(1, 1, 2000, {QStringLiteral("anything")});
        const QStringList files = p.diary.files();
        MessageBoxWatcher boxes;
        p.find->AgainBtnClick();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, kEnd);
        QCOMPARE(p.find->FndEdit->toPlainText(), QString());
        QCOMPARE(p.diary.files(), files);
    }

    void aMatchOnTheLastDayThenTheEnd()
    {
        Pages p;
        p.diary.write(12, 31, 2001, {QStringLiteral("the last word")});
        MessageBoxWatcher boxes;
        p.findRange(QDate(2001, 12, 1), QDate(2001, 12, 31), QStringLiteral("word"));
        p.find->FindBtnClick();
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  12/31/2001"));
        for (int i = 1; i <= 2; ++i) {
            p.find->AgainBtnClick();
            QCOMPARE(boxes.seen.size(), i);
        }
        // The day and its offset are kept: nothing before the offset is found
        // again.
        QCOMPARE(p.session.Search.ScanRange.cursor, (DiaryDay(2001, 12, 31)));
        QCOMPARE(p.session.Search.FindResumeOffset, 13);
    }

    void findNextAfterAReportWalksTheReportsRange()
    {
        Pages p;
        p.diary.write(1, 5, 2000, {QStringLiteral("tea time")});
        p.diary.write(3, 2, 2000, {QStringLiteral("green tea")});
        p.diary.write(3, 4, 2000, {QStringLiteral("tea again")});
        p.findRange(QDate(2000, 1, 1), QDate(2000, 1, 31), QStringLiteral("tea"));
        p.find->FindBtnClick();
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  1/5/2000"));

        p.reportRange(QDate(2000, 3, 1), QDate(2000, 3, 31));
        p.report->Button10Click();
        // The kept offset (3) applies to the report's first day, which has no
        // entry; then 2 March from its start.
        p.find->AgainBtnClick();
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  3/2/2000"));
        QCOMPARE(p.selectionStart(), 6);
        p.find->AgainBtnClick();
        QCOMPARE(p.host.lastStatus(), QStringLiteral("  發現 ->  3/4/2000"));
    }

    void aMonthThatDoesNotOpenIsNamedAndTheOthersAreSearched()
    {
        Pages p;
        MessageBoxWatcher boxes;
        p.diary.key = "other";
        p.diary.write(1, 31, 2002, {QStringLiteral("locked")});
        p.diary.key = "right";
        p.diary.write(2, 2, 2002, {QStringLiteral("locked")});
        p.host.appState.DataKey = "right";
        p.findRange(QDate(2002, 1, 30), QDate(2002, 2, 28), QStringLiteral("locked"));
        p.find->FindBtnClick();
        QTRY_COMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.first().text.contains(QStringLiteral("1/2002")), qPrintable(boxes.seen.first().text));
        QVERIFY(boxes.seen.first().text.contains(TDataFile::InvalidPasswordMessage()));
        // The run is over and found the match in the month that opens.
        QVERIFY(!p.session.running());
        QVERIFY(p.find->FindBtn->isEnabled());
        QCOMPARE(p.selected(), QStringLiteral("locked"));
        QCOMPARE(p.session.Search.ScanRange.cursor, (DiaryDay(2002, 2, 2)));
    }

    void buttonsAreDisabledDuringARunAndACloseStopsIt()
    {
        // A long walk over years without month files, so the run lasts
        // several progress steps.
        Pages p;
        MessageBoxWatcher boxes;
        p.findRange(QDate(100, 1, 1), QDate(9999, 12, 31), QStringLiteral("nothing"));
        bool sawDisabled = false;
        bool closed = false;
        QTimer::singleShot(20, [&] {
            sawDisabled = p.session.running() && !p.find->FindBtn->isEnabled() && !p.find->AgainBtn->isEnabled()
                && !p.report->Button10->isEnabled() && !p.report->ReportClear->isEnabled()
                && !p.report->ReportPrint->isEnabled() && !p.report->ReportExport->isEnabled();
            // A second Find from an event during the run is refused.
            p.find->FindBtnClick();
            p.report->Button10Click();
            closed = p.host.window.close();
        });
        p.find->FindBtnClick();
        QVERIFY(closed);
        QVERIFY(sawDisabled);
        QVERIFY(!p.session.running());
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(p.find->FindBtn->isEnabled());
        QVERIFY(p.report->Button10->isEnabled());
        // Stopped on the way: the cursor is inside the range.
        QVERIFY(p.session.Search.ScanRange.cursor.year() < 9999);
        QVERIFY(!p.host.lastStatus().startsWith(QStringLiteral("  發現")));
    }
};

QTEST_MAIN(FindPageTest)
#include "findpage_test.moc"
