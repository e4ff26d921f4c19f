/*
 * Builds the setup page's spelling group, a check box and a dictionary combo at fixed positions,
 * and moves their values to and from the settings file. The combo is filled from the dictionaries
 * callback only on the first loadGroup. saveGroup writes nothing and does not call apply until
 * that fill has happened. Each combo item holds a language tag as its data; the first item's tag
 * is empty. That data is what is stored, and after a save the apply callback passes the stored
 * choice on.
 */
#include "app/editor/SpellGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>

#include "core/Settings.h"
#include "app/page/AppState.h"

SpellGroup::SpellGroup(const AppState &state, std::function<QStringList()> dictionaries, std::function<void()> apply,
                       QWidget *parent)
    : SetupGroup(tr("Spelling"), parent),
      m_state(state),
      m_apply(std::move(apply)),
      m_dictionaries(std::move(dictionaries))
{
    setObjectName(QStringLiteral("SpellGroup"));
    SpellCheck = new QCheckBox(tr("Mark misspelt words as I type"), this);
    SpellCheck->setObjectName(QStringLiteral("SpellCheck"));
    SpellCheck->setToolTip(tr("Underlines the words the dictionary does not know in the diary, notes and to-do "
                              "editors; Chinese, Japanese and Korean text is never marked"));
    SpellCheck->setGeometry(16, 18, 257, 17);

    auto *label = new QLabel(tr("Dictionary:"), this);
    label->setGeometry(16, 40, 80, 17);
    SpellLanguage = new QComboBox(this);
    SpellLanguage->setObjectName(QStringLiteral("SpellLanguage"));
    SpellLanguage->setGeometry(96, 38, 185, 21);
    // The empty tag of this first item stands for "no choice"; loadGroup also falls back to this
    // index when a stored tag is not found.
    SpellLanguage->addItem(tr("Same as the interface"), QString());
    label->setBuddy(SpellLanguage);
    label->setToolTip(tr("The dictionary the editors' words are checked against"));
    SpellLanguage->setToolTip(label->toolTip());
}

void SpellGroup::fillLanguages()
{
    // Runs only once: a second run would add every dictionary to the combo again.
    if (m_filled)
        return;
    m_filled = true;
    const QStringList dictionaries = m_dictionaries ? m_dictionaries() : QStringList();
    for (const QString &tag : dictionaries)
        SpellLanguage->addItem(languageName(tag), tag);
    // With no dictionary the box is disabled, so loadGroup shows it unchecked and saveGroup leaves
    // the stored on/off value alone.
    if (dictionaries.isEmpty()) {
        SpellCheck->setEnabled(false);
        SpellLanguage->setEnabled(false);
        SpellCheck->setToolTip(tr("No dictionary is installed (for English: the hunspell-en-us package)"));
    }
}

QString SpellGroup::languageName(const QString &tag)
{
    const QLocale locale(tag);
    // A tag QLocale cannot place gives language C, and is then shown as it stands. "en_US" instead
    // shows as its native language name followed by " (en_US)".
    QString name = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    if (name.isEmpty())
        return tag;
    return QStringLiteral("%1 (%2)").arg(name, tag);
}

void SpellGroup::loadGroup()
{
    fillLanguages();
    bool on = true;
    QString language;
    // Without a settings file the defaults stand: checking on, and the empty tag, which selects
    // the first item.
    if (QFile::exists(SettingsFile::path(m_state.AppDir))) {
        SettingsFile settings(m_state.AppDir);
        // Any nonzero stored value counts as on.
        on = settings.read(SettingsKeys::SpellCheck) != 0;
        language = settings.readText(SettingsKeys::SpellLanguage);
    }
    SpellCheck->setChecked(on && SpellCheck->isEnabled());
    int index = SpellLanguage->findData(language);
    // Example: a stored "de_DE" with no German dictionary installed adds "de_DE (not installed)",
    // with data "de_DE", as the last item and selects it. A later save then writes "de_DE" back
    // and does not drop it.
    if (index < 0 && !language.isEmpty()) {
        // A dictionary chosen earlier and since removed: kept, shown as missing.
        SpellLanguage->addItem(tr("%1 (not installed)").arg(language), language);
        index = SpellLanguage->count() - 1;
    }
    SpellLanguage->setCurrentIndex(index < 0 ? 0 : index);
}

void SpellGroup::saveGroup()
{
    if (!m_filled)
        return; // never shown: nothing chosen
    {
        SettingsFile settings(m_state.AppDir);
        // A disabled box keeps the stored value, so after a dictionary is installed the earlier
        // on/off choice comes back.
        if (SpellCheck->isEnabled())
            settings.write(SettingsKeys::SpellCheck, SpellCheck->isChecked() ? 1 : 0);
        // Stores the selected item's tag as UTF-8; the first item stores empty text.
        settings.write(SettingsKeys::SpellLanguage, SpellLanguage->currentData().toString().toUtf8());
    }
    if (m_apply)
        m_apply();
}
