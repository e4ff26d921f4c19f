#pragma once
// The group "變更密碼" of the setup page: the new password, typed twice, and
// the button that applies it. Applying a password that differs from the one
// in force rewrites every data file under the new key (DataRekey) with a
// progress bar, the main window held still meanwhile (PassLock); an empty
// password removes the password.

#include <functional>
#include <optional>

#include "app/page/PageHost.h"
#include "app/page/SetupGroup.h"
#include "recordstore/DataKeys.h"

class QCheckBox;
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

    // Both edits empty (the password, or even its length, is never shown);
    // PasswordState says whether a password is set and whether the diary is
    // sealed, SealBox shows the seal.
    void loadGroup() override;

    // Mismatching edits: the warning box, nothing changes. Empty edits keep
    // the password in force: with SealBox changed they seal or unseal the
    // diary under it; otherwise, with a password set, they remove it after a
    // question. Then PreviousKey := DataKey and, for the plain form (SealBox
    // cleared, or no password), ConvertData when the new key differs; for
    // the sealed form, SealData when the diary is plain, ChangeSealedPassword
    // when the password differs. The status line says what was done.
    void OKBtnClick();
    // The pass from PreviousKey to newKey (with lock, the lock of a sealed
    // newKey). DataKey becomes newKey once the pass is through; when it
    // stops, DataKey is the key then in force and the error passes on,
    // naming the file that did not open when that was the cause.
    void ConvertData(const DataKeys &newKey, const std::optional<SealLock> &lock = {});
    // The pass to the sealed form: a new random data key, locked by password.
    // Backups in the diary's own backup folder (made before, so holding the
    // password) are removed after the pass once the user agreed in a
    // question box; without that nothing changes. A chosen folder outside
    // the diary that holds backups is named in a warning.
    void SealData(const QByteArray &password);
    // A sealed diary's new password: only the lock in calstore.dat changes.
    // When backups exist (they still open with the old password and unlock
    // today's files), a question box offers to rotate the data key too: the
    // full pass under a new data key. Cancel changes nothing.
    void ChangeSealedPassword(const QByteArray &password);

    QLabel *Label1 = nullptr; // "設定密碼: "
    QLineEdit *PasswordEdit = nullptr;
    QLabel *Label2 = nullptr; // "重複輸入: "
    QLineEdit *PasswordEdit1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QCheckBox *SealBox = nullptr;    // "加密保護（建議）": the password seals the diary
    QLabel *PasswordState = nullptr; // "A password is set; the diary is sealed." ...
    QLabel *ProgressLabel = nullptr;
    QProgressBar *ConvertProgress = nullptr;

    // What PasswordState says for a data key.
    static QString stateText(const DataKeys &key);
    // What the status line says after the key went from before to after.
    static QString changeText(const DataKeys &before, const DataKeys &after);

private:
    void showState();

    PageHost &m_host;
    std::function<void(bool)> m_lockWindow;
};

// The start-up step after a successful password gate: finishes or undoes a
// change of password that was interrupted, and says so on the status line
// ("  密碼變更已完成", "  密碼變更已取消", "  密碼變更無法完成"). A failure is shown
// in the standard error box; start-up goes on. earlier: the outcome of the
// recovery that ran before the gate (backup/PendingWork.h), said instead.
enum class RekeyOutcome;
void finishInterruptedPasswordChange(PageHost &host);
void finishInterruptedPasswordChange(PageHost &host, RekeyOutcome earlier);
