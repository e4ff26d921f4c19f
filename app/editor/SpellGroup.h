#pragma once
// The setup page's spelling group: spell checking on or off, and the
// dictionary among the installed ones ("Same as the interface" first,
// which is the default). Stored in calstore.dat ("Spell"/"Check" and
// "Spell"/"Language") when the page is left, and applied to the editors then.

#include <functional>

#include "app/page/SetupGroup.h"

class QCheckBox;
class QComboBox;
struct AppState;

class SpellGroup : public SetupGroup {
    Q_OBJECT
public:
    // dictionaries: gives the installed languages ("en_US"...), asked when
    // the group is first loaded (looking them up takes a moment, which the
    // start of the program does not wait for); apply: called after a save,
    // to give the stored choice to the editors.
    SpellGroup(const AppState &state, std::function<QStringList()> dictionaries, std::function<void()> apply,
               QWidget *parent = nullptr);

    void loadGroup() override;
    void saveGroup() override;

    QCheckBox *SpellCheck = nullptr;
    QComboBox *SpellLanguage = nullptr;

    // A language as the list names it: its own name and its tag,
    // "American English (en_US)".
    static QString languageName(const QString &tag);

private:
    void fillLanguages();

    const AppState &m_state;
    std::function<QStringList()> m_dictionaries;
    bool m_filled = false;
    std::function<void()> m_apply;
};
