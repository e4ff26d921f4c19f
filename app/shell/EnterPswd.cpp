#include "app/shell/EnterPswd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/DiagLog.h"
#include "password/DiaryPassword.h"
#include "core/Settings.h"
#include "app/page/AppState.h"
#include "app/page/UiFont.h"
#include "recordstore/PasswordTransform.h"

TPasswdDlg::TPasswdDlg(AppState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_state(state)
{
    setObjectName(QStringLiteral("PasswdDlg"));
    setWindowTitle(tr("Dayvane 中文版"));
    setFont(uiFont(12));
    // Wide enough for the English prompt as well as the Chinese one.
    setFixedSize(241, 131);

    Label1 = new QLabel(tr("輸入您的密碼來繼續:"), this);
    Label1->setGeometry(16, 16, 209, 16);
    PasswordStartup = new QLineEdit(this);
    PasswordStartup->setObjectName(QStringLiteral("PasswordStartup"));
    PasswordStartup->setGeometry(16, 40, 209, 21);
    PasswordStartup->setEchoMode(QLineEdit::Password);
    PasswordStartup->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    WrongLabel = new QLabel(tr("Wrong password."), this);
    WrongLabel->setObjectName(QStringLiteral("WrongLabel"));
    WrongLabel->setGeometry(16, 64, 209, 16);
    WrongLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    WrongLabel->hide();
    OkBtn = new QPushButton(tr("確定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(83, 88, 75, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TPasswdDlg::OkBtnClick);

    LogMessage("PasswdDlg - Construct");
    centreOnScreen(this);
}

void TPasswdDlg::OkBtnClick()
{
    const QByteArray typed = PasswordStartup->text().toUtf8();
    // A sealed diary checks the password by unwrapping its data key, which
    // the session then keeps; a plain one compares it with "Handle".
    std::optional<DataKeys> keys;
    try {
        keys = DiaryPassword::check(m_state.AppDir, typed);
    } catch (const DayvaneError &error) {
        LogMessage("PasswdDlg - the password cannot be checked: %s", error.what());
    }
    m_state.PasswordFailed = !keys;
    m_state.DataKey = keys ? *keys : DataKeys(PasswordTransform(typed, TransformDirection::Forward));
    ++m_tries;
    if (keys || m_tries >= kMaxTries) {
        accept();
        return;
    }
    // Another try: the key of the wrong password is not kept.
    m_state.DataKey = DataKeys();
    WrongLabel->show();
    PasswordStartup->clear();
    PasswordStartup->setFocus();
}

bool runPasswordGate(AppState &state, TPasswdDlg &dialog, const std::function<void()> &whenShown)
{
    if (!DiaryPassword::isSet(state.AppDir))
        return true;
    if (whenShown)
        QTimer::singleShot(0, &dialog, whenShown);
    // Escape and closing the window give up, whatever a try before set.
    if (dialog.exec() != QDialog::Accepted)
        state.PasswordFailed = true;
    return !state.PasswordFailed;
}
