// The Find and report pages in the main window: entering each page, the
// toolbar on the report, the calendar's date as the report's first day, the
// found entry loaded with the window's default attributes, and closing the
// window while a search runs.

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "app/diary/DiaryPage.h"
#include "core/diary/MonthFile.h"
#include "app/editor/EntryToolbar.h"
#include "app/editor/RichEditRawRtf.h"
#include "app/search/FindPage.h"
#include "app/search/ReportPage.h"
#include "app/shell/MainWindow.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/app/MainWindowFixture.h"

namespace {

// Builds a minimal RTF entry: Arial at \fs20 (half-points, so 10 pt), the plain word, then the
// bold word in a group. For example, ("plain", "strong") reads as "plain strong" in Memo1.
QByteArray entry(const QString &plain, const QString &bold)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + plain.toUtf8() + " {\\b " + bold.toUtf8()
        + "}\\par}";
}

} // namespace

// init gives each ScratchAppDir the moment 5 March 2024 09:00, and the report's To date takes that
// day. cleanup drops the directory after each test.
class SearchWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;
    QString appDir() const { return m_app->path(); }

    // Creates DATA1 if needed and stores the RTF for one day through MonthFile; the arguments are
    // month, day, year in that order.
    void write(int month, int day, int year, const QByteArray &rtf)
    {
        QDir().mkpath(appDir() + QStringLiteral("DATA1"));
        MonthFile(appDir() + QStringLiteral("DATA1/"), month, year, {}).writeEntry(day, rtf, 0, 10);
    }

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup() { m_app.reset(); }

    void reportPageInTheWindow()
    {
        write(2, 10, 2024, entry(QStringLiteral("plain"), QStringLiteral("strong")));
        // Starting on 02102024 puts the calendar on 10 February 2024, which becomes the report's
        // From date.
        const auto diary = startMainWindow({QStringLiteral("02102024")});
        QVERIFY(diary);
        auto *report = qobject_cast<ReportPage *>(diary->PageReport);
        QVERIFY(report);
        diary->PageControl1->setCurrentWidget(report);
        // Entering the report page makes its view the window's active editor.
        QCOMPARE(diary->state().ActiveEditor.data(), report->ReportView);
        QCOMPARE(report->FromDate->date(), QDate(2024, 2, 10));
        QCOMPARE(report->ToDate->date(), QDate(2024, 3, 5));

        report->Button10->click();
        QCOMPARE(diary->Status->text(), diary->PageDiary->statusDateText());
        const QString text = report->ReportView->document()->toRawText();
        // The report opens with the date heading for its first day, written with the Chinese month
        // name.
        QVERIFY(text.startsWith(QStringLiteral("二月 10, 2024")));

        // The toolbar follows the report's selection.
        QTextCursor c(report->ReportView->document());
        // The +1 puts the cursor inside the word, because the cursor's format comes from the
        // character before it, so the bold state reflects that word.
        c.setPosition(int(text.indexOf(QStringLiteral("strong"))) + 1);
        report->ReportView->setTextCursor(c);
        QVERIFY(diary->SpeedBar->BoldButton->isChecked());
        c.setPosition(int(text.indexOf(QStringLiteral("plain"))) + 1);
        report->ReportView->setTextCursor(c);
        QVERIFY(!diary->SpeedBar->BoldButton->isChecked());
        diary->FormClose();
    }

    // A double click on the Find page's entry, or on a report's date
    // heading, opens that day on the calendar page; elsewhere in the report
    // it only selects, as in any view.
    void doubleClickOpensTheDay()
    {
        write(2, 10, 2024, entry(QStringLiteral("plain"), QStringLiteral("strong")));
        write(2, 12, 2024, entry(QStringLiteral("later"), QStringLiteral("day")));
        const auto diary = startMainWindow();
        QVERIFY(diary);
        // Positions a cursor only to find its rectangle on screen; the double click goes to the
        // viewport at the centre of that rectangle.
        auto dblClickAt = [](QTextEdit *view, int position) {
            QTextCursor c(view->document());
            c.setPosition(position);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(c).center());
        };

        auto *find = qobject_cast<FindPage *>(diary->PageFind);
        diary->PageControl1->setCurrentWidget(find);
        find->FindFromDate->setDate(QDate(2024, 1, 1));
        find->FindToDate->setDate(QDate(2024, 12, 31));
        find->Phrase->setText(QStringLiteral("day"));
        find->FindBtn->click();
        // "day" occurs in the 12 February entry ("later day") but not in "plain strong", so the
        // status names 2/12/2024.
        QCOMPARE(diary->Status->text(), QStringLiteral("  發現 ->  2/12/2024"));
        dblClickAt(find->FndEdit, 2);
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageDiary);
        QCOMPARE(diary->PageDiary->CurrentDate, (DiaryDay(2024, 2, 12)));
        QCOMPARE(diary->PageDiary->Memo1->toPlainText(), QStringLiteral("later day"));
        QCOMPARE(diary->state().ActiveEditor.data(), diary->PageDiary->Memo1);

        auto *report = qobject_cast<ReportPage *>(diary->PageReport);
        diary->PageControl1->setCurrentWidget(report);
        // Moving the From date to 1 February puts both days into the report, one heading each.
        report->FromDate->setDate(QDate(2024, 2, 1));
        report->Button10->click();
        const QString text = report->ReportView->document()->toRawText();
        // Above 0 because the first heading starts the text, which makes this one the 12 February
        // heading.
        const int secondHeading = int(text.indexOf(QStringLiteral("二月 12, 2024")));
        QVERIFY(secondHeading > 0);
        dblClickAt(report->ReportView, int(text.indexOf(QStringLiteral("plain"))) + 1);
        QCOMPARE(diary->PageControl1->currentWidget(), report); // entry text: no jump
        // The +4 lands inside the second heading's text, where a double click opens that day.
        dblClickAt(report->ReportView, secondHeading + 4);
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageDiary);
        QCOMPARE(diary->PageDiary->CurrentDate, (DiaryDay(2024, 2, 12)));
        diary->PageControl1->setCurrentWidget(report);
        // Position 1 lies inside the first heading, which belongs to 10 February.
        dblClickAt(report->ReportView, 1); // the first heading
        QCOMPARE(diary->PageDiary->CurrentDate, (DiaryDay(2024, 2, 10)));
        QCOMPARE(diary->PageDiary->Memo1->toPlainText(), QStringLiteral("plain strong"));
        diary->FormClose();
    }

    void findPageInTheWindow()
    {
        write(2, 10, 2024, entry(QStringLiteral("plain"), QStringLiteral("strong")));
        const auto diary = startMainWindow();
        QVERIFY(diary);
        auto *find = qobject_cast<FindPage *>(diary->PageFind);
        QVERIFY(find);
        diary->PageControl1->setCurrentWidget(find);
        // QTRY_VERIFY waits for the focus change, which is applied only after pending events run.
        QTRY_VERIFY(find->Phrase->hasFocus());
        QVERIFY(!diary->SpeedBar->BoldButton->isEnabled());

        find->FindFromDate->setDate(QDate(2024, 1, 1));
        find->FindToDate->setDate(QDate(2024, 12, 31));
        // The upper-case phrase still finds "strong", and the selection shows the text as stored
        // in the entry.
        find->Phrase->setText(QStringLiteral("STRONG"));
        find->FindBtn->click();
        QCOMPARE(diary->Status->text(), QStringLiteral("  發現 ->  2/10/2024"));
        QCOMPARE(find->FndEdit->textCursor().selectedText(), QStringLiteral("strong"));
        // The found entry gets the window's default attributes where it has
        // no format of its own: the document's default font.
        QCOMPARE(find->FndEdit->document()->defaultFont().family(),
                 diary->PageDiary->Memo1->document()->defaultFont().family());
        // The toolbar still does not act on the view.
        QVERIFY(!diary->SpeedBar->BoldButton->isEnabled());
        diary->FormClose();
    }

    void closingTheWindowStopsASearch()
    {
        const auto diary = startMainWindow();
        QVERIFY(diary);
        auto *find = qobject_cast<FindPage *>(diary->PageFind);
        diary->PageControl1->setCurrentWidget(find);
        // Years 100 to 9999 with a phrase that never occurs, so the search has no hit to stop at
        // and covers the whole range.
        find->FindFromDate->setDate(QDate(100, 1, 1));
        find->FindToDate->setDate(QDate(9999, 12, 31));
        find->Phrase->setText(QStringLiteral("absent"));
        bool boxShown = false;
        QTimer watcher;
        // Polls every 5 ms for a visible QMessageBox, records it and accepts it, so that a box
        // could not block the test.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    boxShown = true;
                    box->accept();
                }
        });
        watcher.start(5);
        // Closes the window 30 ms later. This can only happen during the click below if the search
        // lets events run.
        QTimer::singleShot(30, diary.get(), [&] { diary->close(); });
        find->FindBtn->click();
        QVERIFY(!diary->isVisible());
        QVERIFY(!boxShown);
        // After the stopped search, the Find button is enabled again.
        QVERIFY(find->FindBtn->isEnabled());
    }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
