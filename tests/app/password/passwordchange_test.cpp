// The change of password on the setup page, in the real main window: the
// two edits, the pass with its progress bar and the window held still, the
// key afterwards; the start-up recovery; a full round through the entry
// routine with its password gate.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <memory>

#include "password/DiaryPassword.h"
#include "app/diary/DiaryPage.h"
#include "app/editor/RichEditRawRtf.h"
#include "app/organizer/OrganizerPages.h"
#include "app/password/PasswordGroup.h"
#include "app/page/ErrorBox.h"
#include "app/search/FindPage.h"
#include "app/search/ReportPage.h"
#include "app/setup/SetupPage.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EnterPswd.h"
#include "app/shell/EntryRoutine.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/password/RekeyFixture.h"

using namespace RekeyFixture;

namespace {

const QString kEntryText = QStringLiteral("今天的日記");
const QString kNotes = QStringLiteral("備忘錄：明天開會");
const QString kToDo = QStringLiteral("買牛奶");
const QDate kToday(2026, 6, 15);

QByteArray rtfOf(const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return saveRtf(doc);
}

// Closes the window when a hook ends, also when a check in it fails, so the
// entry routine's event loop ends.
struct CloseOnExit {
    TDiary &diary;
    ~CloseOnExit() { diary.close(); }
};

// What the pass shows, sampled by a timer while it lets events run.
struct Sample {
    bool labelShown;
    bool barShown;
    int value;
    int maximum;
    bool tabsEnabled;
};

} // namespace

class PasswordChangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchAppDir> m_app;
    QStringList m_errors;
    QString appDir() const { return m_app->path(); }

    // The sample data, with real rich text for the pages and an entry for
    // today, under password.
    void writeData(const QByteArray &password)
    {
        const QByteArray key = keyOf(password);
        writeSample(appDir(), key);
        OrganizerStore store(dataDir(appDir()), key);
        store.writeText("Notes", rtfOf(kNotes), kNotes.size());
        store.writeText("ToDo", rtfOf(kToDo), kToDo.size());
        MonthFile month(dataDir(appDir()), 6, 2026, key);
        month.writeEntry(15, rtfOf(kEntryText), 2, kEntryText.size());
    }

    // The window as the entry routine leaves it after a right password.
    std::unique_ptr<TDiary> openWindow(const QByteArray &password)
    {
        return startMainWindow({}, StartStep::Activated, [&password](TDiary &diary) {
            diary.state().DataKey = keyOf(password);
            diary.state().PasswordFailed = false;
        });
    }

    static TPasswordGroup *groupOf(TDiary &diary)
    {
        return qobject_cast<TPasswordGroup *>(diary.PageSetup->group(SetupPage::Slot::Password));
    }

    // Types the password twice on the setup page and presses Enter, sampling
    // what the window shows meanwhile.
    static QList<Sample> apply(TDiary &diary, const QString &password, const std::function<void()> &during = {})
    {
        diary.PageControl1->setCurrentWidget(diary.PageSetup);
        TPasswordGroup *group = groupOf(diary);
        group->PasswordEdit->setText(password);
        group->PasswordEdit1->setText(password);
        // Empty fields with the seal as it is remove the password, after a
        // question; what the pass shows is sampled once it is answered.
        auto answered = std::make_shared<bool>(true);
        if (password.isEmpty() && !diary.state().DataKey.key.isEmpty()
            && group->SealBox->isChecked() == diary.state().DataKey.sealed()) {
            *answered = false;
            whenModalShows<QMessageBox>([answered](QMessageBox *box) {
                *answered = true;
                box->button(QMessageBox::Yes)->click();
            });
        }
        QList<Sample> samples;
        QTimer sampler;
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (!*answered)
                return;
            samples.append({group->ProgressLabel->isVisible(), group->ConvertProgress->isVisible(),
                            group->ConvertProgress->value(), group->ConvertProgress->maximum(),
                            diary.PageControl1->tabBar()->isEnabled()});
            if (samples.size() == 1 && during)
                during();
        });
        sampler.start();
        QTest::keyClick(group->PasswordEdit1, Qt::Key_Return);
        sampler.stop();
        return samples;
    }

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(kToday, QTime(12, 0)));
        QVERIFY(m_app->isValid());
        m_errors.clear();
        ErrorBox::setSink([this](const QString &m) { m_errors << m; });
    }

    void cleanup()
    {
        ErrorBox::setSink({});
        m_app.reset();
    }

    void groupLayout()
    {
        auto diary = openWindow("");
        QVERIFY(diary);
        TPasswordGroup *group = groupOf(*diary);
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("變更密碼"));
        QCOMPARE(group->geometry(), QRect(16, 216, 289, 117));
        QCOMPARE(group->Label1->text(), QStringLiteral("設定密碼: "));
        QCOMPARE(group->Label2->text(), QStringLiteral("重複輸入: "));
        QCOMPARE(group->OKBtn->text(), QStringLiteral("應用"));
        QCOMPARE(group->OKBtn->toolTip(), QStringLiteral("當您按下這個按鍵，新的密碼將會被應用"));
        QCOMPARE(group->ProgressLabel->text(), QStringLiteral("轉換資料中..."));
        QCOMPARE(group->PasswordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(group->PasswordEdit1->echoMode(), QLineEdit::Password);
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        QVERIFY(!group->ProgressLabel->isVisible());
        QVERIFY(!group->ConvertProgress->isVisible());
    }

    // The fields never show the password, not even its length; a line
    // says whether one is set, and the status line what a change did.
    void editsStayEmptyAndTheStateIsTold()
    {
        writeData("日記");
        auto diary = openWindow("日記");
        QVERIFY(diary);
        TPasswordGroup *group = groupOf(*diary);
        group->PasswordEdit->setText("typed, not applied");
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        QCOMPARE(group->PasswordEdit->text(), QString());
        QCOMPARE(group->PasswordEdit1->text(), QString());
        QCOMPARE(group->PasswordState->text(), QStringLiteral("A password is set; the diary is not sealed."));

        // Apply with the fields left empty asks before it removes the
        // password; No keeps it.
        QString question;
        whenModalShows<QMessageBox>([&](QMessageBox *box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        });
        group->OKBtn->click();
        QVERIFY(question.contains(QStringLiteral("remove the password?")));
        QCOMPARE(diary->state().DataKey, keyOf("日記"));
        QCOMPARE(handle(appDir()), keyOf("日記"));

        // Ticking the box with the fields empty seals under the password in
        // force.
        group->SealBox->setChecked(true);
        apply(*diary, QString());
        QVERIFY(m_errors.isEmpty());
        QVERIFY(diary->state().DataKey.sealed());
        QVERIFY(DiaryPassword::check(appDir(), QStringLiteral("日記").toUtf8()));
        QCOMPARE(diary->Status->text(), QStringLiteral("  The diary is sealed with its password."));
        QCOMPARE(group->PasswordState->text(), QStringLiteral("A password is set; the diary is sealed."));
        QCOMPARE(group->PasswordEdit->text(), QString());
    }

    void mismatchWarnsAndChangesNothing()
    {
        writeData("old");
        const QMap<QString, QByteArray> raw = rawFiles(appDir());
        auto diary = openWindow("old");
        QVERIFY(diary);
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        TPasswordGroup *group = groupOf(*diary);
        group->PasswordEdit->setText("new");
        group->PasswordEdit1->setText("New");
        QString caption, text;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        group->OKBtn->click();
        QCOMPARE(caption, QStringLiteral("Warning"));
        QCOMPARE(text, QStringLiteral("Passwords do not match, try again"));
        QCOMPARE(diary->state().DataKey, keyOf("old"));
        QCOMPARE(rawFiles(appDir()), raw);
    }

    // First password, changed password, password removed: every file under
    // the new key, also the pages that were never opened, and the window
    // held still while it runs.
    void change_data()
    {
        QTest::addColumn<QByteArray>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("state");
        QTest::newRow("first password") << QByteArray() << QStringLiteral("secret") << "  Password set."
                                        << "A password is set; the diary is not sealed.";
        QTest::newRow("changed password") << QByteArray("secret") << QStringLiteral("新的密碼") << "  Password changed."
                                          << "A password is set; the diary is not sealed.";
        QTest::newRow("password removed") << QByteArray("secret") << QString() << "  Password removed."
                                          << "No password is set.";
    }

    void change()
    {
        QFETCH(QByteArray, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, status);
        QFETCH(QString, state);
        writeData(oldPassword);
        const QByteArray newKey = keyOf(newPassword.toUtf8());
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf(oldPassword));
        auto diary = openWindow(oldPassword);
        QVERIFY(diary);

        // A click on a tab while the pass runs reaches nothing.
        const QList<Sample> samples = apply(*diary, newPassword, [&] {
            QTabBar *tabs = diary->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        });

        QVERIFY(m_errors.isEmpty());
        QCOMPARE(diary->PageControl1->currentWidget(), diary->PageSetup);
        QCOMPARE(diary->state().DataKey, newKey);
        QCOMPARE(diary->state().PreviousKey, keyOf(oldPassword));
        QCOMPARE(handle(appDir()), newKey);
        QCOMPARE(snapshot(appDir(), newKey), before);
        QCOMPARE(leftovers(appDir()), QStringList());
        QCOMPARE(diary->Status->text(), status);
        QCOMPARE(groupOf(*diary)->PasswordState->text(), state);
        QCOMPARE(groupOf(*diary)->PasswordEdit->text(), QString());

        // The bar showed, from 0 to the end, with the tabs disabled; now it
        // is gone and the tabs work again.
        QVERIFY(samples.size() > 3);
        QCOMPARE(samples.first().value, 0);
        int last = 0;
        for (const Sample &s : samples) {
            QVERIFY(s.labelShown && s.barShown && !s.tabsEnabled);
            QVERIFY(s.value >= last);
            last = s.value;
        }
        QCOMPARE(samples.last().maximum, 11); // 8 month files, the store, the switch, the end
        TPasswordGroup *group = groupOf(*diary);
        QVERIFY(!group->ConvertProgress->isVisible() && !group->ProgressLabel->isVisible());
        QVERIFY(diary->PageControl1->tabBar()->isEnabled());
        QVERIFY(group->OKBtn->isEnabled());

        // The pages show what they held.
        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        QCOMPARE(diary->PageNotes->findChild<QTextEdit *>("Memo3")->toPlainText(), kNotes);
        diary->PageControl1->setCurrentWidget(diary->PagePasswords);
        auto *organizer = qobject_cast<TOrganizerPage *>(diary->PagePasswords);
        QCOMPARE(organizer->Memo4->toPlainText(), kToDo);
        QCOMPARE(organizer->StringGrid1->cellText(0, 1), QStringLiteral("銀行"));
        QCOMPARE(organizer->StringGrid1->cellText(2, 20), QStringLiteral("最後"));
        diary->PageControl1->setCurrentWidget(diary->PageDiary);
        QCOMPARE(diary->PageDiary->Memo1->toPlainText(), kEntryText);
        QVERIFY(m_errors.isEmpty());
    }

    // The check box: ticked, the change seals the diary; ticked on a sealed
    // diary, a new password re-wraps the data key only; cleared, it goes
    // back to the scrambled form. The pages read and write through the
    // session's keys all along.
    void sealThroughTheBox()
    {
        writeData("secret");
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf("secret"));
        auto diary = openWindow("secret");
        QVERIFY(diary);
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        TPasswordGroup *group = groupOf(*diary);
        QCOMPARE(group->SealBox->text(), QStringLiteral("加密保護（建議）"));
        QVERIFY(!group->SealBox->toolTip().isEmpty());
        QVERIFY(!group->SealBox->isChecked());

        group->SealBox->setChecked(true);
        apply(*diary, "secret");
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(diary->Status->text(), QStringLiteral("  The diary is sealed with its password."));
        QVERIFY(diary->state().DataKey.sealed());
        QVERIFY(DiaryPassword::isSealed(appDir()));
        QCOMPARE(snapshot(appDir(), diary->state().DataKey), before);
        QCOMPARE(leftovers(appDir()), QStringList());
        diary->PageControl1->setCurrentWidget(diary->PageNotes);
        QCOMPARE(diary->PageNotes->findChild<QTextEdit *>("Memo3")->toPlainText(), kNotes);
        diary->PageControl1->setCurrentWidget(diary->PageDiary);
        QCOMPARE(diary->PageDiary->Memo1->toPlainText(), kEntryText);
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        QVERIFY(group->SealBox->isChecked());

        QMap<QString, QByteArray> raw = rawFiles(appDir());
        raw.remove("calstore.dat");
        apply(*diary, "新的");
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(diary->Status->text(), QStringLiteral("  Password changed; the diary is sealed."));
        QMap<QString, QByteArray> after = rawFiles(appDir());
        after.remove("calstore.dat");
        QCOMPARE(after, raw);
        QVERIFY(!DiaryPassword::check(appDir(), "secret"));
        QVERIFY(DiaryPassword::check(appDir(), QStringLiteral("新的").toUtf8()));
        QCOMPARE(diary->state().DataKey.key, keyOf(QStringLiteral("新的").toUtf8()));

        group->SealBox->setChecked(false);
        apply(*diary, "新的");
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!diary->state().DataKey.sealed());
        QVERIFY(!DiaryPassword::isSealed(appDir()));
        QCOMPARE(handle(appDir()), keyOf(QStringLiteral("新的").toUtf8()));
        QCOMPARE(snapshot(appDir(), keyOf(QStringLiteral("新的").toUtf8())), before);
    }

    // Sealing asks before it removes the backups made so far (they hold the
    // password), and seals nothing without that; a password change of the
    // sealed diary with backups offers to rotate the data key.
    void sealingAsksAboutOldBackupsAndAChangeOffersARotation()
    {
        writeData("secret");
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf("secret"));
        const QString backups = appDir() + "Backup/";
        QDir().mkpath(backups);
        writeBytes(backups + "dayvane-20260101-120000.zip", bytesOf(SettingsFile::path(appDir())));
        auto diary = openWindow("secret");
        QVERIFY(diary);
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        TPasswordGroup *group = groupOf(*diary);
        QStringList asked;
        const auto answerWith = [&asked](QMessageBox::StandardButton button) {
            auto *timer = new QTimer;
            timer->setInterval(5);
            QObject::connect(timer, &QTimer::timeout, [timer, button, &asked] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *box = qobject_cast<QMessageBox *>(w);
                    if (box && box->isVisible()) {
                        asked << box->text();
                        timer->stop();
                        timer->deleteLater();
                        box->button(button)->click();
                        return;
                    }
                }
            });
            timer->start();
        };

        group->SealBox->setChecked(true);
        answerWith(QMessageBox::No);
        apply(*diary, "secret");
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QDir::toNativeSeparators(QDir::cleanPath(backups))), qPrintable(asked.first()));
        QVERIFY(!DiaryPassword::isSealed(appDir()));
        QVERIFY(QFile::exists(backups + "dayvane-20260101-120000.zip"));

        // The page shows the diary as it is, not sealed: the box is ticked again.
        group->SealBox->setChecked(true);
        answerWith(QMessageBox::Yes);
        apply(*diary, "secret");
        QCOMPARE(asked.size(), 2);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(DiaryPassword::isSealed(appDir()));
        QVERIFY(!QFile::exists(backups + "dayvane-20260101-120000.zip"));
        QCOMPARE(snapshot(appDir(), diary->state().DataKey), before);

        // A backup of the sealed diary, then a change that rotates the key.
        const QString oldCopy = m_app->path() + "old-copy/";
        QDir().mkpath(oldCopy);
        QFile::copy(SettingsFile::path(appDir()), SettingsFile::path(oldCopy));
        writeBytes(backups + "dayvane-20260102-120000.zip", bytesOf(SettingsFile::path(appDir())));
        const std::shared_ptr<const SealKey> oldDataKey = diary->state().DataKey.seal;
        answerWith(QMessageBox::Yes);
        apply(*diary, "新的");
        QCOMPARE(asked.size(), 3);
        QVERIFY(m_errors.isEmpty());
        QVERIFY(diary->state().DataKey.sealed());
        QVERIFY(diary->state().DataKey.seal != oldDataKey);
        QCOMPARE(snapshot(appDir(), diary->state().DataKey), before);
        const std::optional<DataKeys> fromCopy = DiaryPassword::check(oldCopy, "secret");
        QVERIFY(fromCopy);
        QVERIFY_THROWS_EXCEPTION(DayvaneError, snapshot(appDir(), *fromCopy));
    }

    void samePasswordDoesNothing()
    {
        writeData("same");
        const QMap<QString, QByteArray> raw = rawFiles(appDir());
        auto diary = openWindow("same");
        QVERIFY(diary);
        const QList<Sample> samples = apply(*diary, "same");
        QVERIFY(std::none_of(samples.cbegin(), samples.cend(), [](const Sample &s) { return s.barShown; }));
        QCOMPARE(rawFiles(appDir()), raw);
        QCOMPARE(diary->state().DataKey, keyOf("same"));
        QCOMPARE(diary->Status->text(), QStringLiteral("  The password is unchanged."));
    }

    void secondChangeInTheSameRun()
    {
        writeData("one");
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf("one"));
        auto diary = openWindow("one");
        QVERIFY(diary);
        // The grid is loaded before the first change, the notes after it.
        diary->PageControl1->setCurrentWidget(diary->PagePasswords);
        apply(*diary, "two");
        const QList<Sample> second = apply(*diary, "three");
        QVERIFY(!second.isEmpty());
        QCOMPARE(second.first().value, 0);
        QVERIFY(second.first().barShown);
        QCOMPARE(diary->state().DataKey, keyOf("three"));
        QCOMPARE(snapshot(appDir(), keyOf("three")), before);
        QCOMPARE(leftovers(appDir()), QStringList());

        // Grid edits after the changes go to the file under the new key.
        diary->PageControl1->setCurrentWidget(diary->PagePasswords);
        auto *organizer = qobject_cast<TOrganizerPage *>(diary->PagePasswords);
        organizer->StringGrid1SetEditText(1, 7, "later");
        QCOMPARE(OrganizerStore(dataDir(appDir()), keyOf("three")).cell(1, 7), QStringLiteral("later"));
        QVERIFY(m_errors.isEmpty());
    }

    void fileThatDoesNotOpenIsNamed()
    {
        writeData("old");
        QFile::remove(MonthFiles::fileName(dataDir(appDir()), 1, 1995));
        writeMonth(appDir(), 1, 1995, keyOf("other"), {3});
        const QMap<QString, QByteArray> raw = rawFiles(appDir());
        auto diary = openWindow("old");
        QVERIFY(diary);
        apply(*diary, "new");
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains("DIARY011995.DAT"), qPrintable(m_errors.first()));
        QVERIFY2(m_errors.first().contains("The password was not changed."), qPrintable(m_errors.first()));
        QCOMPARE(diary->state().DataKey, keyOf("old"));
        QCOMPARE(rawFiles(appDir()), raw);
        TPasswordGroup *group = groupOf(*diary);
        QVERIFY(!group->ConvertProgress->isVisible());
        QVERIFY(diary->PageControl1->tabBar()->isEnabled());
    }

    // A Find and a report build read the data files with the key they started
    // with and let the window run meanwhile: the password cannot be changed
    // under them, and they end with what they found.
    void noChangeWhileASearchRuns_data()
    {
        QTest::addColumn<bool>("report");
        QTest::newRow("Find") << false;
        QTest::newRow("report") << true;
    }

    void noChangeWhileASearchRuns()
    {
        QFETCH(bool, report);
        writeData("old");
        auto diary = openWindow("old");
        QVERIFY(diary);
        auto *find = qobject_cast<FindPage *>(diary->PageFind);
        auto *reportPage = qobject_cast<ReportPage *>(diary->PageReport);
        QVERIFY(find && reportPage);
        diary->PageControl1->setCurrentWidget(report ? diary->PageReport : diary->PageFind);
        const QDate first(1995, 1, 1);
        (report ? reportPage->FromDate : find->FindFromDate)->setDate(first);
        (report ? reportPage->ToDate : find->FindToDate)->setDate(kToday);
        find->Phrase->setText(kEntryText);
        bool applied = false;
        QTimer::singleShot(0, diary.get(), [&] {
            apply(*diary, "new");
            applied = true;
        });
        QTest::mouseClick(report ? reportPage->Button10 : find->FindBtn, Qt::LeftButton);
        QVERIFY(applied);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(diary->state().DataKey, keyOf("old"));
        QCOMPARE(handle(appDir()), keyOf("old"));
        if (report)
            QVERIFY(reportPage->ReportView->toPlainText().contains(kEntryText));
        else
            QCOMPARE(find->FndEdit->toPlainText(), kEntryText);

        // Once it is through, the change goes ahead.
        apply(*diary, "new");
        QCOMPARE(diary->state().DataKey, keyOf("new"));
        QVERIFY(m_errors.isEmpty());
    }

    // Closing the window while the pass runs waits for its end.
    void closeWaitsForThePass()
    {
        writeData("old");
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf("old"));
        auto diary = openWindow("old");
        QVERIFY(diary);
        bool stillOpen = true;
        QTimer watcher;
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, [&] { stillOpen = stillOpen && diary->isVisible(); });
        bool boxAnswered = false;
        const QList<Sample> samples = apply(*diary, "new", [&] {
            QVERIFY(!diary->close());
            watcher.start();
            // Another window, such as a message box, still takes its keys.
            QTimer::singleShot(0, [&] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box);
                QTest::keyClick(box, Qt::Key_Return);
            });
            QMessageBox box(QMessageBox::Information, "box", "text", QMessageBox::Ok);
            boxAnswered = box.exec() == QMessageBox::Ok;
        });
        QVERIFY(boxAnswered);
        watcher.stop();
        QVERIFY(samples.size() > 3);
        QVERIFY(stillOpen);
        QCOMPARE(handle(appDir()), keyOf("new"));
        QTRY_VERIFY(!diary->isVisible()); // closed once the pass was through
        QCOMPARE(snapshot(appDir(), keyOf("new")), before);
    }

    // Through the real entry routine: set a password on the setup page,
    // start again and type it, read an old entry; a wrong password ends the
    // program; removing the password again means no question at the start.
    void fullRound()
    {
        writeData("");
        const QString password = QStringLiteral("日記密碼");
        EntryHooks first;
        first.beforeGate = [](TPasswdDlg &) { QFAIL("no password is stored yet"); };
        first.windowShown = [&](TDiary &diary) {
            apply(diary, password);
            diary.close();
        };
        QCOMPARE(runDayvane({}, first), 0);
        QCOMPARE(handle(appDir()), keyOf(password.toUtf8()));

        bool asked = false;
        QString entry, notes;
        EntryHooks second;
        second.beforeGate = [&](TPasswdDlg &dialog) {
            asked = true;
            dialog.PasswordStartup->setText(password);
            QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return);
        };
        second.windowShown = [&](TDiary &diary) {
            CloseOnExit closer{diary};
            QCoreApplication::processEvents();
            entry = diary.PageDiary->Memo1->toPlainText();
            diary.PageControl1->setCurrentWidget(diary.PageNotes);
            notes = diary.PageNotes->findChild<QTextEdit *>("Memo3")->toPlainText();
            apply(diary, QString()); // and the password goes again
            diary.close();
        };
        QCOMPARE(runDayvane({}, second), 0);
        QVERIFY(asked);
        QCOMPARE(entry, kEntryText);
        QCOMPARE(notes, kNotes);
        QVERIFY(m_errors.isEmpty());

        EntryHooks third;
        third.beforeGate = [](TPasswdDlg &) { QFAIL("the password was removed"); };
        third.windowShown = [&](TDiary &diary) {
            CloseOnExit closer{diary};
            QCoreApplication::processEvents();
            entry = diary.PageDiary->Memo1->toPlainText();
            diary.close();
        };
        QCOMPARE(runDayvane({}, third), 0);
        QCOMPARE(entry, kEntryText);
        QCOMPARE(handle(appDir()), QByteArray());
        QVERIFY(bytesOf(MonthFiles::fileName(dataDir(appDir()), 6, 2026)).contains("Journal")); // unscrambled

        // And once more with a password, answered wrongly.
        EntryHooks fourth;
        fourth.windowShown = [&](TDiary &diary) {
            apply(diary, "x");
            diary.close();
        };
        QCOMPARE(runDayvane({}, fourth), 0);
        EntryHooks wrong;
        wrong.beforeGate = [](TPasswdDlg &dialog) {
            for (int i = 0; i < TPasswdDlg::kMaxTries; ++i) {
                dialog.PasswordStartup->setText("y");
                QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return);
            }
        };
        wrong.windowShown = [](TDiary &) { QFAIL("shown after a wrong password"); };
        QCOMPARE(runDayvane({}, wrong), 1);
    }

    // A change killed before or after its point of no return: the next start
    // asks for the password "Handle" holds, finishes or undoes the change,
    // says so on the status line, and the entry opens.
    void startFinishesAnInterruptedChange_data()
    {
        QTest::addColumn<bool>("afterHandle");
        QTest::addColumn<QString>("status");
        QTest::newRow("killed before the new key was stored") << false << QStringLiteral("  密碼變更已取消");
        QTest::newRow("killed after the new key was stored") << true << QStringLiteral("  密碼變更已完成");
    }

    void startFinishesAnInterruptedChange()
    {
        QFETCH(bool, afterHandle);
        QFETCH(QString, status);
        // The step right after "Handle" changed, found on a copy.
        int handleStep = 0;
        {
            QTemporaryDir copy;
            const QString copyDir = copy.path() + '/';
            writeSample(copyDir, keyOf("old"));
            MonthFile(dataDir(copyDir), 6, 2026, keyOf("old")).writeEntry(15, rtfOf(kEntryText), 2, 5);
            DataRekey counting(copyDir);
            counting.onCheckpoint = [&](int n) {
                if (!handleStep && handle(copyDir) == keyOf("new"))
                    handleStep = n;
            };
            counting.run(keyOf("old"), keyOf("new"));
        }
        QVERIFY(handleStep > 2);

        writeData("old");
        const QMap<QString, QByteArray> before = snapshot(appDir(), keyOf("old"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DAYVANE_REKEY_STOP_AFTER", QString::number(afterHandle ? handleStep + 1 : handleStep - 1));
        tool.setProcessEnvironment(env);
        tool.start(DAYVANE_BIN_DIR "/dayvane-records", {"rekey", appDir(), "--old", "old", "--new", "new"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QVERIFY(DataRekey(appDir()).pending());
        const QByteArray asked = afterHandle ? "new" : "old";
        QCOMPARE(handle(appDir()), keyOf(asked));

        QString shownStatus, entry;
        EntryHooks hooks;
        hooks.beforeGate = [&](TPasswdDlg &dialog) {
            dialog.PasswordStartup->setText(QString::fromUtf8(asked));
            QTest::keyClick(dialog.PasswordStartup, Qt::Key_Return);
        };
        hooks.windowShown = [&](TDiary &diary) {
            CloseOnExit closer{diary};
            // Shown at once, and again once the first activation has loaded
            // the day, which writes its date.
            QTRY_VERIFY(!diary.state().FirstActivation);
            QTRY_COMPARE(diary.Status->text(), status);
            shownStatus = diary.Status->text();
            entry = diary.PageDiary->Memo1->toPlainText();
            diary.close();
        };
        QCOMPARE(runDayvane({}, hooks), 0);
        QCOMPARE(shownStatus, status);
        QCOMPARE(entry, kEntryText);
        QVERIFY(!DataRekey(appDir()).pending());
        QCOMPARE(snapshot(appDir(), keyOf(asked)), before);
        QCOMPARE(leftovers(appDir()), QStringList());
        QVERIFY(m_errors.isEmpty());
    }
};

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    PasswordChangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "passwordchange_test.moc"
