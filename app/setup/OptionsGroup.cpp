/*
 * Builds the options group's six check boxes and its language combo, and moves their values
 * between the widgets and the settings file. loadGroup fills the widgets from SetupOptions and the
 * stored language while m_loading is raised, so the change handlers do not write the values back
 * while they are being set. Any later change calls storeOptions, which writes every value and only
 * logs a failure. saveGroup writes them again, updates the startup shortcut and passes the stored
 * highlight flag to the callback.
 */
#include "app/setup/OptionsGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopedValueRollback>

#include "core/DiagLog.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "app/page/AppState.h"
#include "app/page/PlainMessage.h"
#include "core/setup/SetupOptions.h"
#include "platform/Errors.h"

OptionsGroup::OptionsGroup(const AppState &state, std::function<void(bool)> applyHilite, QWidget *parent)
    : SetupGroup(tr("選項"), parent), m_state(state), m_applyHilite(std::move(applyHilite))
{
    setObjectName(QStringLiteral("GroupBox3"));
    int top = 20;
    // Each box sits 20 pixels below the one before it. top starts at 20, so the six boxes land at
    // 20, 40 … 120, and top ends at 140 for the language row.
    auto box = [&](const char *name, const QString &caption, const QString &hint) {
        auto *check = new QCheckBox(caption, this);
        check->setObjectName(QString::fromLatin1(name));
        check->setToolTip(hint);
        check->setGeometry(16, top, 257, 17);
        top += 20;
        return check;
    };
    Inspiration = box("Inspiration", tr("啟動時顯示片語訊息"), tr("如果您要勾選，當這項程式開始時將會跳出片語訊息"));
    HitliteDate = box("HitliteDate", tr("當表格組織被填滿時強調"), tr("包含在日記項目所強調顯示黃色的日子"));
    BackupOnStartup = box("BackupOnStartup", tr("在啟動時備份"), tr("當這項程式開始執行時，備份目前的資訊"));
    ShowAtStartup = box("ShowAtStartup", tr("於啟動顯示 Dayvane 日記本"), tr("於開始程式集啟動內放置 Dayvane 日記本"));
    TrayOnClose = box("TrayOnClose", tr("當關閉時縮小到工具列"), QString());
    OnThisDay = box("OnThisDay", tr("Show On this day beside the entry"),
                    tr("Lists what you wrote on the same date in earlier years"));

    // The interface language: stored with the options, used from the next start.
    top += 8;
    auto *languageLabel = new QLabel(tr("介面語言:"), this);
    languageLabel->setGeometry(16, top + 2, 88, 17);
    InterfaceLanguage = new QComboBox(this);
    InterfaceLanguage->setObjectName(QStringLiteral("InterfaceLanguage"));
    InterfaceLanguage->setGeometry(104, top, 169, 21);
    // The empty data marks the follow-the-system item. loadGroup selects this item when no
    // language is stored.
    InterfaceLanguage->addItem(tr("跟隨系統"), QString());
    // Each language is named in its own words, so it can be found in either.
    InterfaceLanguage->addItem(QStringLiteral("中文（繁體）"), Language::code(UiLanguage::Chinese));
    InterfaceLanguage->addItem(QStringLiteral("English"), Language::code(UiLanguage::English));
    const QString languageHint = tr("程式介面的語言，下次啟動時生效");
    InterfaceLanguage->setToolTip(languageHint);
    languageLabel->setToolTip(languageHint);
    languageLabel->setBuddy(InterfaceLanguage);

    // A change is stored when it is made.
    for (QCheckBox *box : {Inspiration, HitliteDate, BackupOnStartup, ShowAtStartup, TrayOnClose, OnThisDay})
        connect(box, &QCheckBox::toggled, this, [this] {
            // m_loading is true only inside loadGroup, so the setChecked calls there store
            // nothing. Each change made by the user writes every value, not just the one that
            // changed.
            if (!m_loading)
                storeOptions();
        });
    connect(InterfaceLanguage, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            storeOptions();
    });
}

void OptionsGroup::loadGroup()
{
    // QScopedValueRollback puts m_loading back to its earlier value on any way out of this
    // function.
    const QScopedValueRollback loading(m_loading, true);
    SetupOptions options;
    {
        // Each SettingsFile lives in its own block, so it is destroyed before the next one is made
        // on the same directory.
        SettingsFile settings(m_state.AppDir);
        options = SetupOptions::load(settings);
    }
    HitliteDate->setChecked(options.HitliteDate);
    Inspiration->setChecked(options.Inspiration);
    BackupOnStartup->setChecked(options.BackupOnStartup);
    ShowAtStartup->setChecked(options.ShowAtStartup);
    TrayOnClose->setChecked(options.TrayOnClose);
    OnThisDay->setChecked(options.OnThisDay);
    std::optional<UiLanguage> language;
    {
        SettingsFile settings(m_state.AppDir);
        language = Language::stored(settings);
    }
    // findData gives -1 when the stored code matches no item, and the first item, follow the
    // system, is then shown.
    const int index = InterfaceLanguage->findData(language ? Language::code(*language) : QString());
    InterfaceLanguage->setCurrentIndex(index < 0 ? 0 : index);
}

namespace {

// Reads the six boxes into a SetupOptions. The language is not part of it, so both callers store
// the language separately.
SetupOptions shownOptions(const OptionsGroup &group)
{
    SetupOptions options;
    options.Inspiration = group.Inspiration->isChecked();
    options.HitliteDate = group.HitliteDate->isChecked();
    options.BackupOnStartup = group.BackupOnStartup->isChecked();
    options.ShowAtStartup = group.ShowAtStartup->isChecked();
    options.TrayOnClose = group.TrayOnClose->isChecked();
    options.OnThisDay = group.OnThisDay->isChecked();
    return options;
}

} // namespace

void OptionsGroup::storeOptions()
{
    const SetupOptions options = shownOptions(*this);
    // Only DayvaneError is caught here. The boxes keep their new state even when it was not
    // stored.
    try {
        SettingsFile settings(m_state.AppDir);
        options.save(settings);
        Language::store(settings, Language::fromCode(InterfaceLanguage->currentData().toString()));
    } catch (const DayvaneError &error) {
        // Leaving the page stores them again and reports what still fails.
        LogMessage("Options - not stored: %s", error.what());
    }
}

void OptionsGroup::saveGroup()
{
    const SetupOptions options = shownOptions(*this);

    // hilite is read back from the file just written rather than taken from the box, so the
    // calendar gets what was actually stored.
    bool hilite = true;
    {
        SettingsFile settings(m_state.AppDir);
        options.save(settings);
        Language::store(settings, Language::fromCode(InterfaceLanguage->currentData().toString()));
        hilite = settings.read(SettingsKeys::HitliteDate) != 0;
    }

    // The entry is made anew (or removed) at every save, so it always names
    // the program that runs now. A failure must not cost the stored options
    // or the calendar's highlighting, and it must not go unnoticed: the user
    // would believe the program starts with the session.
    QString shortcutError;
    try {
        // ShowAtStartup is passed as 1 or 0.
        StartupShortcut(m_state.AppExeName, options.ShowAtStartup ? 1 : 0);
    } catch (const DayvaneError &error) {
        shortcutError = error.message();
    }

    // The highlighting is applied even when the shortcut failed, and before the error box, so the
    // box appears only once the rest is done.
    if (m_applyHilite)
        m_applyHilite(hilite);

    if (!shortcutError.isEmpty())
        ErrorBox::show(tr("「%1」無法設定：%2").arg(ShowAtStartup->text(), shortcutError));
}
