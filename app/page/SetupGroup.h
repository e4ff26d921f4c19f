#pragma once
// One group of the setup page. The page loads every group when it is entered
// and saves every group when it is left; a group does its own reading and
// writing.

#include <QGroupBox>

class SetupGroup : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    // Fills the group's controls (the page is being entered).
    virtual void loadGroup() { }
    // Stores and applies the group's values (the page is being left).
    virtual void saveGroup() { }
};
