#pragma once
// The setup page "配置": the options, the password change, the special days,
// the icon pictures, the default font and the backup button. Each group is a
// widget of its own, made by the part of the program it belongs to and put in
// its place here by the main window.

#include "app/page/Page.h"

class QPushButton;
class SetupGroup;

class SetupPage : public Page {
    Q_OBJECT
public:
    explicit SetupPage(PageHost &host, QWidget *parent = nullptr);

    enum class Slot {
        Options,     // GroupBox3 at 16,16, 289 x 193
        Password,    // GroupBox1 at 16,216, 289 x 97
        SpecialDays, // GroupBox4 at 312,16, 321 x 129
        Icons,       // GroupBox5 at 312,152, 321 x 161
    };
    // Puts a group in its place; the page takes it over. Groups are loaded in
    // the order password, icons, options, special days (the password fields
    // and the pictures first, then the stored options).
    void setGroup(Slot slot, SetupGroup *group);
    SetupGroup *group(Slot slot) const;

    // LoadSetupPage: runs when the page is entered.
    void LoadSetupPage();
    // SaveSetupPage: runs when the page is left.
    void SaveSetupPage();

    void enterPage() override { LoadSetupPage(); }
    void leavePage() override { SaveSetupPage(); }

    QPushButton *DefFont = nullptr;   // 352,328, 89 x 25
    QPushButton *BackupNow = nullptr; // 448,328, 89 x 25

private:
    SetupGroup *m_groups[4] = {};
};
