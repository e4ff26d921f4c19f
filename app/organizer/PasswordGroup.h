#pragma once
// The group "變更密碼" of the setup page: the new password, typed twice, and
// the button that applies it. Applying a password that differs from the one
// in force rewrites every data file under the new key (DataRekey) with a
// progress bar, the main window held still meanwhile (PassLock); an empty
// password removes the password.

#include <functional>

#include "PageHost.h"
#include "SetupGroup.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TPasswordGroup : public SetupGroup {
    Q_OBJECT
public:
    // lockWindow: the main window's part of holding still during the pass
    // (called with true before and false after); may be empty.
    TPasswordGroup(PageHost &host, std::function<void(bool)> lockWindow, QWidget *parent = nullptr);

    // Both edits show the current password (DataKey through the reverse
    // transform); empty without a password.
    void loadGroup() override;

    // Mismatching edits: the warning box, nothing changes. Otherwise
    // PreviousKey := DataKey and, when the new key differs, ConvertData.
    void OKBtnClick();
    // The pass from PreviousKey to newKey. DataKey becomes newKey once the
    // pass is through; when it stops, DataKey is the key then in force (the
    // one "Handle" holds) and the error passes on, naming the file that did
    // not open when that was the cause.
    void ConvertData(const QByteArray &newKey);

    QLabel *Label1 = nullptr; // "設定密碼: "
    QLineEdit *PasswordEdit = nullptr;
    QLabel *Label2 = nullptr; // "重複輸入: "
    QLineEdit *PasswordEdit1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QLabel *ProgressLabel = nullptr;
    QProgressBar *ConvertProgress = nullptr;

private:
    PageHost &m_host;
    std::function<void(bool)> m_lockWindow;
};

// The start-up step after a successful password gate: finishes or undoes a
// change of password that was interrupted, and says so on the status line
// ("  密碼變更已完成", "  密碼變更已取消", "  密碼變更無法完成"). A failure is shown
// in the standard error box; start-up goes on.
void finishInterruptedPasswordChange(PageHost &host);
