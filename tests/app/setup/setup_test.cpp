// The setup page's options and special-days groups, the start-with-session
// entry, the reminder dialog and button, and the start-up sayings: driven
// through their widgets and through the main window, against scratch
// application, registry and configuration directories. Message boxes and the
// error box are captured; modal dialogs are answered from the test.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "core/DateText.h"
#include "core/DiagLog.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "app/diary/DiaryPage.h"
#include "app/diary/StringsCalendar.h"
#include "app/page/ErrorBox.h"
#include "app/page/PlainMessage.h"
#include "app/setup/Notify.h"
#include "app/setup/OptionsGroup.h"
#include "app/setup/SayingBox.h"
#include "core/setup/Sayings.h"
#include "core/setup/SchedulerJobs.h"
#include "app/setup/SetupPage.h"
#include "app/setup/SpecialDaysGroup.h"
#include "app/shell/MainWindow.h"
#include "backup/Backup.h"
#include "platform/AppDir.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/xdg/AutostartEntry.h"
#include "recordstore/DataFile.h"
#include "tests/app/MainWindowFixture.h"

using namespace SettingsKeys;

namespace {

// One captured plain message, as the PlainMessage sink gets it. The defaulted equality lets lists
// of messages be compared with QCOMPARE.
struct Shown {
    QString caption;
    QString text;
    bool operator==(const Shown &) const = default;
};

// The options as boxes: Inspiration, HitliteDate, BackupOnStartup,
// ShowAtStartup, TrayOnClose.
using Ticks = QList<bool>;

// The fixed order used by Ticks, tick and the key list in optionsRoundTrip.
QList<QCheckBox *> boxes(const OptionsGroup &group)
{
    return {group.Inspiration, group.HitliteDate, group.BackupOnStartup, group.ShowAtStartup, group.TrayOnClose};
}

Ticks ticks(const OptionsGroup &group)
{
    Ticks result;
    for (const QCheckBox *box : boxes(group))
        result << box->isChecked();
    return result;
}

// The values list must have at least one entry per box: five.
void tick(OptionsGroup &group, const Ticks &values)
{
    const QList<QCheckBox *> all = boxes(group);
    for (int i = 0; i < all.size(); ++i)
        all[i]->setChecked(values[i]);
}

// Runs action inside the dialog's modal loop.
void whenShown(QDialog &dialog, std::function<void()> action)
{
    // exec() blocks the test, so a heap timer polls every 5 ms from inside the dialog's modal
    // loop. The action runs only once the dialog is visible and is the active modal widget. The
    // timer is stopped and deleted before the action so it fires once, even if the action closes
    // the dialog. The dialog is captured by reference and must outlive the timer.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, action] {
        if (!dialog.isVisible() || QApplication::activeModalWidget() != &dialog)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so checks on a missing file compare
    // against empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Autostart entries kept in memory, starts counted: nothing is started.
struct FakeSession {
    // Each callback captures this, so a FakeSession must outlive any scheduler built from its
    // environment. writeEntry only records the name. removeEntry reports true only if the name was
    // there. startProgram counts the call and reports success without starting anything.
    QStringList entries;
    int starts = 0;
    ReminderScheduler::Environment environment()
    {
        ReminderScheduler::Environment env;
        env.entryExists = [this](const QString &name) { return entries.contains(name); };
        env.writeEntry = [this](const QString &name, const QString &, const QString &, const QString &) {
            entries << name;
        };
        env.removeEntry = [this](const QString &name) { return entries.removeAll(name) > 0; };
        env.startProgram = [this](const QString &, const QString &) {
            ++starts;
            return true;
        };
        return env;
    }
};

} // namespace

class SetupTest : public QObject {
    Q_OBJECT

private:
    // All three directories are made anew in init. Replacing a QTemporaryDir removes the previous
    // test's directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_registry;
    // Filled by the message and error sinks installed in init, instead of boxes being shown.
    QList<Shown> m_messages;
    QStringList m_errors;
    AppState m_state;

    // Ends with a slash, because the other paths are built by appending file names to it.
    QString appDir() const { return m_dir->path() + QLatin1Char('/'); }
    // The autostart entry lies under XDG_CONFIG_HOME, which init points at the m_config directory.
    QString startupEntry() const { return m_config->path() + QStringLiteral("/autostart/Dayvane Pro.desktop"); }

    // Each call opens the settings file again and so reads what is on disk at that moment.
    qint32 stored(const IntKey &key)
    {
        SettingsFile settings(appDir());
        return settings.read(key);
    }
    // Asks the data file whether the key is present. This tells an absent key from one stored as
    // zero.
    bool isStored(const IntKey &key)
    {
        TDataFile file(SettingsFile::path(appDir()));
        return file.ValueExists(QLatin1String(key.section), QLatin1String(key.ident));
    }
    void store(const IntKey &key, qint32 value)
    {
        SettingsFile settings(appDir());
        settings.write(key, value);
    }
    // The sayings file is truncated, so each call replaces the whole file.
    void writeSayings(const QByteArray &text)
    {
        QFile file(Sayings::filePath(appDir()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // One start of the saying step as the main window's creation runs it.
    void startOnce()
    {
        // AdvanceSayingCounter returns 0 when sayings are off. Otherwise it returns the number of
        // the saying to show, which ShowSaying then displays. The settings object is closed before
        // the saying is shown.
        int n = 0;
        {
            SettingsFile settings(appDir());
            n = Sayings::AdvanceSayingCounter(settings, appDir());
        }
        if (n > 0)
            ShowSaying(appDir(), n);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<QTemporaryDir>();
        m_registry = std::make_unique<QTemporaryDir>();
        qputenv("DAYVANE_DIR", QFile::encodeName(m_dir->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        qputenv("DAYVANE_REGISTRY_DIR", QFile::encodeName(m_registry->path()));
        Registry::dropCache();
        Clock::setFixedForTests(QDateTime(QDate(2001, 3, 5), QTime(9, 0)));
        m_messages.clear();
        m_errors.clear();
        PlainMessage::setSink([this](const QString &caption, const QString &text) {
            m_messages.append({caption, text});
        });
        ErrorBox::setSink([this](const QString &message) { m_errors << message; });
        m_state = AppState();
        m_state.AppDir = appDir();
        m_state.AppExeName = QStringLiteral("/opt/Dayvane Pro/bin/dayvane");
    }

    void cleanup()
    {
        PlainMessage::setSink({});
        ErrorBox::setSink({});
        Clock::setFixedForTests(QDateTime());
        StopLogForTests();
        Registry::dropCache();
    }

    // ------------------------------------------------------------ options

    void optionsGroupControls()
    {
        // The boxes sit in one column at x 16, 20 pixels apart: box i is at y 20 + 20i, so the
        // fifth is at y 100. Only TrayOnClose has no tooltip.
        OptionsGroup group(m_state, {});
        QCOMPARE(group.objectName(), QStringLiteral("GroupBox3"));
        QCOMPARE(group.title(), QStringLiteral("選項"));
        const QStringList names{"Inspiration", "HitliteDate", "BackupOnStartup", "ShowAtStartup", "TrayOnClose"};
        const QStringList captions{"啟動時顯示片語訊息", "當表格組織被填滿時強調", "在啟動時備份",
                                   "於啟動顯示 Dayvane 日記本", "當關閉時縮小到工具列"};
        const QStringList hints{"如果您要勾選，當這項程式開始時將會跳出片語訊息", "包含在日記項目所強調顯示黃色的日子",
                                "當這項程式開始執行時，備份目前的資訊", "於開始程式集啟動內放置 Dayvane 日記本", ""};
        const QList<QCheckBox *> all = boxes(group);
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i]->objectName(), names[i]);
            QCOMPARE(all[i]->text(), captions[i]);
            QCOMPARE(all[i]->toolTip(), hints[i]);
            QCOMPARE(all[i]->pos(), QPoint(16, 20 + 20 * i));
            QVERIFY(all[i]->isEnabled());
        }
    }

    void optionsRoundTrip_data()
    {
        QTest::addColumn<Ticks>("chosen");
        QTest::newRow("all clear") << Ticks{false, false, false, false, false};
        QTest::newRow("all ticked") << Ticks{true, true, true, true, true};
        QTest::newRow("stored-only boxes") << Ticks{false, true, true, false, true};
        QTest::newRow("sayings and start-up") << Ticks{true, false, false, true, false};
    }

    // The first group is destroyed before the stored values are read. Each box maps to its key in
    // the same order, and is stored as 1 when ticked and 0 when clear. A second group loaded
    // afterwards must show the same ticks.
    void optionsRoundTrip()
    {
        QFETCH(Ticks, chosen);
        {
            OptionsGroup group(m_state, {});
            group.loadGroup();
            // Without a settings file only the highlighting is on.
            QCOMPARE(ticks(group), (Ticks{false, true, false, false, false}));
            tick(group, chosen);
            group.saveGroup();
        }
        const IntKey keys[] = {Inspire, HitliteDate, BackupOnStartup, ShowAtStartup, TrayOnClose};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(stored(keys[i]), chosen[i] ? 1 : 0);

        OptionsGroup again(m_state, {});
        again.loadGroup();
        QCOMPARE(ticks(again), chosen);
        QVERIFY(m_errors.isEmpty());
    }

    // A change is stored when it is made, so a backup made before the page
    // is left has it; it is applied (autostart entry, highlighting) only
    // when the page is left. Entering the page stores nothing.
    void eachOptionIsStoredWhenItChanges()
    {
        // The callback records what the group applies when the page is left. Each change is
        // written at once, the language choice included. Nothing is applied and no autostart entry
        // is made until saveGroup. The single true applied there is the highlighting, which is on
        // by default.
        QList<bool> applied;
        OptionsGroup group(m_state, [&](bool on) { applied << on; });
        group.loadGroup();
        QVERIFY(!isStored(TrayOnClose));

        group.TrayOnClose->setChecked(true);
        QCOMPARE(stored(TrayOnClose), 1);
        group.BackupOnStartup->setChecked(true);
        QCOMPARE(stored(BackupOnStartup), 1);
        group.ShowAtStartup->setChecked(true);
        QCOMPARE(stored(ShowAtStartup), 1);
        group.InterfaceLanguage->setCurrentIndex(group.InterfaceLanguage->findData(QStringLiteral("en")));
        {
            SettingsFile settings(appDir());
            QCOMPARE(Language::stored(settings), std::optional<UiLanguage>(UiLanguage::English));
        }
        QVERIFY(applied.isEmpty());
        QVERIFY(!QFile::exists(startupEntry()));

        group.saveGroup();
        QCOMPARE(applied, QList<bool>{true});
        QVERIFY(QFile::exists(startupEntry()));
        QVERIFY(m_errors.isEmpty());
    }

    void storedValuesOtherThanOneTick()
    {
        // Any nonzero stored value ticks its box: 5 and -1 tick, 0 leaves the box clear. Saving
        // then writes 1 for each ticked box.
        store(Inspire, 5);
        store(BackupOnStartup, -1);
        store(HitliteDate, 0);
        OptionsGroup group(m_state, {});
        group.loadGroup();
        QCOMPARE(ticks(group), (Ticks{true, false, true, false, false}));
        group.saveGroup();
        // A ticked box sets the saying counter back to 1.
        QCOMPARE(stored(Inspire), 1);
        QCOMPARE(stored(BackupOnStartup), 1);
    }

    void highlightSavedAndApplied_data()
    {
        QTest::addColumn<bool>("inspiration");
        QTest::addColumn<bool>("hilite");
        QTest::newRow("cleared, sayings off") << false << false;
        QTest::newRow("cleared, sayings on") << true << false;
        QTest::newRow("ticked, sayings off") << false << true;
        QTest::newRow("ticked, sayings on") << true << true;
    }

    void highlightSavedAndApplied()
    {
        QFETCH(bool, inspiration);
        QFETCH(bool, hilite);
        // Because the stored value is the opposite of the choice, both loading and saving must
        // take effect for the checks to pass. The applied list gets exactly the chosen
        // highlighting once, on save, whether sayings are on or off.
        store(HitliteDate, hilite ? 0 : 1); // the opposite of what is chosen
        QList<bool> applied;
        OptionsGroup group(m_state, [&](bool on) { applied << on; });
        group.loadGroup();
        QVERIFY(applied.isEmpty()); // entering the page changes nothing
        group.Inspiration->setChecked(inspiration);
        group.HitliteDate->setChecked(hilite);
        group.saveGroup();
        QCOMPARE(stored(HitliteDate), hilite ? 1 : 0);
        QCOMPARE(applied, QList<bool>{hilite});
        group.loadGroup();
        QCOMPARE(group.HitliteDate->isChecked(), hilite);
    }

    void startupEntryMadeAndRemoved()
    {
        OptionsGroup group(m_state, {});
        group.loadGroup();
        group.saveGroup();
        QVERIFY(!QFile::exists(startupEntry())); // never made: nothing to remove, no error

        group.ShowAtStartup->setChecked(true);
        group.saveGroup();
        // The desktop entry is read back line by line: its name, the Exec line, and no Path line.
        const QStringList lines = QString::fromUtf8(readAll(startupEntry())).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Name=Dayvane Pro")));
        // The path has blanks, so Exec quotes it.
        QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/Dayvane Pro/bin/dayvane\"")));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Path=")));

        // Made anew at every save: it follows the program that runs now.
        m_state.AppExeName = QStringLiteral("/usr/bin/dayvane");
        group.saveGroup();
        // The new path has no blank, so Exec is written without quotes.
        QVERIFY(readAll(startupEntry()).contains("Exec=/usr/bin/dayvane\n"));

        group.ShowAtStartup->setChecked(false);
        group.saveGroup();
        QVERIFY(!QFile::exists(startupEntry()));
        QVERIFY(m_errors.isEmpty());
    }

    void startupEntryFailureIsReported()
    {
        // A file where the autostart folder should be: the entry cannot be written.
        QFile blocker(m_config->path() + QStringLiteral("/autostart"));
        // A plain file named autostart makes the folder impossible to create, so writing the entry
        // fails. The single error names the option's caption and the autostart path. The other
        // options are still stored, and the highlighting is still applied.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QList<bool> applied;
        OptionsGroup group(m_state, [&](bool on) { applied << on; });
        group.loadGroup();
        group.ShowAtStartup->setChecked(true);
        group.HitliteDate->setChecked(false);
        group.saveGroup();

        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors[0].contains(QStringLiteral("於啟動顯示 Dayvane 日記本")));
        QVERIFY(m_errors[0].contains(QStringLiteral("autostart")));
        // The rest of the save is done.
        QCOMPARE(stored(ShowAtStartup), 1);
        QCOMPARE(stored(HitliteDate), 0);
        QCOMPARE(applied, QList<bool>{false});
    }

    void specialDaysGroupControls()
    {
        SpecialDaysGroup group(m_state, {});
        QCOMPARE(group.objectName(), QStringLiteral("GroupBox4"));
        QCOMPARE(group.title(), QStringLiteral("紀念日"));
        QCOMPARE(group.Label13->text(), QStringLiteral("描述:"));
        QCOMPARE(group.Edit1->toolTip(), QStringLiteral("描述這個紀念日"));
        QCOMPARE(group.DateTimePicker1->toolTip(), QStringLiteral("選擇屬於紀念日的日期"));
        QCOMPARE(group.SpecialDaysList->toolTip(), QStringLiteral("紀念日清單"));
        QCOMPARE(group.AddSDBtn->text(), QStringLiteral("增加"));
        QCOMPARE(group.AddSDBtn->toolTip(), QStringLiteral("增加紀念日的定義"));
        QCOMPARE(group.DeleteSDBtn->text(), QStringLiteral("刪除"));
        QCOMPARE(group.DeleteSDBtn->toolTip(), QStringLiteral("移除所選取的紀念日"));
        QVERIFY(group.AddSDBtn->isEnabled());
        // Delete starts disabled because no list item is selected yet.
        QVERIFY(!group.DeleteSDBtn->isEnabled()); // nothing selected
    }

    void specialDaysStoredShownAndDeleted()
    {
        // The list rows as displayed. The add helper fills the date and text and clicks Add, as a
        // user would.
        auto listed = [](const SpecialDaysGroup &group) {
            QStringList texts;
            for (int i = 0; i < group.SpecialDaysList->count(); ++i)
                texts << group.SpecialDaysList->item(i)->text();
            return texts;
        };
        auto add = [](SpecialDaysGroup &group, const QDate &date, const QString &text) {
            group.DateTimePicker1->setDate(date);
            group.Edit1->setText(text);
            group.AddSDBtn->click();
        };
        {
            // The window is started only as far as the Created step, with the setup page made
            // current before any day is added.
            const auto diary = startMainWindow({QStringLiteral("03052001")}, StartStep::Created);
            auto *group = qobject_cast<SpecialDaysGroup *>(diary->PageSetup->group(SetupPage::Slot::SpecialDays));
            diary->PageControl1->setCurrentWidget(diary->PageSetup);
            // A description of blanks is refused with one message, and no SpecialDays section is
            // written.
            add(*group, QDate(2001, 3, 5), QStringLiteral("   "));
            QCOMPARE(m_messages.size(), 1); // refused, nothing stored
            QVERIFY(!TDataFile(SettingsFile::path(appDir())).SectionExists(QStringLiteral("SpecialDays")));
            add(*group, QDate(1990, 12, 24), QStringLiteral("Eve"));
            add(*group, QDate(2001, 3, 5), QStringLiteral("生日"));
            add(*group, QDate(1970, 3, 5), QStringLiteral("Anniversary"));
            add(*group, QDate(2001, 1, 31), QStringLiteral("Deadline"));
            // Rows are sorted by month and day, then by text. The year is ignored, so 1970 and
            // 2001 both give 03/05, and Deadline comes first although it was added last. The
            // calendar joins a day's texts with "; " in the same order.
            QCOMPARE(listed(*group), (QStringList{"01/31 Deadline", "03/05 Anniversary", "03/05 生日", "12/24 Eve"}));
            QVERIFY(group->Edit1->text().isEmpty());
            // The calendar shows it at once; the status line names it.
            QCOMPARE(diary->PageDiary->Cal->specialDay(5), QStringLiteral("Anniversary; 生日"));
            QVERIFY(diary->Status->text().endsWith(QStringLiteral("Anniversary; 生日")));
            QVERIFY(diary->close());
        }
        // After a restart, in another year.
        const auto diary = startMainWindow({QStringLiteral("03052007")});
        QVERIFY(diary);
        TStringsCalendar *cal = diary->PageDiary->Cal;
        QCOMPARE(cal->specialDay(5), QStringLiteral("Anniversary; 生日"));
        QCOMPARE(cal->specialDay(6), QString());
        QVERIFY(diary->Status->text().contains(QStringLiteral("生日")));
        // The mark: a red corner at the cell's top right, on the selected
        // cell too, and none on a plain day.
        const QImage shot = cal->grab().toImage();
        // Takes the pixel 2 in from a day cell's top-right corner of the grabbed calendar.
        auto corner = [&](int day) {
            const QRect r = cal->dayRect(day);
            return shot.pixelColor(r.right() - 2, r.top() + 2);
        };
        QCOMPARE(corner(5), QColor(0xD0, 0x20, 0x20));
        QVERIFY(corner(6) != QColor(0xD0, 0x20, 0x20));
        // A tooltip event at the cell's centre shows the day's texts. Moving to the 6th takes the
        // name off the status line.
        QHelpEvent help(QEvent::ToolTip, cal->dayRect(5).center(), cal->mapToGlobal(cal->dayRect(5).center()));
        QCoreApplication::sendEvent(cal, &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Anniversary; 生日"));
        diary->PageDiary->CalDateChange(QDate(2007, 3, 6));
        QVERIFY(!diary->Status->text().contains(QStringLiteral("生日")));

        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        auto *group = qobject_cast<SpecialDaysGroup *>(diary->PageSetup->group(SetupPage::Slot::SpecialDays));
        QCOMPARE(group->SpecialDaysList->count(), 4);
        // Row 2 of the sorted list is 03/05 生日. Deleting it updates the list, the calendar and the
        // stored set at once.
        group->SpecialDaysList->setCurrentRow(2); // 03/05 生日
        QVERIFY(group->DeleteSDBtn->isEnabled());
        group->DeleteSDBtn->click();
        QCOMPARE(listed(*group), (QStringList{"01/31 Deadline", "03/05 Anniversary", "12/24 Eve"}));
        QCOMPARE(cal->specialDay(5), QStringLiteral("Anniversary"));
        SettingsFile settings(appDir());
        QCOMPARE(SpecialDays::load(settings).size(), 3);
    }

    void setupPageInTheMainWindow()
    {
        const auto diary = startMainWindow({}, StartStep::Created);
        // The options group and the special-days group sit at fixed places on the setup page.
        QVERIFY(diary->PageDiary->hiliteCell());
        auto *options = qobject_cast<OptionsGroup *>(diary->PageSetup->group(SetupPage::Slot::Options));
        QVERIFY(options);
        QCOMPARE(options->geometry(), QRect(16, 16, 289, 193));
        auto *specialDays = qobject_cast<SpecialDaysGroup *>(diary->PageSetup->group(SetupPage::Slot::SpecialDays));
        QVERIFY(specialDays);
        QCOMPARE(specialDays->geometry(), QRect(312, 16, 321, 129));
        QVERIFY(diary->PageSetup->BackupNow->isEnabled());

        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        QVERIFY(options->HitliteDate->isChecked());
        options->HitliteDate->setChecked(false);
        // Unticking the highlighting changes nothing until the diary page is shown again. Leaving
        // the setup page both applies and stores it.
        QVERIFY(diary->PageDiary->hiliteCell()); // not before the page is left
        diary->PageControl1->setCurrentWidget(diary->PageDiary);
        QVERIFY(!diary->PageDiary->hiliteCell());
        QCOMPARE(stored(HitliteDate), 0);

        // Closing the window on the setup page stores the options too.
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        options->HitliteDate->setChecked(true);
        options->TrayOnClose->setChecked(true);
        QVERIFY(diary->close());
        QCOMPARE(stored(HitliteDate), 1);
        QCOMPARE(stored(TrayOnClose), 1);
    }

    // ------------------------------------------------------------ backups

    void restoreReloadsThePages()
    {
        // A backup is made from the setup page, and the status line names the archive with native
        // separators.
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        diary->PageDiary->Memo1->setPlainText(QStringLiteral("kept in the backup"));
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        diary->PageSetup->BackupNow->click();
        QCOMPARE(m_errors, QStringList());
        const QString folder = appDir() + QStringLiteral("Backup/");
        const QList<Backup::Archive> made = Backup::list(folder);
        QCOMPARE(made.size(), 1);
        QVERIFY(diary->Status->text().contains(QDir::toNativeSeparators(made[0].path)));

        // Typed after the backup, and an option ticked on the open setup page.
        diary->PageControl1->setCurrentWidget(diary->PageDiary);
        diary->PageDiary->Memo1->setPlainText(QStringLiteral("typed later"));
        diary->PageControl1->setCurrentWidget(diary->PageSetup);
        auto *options = qobject_cast<OptionsGroup *>(diary->PageSetup->group(SetupPage::Slot::Options));
        options->TrayOnClose->setChecked(true);
        // The clock moves on five minutes, so the backup that the restore makes first is timed
        // after the first one.
        Clock::setFixedForTests(QDateTime(QDate(2001, 3, 5), QTime(9, 5)));
        QVERIFY(diary->PageSetup->restoreFrom(made[0].path));
        QCOMPARE(m_errors, QStringList());
        // After the restore, the diary shows the backed-up text, and the open options page shows
        // the restored options, not the box ticked before. The close then stores the restored
        // value, and a restart shows the backed-up text.
        QCOMPARE(diary->PageDiary->Memo1->toPlainText(), QStringLiteral("kept in the backup"));
        QVERIFY(!options->TrayOnClose->isChecked()); // the page shows the restored options
        QCOMPARE(Backup::list(folder).size(), 2);    // the state before, backed up first
        QVERIFY(diary->close());
        QCOMPARE(stored(TrayOnClose), 0);

        const auto again = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(again);
        QCOMPARE(again->PageDiary->Memo1->toPlainText(), QStringLiteral("kept in the backup"));
    }

    void restoreOfAnotherPasswordEndsWithoutWriting()
    {
        const auto diary = startMainWindow({}, StartStep::Created);
        diary->PageSetup->BackupNow->click();
        const QString archive = Backup::list(appDir() + QStringLiteral("Backup/")).at(0).path;
        {
            SettingsFile settings(appDir());
            // A password set after the backup makes the archive belong to another password. The
            // restore reports this in one message, and the close afterwards leaves the settings
            // file exactly as the restore left it.
            settings.write(Handle, QByteArray("a password set later"));
        }
        QVERIFY(diary->PageSetup->restoreFrom(archive));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].text.contains(QStringLiteral("another password")));
        const QByteArray restored = readAll(SettingsFile::path(appDir()));
        QVERIFY(diary->close());
        QCOMPARE(readAll(SettingsFile::path(appDir())), restored); // no window place written over it
    }

    void damagedBackupIsRefusedOnThePage()
    {
        const auto diary = startMainWindow({}, StartStep::Created);
        const QString bad = appDir() + QStringLiteral("bad.zip");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an archive");
        file.close();
        // A file that is not an archive is refused with one error, and no backup of the current
        // state is made.
        QVERIFY(!diary->PageSetup->restoreFrom(bad));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(Backup::list(appDir() + QStringLiteral("Backup/")).isEmpty());
    }

    // ------------------------------------------------------------ closing to the tray

    void closeToTheTray_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("trayPresent");
        QTest::addColumn<bool>("hides");
        QTest::newRow("ticked, tray") << true << true << true;
        QTest::newRow("ticked, no tray") << true << false << false;
        QTest::newRow("clear, tray") << false << true << false;
    }

    void closeToTheTray()
    {
        QFETCH(bool, option);
        QFETCH(bool, trayPresent);
        QFETCH(bool, hides);
        // The tray probe is replaced so each row can choose whether a tray exists.
        TDiary::setTrayProbeForTests([trayPresent] { return trayPresent; });
        // Opens another main window on the date and reads its entry, which shows what the first
        // window saved to disk.
        auto entryOn = [](const QString &date) {
            const auto other = startMainWindow({date});
            return other ? other->PageDiary->Memo1->toPlainText() : QString();
        };
        {
            const auto diary = startMainWindow({QStringLiteral("03052001")});
            QVERIFY(diary);
            // Ticked on the open setup page: counts for this close.
            diary->PageControl1->setCurrentWidget(diary->PageSetup);
            qobject_cast<OptionsGroup *>(diary->PageSetup->group(SetupPage::Slot::Options))
                ->TrayOnClose->setChecked(option);
            diary->PageControl1->setCurrentWidget(diary->PageDiary);
            diary->PageDiary->Memo1->setPlainText(QStringLiteral("before the close"));
            diary->move(40, 30);

            // close() returns false when the window only hides to the tray. The window is
            // invisible either way, and the position and entry are saved as on a real close.
            QCOMPARE(diary->close(), !hides);
            QVERIFY(!diary->isVisible());
            QCOMPARE(diary->TrayIcon && diary->TrayIcon->isVisible(), hides);
            QCOMPARE(stored(PosX), diary->x()); // saved as a close saves
            QCOMPARE(entryOn(QStringLiteral("03052001")), QStringLiteral("before the close"));
            if (hides) {
                auto action = [&](const char *name) {
                    return diary->TrayIcon->contextMenu()->findChild<QAction *>(QLatin1String(name));
                };
                // Show brings the window back and hides the tray icon. A second close hides to the
                // tray again. Quit from the tray saves the text typed before it and hides the
                // icon.
                action("TrayShow")->trigger();
                QVERIFY(diary->isVisible());
                QVERIFY(!diary->TrayIcon->isVisible());
                diary->PageDiary->Memo1->setPlainText(QStringLiteral("before the quit"));
                QVERIFY(!diary->close()); // to the tray again
                diary->TrayIcon->contextMenu()->findChild<QAction *>(QStringLiteral("TrayShow"))->trigger();
                diary->PageDiary->Memo1->setPlainText(QStringLiteral("typed, then quit from the tray"));
                diary->hide();
                action("TrayQuit")->trigger();
                QVERIFY(!diary->TrayIcon->isVisible());
            }
        }
        if (hides)
            QCOMPARE(entryOn(QStringLiteral("03052001")), QStringLiteral("typed, then quit from the tray"));
        TDiary::setTrayProbeForTests({});
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    }

    // ------------------------------------------------------------ reminders

    void reminderDialogLayout()
    {
        TNotifyForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("備忘錄配置"));
        // The size is fixed to the client constants, and minimum equals maximum, so the dialog
        // cannot be resized.
        QCOMPARE(form.size(), QSize(TNotifyForm::kClientWidth, TNotifyForm::kClientHeight));
        QCOMPARE(form.minimumSize(), form.maximumSize()); // a dialog border: not resizable
        QCOMPARE(form.Label1->text(), QStringLiteral("請在目前的日期表格內輸入訊息:"));
        QCOMPARE(form.OkBtn->text(), QStringLiteral("確定"));
        QCOMPARE(form.CancelBtn->text(), QStringLiteral("取消"));
        // No button is default or auto-default, so Return presses neither of them.
        QVERIFY(!form.OkBtn->isDefault() && !form.OkBtn->autoDefault());
        QVERIFY(!form.CancelBtn->isDefault() && !form.CancelBtn->autoDefault());
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        const QRect screen = form.screen()->geometry();
        // Centred on its screen, for example x = screen.x + (screen width - dialog width) / 2.
        QCOMPARE(form.pos(),
                 QPoint(screen.x() + (screen.width() - form.width()) / 2,
                        screen.y() + (screen.height() - form.height()) / 2));
    }

    void reminderFlows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending"); // "ok", "cancel", "close"
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("OK with a message") << QStringLiteral("call home") << QStringLiteral("ok") << true;
        QTest::newRow("OK with an empty message") << QString() << QStringLiteral("ok") << false;
        QTest::newRow("Cancel") << QStringLiteral("call home") << QStringLiteral("cancel") << false;
        QTest::newRow("close box") << QStringLiteral("call home") << QStringLiteral("close") << false;
    }

    void reminderFlows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(bool, scheduled);
        // An empty SKIVERN.EXE in the application directory lets the scheduler start its program.
        // The fake session counts that start.
        QFile program(appDir() + QStringLiteral("SKIVERN.EXE"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();

        TNotifyForm form;
        FakeSession session;
        ReminderScheduler scheduler(appDir(), session.environment());
        QString label;
        whenShown(form, [&] {
            label = form.Label1->text();
            form.MessageEdit->setText(typed);
            if (ending == QLatin1String("ok"))
                form.OkBtn->click();
            else if (ending == QLatin1String("cancel"))
                form.CancelBtn->click();
            else
                form.close();
        });
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 5));
        QVERIFY(!form.isVisible());
        // The dialog names its day, in the program's short date.
        QCOMPARE(label, QStringLiteral("Reminder for %1:").arg(DateText::shortDate(QDate(2001, 3, 5))));
        QVERIFY(label.contains(QStringLiteral("2001")));

        // Only OK with a non-empty message makes a job. It is job 0, its Cmd is "!" followed by
        // the UTF-8 text, and it starts the program once. ReminderText holds the text only after
        // OK.
        QCOMPARE(FindJobForDate(DiaryDay(2001, 3, 5)), scheduled ? 0 : -1);
        QCOMPARE(session.starts, scheduled ? 1 : 0);
        if (scheduled)
            QCOMPARE(ReadSchedulerString(QStringLiteral("Job000"), QStringLiteral("Cmd")), "!" + typed.toUtf8());
        QCOMPARE(form.ReminderText, ending == QLatin1String("ok") ? typed : QString()); // the close box leaves it
        QVERIFY(m_messages.isEmpty());

        // The dialog opens again with the day's stored reminder, and empty
        // for a day without one, whatever was typed last.
        QString shownAgain;
        whenShown(form, [&] {
            shownAgain = form.MessageEdit->text();
            form.CancelBtn->click();
        });
        // Opened again on the same day, the dialog shows the stored reminder, or an empty field
        // when nothing was scheduled. On a day without a job it is empty, and OK with nothing
        // typed schedules nothing.
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 5));
        QCOMPARE(shownAgain, scheduled ? typed : QString());
        whenShown(form, [&] {
            shownAgain = form.MessageEdit->text();
            form.OkBtn->click(); // nothing shown, nothing scheduled
        });
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 6));
        QCOMPARE(shownAgain, QString());
        QCOMPARE(FindJobForDate(DiaryDay(2001, 3, 6)), -1);
    }

    void enterPressesNothingAndEscapeCancels()
    {
        TNotifyForm form;
        FakeSession session;
        ReminderScheduler scheduler(appDir(), session.environment());
        bool openAfterReturn = false;
        bool openAfterEscape = true;
        // Return leaves the dialog open because no button is default. Escape closes it as a
        // cancel, so no job is made.
        whenShown(form, [&] {
            form.MessageEdit->setText(QStringLiteral("x"));
            QTest::keyClick(form.MessageEdit, Qt::Key_Return);
            openAfterReturn = form.isVisible();
            QTest::keyClick(form.MessageEdit, Qt::Key_Escape);
            openAfterEscape = form.isVisible();
        });
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 5));
        QVERIFY(openAfterReturn);
        QVERIFY(!openAfterEscape);
        QCOMPARE(FindJobForDate(DiaryDay(2001, 3, 5)), -1);
    }

    void tooLongMessageRefusedInTheDialog()
    {
        TNotifyForm form;
        FakeSession session;
        ReminderScheduler scheduler(appDir(), session.environment());
        // U+5099 takes 3 bytes in UTF-8: 85 × 3 = 255 is refused, while 84 × 3 + 2 = 254 fits. The
        // warning shows both the limit and the length, the dialog stays open, and the second OK
        // stores the shorter text.
        const QString tooLong = QString(85, QChar(0x5099));                     // 255 UTF-8 bytes
        const QString fits = QString(84, QChar(0x5099)) + QStringLiteral("ab"); // 254
        bool openAfterRefusal = false;
        QString refusal;
        whenShown(form, [&] {
            form.MessageEdit->setText(tooLong);
            form.OkBtn->click();
            openAfterRefusal = form.isVisible();
            refusal = form.MessageError->isVisible() ? form.MessageError->text() : QString();
            form.MessageEdit->setText(fits);
            QVERIFY(!form.MessageError->isVisible()); // editing clears the warning
            form.OkBtn->click();
        });
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 5));
        QVERIFY(openAfterRefusal);
        QVERIFY(refusal.contains(QStringLiteral("254")));
        QVERIFY(refusal.contains(QStringLiteral("255")));
        QCOMPARE(ReadSchedulerString(QStringLiteral("Job000"), QStringLiteral("Cmd")), "!" + fits.toUtf8());
    }

    void allJobsInUseIsTold()
    {
        // Every job section gets a description, so no job is free. The refusal comes as one
        // message captioned with the dialog's title.
        for (int n = 0; n < SchedulerKeys::kJobCount; ++n)
            WriteSchedulerString(SchedulerKeys::jobSection(n), QStringLiteral("Desc"), "busy");
        TNotifyForm form;
        FakeSession session;
        ReminderScheduler scheduler(appDir(), session.environment());
        whenShown(form, [&] {
            form.MessageEdit->setText(QStringLiteral("no room"));
            form.OkBtn->click();
        });
        NotifyBtnClick(form, scheduler, DiaryDay(2001, 3, 5));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("備忘錄配置"));
        QVERIFY(m_messages[0].text.contains(QStringLiteral("255")));
    }

    void reminderButtonOfTheMainWindow()
    {
        const auto diary = startMainWindow({QStringLiteral("03052001")});
        QVERIFY(diary);
        QVERIFY(diary->NotifyForm);
        QCOMPARE(diary->PageDiary->NotifyBtn->text(), QStringLiteral("備忘錄"));
        QCOMPARE(diary->PageDiary->NotifyBtn->toolTip(), QStringLiteral("按下這裡來為這個日期配置備忘錄"));
        const QString log = QString::fromUtf8(readAll(appDir() + QStringLiteral("DEBUG.TXT")));
        // The log shows the reminder dialog constructed once at start, and later activations keep
        // that same dialog.
        QCOMPARE(log.count(QStringLiteral("\r\nNotify - Construct \r\n")), 1);

        TNotifyForm *form = diary->NotifyForm;
        whenShown(*form, [&] {
            form->MessageEdit->setText(QStringLiteral("call home"));
            form->OkBtn->click();
        });
        diary->PageDiary->NotifyBtn->click();
        // The job of the calendar's day, in the scratch registry; no
        // SKIVERN.EXE here, so nothing was started or put in autostart.
        QCOMPARE(FindJobForDate(DiaryDay(2001, 3, 5)), 0);
        // The job's description is stored in the scratch registry exactly as given here.
        QCOMPARE(ReadSchedulerString(QStringLiteral("Job000"), QStringLiteral("Desc")),
                 QByteArray("DayvaneEvent - 352001"));
        QVERIFY(!AutostartEntry::exists(QStringLiteral("Skivern Scheduler")));

        // Later activations keep the one dialog.
        diary->FormActivate();
        QCOMPARE(diary->NotifyForm, form);
        QVERIFY(diary->close());
    }

    // ------------------------------------------------------------ sayings

    void sayingsInTurn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inspire");
        QTest::addColumn<QList<int>>("shown");   // over successive starts
        QTest::addColumn<QList<int>>("counter"); // stored after each start
        // The stored counter is the saying shown, and counter + 1 is stored back. When the counter
        // reaches Count, saying 1 is shown and 2 is stored. For Count 3 from 1: show 1 and store
        // 2, show 2 and store 3, then 3 reaches Count, so show 1 and store 2 again. Only T1 to
        // T(Count - 1) are shown. The largest qint32 also wraps to 1 and 2.
        QTest::newRow("Count 3 from 1") << 3 << 1 << QList<int>{1, 2, 1, 2} << QList<int>{2, 3, 2, 3};
        QTest::newRow("Count 5, Inspire 7") << 5 << 7 << QList<int>{1, 2, 3, 4, 1} << QList<int>{2, 3, 4, 5, 2};
        QTest::newRow("Count 1") << 1 << 1 << QList<int>{1, 1} << QList<int>{2, 2};
        QTest::newRow("largest counter") << 3 << std::numeric_limits<qint32>::max() << QList<int>{1} << QList<int>{2};
    }

    void sayingsInTurn()
    {
        QFETCH(int, count);
        QFETCH(int, inspire);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, counter);
        // CRLF lines with six sayings whatever Count is, so sayings past Count - 1 exist but are
        // never shown.
        QByteArray file = "[Sayings]\r\nCount=" + QByteArray::number(count) + "\r\n";
        for (int i = 1; i <= 6; ++i)
            file += "T" + QByteArray::number(i) + "=saying " + QByteArray::number(i) + "\r\n";
        writeSayings(file);
        store(Inspire, inspire);
        for (int i = 0; i < shown.size(); ++i) {
            m_messages.clear();
            startOnce();
            QCOMPARE(m_messages,
                     (QList<Shown>{{QStringLiteral("今日的思維諺語"), QStringLiteral("saying %1").arg(shown[i])}}));
            QCOMPARE(stored(Inspire), counter[i]);
        }
    }

    void sayingsOff()
    {
        // The first start, with no stored counter, shows nothing either. After the settings file
        // is removed, the counter step returns 0 and writes no key.
        writeSayings("[Sayings]\nCount=3\nT1=one\n");
        startOnce();
        store(Inspire, 0);
        startOnce();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(stored(Inspire), 0);
        QFile::remove(SettingsFile::path(appDir()));
        {
            SettingsFile settings(appDir());
            QCOMPARE(Sayings::AdvanceSayingCounter(settings, appDir()), 0);
        }
        QVERIFY(!isStored(Inspire)); // nothing written while sayings are off
    }

    void missingSayingsFile()
    {
        store(Inspire, 1);
        for (int start = 0; start < 3; ++start) {
            startOnce();
            // Without a file, each start shows the caption with empty text and stores 2. Asked for
            // -1, ShowSaying shows nothing and returns 0 here.
            QCOMPARE(stored(Inspire), 2);
        }
        QCOMPARE(m_messages, (QList<Shown>(3, {QStringLiteral("今日的思維諺語"), QString()})));
        QCOMPARE(ShowSaying(appDir(), -1), 0);
    }

    void sayingText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        // A bar becomes a line break, with the spaces inside kept and the ends trimmed. Section
        // and key names match in any case, and the first of two equal keys wins. Backslashes and
        // tags stay as written, a missing key gives empty text, and a value over 511 bytes is
        // shown whole.
        QTest::newRow("bar is a line break")
            << QByteArray("[Sayings]\nCount=2\nT1=甲|乙\n") << QStringLiteral("甲\n乙");
        QTest::newRow("trimmed, names in any case")
            << QByteArray("[sayings]\ncount=2\n t1 =  Ask | answer  \n") << QStringLiteral("Ask \n answer");
        QTest::newRow("first of two keys") << QByteArray("[Sayings]\nT1=first\nT1=second\n") << QStringLiteral("first");
        QTest::newRow("no escapes, no markup")
            << QByteArray("[Sayings]\nT1=a\\nb <b>c</b>\n") << QStringLiteral("a\\nb <b>c</b>");
        QTest::newRow("missing key") << QByteArray("[Sayings]\nT2=two\n") << QString();
        QTest::newRow("longer than 511 bytes, shown whole")
            << (QByteArray("[Sayings]\nT1=") + QByteArray(600, 'x') + "|end\n")
            << (QString(600, QLatin1Char('x')) + "\nend");
    }

    void sayingText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        writeSayings(file);
        // Given a saying number, ShowSaying returns 0 and shows exactly one message.
        QCOMPARE(ShowSaying(appDir(), 1), 0);
        QCOMPARE(m_messages, (QList<Shown>{{QStringLiteral("今日的思維諺語"), text}}));
    }

    void big5SayingsFile()
    {
        // The Big5 file is decoded to the same text. Asked for -1, ShowSaying returns its Count,
        // 2, without showing anything.
        QStringEncoder big5("Big5");
        QVERIFY(big5.isValid());
        const QByteArray bytes = big5.encode(QStringLiteral("[Sayings]\r\nCount=2\r\nT1=千里之行|始於足下\r\n"));
        writeSayings(bytes);
        QCOMPARE(ShowSaying(appDir(), -1), 2);
        ShowSaying(appDir(), 1);
        QCOMPARE(m_messages.value(0).text, QStringLiteral("千里之行\n始於足下"));
    }

    void sayingAtStartOfTheMainWindow()
    {
        // The shipped sayings are put into the application directory at start.
        store(Inspire, 1);
        {
            const auto diary = startMainWindow({}, StartStep::Created);
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].caption, QStringLiteral("今日的思維諺語"));
            QCOMPARE(m_messages[0].text, Sayings::text(appDir(), 1));
            QVERIFY(!m_messages[0].text.isEmpty());
            QCOMPARE(stored(Inspire), 2);
            QVERIFY(diary->PageDiary->hiliteCell());
        }
        // The counter step and HitliteDate come from one reading of the file.
        store(HitliteDate, 0);
        const auto diary = startMainWindow({}, StartStep::Created);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].text, Sayings::text(appDir(), 2));
        QCOMPARE(stored(Inspire), 3);
        QVERIFY(!diary->PageDiary->hiliteCell());
    }

    // The English interface shows sayings of its own, shipped beside
    // TAGS.DAT, at least as many as the Chinese ones; each is there.
    void englishSayings()
    {
        AppDirectory::installShippedFiles(appDir());
        // The guard puts the Chinese interface back even when a failed check ends the test early.
        const auto chineseBack = qScopeGuard([] { Language::install(UiLanguage::Chinese); });
        Language::install(UiLanguage::Chinese);
        QCOMPARE(Sayings::filePath(appDir()), appDir() + QStringLiteral("TAGS.DAT"));
        const int chinese = Sayings::count(appDir());
        QVERIFY(chinese > 2);

        Language::install(UiLanguage::English);
        QCOMPARE(Sayings::filePath(appDir()), appDir() + QStringLiteral("TAGS_EN.DAT"));
        const int english = Sayings::count(appDir());
        QVERIFY2(english >= chinese, qPrintable(QStringLiteral("%1 < %2").arg(english).arg(chinese)));
        // Each English saying from T1 to T(count - 1) must be non-empty, and every character must
        // be below U+2E80, where the CJK blocks begin.
        for (int n = 1; n < english; ++n) {
            const QString saying = Sayings::text(appDir(), n);
            QVERIFY2(!saying.isEmpty(), qPrintable(QString::number(n)));
            for (const QChar c : saying) // English, not Chinese
                QVERIFY2(c.unicode() < 0x2E80, qPrintable(saying));
        }

        // Without the English file the Chinese one serves.
        QVERIFY(QFile::remove(appDir() + QStringLiteral("TAGS_EN.DAT")));
        QCOMPARE(Sayings::filePath(appDir()), appDir() + QStringLiteral("TAGS.DAT"));
    }

    void unreadableSayingsFile()
    {
        // Start-up goes on; the saying step at its end reports the file.
        QVERIFY(QDir().mkpath(Sayings::filePath(appDir())));
        store(Inspire, 3);
        TDiary diary({});
        QVERIFY_THROWS_EXCEPTION(EFileError, diary.FormCreate());
        QVERIFY(diary.state().DiaryReady);
        QCOMPARE(stored(Inspire), 2);
        QVERIFY(m_messages.isEmpty());
    }

    void shippedSayings()
    {
        QFile shipped(QStringLiteral(":/shipped/TAGS.DAT"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        // The shipped file must decode as UTF-8 to non-empty text and hold at least 30 sayings.
        QVERIFY(QStringDecoder(QStringDecoder::Utf8).decode(bytes).operator QString().size() > 0);
        const IniFile ini = IniFile::fromBytes(bytes);
        const int count = ini.readInteger(QStringLiteral("Sayings"), QStringLiteral("Count"), 0);
        QVERIFY2(count - 1 >= 30, qPrintable(QString::number(count)));
        for (int n = 1; n < count; ++n) {
            const QString saying = ini.readString(QStringLiteral("Sayings"), QStringLiteral("T%1").arg(n));
            QVERIFY2(!saying.trimmed().isEmpty(), qPrintable(QStringLiteral("T%1").arg(n)));
            // The shipped file is read as UTF-8.
            QCOMPARE(saying, QString::fromUtf8(ini.readBytes(QStringLiteral("Sayings"), QStringLiteral("T%1").arg(n))));
        }
        // Every saying is shown in turn: the keys are exactly T1 .. T(Count-1).
        QStringList keys = ini.keys(QStringLiteral("Sayings"));
        // Apart from Count there must be exactly Count - 1 keys. With each of T1 to T(Count - 1)
        // present, no other key can exist.
        keys.removeAll(QStringLiteral("Count"));
        QCOMPARE(keys.size(), count - 1);
    }
};

// The test class is declared in this .cpp file, so its moc output is included here.
QTEST_MAIN(SetupTest)
#include "setup_test.moc"
