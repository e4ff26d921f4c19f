#pragma once
// TPasswdDlg: the start-up password gate. Shown once, before the main window,
// when a password is stored. A wrong password is told in the dialog and may be
// typed again, up to kMaxTries tries in all; Escape or closing the dialog
// gives up. No cancel button.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

class TPasswdDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswdDlg(AppState &state, QWidget *parent = nullptr);

    // The check: PasswordFailed is set unless the typed text is exactly the
    // stored password; DataKey becomes the keys of the typed text (with the
    // data key unwrapped by it, for a sealed diary). A right password closes
    // the dialog; a wrong one shows "Wrong password." and empties the field
    // for the next try, and the last try closes the dialog with
    // PasswordFailed set.
    void OkBtnClick();

    static constexpr int kMaxTries = 3;
    int tries() const { return m_tries; }

    QLabel *Label1 = nullptr;
    QLabel *WrongLabel = nullptr; // "Wrong password.", hidden until a try fails
    QLineEdit *PasswordStartup = nullptr;
    QPushButton *OkBtn = nullptr;

private:
    AppState &m_state;
    int m_tries = 0;
};

// The entry routine's gate: when calstore.dat in the state's application
// directory holds a password, shows the dialog modally. Returns false when the
// program must end (exit code 1, nothing shown): the tries ran out, or the
// dialog was closed without the right password.
// whenShown, when given, runs from the dialog's event loop once it shows.
bool runPasswordGate(AppState &state, TPasswdDlg &dialog, const std::function<void()> &whenShown = {});
