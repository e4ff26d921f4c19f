// The main window's keys and its autosave: bold, italic and underline in
// every rich editor (through the toolbar's buttons), find, print and save
// from any page, and the entry, notes and to-do list saved after a pause in
// typing and when the application loses the focus.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "app/diary/DiaryPage.h"
#include "core/diary/MonthFile.h"
#include "app/diary/StringsCalendar.h"
#include "app/editor/EntryToolbar.h"
#include "app/editor/RichEditRawRtf.h"
#include "core/organizer/OrganizerStore.h"
#include "app/search/FindPage.h"
#include "app/search/ReportPage.h"
#include "app/shell/MainWindow.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/app/MainWindowFixture.h"

using OrganizerStoreFile::kNotes;
using OrganizerStoreFile::kToDo;

namespace {

// Renders the standard key in the platform's own display text, so the tooltip checks match
// whatever shortcut the platform binds to Bold, Find, Print and the rest, not a fixed string.
QString keyText(QKeySequence::StandardKey key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// Whether every character of the editor's text has the style of key.
bool wholeTextHas(QTextEdit *editor, QKeySequence::StandardKey key)
{
    // A cursor's charFormat at a position is the format of the character before it, so positions 1
    // to characterCount() - 1 look at each character once. The count includes the closing
    // paragraph separator: "two words" has 9 characters, characterCount() is 10, and positions 1
    // to 9 cover them all. An empty editor skips the loop and counts as styled.
    QTextCursor c(editor->document());
    for (int at = 1; at < editor->document()->characterCount(); ++at) {
        c.setPosition(at);
        const QTextCharFormat f = c.charFormat();
        // Bold counts as any weight at or above QFont::Bold; any key other than Bold and Italic is
        // checked as underline.
        const bool has = key == QKeySequence::Bold ? f.fontWeight() >= QFont::Bold
            : key == QKeySequence::Italic          ? f.fontItalic()
                                                   : f.fontUnderline();
        if (!has)
            return false;
    }
    return true;
}

} // namespace

// Each test starts a fresh main window on a scratch application directory. The stored* helpers
// read the data files back from disk on their own, so a check sees only what was written, never
// the editor's copy.
class WindowKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;
    // The month files and the organizer store both live in DATA1 of the scratch directory.
    QString dataDir() const { return m_app->path() + QStringLiteral("DATA1/"); }

    // Opens the month file anew on each call; a day with no entry gives an empty string, which is
    // also what the checks expect before anything is saved.
    QString storedEntry(int month, int day, int year) const
    {
        MonthFile file(dataDir(), month, year, {});
        return file.hasEntry(day) ? rtfPlainText(file.journal(day)) : QString();
    }
    // Reads one organizer text by its ident (kNotes or kToDo) from a freshly opened store, with
    // the same empty-string rule when the text is absent.
    QString storedText(const char *ident) const
    {
        OrganizerStore store(dataDir(), {});
        return store.hasText(QLatin1String(ident)) ? rtfPlainText(store.text(QLatin1String(ident))) : QString();
    }

private slots:
    // The fixed moment given here makes the calendar's current day the one that storedEntry(3, 5,
    // 2024) and cellStrings(5) look at in the tests below.
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY(m_app->isValid());
    }

    // Drops the scratch directory, so each data row's init builds a new one and no row sees
    // another's saved text.
    void cleanup() { m_app.reset(); }

    // Each row pairs a page, the rich editor on it found by object name, and a StandardKey stored
    // as int because the column is int. keys() turns it back into a StandardKey; a key its switch
    // does not handle fails the row.
    void keys_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("editorName");
        QTest::addColumn<int>("key");
        // Short names for the three style keys, to keep the rows readable.
        const auto B = int(QKeySequence::Bold), I = int(QKeySequence::Italic), U = int(QKeySequence::Underline);
        QTest::newRow("bold in the entry") << "PageDiary"
                                           << "Memo1" << B;
        QTest::newRow("italic in the entry") << "PageDiary"
                                             << "Memo1" << I;
        QTest::newRow("underline in the entry") << "PageDiary"
                                                << "Memo1" << U;
        // The to-do list's editor Memo4 sits on the page named PagePasswords; the Save branch maps
        // Memo4 to the kToDo store.
        QTest::newRow("underline in the to-do list") << "PagePasswords"
                                                     << "Memo4" << U;
        QTest::newRow("italic in the notes") << "PageNotes"
                                             << "Memo3" << I;
        QTest::newRow("bold in the report") << "PageReport"
                                            << "ReportView" << B;
        QTest::newRow("underline in the report") << "PageReport"
                                                 << "ReportView" << U;
        QTest::newRow("find from the calendar page") << "PageDiary"
                                                     << "Memo1" << int(QKeySequence::Find);
        QTest::newRow("find from the notes") << "PageNotes"
                                             << "Memo3" << int(QKeySequence::Find);
        QTest::newRow("save the entry") << "PageDiary"
                                        << "Memo1" << int(QKeySequence::Save);
        QTest::newRow("save the notes") << "PageNotes"
                                        << "Memo3" << int(QKeySequence::Save);
        QTest::newRow("save the to-do list") << "PagePasswords"
                                             << "Memo4" << int(QKeySequence::Save);
        QTest::newRow("print from the calendar page") << "PageDiary"
                                                      << "Memo1" << int(QKeySequence::Print);
    }

    // Goes to the row's page, focuses its editor and presses the key there, so each key is tried
    // from the page and editor the user would be in.
    void keys()
    {
        QFETCH(QString, page);
        QFETCH(QString, editorName);
        QFETCH(int, key);
        // Back from the int column to the enum the switch and QKeySequence need.
        const auto standardKey = QKeySequence::StandardKey(key);
        const auto diary = startMainWindow();
        QVERIFY(diary);
        diary->PageControl1->setCurrentWidget(diary->findChild<QWidget *>(page));
        auto *editor = diary->findChild<QTextEdit *>(editorName);
        QVERIFY(editor);
        editor->setFocus();
        if (editor->isReadOnly()) // the report view outside a build: as the user finds it
            editor->setReadOnly(false);
        // The Find page's phrase is set before any key is pressed, so the Find row can check the
        // phrase is kept and selected, not cleared.
        auto *find = static_cast<FindPage *>(diary->PageFind);
        find->Phrase->setText(QStringLiteral("last phrase"));

        switch (standardKey) {
        case QKeySequence::Bold:
        case QKeySequence::Italic:
        case QKeySequence::Underline: {
            // The toolbar button whose checked state must follow the key just pressed.
            QToolButton *button = standardKey == QKeySequence::Bold ? diary->SpeedBar->BoldButton
                : standardKey == QKeySequence::Italic               ? diary->SpeedBar->ItalicButton
                                                                    : diary->SpeedBar->UnderlineButton;
            // The button's tooltip names the shortcut in the platform's own text.
            QVERIFY(button->toolTip().contains(keyText(standardKey)));
            QTest::keyClicks(editor, QStringLiteral("two words"));
            editor->selectAll();
            // With the whole text selected, the first press styles every character and the second
            // press takes the style off again, so the key toggles as the button does.
            QTest::keySequence(editor, QKeySequence(standardKey));
            QVERIFY(wholeTextHas(editor, standardKey));
            QVERIFY(button->isChecked());                                 // the toolbar in step with the key
            QCOMPARE(editor->toPlainText(), QStringLiteral("two words")); // no other binding of the key ran
            QTest::keySequence(editor, QKeySequence(standardKey));
            QVERIFY(!wholeTextHas(editor, standardKey));
            QVERIFY(!button->isChecked());
            // The caret moves as the editor's own keys move it.
            QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(editor->textCursor().position(), 0);
            break;
        }
        // Find from any page switches to the Find page; the focus lands on the phrase field later,
        // hence the polling QTRY_VERIFY.
        case QKeySequence::Find:
            QTest::keySequence(editor, QKeySequence(standardKey));
            QCOMPARE(diary->PageControl1->currentWidget(), diary->PageFind);
            QTRY_VERIFY(find->Phrase->hasFocus());
            QCOMPARE(find->Phrase->selectedText(), QStringLiteral("last phrase"));
            // Tab index 3 is taken here as the Find tab, whose tooltip must name the shortcut.
            QVERIFY(diary->PageControl1->tabToolTip(3).contains(keyText(standardKey)));
            break;
        case QKeySequence::Save: {
            // An hour-long autosave interval keeps the timer from writing during the test, so a
            // stored text can only come from the key.
            diary->autoSaveTimer()->setInterval(3600 * 1000); // only the key saves here
            QTest::keyClicks(editor, QStringLiteral("saved by key"));
            QTest::keySequence(editor, QKeySequence(standardKey));
            // Memo1 is the current day's entry, Memo3 the notes; any other editor in these rows is
            // the to-do list.
            const QString stored = editorName == QLatin1String("Memo1") ? storedEntry(3, 5, 2024)
                : editorName == QLatin1String("Memo3")                  ? storedText(kNotes)
                                                                        : storedText(kToDo);
            QCOMPARE(stored, QStringLiteral("saved by key"));
            QCOMPARE(diary->PageControl1->currentWidget()->objectName(), page); // the user stays
            QCOMPARE(editor->toPlainText(), QStringLiteral("saved by key"));
            if (editorName == QLatin1String("Memo1")) {
                // After a save the entry is no longer marked modified, and the calendar's cell for
                // the day then holds the single mark "*".
                QVERIFY(!diary->PageDiary->EntryModified);
                QCOMPARE(diary->PageDiary->Cal->cellStrings(5), QStringList{"*"});
            }
            break;
        }
        case QKeySequence::Print: {
            // The report page's print button tooltip must name the print shortcut too.
            auto *report = static_cast<ReportPage *>(diary->PageReport);
            QVERIFY(report->ReportPrint->toolTip().contains(keyText(standardKey)));
            // The report of the calendar's day is built first, so the
            // print dialog has something to print.
            if (editorName == QLatin1String("Memo1"))
                QTest::keyClicks(editor, QStringLiteral("to print"));
            // Whatever modal dialog opens is recorded by class name and rejected at once, so the
            // test never blocks; any class name containing PrintDialog passes.
            QString shown;
            whenModalShows<QDialog>([&shown](QDialog *dialog) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            });
            QTest::keySequence(editor, QKeySequence(standardKey));
            // Print from the calendar page moves the user to the report page before the dialog
            // opens.
            QCOMPARE(diary->PageControl1->currentWidget(), diary->PageReport);
            QVERIFY2(shown.contains(QLatin1String("PrintDialog")), qPrintable(shown));
            break;
        }
        // Only Bold, Italic, Underline, Find, Save and Print have cases; any other row fails here.
        default: QFAIL("no such key");
        }
        // Every row ends by closing the window through FormClose.
        diary->FormClose();
    }

    // After a pause in typing the text is on disk, the editor keeps it and
    // the user's place; nothing is written before the pause.
    void autosaveAfterAPause_data()
    {
        // The three autosaved editors, each with the page that holds it.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("editorName");
        QTest::newRow("entry") << "PageDiary"
                               << "Memo1";
        QTest::newRow("notes") << "PageNotes"
                               << "Memo3";
        QTest::newRow("to-do list") << "PagePasswords"
                                    << "Memo4";
    }

    // Typing with a long interval proves nothing is written while the timer waits; typing again
    // with a short one proves the pause writes it, without moving the user.
    void autosaveAfterAPause()
    {
        QFETCH(QString, page);
        QFETCH(QString, editorName);
        const auto diary = startMainWindow();
        QVERIFY(diary);
        // The window starts with its own autosave delay before the test changes it.
        QCOMPARE(diary->autoSaveTimer()->interval(), TDiary::kAutoSaveDelayMs);
        diary->PageControl1->setCurrentWidget(diary->findChild<QWidget *>(page));
        auto *editor = diary->findChild<QTextEdit *>(editorName);
        // The same editor-to-store mapping as in keys(), wrapped in a lambda so QTRY_COMPARE can
        // poll it again and again.
        auto stored = [&] {
            return editorName == QLatin1String("Memo1") ? storedEntry(3, 5, 2024)
                : editorName == QLatin1String("Memo3")  ? storedText(kNotes)
                                                        : storedText(kToDo);
        };
        // With a one-hour interval a keystroke arms the timer but it never fires during the test.
        diary->autoSaveTimer()->setInterval(3600 * 1000);
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QVERIFY(diary->autoSaveTimer()->isActive());
        QCOMPARE(stored(), QString()); // typing alone writes nothing

        // A 20 ms interval makes the timer fire soon after the next keystrokes; QTRY_COMPARE polls
        // until the write lands.
        diary->autoSaveTimer()->setInterval(20);
        QTest::keyClicks(editor, QStringLiteral(" on"));
        QTRY_COMPARE(stored(), QStringLiteral("typed on"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("typed on"));
        QCOMPARE(diary->PageControl1->currentWidget()->objectName(), page);
        // "typed on" has 8 characters: the caret is still at the end, so the save did not reset
        // the text or the cursor.
        QCOMPARE(editor->textCursor().position(), 8);
        if (editorName == QLatin1String("Memo1")) {
            QVERIFY(!diary->PageDiary->EntryModified);
            QCOMPARE(diary->PageDiary->Cal->cellStrings(5), QStringList{"*"});
            // Typing after the save is a change again, saved at the next pause.
            QTest::keyClicks(editor, QStringLiteral("!"));
            // The first keystroke after a save marks the entry modified again, and the short
            // interval still in force writes it soon after.
            QVERIFY(diary->PageDiary->EntryModified);
            QTRY_COMPARE(stored(), QStringLiteral("typed on!"));
        }
        diary->FormClose();
    }

    // Another program takes the focus: what was typed is saved at once.
    void savedWhenTheApplicationLosesTheFocus()
    {
        // Losing the application focus must save at once, without waiting for the autosave pause.
        const auto diary = startMainWindow();
        QVERIFY(diary);
        // An hour-long interval rules the timer out, so only the state change can write.
        diary->autoSaveTimer()->setInterval(3600 * 1000);
        QTest::keyClicks(diary->PageDiary->Memo1, QStringLiteral("before leaving"));
        QCOMPARE(storedEntry(3, 5, 2024), QString());
        // The signal is emitted by hand in place of a real focus change; the check right after it,
        // with no polling, shows the save runs before the emit returns.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(storedEntry(3, 5, 2024), QStringLiteral("before leaving"));
        // Nothing is left to save, so the pending autosave timer has been stopped.
        QVERIFY(!diary->autoSaveTimer()->isActive());

        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        auto *notes = diary->findChild<QTextEdit *>(QStringLiteral("Memo3"));
        QTest::keyClicks(notes, QStringLiteral("a note"));
        // The Hidden state saves as well, here for the notes on another page.
        emit qApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(storedText(kNotes), QStringLiteral("a note"));
        diary->FormClose();
    }
};

// Each row and each test function runs in the one QApplication that QTEST_MAIN creates.
QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
