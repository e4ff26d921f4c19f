// The main window: start and close in an empty application directory, the
// stored window place, the command-line date, the pages and the error hook.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QInputDialog>
#include <QTimer>

#include <csignal>

#include "core/Settings.h"
#include "app/diary/DiaryPage.h"
#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "app/page/ErrorBox.h"
#include "app/shell/About.h"
#include "app/shell/ConflictDialog.h"
#include "password/DataRekey.h"
#include "password/DiaryPassword.h"
#include "recordstore/PasswordTransform.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EntryRoutine.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "tests/app/MainWindowFixture.h"

using namespace SettingsKeys;

// Starts the main window in a fresh scratch directory and checks what it writes: the data folder,
// the settings, the log and the month files. It also covers how it treats the command line, its
// pages, closing and file-sync conflict copies. Most tests start the window through
// startMainWindow or runDayvane, and then read the stored files back with MonthFile,
// OrganizerStore and TDataFile.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchAppDir> m_app;
    // The scratch path ends with a separator, since file names are appended to it directly.
    QString appDir() const { return m_app->path(); }

    // Returns the lines of the scratch directory's DEBUG.TXT log, split at CRLF with empty lines
    // dropped. A missing log gives an empty list.
    QStringList logLines() const
    {
        QFile file(appDir() + QStringLiteral("DEBUG.TXT"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        // The scratch clock reads 15 June 2026 at noon, which is the default date in
        // commandLineDate.
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup() { m_app.reset(); }

    void firstStartInAnEmptyDirectory()
    {
        // The first start makes the data folder, the settings file calstore.dat, and the log.
        const auto diary = startMainWindow({}, StartStep::Shown);
        QVERIFY(diary);

        QVERIFY(QFileInfo(appDir() + QStringLiteral("DATA1")).isDir());
        // The data folder and the settings file are their owner's only.
        QCOMPARE(QFileInfo(appDir() + QStringLiteral("DATA1")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // The settings file is checked the same way as the data folder: no read bit is set for
        // group or others.
        QCOMPARE(QFileInfo(SettingsFile::path(appDir())).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QVERIFY(QFile::exists(appDir() + QStringLiteral("calstore.dat")));
        // With no stored place, the window opens at its design size, centred on its screen. For
        // example, a screen 1920 px wide at x 0 puts it at (1920 - kDesignWidth) / 2.
        QCOMPARE(diary->size(), QSize(TDiary::kDesignWidth, TDiary::kDesignHeight));
        const QRect screen = diary->screen()->geometry();
        QCOMPARE(diary->x(), screen.x() + (screen.width() - TDiary::kDesignWidth) / 2);
        QCOMPARE(diary->y(), screen.y() + (screen.height() - TDiary::kDesignHeight) / 2);

        const QStringList lines = logLines();
        // Only the "Diary - " lines are kept, so other components' log lines do not change the
        // expected sequence.
        QStringList steps;
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("Diary - ")))
                steps << line;
        QCOMPARE(steps,
                 (QStringList{"Diary - Construct", "Diary - FormCreate", "Diary - FormCreate 2", "Diary - FormCreate 3",
                              "Diary - FormCreate 4", "Diary - FormCreate - Done"}));
        QVERIFY(lines.first().endsWith(QStringLiteral("  *Current Directory: ") + appDir()));

        // The window is moved and resized before closing, and the close stores its place and size.
        diary->move(40, 30);
        diary->resize(800, 600);
        const QPoint place = diary->pos();
        QVERIFY(diary->close());

        TDataFile settings(SettingsFile::path(appDir()));
        // The default of -7 is never stored here, so a missing key shows up as a mismatch.
        QCOMPARE(settings.ReadInteger("Pos", "X", -7), place.x());
        QCOMPARE(settings.ReadInteger("Pos", "Y", -7), place.y());
        QCOMPARE(settings.ReadInteger("Pos", "W", -7), 800);
        QCOMPARE(settings.ReadInteger("Pos", "H", -7), 600);
        QCOMPARE(settings.ReadInteger("Sys", "Build", -7), 1);
    }

    void setUpFinishesWithoutActivation()
    {
        // A window manager may never activate the new window; the pictures,
        // marks and the day's entry must be set up all the same.
        struct NoActivation : QObject {
            // Returning true for WindowActivate swallows the event, so the window is never
            // activated.
            bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::WindowActivate; }
        } noActivation;
        TDiary diary({});
        diary.installEventFilter(&noActivation);
        // FormCreate is called directly, because this window was not started through
        // startMainWindow.
        diary.FormCreate();
        diary.show();
        // QTRY_VERIFY polls until the first-activation setup has run, although no activation event
        // ever arrived.
        QTRY_VERIFY(!diary.state().FirstActivation);
        QVERIFY(logLines().contains(QStringLiteral("IconCfg - Setup")));
    }

    void storedWindowPlace_data()
    {
        // Only as many keys as the list holds are written: {10, 20} stores X and Y, with no size.
        QTest::addColumn<QList<int>>("stored"); // X, Y, W, H; an absent value is not written
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QSize>("size");
        QTest::newRow("restored") << QList<int>{10, 20, 800, 600} << false << QSize(800, 600);
        QTest::newRow("X of -1 centres") << QList<int>{-1, 20, 800, 600} << true
                                         << QSize(TDiary::kDesignWidth, TDiary::kDesignHeight);
        QTest::newRow("no size stored") << QList<int>{10, 20} << false << QSize(TDiary::kMinWidth, TDiary::kMinHeight);
        // A stored size below the minimum opens at the minimum size, at the stored place.
        QTest::newRow("too small") << QList<int>{10, 20, 300, 200} << false
                                   << QSize(TDiary::kMinWidth, TDiary::kMinHeight);
    }

    void storedWindowPlace()
    {
        QFETCH(QList<int>, stored);
        QFETCH(bool, centred);
        QFETCH(QSize, size);
        {
            SettingsFile settings(appDir());
            const SettingsKeys::IntKey keys[] = {PosX, PosY, PosW, PosH};
            // The keys follow the X, Y, W, H order of the data rows.
            for (int i = 0; i < stored.size(); ++i)
                settings.write(keys[i], stored[i]);
        }
        const auto diary = startMainWindow({}, StartStep::Created);
        QCOMPARE(diary->size(), size);
        if (centred) {
            const QRect screen = diary->screen()->geometry();
            QCOMPARE(diary->x(), screen.x() + (screen.width() - size.width()) / 2);
        } else {
            QCOMPARE(diary->pos(), QPoint(stored[0], stored[1]));
        }
    }

    void commandLineDate_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("status");
        // The argument is MMDDYYYY. The status line shows the month name, day and year after two
        // spaces.
        QTest::newRow("25 December 2001")
            << QStringList{"12252001"} << QDate(2001, 12, 25) << QStringLiteral("  十二月 25, 2001");
        // Month 13 is not used. The month of the scratch clock, June, is kept, and the day from
        // the argument, 1, is used.
        QTest::newRow("month 13 keeps the month")
            << QStringList{"13012001"} << QDate(2001, 6, 1) << QStringLiteral("  六月 1, 2001");
        // February 30 does not exist. The scratch clock's day, 15, is kept, and the month and year
        // from the argument are used.
        QTest::newRow("30 February keeps the day")
            << QStringList{"02302001"} << QDate(2001, 2, 15) << QStringLiteral("  二月 15, 2001");
        QTest::newRow("not a date") << QStringList{"hello"} << QDate(2026, 6, 15) << QStringLiteral("  六月 15, 2026");
        // An argument shorter than eight characters is ignored, like a missing one.
        QTest::newRow("too short") << QStringList{"1225"} << QDate(2026, 6, 15) << QStringLiteral("  六月 15, 2026");
        QTest::newRow("none") << QStringList{} << QDate(2026, 6, 15) << QStringLiteral("  六月 15, 2026");
    }

    void commandLineDate()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QDate, date);
        QFETCH(QString, status);
        const auto diary = startMainWindow(arguments, StartStep::Created);
        QCOMPARE(diary->PageDiary->calendar().toQDate(), date);
        // The month combo box indexes from zero, so June shows index 5.
        QCOMPARE(diary->PageDiary->MonthCombo->currentIndex(), date.month() - 1);
        QCOMPARE(diary->PageDiary->YearLabel->text(), QString::number(date.year()));
        QCOMPARE(diary->Status->text(), status);
    }

    void pagesInTabOrder()
    {
        // The window is built without starting, so the captions and page order are those the
        // constructor sets.
        TDiary diary({});
        const QStringList captions{"日記", "組織", "備忘錄", "尋找", "配置", "記錄"};
        const QStringList names{"PageDiary", "PagePasswords", "PageNotes", "PageFind", "PageSetup", "PageReport"};
        QCOMPARE(diary.PageControl1->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(diary.PageControl1->tabText(i), captions[i]);
            QCOMPARE(diary.PageControl1->widget(i)->objectName(), names[i]);
        }
        QCOMPARE(diary.PageControl1->currentWidget(), diary.PageDiary);
        QCOMPARE(diary.Status->text(), QStringLiteral("狀態列"));
        diary.ShowStatus(QStringLiteral("  Printing..."));
        QCOMPARE(diary.Status->text(), QStringLiteral("  Printing..."));

        // From the Find page, ShowDiaryPage brings the diary page back to the front.
        diary.PageControl1->setCurrentIndex(3);
        diary.ShowDiaryPage();
        QCOMPARE(diary.PageControl1->currentWidget(), diary.PageDiary);
    }

    void aboutBoxLogsEachActivation()
    {
        const auto diary = startMainWindow({}, StartStep::Created);
        for (int i = 0; i < 2; ++i) {
            // The zero timer fires once AboutBtnClick waits on the box, then checks the build
            // label and closes the box with OK.
            QTimer::singleShot(0, diary.get(), [&diary] {
                QVERIFY(diary->AboutBox);
                QCOMPARE(diary->AboutBox->BuildLabel->text(), QStringLiteral("建號 6"));
                diary->AboutBox->OKBtn->click();
            });
            diary->AboutBtnClick();
        }
        const QStringList lines = logLines();
        // One construction and two activations mean the second click shows the same box again.
        QCOMPARE(lines.count(QStringLiteral("AboutBox - Construct")), 1);
        QCOMPARE(lines.count(QStringLiteral("AboutBox - FormActivate")), 2);
    }

    // The notes cannot be saved when the user leaves their page: the page
    // stays in front with the text, the to-do list of the page the user
    // clicked is not touched, and the notes are saved once the file can be
    // written again.
    void pageWhoseTextCannotBeSavedIsNotLeft()
    {
        QStringList shown;
        // The sink collects every error message, so the test can check there was exactly one.
        ErrorBox::setSink([&shown](const QString &message) { shown << message; });
        {
            QDir().mkpath(appDir() + "DATA1");
            QTextDocument doc;
            doc.setPlainText(QStringLiteral("buy milk"));
            // The to-do list is stored beforehand, so it can later be checked for being left
            // untouched; 8 is the length of "buy milk".
            OrganizerStore(appDir() + "DATA1/", {}).writeText("ToDo", saveRtf(doc), 8);
        }
        const auto diary = startMainWindow({}, StartStep::Shown);
        QVERIFY(diary);
        QTabBar *tabs = diary->PageControl1->tabBar();
        auto clickTab = [tabs](int index) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        };
        // Tab 2 is the notes page, where Memo3 takes the unsaved text.
        clickTab(2);
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageNotes);
        auto *memo3 = diary->PageNotes->findChild<QTextEdit *>("Memo3");
        QTest::keyClicks(memo3, "unsaved notes");

        // A wrong data key makes saving the notes fail when tab 1 is clicked, so the notes page
        // stays in front.
        diary->state().DataKey = "not the key";
        clickTab(1);
        const QWidget *pageAfterError = diary->PageControl1->currentWidget();
        // With the empty key back, the same leaving succeeds: the notes are saved and the diary
        // page comes up.
        diary->state().DataKey = {};
        clickTab(0);
        ErrorBox::setSink({});

        QCOMPARE(shown, QStringList{"Invalid password."});
        OrganizerStore store(appDir() + "DATA1/", {});
        QCOMPARE(rtfPlainText(store.text("ToDo")), QStringLiteral("buy milk"));
        QCOMPARE(rtfPlainText(store.text("Notes")), QStringLiteral("unsaved notes"));
        QCOMPARE(pageAfterError, diary->PageNotes);
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageDiary);
    }

    // Closing saves the entry and the open page's text also when the window's
    // place cannot be written; the window then closes with the error shown.
    void closeSavesTheTextsWhenTheSettingsCannotBeWritten()
    {
        // No step is passed, so startMainWindow's default one is used; the date opens 5 March
        // 2001.
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        QStringList shown;
        ErrorBox::setSink([&shown](const QString &message) { shown << message; });
        QTest::keyClicks(diary->PageDiary->Memo1, "the entry");
        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        QTest::keyClicks(diary->PageNotes->findChild<QTextEdit *>("Memo3"), "the notes");
        const QString settings = SettingsFile::path(appDir());
        // The settings file is moved away and a directory is put at its path, so writing the
        // window's place fails.
        QVERIFY(QFile::rename(settings, settings + ".away"));
        QVERIFY(QDir().mkdir(settings));

        // The entry and the notes must be saved before the failed settings write ends the close.
        diary->close();
        ErrorBox::setSink({});
        QCOMPARE(shown.size(), 1);
        QVERIFY(!diary->isVisible());
        // ExistingOnly opens the March 2001 file only if the close created it; day 5 must hold the
        // typed entry.
        MonthFile month(appDir() + "DATA1/", 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(month.journal(5)), QStringLiteral("the entry"));
        QCOMPARE(rtfPlainText(OrganizerStore(appDir() + "DATA1/", {}).text("Notes")), QStringLiteral("the notes"));
    }

    // Leaving the calendar page saves the entry, so Find and the reports see
    // what was just typed.
    void leavingTheCalendarPageSavesTheEntry()
    {
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        QTest::keyClicks(diary->PageDiary->Memo1, "typed, then Find");
        diary->PageControl1->setCurrentWidget(diary->PageFind);
        // The month file is read while the window is still open, right after the switch to Find.
        MonthFile month(appDir() + "DATA1/", 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(month.journal(5)), QStringLiteral("typed, then Find"));
        diary->close();
    }

    // Conflict copies a file-sync program left: merged before the window
    // shows (a day both devices changed goes to the dialog, here answered
    // "Keep both"), and a copy that comes while the program runs is merged
    // as it appears. The dialog shows both versions as formatted text.
    void conflictCopiesAreMergedAtStartAndWhileRunning()
    {
        const QString data = appDir() + "DATA1/";
        QDir().mkpath(data);
        SettingsFile(appDir()).write(SettingsKeys::Build, 1);
        // Builds a minimal RTF body for a plain text.
        auto rtf = [](const char *text) { return QByteArray("{\\rtf1\\ansi ") + text + "\\par}"; };
        // Writes a day into the file at path as the other device's app did.
        auto writeThere = [&](const QString &path, int month, int day, const char *text) {
            // The conflict copy is swapped in under the month file's own name, so MonthFile writes
            // into it, and then both names are swapped back.
            const QString original = MonthFiles::fileName(data, month, 2001);
            QFile::rename(original, original + ".here");
            QFile::rename(path, original);
            MonthFile(data, month, 2001, {}).writeEntry(day, rtf(text), 0, int(qstrlen(text)));
            QFile::rename(original, path);
            QFile::rename(original + ".here", original);
        };
        // Day 5 reads "base" in both versions at first. It then becomes "here" locally and "there"
        // in the copy, so it conflicts; day 6 exists only in the copy.
        MonthFile(data, 3, 2001, {}).writeEntry(5, rtf("base"), 0, 4);
        const QString march = data + "DIARY032001.sync-conflict-20261213-101500-ABCDEF1.DAT";
        QVERIFY(QFile::copy(MonthFiles::fileName(data, 3, 2001), march));
        MonthFile(data, 3, 2001, {}).writeEntry(5, rtf("here"), 0, 4);
        writeThere(march, 3, 5, "there");
        writeThere(march, 3, 6, "only there");

        QStringList asked;
        ConflictDialog::setAnswerForTests([&](const DiaryMerge::Conflict &c) {
            asked << c.label;
            ConflictDialog dialog(c);
            // The checks sit in an immediately called void lambda, because QCOMPARE and QVERIFY
            // return on failure and the outer lambda must return a choice.
            [&] {
                QCOMPARE(dialog.ours()->toPlainText(), QStringLiteral("here"));
                QCOMPARE(dialog.theirs()->toPlainText(), QStringLiteral("there"));
                QVERIFY(dialog.ours()->isReadOnly() && dialog.theirs()->isReadOnly());
            }();
            // The zero timer runs once exec has started the dialog's loop, and clicks "Keep both".
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>("keepBoth")->click(); });
            dialog.exec();
            return dialog.choice();
        });
        EntryHooks hooks;
        hooks.windowShown = [&](TDiary &diary) {
            QTRY_VERIFY(!diary.state().FirstActivation);
            const QString shown = diary.PageDiary->Memo1->toPlainText();
            // "Keep both" puts this device's text first and the other device's text at the end of
            // the day's entry.
            QVERIFY2(shown.startsWith("here") && shown.trimmed().endsWith("there"), qPrintable(shown));
            // April comes from the other device while the window is open.
            MonthFile(data, 4, 2001, {}).writeEntry(1, rtf("april"), 0, 5);
            // The copy is written under a ".part" name and renamed when complete, so it appears in
            // one step under a second kind of conflict name.
            const QString april = data + "DIARY042001 (conflicted copy 2026-12-13 101500).DAT";
            QFile::copy(MonthFiles::fileName(data, 4, 2001), april + ".part");
            writeThere(april + ".part", 4, 2, "april there");
            QFile::rename(april + ".part", april);
            // The running program must merge the copy and remove it; the test waits up to 10
            // seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(april), 10000);
            diary.close();
        };
        QCOMPARE(runDayvane({QStringLiteral("03052001")}, hooks), 0);
        ConflictDialog::setAnswerForTests({});
        // Only day 5 of March went to the dialog; day 6 and April's day 2 were merged without
        // asking.
        QCOMPARE(asked, QStringList{QStringLiteral("2001-03-05")});
        MonthFile m(data, 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(m.journal(6)), QStringLiteral("only there"));
        MonthFile a(data, 4, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(a.journal(2)), QStringLiteral("april there"));
        // The Merged folder receives the two conflict copies after merging.
        QCOMPARE(QDir(appDir() + "Merged").entryList(QDir::Files).size(), 2);
        QVERIFY(!QFile::exists(march));
    }

    // The other device changed the password: the merge asks for it before
    // the window shows, and with it the other device's day is merged while
    // the diary keeps this device's (here: none).
    void otherDevicesPasswordIsAskedFor()
    {
        const QString data = appDir() + "DATA1/";
        QDir().mkpath(data);
        SettingsFile(appDir()).write(SettingsKeys::Build, 1);
        // The key of the other device's password "new" is written as the Handle of a conflict copy
        // of the settings file.
        const QByteArray newKey = PasswordTransform("new", TransformDirection::Forward);
        const QString settingsCopy = appDir() + "calstore.sync-conflict-20261213-101500-ABCDEF1.dat";
        QVERIFY(QFile::copy(SettingsFile::path(appDir()), settingsCopy));
        SettingsFile(SettingsFile::AtPath{settingsCopy}).write(SettingsKeys::Handle, newKey);
        auto rtf = [](const char *text) { return QByteArray("{\\rtf1\\ansi ") + text + "\\par}"; };
        MonthFile(data, 3, 2001, {}).writeEntry(5, rtf("base"), 0, 4);
        const QString original = MonthFiles::fileName(data, 3, 2001);
        const QString march = data + "DIARY032001.sync-conflict-20261213-101500-ABCDEF1.DAT";
        QVERIFY(QFile::copy(original, march));
        // There: re-keyed with the new password, then a day written.
        QVERIFY(QFile::rename(original, original + ".here"));
        QVERIFY(QFile::rename(march, original));
        // The copy is rekeyed from the empty key to the new one, and day 6 is then written with
        // it, as the other device would have.
        DataRekey::rekeyFile(data, QStringLiteral("DIARY032001.DAT"), DataKeys(), DataKeys(newKey));
        MonthFile(data, 3, 2001, DataKeys(newKey)).writeEntry(6, rtf("only there"), 0, 10);
        QVERIFY(QFile::rename(original, march));
        QVERIFY(QFile::rename(original + ".here", original));

        int asked = 0;
        QTimer answer;
        // The timer polls every 20 ms for the modal password dialog, named OtherPasswordDialog,
        // and ignores any other modal widget.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("OtherPasswordDialog"))
                return;
            ++asked;
            QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
            // A wrong password first: asked again.
            dialog->setTextValue(asked == 1 ? QStringLiteral("wrong") : QStringLiteral("new"));
            dialog->accept();
        });
        answer.start(20);
        EntryHooks hooks;
        hooks.windowShown = [&](TDiary &diary) {
            QTRY_VERIFY(!diary.state().FirstActivation);
            diary.close();
        };
        QCOMPARE(runDayvane({QStringLiteral("03052001")}, hooks), 0);
        answer.stop();
        QCOMPARE(asked, 2);
        QVERIFY(!QFile::exists(march));
        // Both the month's copy and the settings copy are gone after the merge.
        QVERIFY(!QFile::exists(settingsCopy));
        MonthFile m(data, 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(m.journal(6)), QStringLiteral("only there"));
        // Day 5 keeps "base", since the other device only rekeyed it.
        QCOMPARE(rtfPlainText(m.journal(5)), QStringLiteral("base"));
        // This device's diary has no password, as before.
        QVERIFY(!DiaryPassword::isSet(appDir()));
    }

    // A termination signal (a shutdown, `kill`) quits through the event loop:
    // the close step runs and the entry being written is saved.
    void terminationSignalSavesTheEntry()
    {
        EntryHooks hooks;
        hooks.windowShown = [](TDiary &diary) {
            QTRY_VERIFY(!diary.state().FirstActivation);
            QTest::keyClicks(diary.PageDiary->Memo1, "written before the shutdown");
            ::raise(SIGTERM);
        };
        QCOMPARE(runDayvane({QStringLiteral("03052001")}, hooks), 0);
        MonthFile month(appDir() + "DATA1/", 3, 2001, {}, TDataFile::OpenMode::ExistingOnly);
        QCOMPARE(rtfPlainText(month.journal(5)), QStringLiteral("written before the shutdown"));
        TDataFile settings(SettingsFile::path(appDir()));
        // Build 1 in the settings shows that the close step ran.
        QCOMPARE(settings.ReadInteger("Sys", "Build", 0), 1);
    }

    // A close that cannot save the user's text is refused: the window stays
    // open with the text, and the next close saves it.
    void closeWaitsUntilTheTextCanBeSaved()
    {
        {
            QDir().mkpath(appDir() + "DATA1");
            // The organizer store is created with a cell, so it exists before the window starts.
            OrganizerStore(appDir() + "DATA1/", {}).writeCell(0, 1, "cell");
        }
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        QStringList shown;
        ErrorBox::setSink([&shown](const QString &message) { shown << message; });
        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        auto *memo3 = diary->PageNotes->findChild<QTextEdit *>("Memo3");
        QTest::keyClicks(memo3, "the notes");

        diary->state().DataKey = "not the key";
        // With a wrong data key, close returns false and the window stays open on the notes page.
        QVERIFY(!diary->close());
        QCOMPARE(shown, QStringList{"Invalid password."});
        QVERIFY(diary->isVisible());
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageNotes);
        QCOMPARE(memo3->toPlainText(), QStringLiteral("the notes"));

        diary->state().DataKey = {};
        // The empty key lets the same close succeed and save the notes.
        QVERIFY(diary->close());
        ErrorBox::setSink({});
        QCOMPARE(rtfPlainText(OrganizerStore(appDir() + "DATA1/", {}).text("Notes")), QStringLiteral("the notes"));
    }

    void uncaughtErrorsReachTheErrorBox()
    {
        QStringList shown;
        ErrorBox::setSink([&shown](const QString &message) { shown << message; });
        // Throws an EInvalidOperation whenever a QEvent::User reaches it.
        struct Thrower : QObject {
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    throw EInvalidOperation(QStringLiteral("Invalid password."));
                return QObject::event(e);
            }
        } thrower;
        QEvent event(QEvent::User);
        // Each exception thrown while an event is delivered must reach the error sink. The second
        // send checks that delivery still works after the first.
        QCoreApplication::sendEvent(&thrower, &event);
        QCoreApplication::sendEvent(&thrower, &event);
        ErrorBox::setSink({});
        QCOMPARE(shown, (QStringList{"Invalid password.", "Invalid password."}));
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object's slots create windows.
    DayvaneApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainwindow_test.moc"
