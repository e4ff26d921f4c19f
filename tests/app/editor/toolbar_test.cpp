// The formatting toolbar, the shared pop-up menu, the rich clipboard and the
// default editor font, driven on plain editors without the main window.

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "core/Settings.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorSupport.h"
#include "app/editor/EntryToolbar.h"
#include "app/page/AppState.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/app/AppTestSupport.h"

namespace {

// The action receives the font dialog that a later click opens; the tests read its current font
// there, may set another one, and then accept or reject it.
void whenFontDialogShows(std::function<void(QFontDialog *)> action)
{
    whenModalShows<QFontDialog>(std::move(action));
}

// Puts text with one format at the end of an editor.
void append(QTextEdit &editor, const QString &text, const QTextCharFormat &format = {})
{
    // A cursor of its own on the document leaves the editor's selection and typing format alone.
    // insertText uses exactly the given format, so the default empty format makes plain text even
    // after a bold run: append "bold" with bold() and then " plain" with no format, and the second
    // run is not bold.
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

// The anchor goes to from and the position to to. setTextCursor then raises the editor's selection
// change, which the attached toolbar follows, so a call is enough to resync the buttons.
void select(QTextEdit &editor, int from, int to)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// A cursor's charFormat is the format of the character before it, so reading character 6 puts the
// cursor at 7. Resolving against the document's default font fills in whatever the run leaves
// unset.
QFont fontAt(const QTextEdit &editor, int position)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(position + 1); // the format of the character before
    return cursor.charFormat().font().resolve(editor.document()->defaultFont());
}

// Only the weight is set, so merging this format into text changes its boldness and keeps every
// other property.
QTextCharFormat bold()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// A toolbar whose reading of the selection fails once, on request.
class FailingToolbar : public TEntryToolbar {
public:
    using TEntryToolbar::TEntryToolbar;
    // While true, every readSelection call throws. The override never clears it, so each test that
    // sets it must set it back to false itself.
    bool failNext = false;

protected:
    // Throws before reading anything, or else defers to the real reader. This lets a test check
    // what syncWithSelection leaves behind when the read fails partway.
    SelectionState readSelection(const QTextEdit &editor) const override
    {
        if (failNext)
            throw EInvalidOperation(QStringLiteral("broken editor"));
        return TEntryToolbar::readSelection(editor);
    }
};

} // namespace

// Qt Test runs init before and cleanup after each private slot, so every test gets a fresh state,
// window, toolbar, EditorSupport and three editors, with m_memo as ActiveEditor.
class ToolbarTest : public QObject {
    Q_OBJECT

    AppState m_state;
    // Owns every widget through parenting. Resetting it destroys the toolbar, support and editors,
    // so the raw pointers below dangle from cleanup until the next init sets them again.
    std::unique_ptr<QWidget> m_window;
    // Created with m_window as parent and owned by it; the test type lets a test make the
    // selection read throw.
    FailingToolbar *m_bar = nullptr;
    // Gets the toolbar by reference; it attaches the editors and owns the shared context menu and
    // its actions.
    EditorSupport *m_support = nullptr;
    QTextEdit *m_memo = nullptr;  // an entry editor
    QTextEdit *m_other = nullptr; // a second one (the notes editor, say)
    QTextEdit *m_view = nullptr;  // a read-only view (the Find page's)

    // The result keeps the order of buttons(), so a test's expected list must follow the toolbar
    // order (Italic before Strikeout before RightAlign before Bullets) and not the click order.
    QList<QToolButton *> downButtons() const
    {
        QList<QToolButton *> down;
        for (QToolButton *b : m_bar->buttons())
            if (b->isChecked())
                down << b;
        return down;
    }

private slots:
    void init()
    {
        // Resetting the state drops ActiveEditor, DefaultAttributes and the rest left by the
        // previous test.
        m_state = AppState();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_bar = new FailingToolbar(m_state, m_window.get());
        m_support = new EditorSupport(m_state, *m_bar, m_window.get());
        m_memo = new QTextEdit(m_window.get());
        m_other = new QTextEdit(m_window.get());
        m_view = new QTextEdit(m_window.get());
        // Made read-only before it is attached as a view, so it starts out as the kind of editor
        // the View role is meant for.
        m_view->setReadOnly(true);
        for (QWidget *w : {static_cast<QWidget *>(m_bar), static_cast<QWidget *>(m_memo),
                           static_cast<QWidget *>(m_other), static_cast<QWidget *>(m_view)})
            layout->addWidget(w);
        // Two editors take the Editor role and one the View role. The tests show a view never
        // becomes ActiveEditor and gets no editing actions from the menu.
        m_support->attach(m_memo, EditorRole::Editor);
        m_support->attach(m_other, EditorRole::Editor);
        m_support->attach(m_view, EditorRole::View);
        // Set by hand because no editor has the focus yet, and the toolbar acts on ActiveEditor.
        m_state.ActiveEditor = m_memo;
        m_window->show();
        // The tests compare button x positions and click by mouse, which need laid-out, exposed
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Destroying the window removes the widgets. Clearing the clipboard stops one test's copy
        // from turning up in another test's paste.
        m_window.reset();
        QGuiApplication::clipboard()->clear();
    }

    void buttonsInTheirOrderWithHintsAndGroups()
    {
        // Expects nine buttons in a fixed order with their names, tool tips, groups, a 25 by 25
        // size, an icon and strictly rising x.
        const QList<QToolButton *> buttons = m_bar->buttons();
        const QStringList names{"FontButton", "BoldButton",  "ItalicButton", "UnderlineButton", "StrikeoutButton",
                                "LeftAlign",  "CenterAlign", "RightAlign",   "BulletsButton"};
        // The style buttons name their keys.
        auto withKey = [](const char *hint, QKeySequence::StandardKey key) {
            // The key text comes from the platform's native form of the standard key, so the
            // expected tip matches on each platform.
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(hint),
                                                 QKeySequence(key).toString(QKeySequence::NativeText));
        };
        const QStringList hints{"選擇字型",
                                withKey("粗體", QKeySequence::Bold),
                                withKey("斜體", QKeySequence::Italic),
                                withKey("底線", QKeySequence::Underline),
                                "刪除線",
                                "向左對齊",
                                "置中",
                                "向右對齊",
                                "題標"};
        // Font and Bold share group 1, the three alignments group 2, Bullets alone group 3, Italic
        // alone group 4, and Underline and Strikeout group 5.
        const QList<int> groups{1, 1, 4, 5, 5, 2, 2, 2, 3};
        QCOMPARE(buttons.size(), 9);
        int lastX = -1;
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(buttons[i]->objectName(), names[i]);
            QCOMPARE(buttons[i]->toolTip(), hints[i]);
            QCOMPARE(m_bar->groupOf(buttons[i]), groups[i]);
            QCOMPARE(buttons[i]->size(), QSize(25, 25));
            QVERIFY(!buttons[i]->icon().isNull());
            // A strictly larger x for each button means buttons() lists them left to right as laid
            // out.
            QVERIFY(buttons[i]->x() > lastX);
            lastX = buttons[i]->x();
        }
        QCOMPARE(m_bar->objectName(), QStringLiteral("SpeedBar"));
        // The tags do not follow the visual order: left is 0, right 1 and centre 2.
        QCOMPARE(m_bar->LeftAlign->property("tag").toInt(), 0);
        QCOMPARE(m_bar->RightAlign->property("tag").toInt(), 1);
        QCOMPARE(m_bar->CenterAlign->property("tag").toInt(), 2);
    }

    // Clicks on buttons: a group keeps at most one button down, any button can
    // be released, the single toggles stand alone.
    void groupsOfButtons()
    {
        // A disable followed by an enable must bring every button back before the clicks below.
        m_bar->setFormattingEnabled(false);
        m_bar->setFormattingEnabled(true); // (all nine come back)
        m_bar->BoldButton->click();
        QCOMPARE(downButtons(), (QList<QToolButton *>{m_bar->BoldButton}));
        // Font shares group 1 with Bold, so pressing it pushes Bold up, as while the font dialog
        // is open.
        m_bar->setButtonDown(m_bar->FontButton, true); // as while the dialog is open
        QVERIFY(!m_bar->BoldButton->isChecked());
        m_bar->setButtonDown(m_bar->FontButton, false);

        // Strikeout clicked after Underline wins group 5, and Right clicked after Center wins
        // group 2. Italic and Bullets stand alone, so four buttons end down.
        m_bar->UnderlineButton->click();
        m_bar->StrikeoutButton->click();
        m_bar->ItalicButton->click();
        m_bar->BulletsButton->click();
        m_bar->CenterAlign->click();
        m_bar->RightAlign->click();
        QCOMPARE(downButtons(),
                 (QList<QToolButton *>{m_bar->ItalicButton, m_bar->StrikeoutButton, m_bar->RightAlign,
                                       m_bar->BulletsButton}));
        // A click on a down button releases it, so each group can end with none down.
        for (QToolButton *b : {m_bar->ItalicButton, m_bar->StrikeoutButton, m_bar->RightAlign, m_bar->BulletsButton})
            b->click();
        QVERIFY(downButtons().isEmpty());
    }

    void enableAndDisableTogether()
    {
        m_bar->setFormattingEnabled(false);
        // One call to setFormattingEnabled reaches every button listed by buttons().
        for (QToolButton *b : m_bar->buttons())
            QVERIFY(!b->isEnabled());
        m_bar->setFormattingEnabled(true);
        for (QToolButton *b : m_bar->buttons())
            QVERIFY(b->isEnabled());
    }

    void boldSelectionPressesBoldAndClickRemovesIt()
    {
        // Positions: "plain " is 0 to 5, "bold" 6 to 9 and " plain" 10 to 15, so selecting 6 to 10
        // covers exactly the bold run.
        append(*m_memo, QStringLiteral("plain "));
        append(*m_memo, QStringLiteral("bold"), bold());
        append(*m_memo, QStringLiteral(" plain"));
        select(*m_memo, 6, 10); // runs syncWithSelection through the editor's signal
        QVERIFY(m_bar->BoldButton->isChecked());
        // LeftAlign is down too, because a paragraph with no alignment set shows as left-aligned.
        QCOMPARE(downButtons(), (QList<QToolButton *>{m_bar->BoldButton, m_bar->LeftAlign}));

        // Clicking the down Bold button takes bold off the whole selection, and a later sync reads
        // the same state from the document.
        QTest::mouseClick(m_bar->BoldButton, Qt::LeftButton);
        QVERIFY(!m_bar->BoldButton->isChecked());
        for (int i = 6; i < 10; ++i)
            QVERIFY(!fontAt(*m_memo, i).bold());
        m_bar->syncWithSelection();
        QVERIFY(!m_bar->BoldButton->isChecked());

        // A selection only partly bold is not shown as bold.
        select(*m_memo, 4, 12);
        // Characters 4 to 11 become bold. Range 0 to 8 then holds plain characters 0 to 3, so Bold
        // shows up, while 4 to 12 is all bold, so Bold shows down.
        m_memo->mergeCurrentCharFormat(bold());
        select(*m_memo, 0, 8);
        QVERIFY(!m_bar->BoldButton->isChecked());
        select(*m_memo, 4, 12);
        QVERIFY(m_bar->BoldButton->isChecked());
    }

    void underlineAndStrikeoutShowOnlyStrikeout()
    {
        QTextCharFormat both;
        both.setFontUnderline(true);
        both.setFontStrikeOut(true);
        both.setFontItalic(true);
        append(*m_memo, QStringLiteral("marked"), both);
        select(*m_memo, 0, 6);
        // Underline and Strikeout share group 5, so a run with both shows only Strikeout down;
        // Italic is alone in group 4 and shows down.
        QVERIFY(m_bar->StrikeoutButton->isChecked());
        QVERIFY(!m_bar->UnderlineButton->isChecked());
        QVERIFY(m_bar->ItalicButton->isChecked());

        // Clicking Underline presses it and pushes Strikeout up in the group, but the text keeps
        // its strikeout: only underline is applied.
        QTest::mouseClick(m_bar->UnderlineButton, Qt::LeftButton);
        QVERIFY(m_bar->UnderlineButton->isChecked());
        QVERIFY(!m_bar->StrikeoutButton->isChecked());
        for (int i = 0; i < 6; ++i) {
            QVERIFY(fontAt(*m_memo, i).underline());
            QVERIFY(fontAt(*m_memo, i).strikeOut()); // only the button's own style changes
            QVERIFY(fontAt(*m_memo, i).italic());
        }
    }

    // Without a selection the button sets the typing format, as a rich edit does.
    void styleWithoutSelectionGoesToTypingFormat()
    {
        // The cursor goes to the end with no selection, and the focus goes to the editor so the
        // typed keys reach it.
        append(*m_memo, QStringLiteral("abc"));
        m_memo->moveCursor(QTextCursor::End);
        m_memo->setFocus();
        // With no selection the click changes only currentCharFormat. The typed "de" at positions
        // 3 and 4 comes out italic, while "abc" before it stays upright.
        QTest::mouseClick(m_bar->ItalicButton, Qt::LeftButton);
        QVERIFY(m_memo->currentCharFormat().fontItalic());
        QTest::keyClicks(m_memo, QStringLiteral("de"));
        QVERIFY(fontAt(*m_memo, 3).italic());
        QVERIFY(fontAt(*m_memo, 4).italic());
        QVERIFY(!fontAt(*m_memo, 2).italic());
        QVERIFY(m_bar->ItalicButton->isChecked());
    }

    void alignment_data()
    {
        // Justified has no button, so its row names none and expects every alignment button up.
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<QString>("button");
        QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft) << QStringLiteral("LeftAlign");
        QTest::newRow("centre") << Qt::Alignment(Qt::AlignHCenter) << QStringLiteral("CenterAlign");
        QTest::newRow("right") << Qt::Alignment(Qt::AlignRight) << QStringLiteral("RightAlign");
        QTest::newRow("justified") << Qt::Alignment(Qt::AlignJustify) << QString();
    }

    void alignment()
    {
        QFETCH(Qt::Alignment, alignment);
        QFETCH(QString, button);
        // The newline makes two paragraphs: "first" is 0 to 4, the break is at 5 and "second" runs
        // from 6 to 11.
        append(*m_memo, QStringLiteral("first\nsecond"));
        QTextCursor cursor(m_memo->document());
        QTextBlockFormat format;
        format.setAlignment(alignment);
        // The new cursor sits at position 0, so only the first paragraph gets the alignment.
        cursor.setBlockFormat(format); // the first paragraph only
        select(*m_memo, 0, 0);
        // The selection runs from "rst" into "sec". The expected button follows the first
        // paragraph's alignment, though the second is left-aligned.
        select(*m_memo, 2, 9); // from the first into the second, left-aligned paragraph

        // For the justified row down stays null, expected stays empty, and the test ends after
        // checking that no alignment button is down.
        auto *down = button.isEmpty() ? nullptr : m_bar->findChild<QToolButton *>(button);
        QList<QToolButton *> expected;
        if (down)
            expected << down;
        QList<QToolButton *> alignDown;
        for (QToolButton *b : {m_bar->LeftAlign, m_bar->CenterAlign, m_bar->RightAlign})
            if (b->isChecked())
                alignDown << b;
        QCOMPARE(alignDown, expected);
        if (!down)
            return;

        // Clicking the down button releases it and sets its alignment again,
        // here on both selected paragraphs.
        QTest::mouseClick(down, Qt::LeftButton);
        QVERIFY(!down->isChecked());
        // The mask drops any vertical flags, so only the horizontal alignment is compared. Both
        // paragraphs must carry the clicked alignment, not just the one the toolbar showed.
        QCOMPARE(m_memo->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignment);
        QCOMPARE(m_memo->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignment);
    }

    void alignmentButtonThatGoesDown()
    {
        append(*m_memo, QStringLiteral("text"));
        select(*m_memo, 1, 2);
        // The default paragraph shows LeftAlign down. Clicking RightAlign sets the paragraph to
        // right and, in group 2, pushes LeftAlign up.
        QVERIFY(m_bar->LeftAlign->isChecked());
        QTest::mouseClick(m_bar->RightAlign, Qt::LeftButton);
        QVERIFY(m_bar->RightAlign->isChecked());
        QVERIFY(!m_bar->LeftAlign->isChecked());
        QCOMPARE(m_memo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void bulletsOnAndOff()
    {
        // Positions: "one" is 0 to 2, "two" 4 to 6 and "three" 8 to 12, with breaks at 3 and 7.
        append(*m_memo, QStringLiteral("one\ntwo\nthree"));
        // The selection touches "one" and the first letter of "two", so both paragraphs become
        // disc bullets and "three" does not.
        select(*m_memo, 0, 5); // "one" and part of "two"
        QVERIFY(!m_bar->BulletsButton->isChecked());
        QTest::mouseClick(m_bar->BulletsButton, Qt::LeftButton);
        QTextBlock block = m_memo->document()->firstBlock();
        QVERIFY(block.textList());
        QCOMPARE(block.textList()->format().style(), QTextListFormat::ListDisc);
        QVERIFY(block.next().textList());
        QVERIFY(!block.next().next().textList());
        // The bullets also have to survive into the saved RTF as bullet paragraphs.
        QVERIFY(saveRtf(*m_memo->document()).contains("\\pnlvlblt"));

        // A selection inside "three" shows Bullets up. A bare cursor in "two" shows it down, and
        // clicking then removes only that paragraph from the list and sets its indent back to 0.
        select(*m_memo, 9, 10);
        QVERIFY(!m_bar->BulletsButton->isChecked());
        select(*m_memo, 5, 5);
        QVERIFY(m_bar->BulletsButton->isChecked());
        QTest::mouseClick(m_bar->BulletsButton, Qt::LeftButton);
        QVERIFY(block.textList()); // "one" stays a bullet
        QVERIFY(!block.next().textList());
        QCOMPARE(block.next().blockFormat().indent(), 0);
    }

    void toolbarActsOnActiveEditorOnly()
    {
        append(*m_memo, QStringLiteral("memo"));
        append(*m_other, QStringLiteral("other"), bold());
        select(*m_memo, 0, 4);
        m_state.ActiveEditor = m_memo;
        // The other editor raises a selection change: the toolbar still shows
        // ActiveEditor, whose text is not bold.
        select(*m_other, 0, 5);
        QVERIFY(!m_bar->BoldButton->isChecked());
        // Each click acts on m_memo alone. m_other was bold from the start and stays bold after
        // the second click takes bold off m_memo.
        QTest::mouseClick(m_bar->BoldButton, Qt::LeftButton);
        QVERIFY(fontAt(*m_memo, 0).bold());
        QVERIFY(fontAt(*m_other, 0).bold());
        QTest::mouseClick(m_bar->BoldButton, Qt::LeftButton);
        QVERIFY(!fontAt(*m_memo, 0).bold());
        QVERIFY(fontAt(*m_other, 0).bold()); // never touched
    }

    void activeEditorFollowsFocus()
    {
        // Focus changes are only delivered to an active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        append(*m_other, QStringLiteral("bold"), bold());
        select(*m_other, 0, 4);
        m_memo->setFocus();
        // Focus arrives through events, so the check retries. Taking the focus makes m_memo the
        // ActiveEditor, and the toolbar then shows its plain text.
        QTRY_VERIFY(m_memo->hasFocus());
        QCOMPARE(m_state.ActiveEditor.data(), m_memo);
        QVERIFY(!m_bar->BoldButton->isChecked());

        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
        // Moving the focus to m_other makes it ActiveEditor and resyncs the toolbar to its bold
        // selection from 0 to 4.
        QCOMPARE(m_state.ActiveEditor.data(), m_other);
        QVERIFY(m_bar->BoldButton->isChecked()); // the toolbar shows the new editor

        // A view does not become the toolbar's editor.
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
        QCOMPARE(m_state.ActiveEditor.data(), m_other);
    }

    void updatingToolbarBlocksHandlers()
    {
        append(*m_memo, QStringLiteral("text\nmore"));
        select(*m_memo, 0, 4);
        // The document is compared as saved RTF, so any change in text, format, alignment or lists
        // would show.
        const QByteArray before = saveRtf(*m_memo->document());
        // While UpdatingToolbar is true the button handlers leave the document alone. The test
        // sets the flag back by hand afterwards.
        m_bar->UpdatingToolbar = true;
        for (QToolButton *b : {m_bar->BoldButton, m_bar->ItalicButton, m_bar->UnderlineButton, m_bar->StrikeoutButton,
                               m_bar->CenterAlign, m_bar->RightAlign, m_bar->BulletsButton})
            b->click();
        m_bar->UpdatingToolbar = false;
        QCOMPARE(saveRtf(*m_memo->document()), before);
    }

    void updatingToolbarClearedAfterError()
    {
        append(*m_memo, QStringLiteral("text"), bold());
        select(*m_memo, 0, 4);
        m_bar->failNext = true;
        // The sync must not leave UpdatingToolbar set when the read throws, or every later click
        // would be ignored.
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, m_bar->syncWithSelection());
        m_bar->failNext = false;
        QVERIFY(!m_bar->UpdatingToolbar);
        // The handlers work again.
        m_bar->syncWithSelection();
        QTest::mouseClick(m_bar->BoldButton, Qt::LeftButton);
        QVERIFY(!fontAt(*m_memo, 0).bold());
    }

    void fontButton_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // The font button releases the bold button while the dialog is open, is up
    // again afterwards, and gives the editor the focus back.
    void fontButton()
    {
        QFETCH(bool, accept);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The run "word" is bold at 15 points and " rest" is plain, so the dialog and the result
        // can each be told apart from the rest of the text.
        QTextCharFormat start = bold();
        start.setFontPointSize(15);
        start.setFontFamilies({QStringLiteral("DejaVu Sans")});
        append(*m_memo, QStringLiteral("word"), start);
        append(*m_memo, QStringLiteral(" rest"));
        select(*m_memo, 0, 4);
        // The focus sits in m_other while ActiveEditor is m_memo, which shows that the dialog
        // works on ActiveEditor and that the focus then returns to it.
        m_other->setFocus(); // the focus elsewhere; ActiveEditor set by hand
        m_state.ActiveEditor = m_memo;
        m_bar->syncWithSelection();
        QVERIFY(m_bar->BoldButton->isChecked());
        const QByteArray before = saveRtf(*m_memo->document());

        QFont shown;
        // These start at the opposite of the expected values, so a dialog that never opens makes
        // the checks below fail.
        bool boldDownMeanwhile = true;
        bool fontDownMeanwhile = false;
        whenFontDialogShows([&](QFontDialog *dialog) {
            shown = dialog->currentFont();
            boldDownMeanwhile = m_bar->BoldButton->isChecked();
            fontDownMeanwhile = m_bar->FontButton->isChecked();
            // The chosen font differs from the selection in face, size and italic, so each can be
            // checked once it is applied.
            QFont chosen(QStringLiteral("DejaVu Serif"));
            chosen.setPointSize(20);
            chosen.setItalic(true);
            dialog->setCurrentFont(chosen);
            accept ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(m_bar->FontButton, Qt::LeftButton);

        // While the dialog is open Font is down and Bold, in the same group, is up. Afterwards
        // Font is up and the focus is back in m_memo.
        QVERIFY(fontDownMeanwhile);
        QVERIFY(!boldDownMeanwhile);
        QVERIFY(!m_bar->FontButton->isChecked());
        QCOMPARE(m_window->focusWidget(), m_memo);
        // The dialog opened on the selection's font: 15 points and bold.
        QCOMPARE(shown.pointSize(), 15); // the selection's font went in
        QVERIFY(shown.bold());

        if (!accept) {
            // Cancelling leaves the saved RTF byte for byte as it was.
            QCOMPARE(saveRtf(*m_memo->document()), before);
            return;
        }
        // Character 1 lies inside the selected "word" and character 6 inside " rest", so the font
        // changes the selection and nothing beyond it.
        const QFont font = fontAt(*m_memo, 1);
        QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(font.pointSize(), 20);
        QVERIFY(font.italic());
        QVERIFY(!fontAt(*m_memo, 6).italic()); // outside the selection
        m_bar->syncWithSelection();
        QVERIFY(m_bar->ItalicButton->isChecked());
    }

    // The colour button beside the font button colours the selection only;
    // the colour goes out as RTF and comes back; Cancel changes nothing.
    void colourButtonColoursTheSelection()
    {
        // The colour button's left edge is the font button's right edge, so they sit side by side.
        QCOMPARE(m_bar->ColorButton->x(), m_bar->FontButton->x() + m_bar->FontButton->width());
        append(*m_memo, QStringLiteral("plain red plain"));
        // Positions 6 to 8 hold "red" inside "plain red plain".
        select(*m_memo, 6, 9);
        const QByteArray before = saveRtf(*m_memo->document());
        whenModalShows<QColorDialog>([](QColorDialog *dialog) { dialog->reject(); });
        QTest::mouseClick(m_bar->ColorButton, Qt::LeftButton);
        QCOMPARE(saveRtf(*m_memo->document()), before);

        whenModalShows<QColorDialog>([](QColorDialog *dialog) {
            dialog->setCurrentColor(QColor(10, 120, 230));
            dialog->accept();
        });
        QTest::mouseClick(m_bar->ColorButton, Qt::LeftButton);
        // Applying the colour keeps the selection on "red".
        QCOMPARE(m_memo->textCursor().selectedText(), QStringLiteral("red"));
        const QByteArray rtf = saveRtf(*m_memo->document());
        // The colour table holds only the chosen colour, so nothing outside the selection was
        // coloured.
        QVERIFY(rtf.contains("{\\colortbl ;\\red10\\green120\\blue230;}"));
        QTextDocument back;
        loadRtf(back, rtf);
        // Reads the format of the character at position, one step after it, in the document loaded
        // back from RTF, as fontAt does.
        auto colourAt = [&back](int position) {
            QTextCursor c(&back);
            c.setPosition(position + 1);
            return c.charFormat().foreground();
        };
        // Character 7 is inside "red", while 2 and 11 lie in the plain words and have no
        // foreground brush after the round trip.
        QCOMPARE(colourAt(7).color(), QColor(10, 120, 230));
        QCOMPARE(colourAt(2).style(), Qt::NoBrush);
        QCOMPARE(colourAt(11).style(), Qt::NoBrush);
    }

    void menuCopyEnabledOnlyWithSelection_data()
    {
        QTest::addColumn<bool>("readOnly");
        // The same checks run on an editor and on the read-only view.
        QTest::newRow("editor") << false;
        QTest::newRow("read-only view") << true;
    }

    void menuCopyEnabledOnlyWithSelection()
    {
        QFETCH(bool, readOnly);
        QTextEdit *editor = readOnly ? m_view : m_memo;
        // Another editor has a selection; the menu looks at its own editor.
        append(*m_other, QStringLiteral("selected"));
        select(*m_other, 0, 3);
        append(*editor, QStringLiteral("some text"));
        select(*editor, 2, 2);

        // The signal opens the shared menu for this editor. Copy follows this editor's empty
        // selection and not m_other's, and Paste is enabled in both rows.
        emit editor->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(m_support->DiaryMenu->isVisible());
        QVERIFY(!m_support->DiaryMenuCopy->isEnabled());
        QVERIFY(m_support->DiaryMenuPaste->isEnabled());
        QCOMPARE(m_support->DiaryMenuCopy->text(), QStringLiteral("複製"));
        QCOMPARE(m_support->DiaryMenuPaste->text(), QStringLiteral("貼上"));
        // Hidden after each check, so the next signal opens the menu afresh.
        m_support->DiaryMenu->hide();

        // Positions 2 to 5 of "some text" are "me t", which is what Copy puts on the clipboard.
        select(*editor, 2, 6);
        emit editor->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(m_support->DiaryMenuCopy->isEnabled());
        m_support->DiaryMenuCopy->trigger();
        m_support->DiaryMenu->hide();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("me t"));
    }

    // The context menu: the standard editing actions with their keys, each
    // enabled where it can act; built by one function that others extend.
    void contextMenuHasTheEditingActions()
    {
        append(*m_memo, QStringLiteral("one two"));
        select(*m_memo, 0, 3);
        // Each build recomputes which actions are enabled, so the test rebuilds the menu before
        // each check of Undo or Redo.
        QMenu *menu = m_support->buildContextMenu(m_memo, QPoint(5, 5));
        QStringList texts;
        QList<QKeySequence> keys;
        // Separators are skipped, so the texts and keys line up with the seven actions alone.
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            keys << a->shortcut();
        }
        QCOMPARE(texts, (QStringList{"Undo", "Redo", "Cut", "複製", "貼上", "Delete", "Select All"}));
        QCOMPARE(keys,
                 (QList<QKeySequence>{QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
                                      QKeySequence::Paste, QKeySequence::Delete, QKeySequence::SelectAll}));
        QVERIFY(m_support->DiaryMenuCut->isEnabled());
        QVERIFY(m_support->DiaryMenuDelete->isEnabled());
        QVERIFY(m_support->DiaryMenuSelectAll->isEnabled());

        // Cutting "one" leaves " two" and puts "one" on the clipboard; then undo is possible and
        // redo is not.
        m_support->DiaryMenuCut->trigger();
        QCOMPARE(m_memo->toPlainText(), QStringLiteral(" two"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one"));
        m_support->buildContextMenu(m_memo, QPoint(5, 5));
        QVERIFY(m_support->DiaryMenuUndo->isEnabled());
        QVERIFY(!m_support->DiaryMenuRedo->isEnabled());
        m_support->DiaryMenuUndo->trigger();
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("one two"));
        m_support->buildContextMenu(m_memo, QPoint(5, 5));
        QVERIFY(m_support->DiaryMenuRedo->isEnabled());
        m_support->DiaryMenuRedo->trigger();
        QCOMPARE(m_memo->toPlainText(), QStringLiteral(" two"));
        // Select All runs with no rebuild in between, so the actions keep acting on the editor of
        // the last build.
        m_support->DiaryMenuSelectAll->trigger();
        QCOMPARE(m_memo->textCursor().selectedText(), QStringLiteral(" two"));
        m_support->buildContextMenu(m_memo, QPoint(5, 5));
        m_support->DiaryMenuDelete->trigger();
        QCOMPARE(m_memo->toPlainText(), QString());

        // What another part adds for this opening goes at the next one; the
        // menu's own actions stay.
        menu = m_support->buildContextMenu(m_memo, QPoint(5, 5));
        // An action added at the top lasts for this build only: the next build starts again with
        // the menu's Undo and holds nine entries.
        menu->insertAction(menu->actions().constFirst(), new QAction(QStringLiteral("suggestion"), menu));
        QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("suggestion"));
        menu = m_support->buildContextMenu(m_memo, QPoint(5, 5));
        QCOMPARE(menu->actions().constFirst(), m_support->DiaryMenuUndo);
        QCOMPARE(menu->actions().size(), 9); // seven actions, two separators

        // A read-only view: nothing that changes it.
        append(*m_view, QStringLiteral("view"));
        select(*m_view, 0, 2);
        // Building for the view turns off the actions that would change text and keeps Copy and
        // Select All.
        m_support->buildContextMenu(m_view, QPoint(5, 5));
        QVERIFY(!m_support->DiaryMenuUndo->isEnabled());
        QVERIFY(!m_support->DiaryMenuCut->isEnabled());
        QVERIFY(!m_support->DiaryMenuDelete->isEnabled());
        QVERIFY(m_support->DiaryMenuCopy->isEnabled());
        QVERIFY(m_support->DiaryMenuSelectAll->isEnabled());
    }

    // Tab types a tab in an editor; Ctrl+Tab and Ctrl+Shift+Tab leave it.
    void ctrlTabLeavesTheEditor()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_memo->setFocus();
        QTRY_VERIFY(m_memo->hasFocus());
        // A plain Tab types a tab character and keeps the focus in the editor.
        QTest::keyClick(m_memo, Qt::Key_Tab);
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("\t"));
        QVERIFY(m_memo->hasFocus());
        // Ctrl+Tab moves the focus to the next editor in the focus chain, here m_other, and types
        // nothing. Ctrl+Shift+Tab comes back and types nothing either.
        QTest::keyClick(m_memo, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(m_other->hasFocus());
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("\t"));
        QTest::keyClick(m_other, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(m_memo->hasFocus());
        QCOMPARE(m_other->toPlainText(), QString());
    }

    void copyAndPasteKeepBold()
    {
        append(*m_memo, QStringLiteral("a "));
        append(*m_memo, QStringLiteral("bold"), bold());
        append(*m_memo, QStringLiteral(" word"));
        // Positions 2 to 10 are "bold word". DiaryMenuPopup names the editor that the copy and
        // paste handlers then use, as the menu does.
        select(*m_memo, 2, 11);
        m_support->DiaryMenuPopup(m_memo);
        m_support->DiaryMenuCopyClick();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The copy offers RTF under two types, HTML and plain text, so other programs can take
        // whichever they read.
        QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
        QVERIFY(data->hasFormat(QStringLiteral("application/rtf")));
        QVERIFY(data->hasHtml());
        QCOMPARE(data->text(), QStringLiteral("bold word"));

        append(*m_other, QStringLiteral("[]"));
        // The cursor sits between the brackets. After the paste, "[" is 0, "bold" 1 to 4, the
        // space 5, "word" 6 to 9 and "]" 10, so only 1 to 4 are bold.
        select(*m_other, 1, 1);
        m_support->DiaryMenuPopup(m_other);
        m_support->DiaryMenuPasteClick();
        QCOMPARE(m_other->toPlainText(), QStringLiteral("[bold word]"));
        QVERIFY(fontAt(*m_other, 1).bold());
        QVERIFY(fontAt(*m_other, 4).bold());
        QVERIFY(!fontAt(*m_other, 6).bold());
        QVERIFY(!fontAt(*m_other, 10).bold());

        // The read-only view takes nothing.
        append(*m_view, QStringLiteral("view"));
        m_support->DiaryMenuPopup(m_view);
        // Paste on the read-only view leaves its text unchanged.
        m_support->DiaryMenuPasteClick();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("view"));
    }

    // RTF from another program is read by our reader; the keys take the same
    // way as the menu.
    void pasteRtfFromOutsideAndKeys()
    {
        auto *data = new QMimeData;
        // RTF with a bold group and italic after it, together with a different plain text. The
        // result shows that the RTF is read in preference to the plain text.
        data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi {\\b strong}\\i  slant}"));
        data->setText(QStringLiteral("plain fallback"));
        QGuiApplication::clipboard()->setMimeData(data);
        m_memo->setFocus();
        QTest::keySequence(m_memo, QKeySequence::Paste);
        // "strong" is 0 to 5, the space 6 and "slant" 7 to 11, so 0 is bold, 7 is not and 8 is
        // italic.
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("strong slant"));
        QVERIFY(fontAt(*m_memo, 0).bold());
        QVERIFY(!fontAt(*m_memo, 7).bold());
        QVERIFY(fontAt(*m_memo, 8).italic());

        select(*m_memo, 0, 6);
        // A cut by keys puts RTF on the clipboard as the menu does, so pasting into m_other keeps
        // the bold.
        QTest::keySequence(m_memo, QKeySequence::Cut);
        QCOMPARE(m_memo->toPlainText(), QStringLiteral(" slant"));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
        QTest::keySequence(m_other, QKeySequence::Paste);
        QCOMPARE(m_other->toPlainText(), QStringLiteral("strong"));
        QVERIFY(fontAt(*m_other, 2).bold());
    }

    void attachedEditorsShowTheVerticalScrollBar()
    {
        // Attaching sets the vertical scroll bar to always on, whatever the role.
        for (QTextEdit *e : {m_memo, m_other, m_view})
            QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
};

// ---- the default editor font

class DefaultFontTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The trailing slash lets the path be used directly as a directory prefix.
    QString appDir() const { return m_dir->path() + QLatin1Char('/'); }

private slots:
    void init()
    {
        // A new temporary directory for each test, so no settings carry over between tests.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void nothingStoredChangesNothing()
    {
        // Style and size are written but no font name is, and the format then comes back
        // unchanged.
        QTextCharFormat attributes;
        attributes.setFontFamilies({QStringLiteral("DejaVu Sans")});
        attributes.setFontPointSize(11);
        attributes.setFontItalic(true);
        const QTextCharFormat before = attributes;
        SettingsFile settings(appDir());
        settings.write(SettingsKeys::DefFontStyle, 1);
        settings.write(SettingsKeys::DefFontSize, 30);
        EditorFormat::RestoreDefaultFont(settings, attributes);
        QCOMPARE(attributes, before);
    }

    void restore_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("points");
        // An integer colour is stored low byte first: 0x0000FF gives red and 0xFF0000 gives blue.
        // Sizes 0 and 100000 come out as 1 and 1638 points.
        QTest::addColumn<QColor>("shown"); // invalid: the window's text colour

        QTest::newRow("plain black") << 0 << 12 << 0 << false << 12 << QColor(0, 0, 0);
        QTest::newRow("bold red") << 1 << 10 << 0x0000FF << true << 10 << QColor(255, 0, 0);
        // Style 3 also gives bold, so any non-zero style counts as bold.
        QTest::newRow("any style adds bold") << 3 << 9 << 0xFF0000 << true << 9 << QColor(0, 0, 255);
        QTest::newRow("window text colour") << 0 << 14 << int(0xFF000008u) << false << 14 << QColor();
        QTest::newRow("size zero") << 0 << 0 << 0x00FF00 << false << 1 << QColor(0, 255, 0);
        QTest::newRow("size huge") << 0 << 100000 << 0 << false << 1638 << QColor(0, 0, 0);
    }

    void restore()
    {
        QFETCH(int, style);
        QFETCH(int, size);
        QFETCH(int, colour);
        QFETCH(bool, bold);
        QFETCH(int, points);
        QFETCH(QColor, shown);
        SettingsFile settings(appDir());
        settings.write(SettingsKeys::DefFontName, QStringLiteral("標楷體").toUtf8());
        settings.write(SettingsKeys::DefFontStyle, style);
        settings.write(SettingsKeys::DefFontSize, size);
        settings.write(SettingsKeys::DefFontColor, colour);

        QTextCharFormat attributes;
        // Set before restoring, so the check shows that restoring leaves italic on; the preset
        // foreground is either replaced or removed.
        attributes.setFontItalic(true); // restoring removes no style
        attributes.setForeground(QColor(1, 2, 3));
        EditorFormat::RestoreDefaultFont(settings, attributes);
        QCOMPARE(EditorFormat::faceName(attributes), QStringLiteral("標楷體"));
        QVERIFY(attributes.fontFamilies().toStringList().contains(QStringLiteral("Noto Sans CJK TC")));
        // Bold is compared as a weight above medium, so whatever bold weight the restore sets will
        // pass.
        QCOMPARE(attributes.fontWeight() > QFont::Medium, bold);
        QVERIFY(attributes.fontItalic());
        QCOMPARE(attributes.fontPointSize(), qreal(points));
        if (shown.isValid())
            QCOMPARE(attributes.foreground().color(), shown);
        else
            QVERIFY(!attributes.hasProperty(QTextFormat::ForegroundBrush));
    }

    void saveStoresBoldButNotItalic()
    {
        QTextCharFormat attributes;
        attributes.setFontFamilies(EditorFormat::familiesWithFallbacks(QStringLiteral("DejaVu Serif")));
        // 13.6 points is stored as 14, bold as style 1, and the colour 0x12, 0x34, 0x56 as
        // 0x563412, red in the low byte. Italic and underline are not stored.
        attributes.setFontPointSize(13.6);
        attributes.setFontWeight(QFont::Bold);
        attributes.setFontItalic(true);
        attributes.setFontUnderline(true);
        attributes.setForeground(QColor(0x12, 0x34, 0x56));
        {
            // The inner scope ends this SettingsFile before a new one on the same directory reads
            // the values back.
            SettingsFile settings(appDir());
            EditorFormat::SaveDefaultFont(settings, attributes);
        }
        SettingsFile settings(appDir());
        QCOMPARE(settings.readText(SettingsKeys::DefFontName), QStringLiteral("DejaVu Serif"));
        QCOMPARE(settings.read(SettingsKeys::DefFontStyle), 1);
        QCOMPARE(settings.read(SettingsKeys::DefFontSize), 14);
        QCOMPARE(settings.read(SettingsKeys::DefFontColor), 0x563412);

        attributes.setFontWeight(QFont::Normal);
        attributes.clearForeground();
        // With no foreground set, the save writes kWindowTextColour, and a restore from that
        // leaves the format with no foreground.
        EditorFormat::SaveDefaultFont(settings, attributes);
        QCOMPARE(settings.read(SettingsKeys::DefFontStyle), 0);
        QCOMPARE(settings.read(SettingsKeys::DefFontColor), EditorFormat::kWindowTextColour);

        // Read back into a fresh format: the colour is the window's again,
        // and italic never comes back.
        QTextCharFormat restored;
        EditorFormat::RestoreDefaultFont(settings, restored);
        QVERIFY(!restored.hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!restored.fontItalic());
        QVERIFY(!restored.fontUnderline());
    }

    // A loaded entry starts with the default: its font, colour and left
    // alignment show in an empty editor and in what is typed there.
    void defaultsGivenToAnEditor()
    {
        QTextEdit editor;
        // The editor starts right-aligned and with undo history, so the checks show that applying
        // the defaults sets left alignment and leaves no undo step.
        editor.setAlignment(Qt::AlignRight);
        editor.setPlainText(QStringLiteral("old"));
        editor.clear();
        QTextCharFormat defaults;
        defaults.setFontFamilies(EditorFormat::familiesWithFallbacks(QStringLiteral("DejaVu Serif")));
        defaults.setFontPointSize(16);
        defaults.setFontWeight(QFont::Bold);
        defaults.setForeground(QColor(200, 0, 0));
        EditorFormat::applyDefaultAttributes(editor, defaults);
        QCOMPARE(editor.document()->defaultFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(editor.document()->defaultFont().pointSize(), 16);
        QVERIFY(editor.document()->defaultFont().bold());
        QCOMPARE(editor.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(!editor.document()->isUndoAvailable());

        editor.show();
        editor.setFocus();
        // Text typed after the defaults are applied must carry their colour and 16-point size;
        // position 1 reads the first typed character.
        QTest::keyClicks(&editor, QStringLiteral("new"));
        QTextCursor at(editor.document());
        at.setPosition(1);
        QCOMPARE(at.charFormat().foreground().color(), QColor(200, 0, 0));
        QCOMPARE(EditorFormat::fontOfFormat(at.charFormat(), editor.document()->defaultFont()).pointSize(), 16);

        // The editor's own default, read back, is what was given.
        const QTextCharFormat back = EditorFormat::editorDefaultAttributes(editor);
        QCOMPARE(EditorFormat::faceName(back), QStringLiteral("DejaVu Serif"));
        QCOMPARE(back.fontPointSize(), 16.0);
        QCOMPARE(back.fontWeight(), int(QFont::Bold));
    }

    // The setup page's button: the dialog starts at DefaultAttributes, a
    // confirmed font replaces face, size and styles but keeps the colour.
    void defFontDialog()
    {
        AppState state;
        QWidget window;
        TEntryToolbar bar(state, &window);
        // Built without a shown window: the setup page's button needs only the state and a
        // toolbar.
        EditorSupport support(state, bar);
        state.DefaultAttributes.setFontFamilies(EditorFormat::familiesWithFallbacks(QStringLiteral("DejaVu Sans")));
        state.DefaultAttributes.setFontPointSize(11);
        state.DefaultAttributes.setForeground(QColor(0, 0, 128));

        QFont shown;
        whenFontDialogShows([&](QFontDialog *dialog) {
            shown = dialog->currentFont();
            dialog->reject();
        });
        // A rejected dialog shows what DefaultAttributes held and leaves them as they were.
        support.DefFontClick();
        QCOMPARE(shown.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(shown.pointSize(), 11);
        QCOMPARE(EditorFormat::faceName(state.DefaultAttributes), QStringLiteral("DejaVu Sans"));

        whenFontDialogShows([&](QFontDialog *dialog) {
            QFont chosen(QStringLiteral("DejaVu Serif"));
            chosen.setPointSize(18);
            chosen.setBold(true);
            chosen.setItalic(true);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        });
        // An accepted font replaces face, size, weight and italic, and the navy colour set before
        // stays.
        support.DefFontClick();
        QCOMPARE(EditorFormat::faceName(state.DefaultAttributes), QStringLiteral("DejaVu Serif"));
        QCOMPARE(state.DefaultAttributes.fontPointSize(), 18.0);
        QVERIFY(state.DefaultAttributes.fontItalic());
        QCOMPARE(state.DefaultAttributes.fontWeight(), int(QFont::Bold));
        QCOMPARE(state.DefaultAttributes.foreground().color(), QColor(0, 0, 128));
    }
};

// Both test objects run under one QApplication. Each is destroyed before the next starts, and
// OR-ing the results gives a non-zero status if either run fails.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        ToolbarTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        DefaultFontTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "toolbar_test.moc"
