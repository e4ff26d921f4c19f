#pragma once
// TPasswdDlg: the start-up password gate. Shown once, before the main window,
// when a password is stored; one attempt, no cancel button.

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
    // data key unwrapped by it, for a sealed diary). Closes the
    // dialog whatever the outcome.
    void OkBtnClick();

    QLabel *Label1 = nullptr;
    QLineEdit *PasswordStartup = nullptr;
    QPushButton *OkBtn = nullptr;

private:
    AppState &m_state;
};

// The entry routine's gate: when calstore.dat in the state's application
// directory holds a password, shows the dialog modally. Returns false when the
// program must end (exit code 1, nothing shown).
// whenShown, when given, runs from the dialog's event loop once it shows.
bool runPasswordGate(AppState &state, TPasswdDlg &dialog, const std::function<void()> &whenShown = {});
