/*
 * Builds the password group of the setup page and carries out a change. OKBtnClick checks the two
 * edits, decides between sealing, a new password for a sealed diary and a plain re-key, and routes
 * to SealData, ChangeSealedPassword or ConvertData. ConvertData runs a DataRekey pass with the
 * group's controls disabled and the main window held by a PassLock, then sets DataKey from how the
 * pass ended. At start-up, finishInterruptedPasswordChange lets a pending pass recover, and
 * StatusAfterActivation keeps its report on the status line past the window's first activation.
 */
#include "app/password/PasswordGroup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "password/DataRekey.h"
#include "app/password/PassLock.h"
#include "backup/BackupSeal.h"
#include "app/page/ErrorBox.h"
#include "app/page/PlainMessage.h"
#include "recordstore/PasswordTransform.h"

namespace {

// Both edits mask their input; the style sheet sets the mask character.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    return edit;
}

} // namespace

TPasswordGroup::TPasswordGroup(PageHost &host, std::function<void(bool)> lockWindow, QWidget *parent)
    : SetupGroup(tr("變更密碼"), parent), m_host(host), m_lockWindow(std::move(lockWindow))
{
    setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(tr("設定密碼: "), this);
    Label1->setGeometry(16, 22, 72, 16);
    PasswordEdit = passwordEdit(QStringLiteral("PasswordEdit"), this);
    PasswordEdit->setGeometry(88, 18, 113, 21);
    Label2 = new QLabel(tr("重複輸入: "), this);
    Label2->setGeometry(16, 48, 72, 16);
    PasswordEdit1 = passwordEdit(QStringLiteral("PasswordEdit1"), this);
    PasswordEdit1->setGeometry(88, 44, 113, 21);
    OKBtn = new QPushButton(tr("應用"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(tr("當您按下這個按鍵，新的密碼將會被應用"));
    OKBtn->setGeometry(208, 16, 65, 25);
    OKBtn->setDefault(true);
    SealBox = new QCheckBox(tr("加密保護（建議）"), this);
    SealBox->setObjectName(QStringLiteral("SealBox"));
    SealBox->setToolTip(tr("勾選時日記檔案以密碼真正加密，不勾選時只是打亂，懂得方法的人仍能讀取。"));
    SealBox->setGeometry(16, 70, 257, 20);
    PasswordState = new QLabel(this);
    PasswordState->setObjectName(QStringLiteral("PasswordState"));
    PasswordState->setGeometry(16, 94, 257, 16);
    ProgressLabel = new QLabel(tr("轉換資料中..."), this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(16, 74, 80, 16);
    ProgressLabel->hide();
    ConvertProgress = new QProgressBar(this);
    ConvertProgress->setObjectName(QStringLiteral("ConvertProgress"));
    ConvertProgress->setGeometry(96, 74, 177, 14);
    ConvertProgress->setMinimum(0);
    ConvertProgress->setTextVisible(false);
    ConvertProgress->hide();

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordGroup::OKBtnClick);
    // Enter in either edit presses the button, as the window's default
    // button would.
    connect(PasswordEdit, &QLineEdit::returnPressed, OKBtn, &QPushButton::click);
    connect(PasswordEdit1, &QLineEdit::returnPressed, OKBtn, &QPushButton::click);
}

void TPasswordGroup::loadGroup()
{
    // The edits are emptied on every load, so no typed password stays in them; the seal box
    // mirrors DataKey.
    PasswordEdit->clear();
    PasswordEdit1->clear();
    SealBox->setChecked(m_host.state().DataKey.sealed());
    showState();
}

void TPasswordGroup::showState()
{
    PasswordState->setText(stateText(m_host.state().DataKey));
}

QString TPasswordGroup::stateText(const DataKeys &key)
{
    // An empty key means no password, whatever the seal.
    if (key.key.isEmpty())
        return tr("No password is set.");
    return key.sealed() ? tr("A password is set; the diary is sealed.")
                        : tr("A password is set; the diary is not sealed.");
}

// Picks the status message by comparing the keys before and after. It checks in order: a password
// gained or lost, no password at all, a new key, then only the seal changed. Example: before
// sealed with key K, after unsealed with the same K gives "The diary is no longer sealed; its
// password stays."
QString TPasswordGroup::changeText(const DataKeys &before, const DataKeys &after)
{
    const bool had = !before.key.isEmpty();
    const bool has = !after.key.isEmpty();
    if (!had && has)
        return after.sealed() ? tr("  Password set; the diary is sealed.") : tr("  Password set.");
    if (had && !has)
        return tr("  Password removed.");
    if (!has)
        return tr("  No password is set.");
    if (before.key != after.key)
        return after.sealed() ? tr("  Password changed; the diary is sealed.") : tr("  Password changed.");
    if (before.sealed() != after.sealed())
        return after.sealed() ? tr("  The diary is sealed with its password.")
                              : tr("  The diary is no longer sealed; its password stays.");
    return tr("  The password is unchanged.");
}

void TPasswordGroup::OKBtnClick()
{
    // Checked before anything else, so a mismatch changes no state.
    if (PasswordEdit->text() != PasswordEdit1->text()) {
        PlainMessage::show(tr("Warning"), tr("Passwords do not match, try again"), PlainMessage::Icon::Warning);
        return;
    }
    AppState &state = m_host.state();
    QByteArray password = PasswordEdit->text().toUtf8();
    const bool hasPassword = !state.DataKey.key.isEmpty();
    // Two empty edits with a password in force mean one of two things: a seal change under the
    // current password, or, when the seal box is unchanged, a removal that must be confirmed.
    if (password.isEmpty() && hasPassword) {
        if (SealBox->isChecked() != state.DataKey.sealed()) {
            // Only the seal changes, under the password in force.
            password = PasswordTransform(state.DataKey.key, TransformDirection::Reverse);
        } else {
            // The default button is No, so Enter alone does not remove the password.
            const auto answer = QMessageBox::question(
                m_host.hostWindow(), tr("Remove the password"),
                tr("Both fields are empty: remove the password?\n\n"
                   "The diary then opens without a question and its files are no longer protected."),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    // PreviousKey is set before any pass, since ConvertData and the sealed-password change start
    // from it and ConvertData falls back to it on failure.
    state.PreviousKey = state.DataKey;
    const DataKeys before = state.DataKey;
    const QByteArray newKey = PasswordTransform(password, TransformDirection::Forward);
    try {
        // Only a password can seal: an empty one removes the password, and
        // with it the seal.
        if (SealBox->isChecked() && !password.isEmpty()) {
            // Sealing an unsealed diary makes a new data key. A new password for an already sealed
            // diary only goes to ChangeSealedPassword. With the same password, nothing happens.
            if (!state.PreviousKey.sealed())
                SealData(password);
            else if (newKey != state.PreviousKey.key)
                ChangeSealedPassword(password);
        } else if (newKey != state.PreviousKey) {
            ConvertData(newKey);
        }
    } catch (...) {
        loadGroup(); // the fields empty again, the state as it now is
        throw;
    }
    loadGroup();
    // The status line reports what changed, compared with the keys at the start of the click.
    m_host.ShowStatus(changeText(before, state.DataKey));
}

// Seals an unsealed diary: a random data key is locked with the password and every file is
// re-keyed under it. Old backups in the diary's folder are removed afterwards; those elsewhere are
// only warned about.
void TPasswordGroup::SealData(const QByteArray &password)
{
    // The backups made so far hold the password and the months scrambled
    // only: those in the diary's own backup folder go once it is sealed, or
    // it is not sealed.
    const BackupSeal::OldBackups old = BackupSeal::find(m_host.state().AppDir);
    if (!old.inDiary.isEmpty()) {
        const auto answer = QMessageBox::question(
            m_host.hostWindow(), tr("Seal the diary"),
            tr("The backup folder %1 holds %2 backup(s) made before sealing. Each holds the password and the "
               "diary scrambled only: anyone with a copy reads it.\n\nRemove them once the diary is sealed? "
               "Without that the diary is not sealed.")
                .arg(QDir::toNativeSeparators(QFileInfo(old.inDiary.first()).absolutePath()))
                .arg(old.inDiary.size()));
        // Declining returns before any pass, so DataKey stays as it was.
        if (answer != QMessageBox::Yes)
            return;
    }
    const std::shared_ptr<const SealKey> dataKey = SealKey::random();
    const SealLock lock = Seal::lock(password, *dataKey);
    ConvertData(DataKeys(PasswordTransform(password, TransformDirection::Forward), dataKey), lock);
    // Removed only after ConvertData has returned, so a pass that throws leaves the old backups in
    // place.
    if (!old.inDiary.isEmpty())
        BackupSeal::removeInDiary(old);
    if (old.outsideCount > 0) {
        PlainMessage::show(tr("Warning"),
                           tr("The backup folder %1 holds %2 backup(s) made before sealing; each gives the "
                              "password away. Remove them, or keep them where nobody else can read them.")
                               .arg(QDir::toNativeSeparators(old.outside))
                               .arg(old.outsideCount),
                           PlainMessage::Icon::Warning);
    }
}

// With old backups present, the user chooses: Cancel changes nothing, and Yes rotates the data key
// with a full re-key. No, or having no backups, only re-wraps the existing key under the new
// password.
void TPasswordGroup::ChangeSealedPassword(const QByteArray &password)
{
    AppState &state = m_host.state();
    // A new password only re-wraps the data key. Every backup made before
    // keeps the old lock: with the old password it opens, and its data key
    // opens today's files too, unless the key is rotated.
    const BackupSeal::OldBackups old = BackupSeal::find(state.AppDir);
    if (old.any()) {
        // The diary's own backup folder is named first, otherwise the outside folder.
        const QString where = old.inDiary.isEmpty() ? old.outside : QFileInfo(old.inDiary.first()).absolutePath();
        const auto answer = QMessageBox::question(
            m_host.hostWindow(), tr("Change the password"),
            tr("The backups in %1 still open with the old password, and with them today's files, since the "
               "data key stays the same.\n\nRotate the data key too? Every data file is then encrypted again "
               "under a new key; the old backups open only the diary as it was when they were made.")
                .arg(QDir::toNativeSeparators(where)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            const std::shared_ptr<const SealKey> dataKey = SealKey::random();
            const SealLock lock = Seal::lock(password, *dataKey);
            ConvertData(DataKeys(PasswordTransform(password, TransformDirection::Forward), dataKey), lock);
            return;
        }
    }
    DataRekey pass(state.AppDir);
    // DataKey is set from the result of the re-wrap, which runs without the progress display or
    // window lock that ConvertData uses.
    state.DataKey = pass.changeSealedPassword(state.PreviousKey, password);
}

// Shown's constructor and destructor bracket the pass, so the controls come back and the progress
// bar hides however the pass ends, exceptions included. The PassLock, declared after it, is
// released first.
void TPasswordGroup::ConvertData(const DataKeys &newKey, const std::optional<SealLock> &sealLock)
{
    AppState &state = m_host.state();
    struct Shown {
        TPasswordGroup *group;
        explicit Shown(TPasswordGroup *g) : group(g)
        {
            group->ConvertProgress->setMaximum(1);
            group->ConvertProgress->setValue(0);
            group->ProgressLabel->show();
            group->ConvertProgress->show();
            group->PasswordEdit->setEnabled(false);
            group->PasswordEdit1->setEnabled(false);
            group->OKBtn->setEnabled(false);
            group->SealBox->hide();
        }
        ~Shown()
        {
            group->ConvertProgress->hide();
            group->ProgressLabel->hide();
            group->PasswordEdit->setEnabled(true);
            group->PasswordEdit1->setEnabled(true);
            group->OKBtn->setEnabled(true);
            group->SealBox->show();
        }
    } shown(this);
    PassLock lock(m_host.hostWindow(), m_lockWindow);
    // Lets the progress bar and the disabled controls paint before the pass starts working.
    QCoreApplication::processEvents();

    DataRekey pass(state.AppDir);
    // Each report resizes the bar to total and pumps events so it repaints, while PassLock keeps
    // the window's input out.
    pass.onProgress = [this](int done, int total) {
        ConvertProgress->setMaximum(total);
        ConvertProgress->setValue(done);
        QCoreApplication::processEvents();
    };
    try {
        pass.run(state.PreviousKey, newKey, sealLock);
        state.DataKey = newKey;
    } catch (const ERekeyFailed &error) {
        // The pass was finished or undone already.
        state.DataKey = error.changed ? newKey : state.PreviousKey;
        throw;
    }
}

namespace {

// Writes the report again after the window's first activation, which loads
// the calendar's day and so shows its date. That work runs when the window
// is activated, or without an activation soon after it is shown; both are
// followed, and the report stays once the first activation of the window
// itself is through. Later activations show the date again, as always.
class StatusAfterActivation : public QObject {
public:
    // Parented to the host window, so it goes with the window if it never deletes itself; it
    // filters that window's events.
    StatusAfterActivation(PageHost &host, QString text)
        : QObject(host.hostWindow()), m_host(host), m_text(std::move(text))
    {
        host.hostWindow()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Checked on a zero-delay timer, so the activation's own work, which clears
        // FirstActivation, runs first.
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [this] { check(3, true); });
        else if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { check(3, false); });
        return false;
    }

private:
    // Makes up to three checks, each one turn of the event loop later; once FirstActivation is
    // false, the text is written again. Only a check after an activation ends the watch; after a
    // Show, the filter stays for the activation to come. Example: tries 3 with FirstActivation
    // still true schedules 2, then 1, then stops.
    void check(int tries, bool activated)
    {
        if (!m_host.state().FirstActivation) {
            m_host.ShowStatus(m_text);
            if (activated) {
                m_host.hostWindow()->removeEventFilter(this);
                deleteLater();
            }
        } else if (tries > 1) {
            QTimer::singleShot(0, this, [this, tries, activated] { check(tries - 1, activated); });
        }
    }

    PageHost &m_host;
    QString m_text;
};

} // namespace

void finishInterruptedPasswordChange(PageHost &host)
{
    finishInterruptedPasswordChange(host, RekeyOutcome::NothingPending);
}

void finishInterruptedPasswordChange(PageHost &host, RekeyOutcome earlier)
{
    DataRekey pass(host.state().AppDir);
    // An earlier outcome is reported as it stands when it was undecided or when no pass is left
    // pending; otherwise the pending pass is recovered here.
    if (earlier != RekeyOutcome::NothingPending && (earlier == RekeyOutcome::Undecided || !pass.pending())) {
        host.ShowStatus(rekeyStatusText(earlier));
        // Without a window there is nothing to activate, so only the immediate status is written.
        if (host.hostWindow())
            new StatusAfterActivation(host, rekeyStatusText(earlier));
        return;
    }
    if (!pass.pending())
        return;
    RekeyOutcome outcome = RekeyOutcome::Undecided;
    try {
        outcome = pass.recover();
    } catch (const DayvaneError &error) {
        host.ShowStatus(rekeyStatusText(RekeyOutcome::Undecided));
        if (host.hostWindow())
            new StatusAfterActivation(host, rekeyStatusText(RekeyOutcome::Undecided));
        ErrorBox::show(error.message());
        return;
    }
    host.ShowStatus(rekeyStatusText(outcome));
    if (host.hostWindow())
        new StatusAfterActivation(host, rekeyStatusText(outcome));
}
