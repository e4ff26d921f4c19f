#pragma once
// The setup page's special-days group "紀念日" (GroupBox4). It has no
// behaviour: nothing fills, reads or stores its controls. The fields accept
// input; the two buttons are shown disabled rather than giving clicks that
// do nothing.

#include "app/page/SetupGroup.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class SpecialDaysGroup : public SetupGroup {
    Q_OBJECT
public:
    explicit SpecialDaysGroup(QWidget *parent = nullptr);

    QLabel *Label13 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QListWidget *SpecialDaysList = nullptr; // sorted
    QPushButton *AddSDBtn = nullptr;
    QPushButton *DeleteSDBtn = nullptr;
};
