// The converter window, offscreen: its controls, a run started with Enter, the
// wrong-password box, the error box, and closing while a run goes on.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/Settings.h"
#include "convert/ConvertForm.h"
#include "platform/AppDirLock.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/convert/OldFixture.h"

using namespace OldFixture;

namespace {

// What the last answered message box showed. shown stays false if no QMessageBox became the active
// modal widget while the answerer was alive.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasOwner = false;
};

// Answers the next message box with OK, noting what it showed. The timer
// belongs to the caller's scope, so no poll outlives a test.
class BoxAnswerer {
public:
    // Polls every 5 ms. The box's own event loop keeps timers running, so the lambda fires while a
    // code path is blocked in a message box. Clicking OK ends that box and lets the code go on. If
    // several boxes appear, each one overwrites m_seen, so seen() reports the last of them.
    BoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_seen.shown = true;
            m_seen.title = box->windowTitle();
            m_seen.text = box->text();
            m_seen.icon = box->icon();
            m_seen.hasOwner = box->parentWidget() != nullptr;
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start();
    }
    const BoxSeen &seen() const { return m_seen; }

private:
    QTimer m_timer;
    BoxSeen m_seen;
};

} // namespace

// Each test gets its own empty temporary app folder from init(), so no files from one test reach
// the next.
class ConvertWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Set once for the whole run, so the box texts compared below are the Traditional Chinese
    // ones.
    void initTestCase() { TDataFile::SetMessageLanguage(TDataFile::MessageLanguage::TraditionalChinese); }

    // The trailing slash lets tests build paths by appending file names, such as m_appDir +
    // "DATA1". Clearing the old password keeps a password set by one test from reaching the next.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_appDir = m_dir->path() + QLatin1Char('/');
        setOldPassword(std::nullopt);
    }

    // A width of -1, as in QRect(16, 8, -1, -1), marks a row where only the position is checked
    // and the control's size is left free.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label1") << "Label1" << QRect(16, 8, -1, -1) << "密碼";
        QTest::newRow("Password") << "Password" << QRect(16, 24, 225, 21) << "";
        QTest::newRow("StatusUpdate") << "StatusUpdate" << QRect(16, 56, 145, 25) << "";
        QTest::newRow("Button1") << "Button1" << QRect(168, 56, 73, 25) << "開始";
    }

    // The control is found by object name. Its text is checked by widget kind, and the line edit
    // must also mask what is typed.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TForm1 form(m_appDir);
        QWidget *control = form.findChild<QWidget *>(name);
        QVERIFY(control);
        if (geometry.width() < 0)
            QCOMPARE(control->pos(), geometry.topLeft());
        else
            QCOMPARE(control->geometry(), geometry);
        if (auto *label = qobject_cast<QLabel *>(control))
            QCOMPARE(label->text(), text);
        if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), text);
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(edit->text(), text);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
    }

    // Equal minimum and maximum sizes mean the window cannot be resized.
    void window()
    {
        TForm1 form(m_appDir);
        QCOMPARE(form.windowTitle(), QStringLiteral("日記本資料轉換程式"));
        QCOMPARE(form.size(), QSize(258, 90));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.font().pixelSize(), 12);
        QCOMPARE(form.font().families().value(0), QStringLiteral("新細明體"));
        QVERIFY(form.Button1->isDefault());
        // The work buffer: never shown, in the window's font.
        QCOMPARE(form.converter().dayText.toPlainText(), QStringLiteral("備忘錄\n1"));
        QCOMPARE(form.converter().dayText.defaultFont(), form.font());
    }

    // Enter in the password field starts the run because Button1 is the default button. The
    // zero-delay timer fires while the run is still handling events, so its lambda sees the run in
    // progress and calls Button1Click a second time. That second call must not start another run.
    // When keyClick returns, the whole run has ended: the status has gone from 1/1/1995 to
    // 12/31/2004, and the 120 month files are ten years of twelve months.
    void enterRunsTheWholeConversion()
    {
        writeMonth(m_appDir, 3, 1999, {{5, 4, std::nullopt, {"Dear", "diary", "", "Bye"}}}, "pw");
        setOldPassword("pw");
        TForm1 form(m_appDir);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.Password, "pw");

        QString firstStatus;
        bool enabledDuringRun = true;
        bool editableDuringRun = true;
        QTimer::singleShot(0, &form, [&] {
            firstStatus = form.StatusUpdate->text();
            enabledDuringRun = form.Button1->isEnabled();
            editableDuringRun = !form.Password->isReadOnly();
            form.Button1Click(); // a second run cannot start
        });
        QTest::keyClick(form.Password, Qt::Key_Return);

        QCOMPARE(firstStatus, QStringLiteral("1/1/1995"));
        QVERIFY(!enabledDuringRun);
        QVERIFY(!editableDuringRun);
        QCOMPARE(form.StatusUpdate->text(), QStringLiteral("12/31/2004"));
        // The window ends with a line that says it is done and what it carried.
        QVERIFY(form.DoneLine->isVisible());
        QCOMPARE(form.DoneLine->text(),
                 QStringLiteral("Done: 1 old month files read, 1 days carried, 120 month files written."));
        QVERIFY(form.DoneLine->geometry().bottom() < form.height());
        QVERIFY(form.rect().contains(form.DoneLine->geometry()));
        QVERIFY(form.Button1->isEnabled());
        QCOMPARE(monthFilesIn(m_appDir).size(), 120);
        // The settings value stored under Handle must be the password transformed forward. The
        // same key is what the carried entry is read back with.
        const QByteArray key = PasswordTransform("pw", TransformDirection::Forward);
        QCOMPARE(SettingsFile(m_appDir).read(SettingsKeys::Handle), key);
        const auto entry = readEntry(m_appDir, 3, 5, 1999, key);
        QVERIFY(entry);
        // The four old lines come out as one text. Each non-empty line is followed by a blank, and
        // the empty line shows up as "\n\n".
        QCOMPARE(entry->text, QStringLiteral("Dear diary \n\nBye "));
    }

    // The two passwords differ only in case, so the check is case-sensitive. The warning box has
    // no parent widget.
    void wrongPasswordShowsTheWarningAndWritesNothing()
    {
        setOldPassword("Secret");
        writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}}, "Secret");
        TForm1 form(m_appDir);
        form.show();
        form.Password->setText(QStringLiteral("secret"));
        {
            BoxAnswerer answer;
            form.Button1Click();
            QVERIFY(answer.seen().shown);
            QCOMPARE(answer.seen().text, QStringLiteral("密碼並不符合。"));
            QCOMPARE(answer.seen().title, QStringLiteral("警告"));
            QVERIFY(!answer.seen().hasOwner);
        }
        // After the refusal neither the DATA1 output folder nor calstore.dat exists, and the
        // status line was never set.
        QVERIFY(!QFileInfo::exists(m_appDir + "DATA1"));
        QVERIFY(!QFileInfo::exists(m_appDir + "calstore.dat"));
        QVERIFY(form.StatusUpdate->text().isEmpty());
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(!form.DoneLine->isVisible()); // nothing was done

        // The user may type again.
        form.Password->setText(QStringLiteral("Secret"));
        // A second answerer checks that the run with the right password shows no box at all.
        BoxAnswerer none;
        form.Button1Click();
        QVERIFY(!none.seen().shown);
        QCOMPARE(monthFilesIn(m_appDir).size(), 120);
        QVERIFY(form.DoneLine->isVisible());
    }

    // Without old data the line says so, and what the run still wrote.
    void doneLineWithoutOldData()
    {
        TForm1 form(m_appDir);
        form.show();
        // Even with an empty app folder, the run writes the full 120 month files.
        form.Button1Click();
        QVERIFY(form.DoneLine->isVisible());
        QCOMPARE(form.DoneLine->text(),
                 QStringLiteral("Done, no old DATA folder found: 0 old month files read, "
                                "0 days carried, 120 month files written."));
    }

    // A folder made at the path of the February 1995 output file makes that write fail. The status
    // stays at 1/31/1995, the last day before the failing month. The Handle setting is not written
    // after an error.
    void aRecordStoreErrorIsShownAndStopsTheRun()
    {
        writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}});
        QDir().mkpath(m_appDir + "DATA1/DIARY021995.DAT");
        TForm1 form(m_appDir);
        form.show();
        BoxAnswerer answer;
        form.Button1Click();
        QVERIFY(answer.seen().shown);
        QCOMPARE(answer.seen().icon, QMessageBox::Critical);
        QVERIFY(!form.DoneLine->isVisible()); // a run that failed is not done
        QVERIFY2(answer.seen().text.contains("DIARY021995.DAT"), qPrintable(answer.seen().text));
        QCOMPARE(form.StatusUpdate->text(), QStringLiteral("1/31/1995"));
        QVERIFY(!SettingsFile(m_appDir).exists(SettingsKeys::Handle));
        QVERIFY(form.Button1->isEnabled());
    }

    // A run while dayvane holds the folder: the error box names it, nothing
    // is written, and the window stays for another try.
    void aHeldFolderIsShownAndNothingIsWritten()
    {
        writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}});
        TForm1 form(m_appDir);
        form.show();
        {
            // The lock is taken by this same process, so the error text carries this process's
            // pid. It is released at the end of the block, which lets the second run below go
            // through.
            const std::optional<AppDirLock> held = AppDirLock::tryAcquire(m_appDir, QStringLiteral("dayvane"));
            QVERIFY(held && held->holds());
            BoxAnswerer answer;
            form.Button1Click();
            QVERIFY(answer.seen().shown);
            QCOMPARE(answer.seen().icon, QMessageBox::Critical);
            QCOMPARE(answer.seen().text,
                     QStringLiteral("dayvane (pid %1) has this diary open; close it first.")
                         .arg(QCoreApplication::applicationPid()));
        }
        QVERIFY(!QFileInfo::exists(m_appDir + "DATA1"));
        QVERIFY(!QFileInfo::exists(m_appDir + "calstore.dat"));
        QVERIFY(form.Button1->isEnabled());

        BoxAnswerer none;
        form.Button1Click();
        QVERIFY(!none.seen().shown);
        QCOMPARE(monthFilesIn(m_appDir).size(), 120);
    }

    // close() is called from inside the run's event handling. The window is still visible right
    // after that call, and it hides only once the current month is finished. Only January's file
    // is written, February's entry is never carried, and the Handle setting is still stored.
    // readEntry uses an empty key because no password was set.
    void closingDuringARunFinishesTheMonthThenCloses()
    {
        writeMonth(m_appDir, 1, 1995, {{20, 1, std::nullopt, {"late in the month"}}});
        writeMonth(m_appDir, 2, 1995, {{1, 1, std::nullopt, {"never reached"}}});
        TForm1 form(m_appDir);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool stillOpenRightAfter = false;
        QTimer::singleShot(0, &form, [&] {
            form.close();
            stillOpenRightAfter = form.isVisible();
        });
        form.Button1Click();
        QVERIFY(stillOpenRightAfter);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.StatusUpdate->text(), QStringLiteral("1/31/1995"));
        QCOMPARE(monthFilesIn(m_appDir), QStringList{"DIARY011995.DAT"});
        QVERIFY(readEntry(m_appDir, 1, 20, 1995, {}));
        QVERIFY(SettingsFile(m_appDir).exists(SettingsKeys::Handle));
    }

    // Escape pressed in the password field leaves the window open.
    void escapeDoesNotCloseTheWindow()
    {
        TForm1 form(m_appDir);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(form.Password, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

private:
    // Held through a pointer so init() can replace it before each test. reset() deletes the
    // previous folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_appDir;
};

QTEST_MAIN(ConvertWindowTest)
#include "convert_window_test.moc"
