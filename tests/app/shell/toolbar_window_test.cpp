// The formatting toolbar in the main window: its place over the tab row, the
// first activation, the Find page, and the default font across two sessions.

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "core/Settings.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorSupport.h"
#include "app/editor/EntryToolbar.h"
#include "app/setup/SetupPage.h"
#include "app/shell/MainWindow.h"
#include "platform/Clock.h"
#include "tests/app/MainWindowFixture.h"

namespace {

void whenFontDialogShows(std::function<void(QFontDialog *)> action)
{
    whenModalShows<QFontDialog>(std::move(action));
}

QTextEdit *memo1(TDiary &diary)
{
    return diary.findChild<QTextEdit *>(QStringLiteral("Memo1"));
}

} // namespace

class ToolbarWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;
    QString appDir() const { return m_app->path(); }

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup() { m_app.reset(); }

    // Over the right end of the tab row, 7 pixels from the window's right
    // edge at every width, and on every page.
    void placeOverTheTabRow()
    {
        const auto diary = startMainWindow();
        QVERIFY(diary);
        QVERIFY(diary->SpeedBar);
        QCOMPARE(diary->SpeedBar->size(), QSize(TEntryToolbar::kWidthInButtons * 25, 25));
        for (int width : {TDiary::kDesignWidth, 900, TDiary::kMinWidth}) {
            diary->resize(width, 600);
            QTRY_COMPARE(diary->SpeedBar->mapTo(diary.get(), QPoint(diary->SpeedBar->width(), 0)).x(),
                         diary->width() - TDiary::kSpeedBarRightGap);
        }
        for (int i = 0; i < diary->PageControl1->count(); ++i) {
            diary->PageControl1->setCurrentIndex(i);
            QVERIFY(diary->SpeedBar->isVisible());
            // Above the page, in the tab row.
            const QWidget *page = diary->PageControl1->currentWidget();
            QVERIFY(diary->SpeedBar->mapTo(diary.get(), QPoint(0, diary->SpeedBar->height())).y()
                    <= page->mapTo(diary.get(), QPoint(0, 0)).y());
        }
        diary->FormClose();
    }

    void firstActivationStartsOnTheEntryEditor()
    {
        const auto diary = startMainWindow();
        QVERIFY(diary);
        QTextEdit *memo = memo1(*diary);
        QVERIFY(memo);
        QCOMPARE(diary->state().ActiveEditor.data(), memo);
        QVERIFY(diary->SpeedBar->LeftAlign->isChecked()); // the toolbar shows the empty editor
        QVERIFY(!EditorFormat::faceName(diary->state().DefaultAttributes).isEmpty());
        QVERIFY(diary->state().DefaultAttributes.fontPointSize() > 0);
        diary->FormClose();
    }

    void findPageDisablesTheButtons()
    {
        const auto diary = startMainWindow();
        QVERIFY(diary);
        auto allEnabled = [&](bool enabled) {
            for (QToolButton *b : diary->SpeedBar->buttons())
                if (b->isEnabled() != enabled)
                    return false;
            return true;
        };
        diary->PageControl1->setCurrentWidget(diary->PageFind);
        QVERIFY(allEnabled(false));
        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        QVERIFY(allEnabled(true));
        diary->PageControl1->setCurrentWidget(diary->PageFind);
        diary->ShowDiaryPage(); // leaving the Find page from code enables them too
        QVERIFY(allEnabled(true));
        diary->FormClose();
    }

    void dialogsKeepTheSelection_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("font dialog") << false;
        QTest::newRow("colour dialog") << true;
    }

    // After the font or the colour dialog the word selected before is still
    // selected, with the new format on it, and typing goes on there, also
    // when the window's return reloads the day while the dialog closes or
    // after it.
    void dialogsKeepTheSelection()
    {
        QFETCH(bool, colour);
        const auto diary = startMainWindow();
        QVERIFY(diary);
        QTextEdit *memo = memo1(*diary);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("hello world"));
        QTextCursor word(memo->document());
        word.setPosition(6);
        word.setPosition(11, QTextCursor::KeepAnchor);
        memo->setTextCursor(word);

        auto choose = [&diary](QDialog *dialog) {
            if (auto *colours = qobject_cast<QColorDialog *>(dialog))
                colours->setCurrentColor(QColor(200, 0, 0));
            else if (auto *fonts = qobject_cast<QFontDialog *>(dialog))
                fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 20));
            dialog->accept();
            diary->FormActivate(); // the window is back before the dialog returns
        };
        if (colour) {
            whenModalShows<QColorDialog>(choose);
            QTest::mouseClick(diary->SpeedBar->ColorButton, Qt::LeftButton);
        } else {
            whenFontDialogShows(choose);
            QTest::mouseClick(diary->SpeedBar->FontButton, Qt::LeftButton);
        }
        diary->FormActivate(); // and once more after it

        QCOMPARE(memo->textCursor().selectionStart(), 6);
        QCOMPARE(memo->textCursor().selectionEnd(), 11);
        QTextCursor at(memo->document());
        at.setPosition(8);
        if (colour)
            QCOMPARE(at.charFormat().foreground().color(), QColor(200, 0, 0));
        else
            QCOMPARE(at.charFormat().fontPointSize(), 20.0);
        at.setPosition(3);
        QCOMPARE(at.charFormat().foreground().style(), Qt::NoBrush);
        QTest::keyClick(memo, Qt::Key_Right); // to the end of the selection
        QTest::keyClicks(memo, QStringLiteral("!"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("hello world!"));
        diary->FormClose();
    }

    // The default font chosen on the setup page is stored bold, not italic,
    // and comes back so in the next session.
    void defaultFontAcrossSessions()
    {
        QFont chosen;
        {
            const auto diary = startMainWindow();
            QVERIFY(diary);
            diary->PageControl1->setCurrentWidget(diary->PageSetup);
            whenFontDialogShows([&](QFontDialog *dialog) {
                QFont font(QStringLiteral("DejaVu Serif"));
                font.setPointSize(14);
                font.setBold(true);
                font.setItalic(true);
                dialog->setCurrentFont(font);
                chosen = dialog->currentFont();
                dialog->accept();
            });
            QTest::mouseClick(diary->PageSetup->DefFont, Qt::LeftButton);
            QCOMPARE(EditorFormat::faceName(diary->state().DefaultAttributes), chosen.family());
            QVERIFY(diary->state().DefaultAttributes.fontItalic());
            diary->FormClose();
        }
        QCOMPARE(chosen.family(), QStringLiteral("DejaVu Serif"));
        {
            SettingsFile settings(appDir());
            QCOMPARE(settings.readText(SettingsKeys::DefFontName), QStringLiteral("DejaVu Serif"));
            QCOMPARE(settings.read(SettingsKeys::DefFontStyle), 1);
            QCOMPARE(settings.read(SettingsKeys::DefFontSize), 14);
        }
        const auto diary = startMainWindow();
        QVERIFY(diary);
        const QTextCharFormat &attributes = diary->state().DefaultAttributes;
        QCOMPARE(EditorFormat::faceName(attributes), QStringLiteral("DejaVu Serif"));
        QCOMPARE(attributes.fontPointSize(), 14.0);
        QCOMPARE(attributes.fontWeight(), int(QFont::Bold));
        QVERIFY(!attributes.fontItalic());
        // The entry editor was loaded with it.
        QTextEdit *memo = memo1(*diary);
        QVERIFY(memo);
        QCOMPARE(memo->document()->defaultFont().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(memo->document()->defaultFont().bold());
        diary->FormClose();
    }
};

QTEST_MAIN(ToolbarWindowTest)
#include "toolbar_window_test.moc"
