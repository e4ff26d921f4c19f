// The interface language: which language a start chooses, the main window's
// captions in each, the choice on the setup page, and what stays the same in
// both (the report headers, the stored files).

#include <QCheckBox>
#include <QComboBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/Language.h"
#include "core/Settings.h"
#include "core/diary/DiaryDay.h"
#include "app/diary/DiaryPage.h"
#include "app/page/ErrorBox.h"
#include "app/setup/SetupPage.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EntryRoutine.h"
#include "tests/app/AppTestSupport.h"

namespace {

// What a started main window shows; read in the windowShown hook.
struct Captions {
    QStringList tabs;
    QString title;
    QString todayButton;
    QString firstMonth;
    QString optionsBox;
    QString restoreButton; // a text written in English in the sources
};

Captions startAndRead(const QStringList &arguments)
{
    Captions seen;
    EntryHooks hooks;
    hooks.windowShown = [&seen](TDiary &diary) {
        for (int i = 0; i < diary.PageControl1->count(); ++i)
            seen.tabs << diary.PageControl1->tabText(i);
        seen.title = diary.windowTitle();
        seen.todayButton = diary.findChild<QPushButton *>(QStringLiteral("TodayBtn"))->text();
        seen.firstMonth = diary.findChild<QComboBox *>(QStringLiteral("MonthCombo"))->itemText(0);
        seen.optionsBox = diary.findChild<QCheckBox *>(QStringLiteral("Inspiration"))->text();
        seen.restoreButton = diary.findChild<QPushButton *>(QStringLiteral("RestoreBtn"))->text();
        diary.close();
    };
    runDayvane(arguments, hooks);
    return seen;
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchAppDir> m_app;

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup()
    {
        m_app.reset();
        Language::install(UiLanguage::Chinese);
    }

    void localeNamesChooseTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("english");
        QTest::newRow("Taiwan") << "zh_TW.UTF-8" << false;
        QTest::newRow("mainland") << "zh_CN.GB18030" << false;
        QTest::newRow("bare zh") << "zh" << false;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << false;
        QTest::newRow("POSIX") << "POSIX" << false;
        QTest::newRow("unset") << "" << false;
        QTest::newRow("US English") << "en_US.UTF-8" << true;
        QTest::newRow("German") << "de_DE.UTF-8@euro" << true;
        QTest::newRow("Zhuang is not Chinese") << "za_CN.UTF-8" << true;
    }
    void localeNamesChooseTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, english);
        QCOMPARE(Language::fromLocaleName(locale) == UiLanguage::English, english);
    }

    // --lang beats the stored choice, which beats the locale; the option is
    // taken out of the arguments either way, a wrong code too.
    void forcedBeatsStoredBeatsLocale()
    {
        QStringList arguments{"--lang", "en", "03052001", "--lang=zh_TW", "--lang=xx"};
        QString bad;
        QCOMPARE(Language::takeForced(arguments, &bad), UiLanguage::Chinese); // the last good one
        QCOMPARE(arguments, QStringList{"03052001"});
        QCOMPARE(bad, QStringLiteral("xx"));

        QCOMPARE(Language::choose(UiLanguage::English, UiLanguage::Chinese, "zh_TW"), UiLanguage::English);
        QCOMPARE(Language::choose(std::nullopt, UiLanguage::English, "zh_TW"), UiLanguage::English);
        QCOMPARE(Language::choose(std::nullopt, std::nullopt, "fr_FR"), UiLanguage::English);
        QCOMPARE(Language::choose(std::nullopt, std::nullopt, "C"), UiLanguage::Chinese);
    }

    void mainWindowSpeaksEachLanguage()
    {
        const Captions english = startAndRead({"--lang", "en"});
        QCOMPARE(english.tabs, (QStringList{"Diary", "Organizer", "Notes", "Find", "Setup", "Report"}));
        QCOMPARE(english.title, QStringLiteral("Dayvane Pro"));
        QCOMPARE(english.todayButton, QStringLiteral("Today"));
        QCOMPARE(english.firstMonth, QStringLiteral("January"));
        QCOMPARE(english.optionsBox, QStringLiteral("Show a saying at start-up"));
        QCOMPARE(english.restoreButton, QStringLiteral("Restore..."));

        const Captions chinese = startAndRead({"--lang", "zh_TW"});
        QCOMPARE(chinese.tabs, (QStringList{"日記", "組織", "備忘錄", "尋找", "配置", "記錄"}));
        QCOMPARE(chinese.title, QStringLiteral("Dayvane 專業版"));
        QCOMPARE(chinese.todayButton, QStringLiteral("今天"));
        QCOMPARE(chinese.firstMonth, QStringLiteral("一月"));
        QCOMPARE(chinese.optionsBox, QStringLiteral("啟動時顯示片語訊息"));
        QCOMPARE(chinese.restoreButton, QStringLiteral("還原..."));
    }

    // The setup page stores the choice; the next start without --lang uses
    // it, and --lang still wins over it.
    void setupPageChoiceAppliesAtTheNextStart()
    {
        EntryHooks hooks;
        hooks.windowShown = [](TDiary &diary) {
            diary.PageControl1->setCurrentWidget(diary.PageSetup);
            auto *combo = diary.PageSetup->findChild<QComboBox *>(QStringLiteral("InterfaceLanguage"));
            QVERIFY(combo);
            QCOMPARE(combo->currentIndex(), 0); // nothing stored: follow the system
            combo->setCurrentIndex(combo->findData(QStringLiteral("en")));
            diary.PageControl1->setCurrentWidget(diary.PageDiary); // leaving the page stores it
            // This run keeps its language.
            QCOMPARE(diary.PageControl1->tabText(0), QStringLiteral("日記"));
            diary.close();
        };
        runDayvane({}, hooks);
        {
            SettingsFile settings(m_app->path());
            QCOMPARE(settings.read(SettingsKeys::InterfaceLanguage), QByteArray("en"));
        }
        QCOMPARE(startAndRead({}).tabs.value(0), QStringLiteral("Diary"));
        QCOMPARE(startAndRead({"--lang=zh_TW"}).tabs.value(0), QStringLiteral("日記"));
    }

    // Report headers and stored names are the program's output: they do not
    // follow the interface.
    void outputStaysTheSameInEnglish()
    {
        QVERIFY(Language::install(UiLanguage::English));
        QCOMPARE(DiaryDay::monthName(1), QStringLiteral("一月"));
        QCOMPARE(DiaryDay::shownMonthName(1), QStringLiteral("January"));
        QCOMPARE(QLocale().language(), QLocale::English);
    }

    // Qt's own dialogs follow the choice: Traditional Chinese from Qt's
    // translations in the Chinese interface, Qt's English in the English one.
    void qtDialogsFollowTheLanguage()
    {
        const char *context = "QPlatformTheme";
        QVERIFY2(Language::install(UiLanguage::Chinese), "Qt's qtbase_zh_TW.qm is missing");
        QCOMPARE(QCoreApplication::translate(context, "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QLocale().script(), QLocale::TraditionalChineseScript);
        QVERIFY(Language::install(UiLanguage::English));
        QCOMPARE(QCoreApplication::translate(context, "Cancel"), QStringLiteral("Cancel"));
    }
};

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
