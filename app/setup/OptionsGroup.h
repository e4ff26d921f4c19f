#pragma once
// The setup page's options group "選項" (GroupBox3): six boxes stored in
// calstore.dat. Entering the page shows the stored values. Each change is
// stored at once (storeOptions: a backup made meanwhile has it); it takes
// effect when the page is left: all six are stored again, the autostart
// entry is made or removed as ShowAtStartup says, and the highlighting is
// given to the calendar.

#include <functional>

#include "app/page/SetupGroup.h"

class QCheckBox;
class QComboBox;
struct AppState;

class OptionsGroup : public SetupGroup {
    Q_OBJECT
public:
    // state: AppDir and AppExeName are read at each load and save.
    // applyHilite: gives the stored highlighting to the calendar (HiliteCell).
    OptionsGroup(const AppState &state, std::function<void(bool)> applyHilite, QWidget *parent = nullptr);

    // The option step of LoadSetupPage: ticks each box whose stored value is
    // not 0.
    void loadGroup() override;
    // SaveSetupPage: stores the six boxes as 1 or 0 (HitliteDate included,
    // whatever Inspiration shows), writes or deletes the autostart entry, then
    // gives the stored HitliteDate to the calendar. An autostart entry that
    // cannot be written or deleted is reported in the error box once the rest
    // is done; the options stay stored.
    void saveGroup() override;
    // Only the storing step of saveGroup(): the boxes and the language into
    // calstore.dat, nothing applied. Runs on every change of a box.
    void storeOptions();

    QCheckBox *Inspiration = nullptr;
    QCheckBox *HitliteDate = nullptr;
    QCheckBox *BackupOnStartup = nullptr;
    QCheckBox *ShowAtStartup = nullptr;
    QCheckBox *TrayOnClose = nullptr;
    // The calendar page's On this day list; the page follows it when it is
    // entered next.
    QCheckBox *OnThisDay = nullptr;
    // The interface language: follow the system, Chinese or English; stored
    // with the options ("Sys"/"Language"), it applies from the next start.
    QComboBox *InterfaceLanguage = nullptr;

private:
    const AppState &m_state;
    bool m_loading = false; // loadGroup() sets the boxes: nothing to store
    std::function<void(bool)> m_applyHilite;
};
