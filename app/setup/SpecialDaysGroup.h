#pragma once
// The setup page's special-days group "紀念日" (GroupBox4): a description for
// a month and day, marked on the calendar every year. AddSDBtn adds Edit1's
// description for DateTimePicker1's month and day (an empty description is
// refused with a short message), DeleteSDBtn removes the selected one;
// SpecialDaysList shows them by month and day. Each change is stored in
// calstore.dat at once (SpecialDays.h) and handed to the calendar.

#include <functional>

#include "app/page/SetupGroup.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct AppState;

class SpecialDaysGroup : public SetupGroup {
    Q_OBJECT
public:
    // state: AppDir is read at each load and change. changed: runs after the
    // stored list changed (the calendar marks it).
    SpecialDaysGroup(const AppState &state, std::function<void()> changed, QWidget *parent = nullptr);

    // Fills the list from the settings file.
    void loadGroup() override;
    // Nothing waits: every change is stored when it is made.
    void saveGroup() override { }

    void AddSDBtnClick();
    void DeleteSDBtnClick();

    QLabel *Label13 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QListWidget *SpecialDaysList = nullptr; // sorted: "MM/DD description"
    QPushButton *AddSDBtn = nullptr;
    QPushButton *DeleteSDBtn = nullptr;

private:
    const AppState &m_state;
    std::function<void()> m_changed;
};
