#pragma once
// The setup page "配置": the options, the password change, the special days,
// the icon pictures, the default font and the backup buttons. Each group is a
// widget of its own, made by the part of the program it belongs to and put in
// its place here by the main window.
//
// BackupNow makes a backup at once; the restore button beside it lists the
// backups (BackupsDialog) and restores the chosen one. The window saves its
// open texts before a restore (aboutToRestore) and reloads its pages after it
// (restored).

#include "app/page/Page.h"

class QLabel;
class QPushButton;
class SetupGroup;
class TransferButtons;

class SetupPage : public Page {
    Q_OBJECT
public:
    explicit SetupPage(PageHost &host, QWidget *parent = nullptr);

    enum class Slot {
        Options,     // GroupBox3 at 16,16, 289 x 193
        Password,    // GroupBox1 at 16,216, 289 x 117
        SpecialDays, // GroupBox4 at 312,16, 321 x 129
        Icons,       // GroupBox5 at 312,152, 321 x 161
        Spelling,    // at 16,340, 289 x 66
    };
    // Puts a group in its place; the page takes it over. Groups are loaded in
    // the order password, icons, options, special days, spelling (the
    // password fields and the pictures first, then the stored options).
    void setGroup(Slot slot, SetupGroup *group);
    SetupGroup *group(Slot slot) const;

    // LoadSetupPage: runs when the page is entered.
    void LoadSetupPage();
    // SaveSetupPage: runs when the page is left.
    void SaveSetupPage();

    void enterPage() override { LoadSetupPage(); }
    void leavePage() override { SaveSetupPage(); }

    // BackupNow: a backup in the chosen folder, with progress; the status line
    // names it, the error box tells why when it failed.
    void BackupNowClick();
    // The backups dialog; a backup chosen there is restored (restoreFrom).
    void RestoreBtnClick();
    // Restores archive: aboutToRestore, the restore with progress (the state
    // before is backed up first), this page loaded again, restored. Returns
    // false, with the error box shown, when the archive was refused.
    bool restoreFrom(const QString &archive);

    // The folder backups go to (an external drive, say): chosen here and
    // stored in calstore.dat. The status line confirms it.
    void chooseBackupFolder(const QString &folder);
    // BackupInfo: the backup folder and when the last backup there was made.
    void showBackupInfo();

    QPushButton *DefFont = nullptr;         // 352,328, 89 x 25
    QPushButton *BackupNow = nullptr;       // 448,328, 89 x 25
    QPushButton *RestoreBtn = nullptr;      // 544,328, 89 x 25
    QPushButton *BackupFolderBtn = nullptr; // 312,360: the folder dialog, then chooseBackupFolder
    QLabel *BackupInfo = nullptr;           // beside it: "Backups in … · last backup …"
    // "Import..." and "Export diary..." at 312,392 (TransferButtons.h).
    TransferButtons *Transfer = nullptr;

signals:
    // Before a restore: whatever the window holds unsaved goes to the files.
    void aboutToRestore();
    // After a restore: samePassword is false when the restored diary opens
    // with another password than the one given at start-up.
    void restored(bool samePassword);

private:
    SetupGroup *m_groups[5] = {};
};
