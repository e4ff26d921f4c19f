/*
 * Lays out the setup page's buttons and backup line, holds the five setup groups in fixed places,
 * and runs the backup, restore and backup-folder actions. setGroup takes ownership of each group
 * and places it by its Slot. LoadSetupPage and SaveSetupPage call loadGroup and saveGroup on
 * whichever groups are set, and each load refreshes the backup line. Backup work runs inside
 * runWithProgress, and a DayvaneError from it ends the action with the error box. restoreFrom
 * emits aboutToRestore before anything changes and restored afterwards.
 */
#include "app/setup/SetupPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/DateText.h"
#include "app/page/ErrorBox.h"
#include "app/page/SetupGroup.h"
#include "app/setup/BackupsDialog.h"
#include "app/setup/TransferButtons.h"
#include "backup/Backup.h"
#include "platform/Errors.h"

namespace {
// Indexed by the Slot value, so this order must follow the enum: options, password, special days,
// icons, spelling.
const QRect kGroupPlaces[5] = {
    QRect(16, 16, 289, 193),   // options
    QRect(16, 216, 289, 117),  // password change, with the line that tells its state
    QRect(312, 16, 321, 129),  // special days
    QRect(312, 152, 321, 161), // icon pictures
    QRect(16, 340, 289, 66)    // spelling
};
} // namespace

SetupPage::SetupPage(PageHost &host, QWidget *parent) : Page(host, QStringLiteral("PageSetup"), parent)
{
    DefFont = new QPushButton(tr("預設字型"), this);
    DefFont->setObjectName(QStringLiteral("DefFont"));
    DefFont->setToolTip(tr("定義預設的字型來使用在這個編輯視窗"));
    DefFont->setGeometry(352, 328, 89, 25);
    BackupNow = new QPushButton(tr("立即備份"), this);
    BackupNow->setObjectName(QStringLiteral("BackupNow"));
    BackupNow->setToolTip(tr("立即備份所有的程式資料"));
    BackupNow->setGeometry(448, 328, 89, 25);
    connect(BackupNow, &QPushButton::clicked, this, &SetupPage::BackupNowClick);
    RestoreBtn = new QPushButton(tr("Restore..."), this);
    RestoreBtn->setObjectName(QStringLiteral("RestoreBtn"));
    RestoreBtn->setToolTip(tr("Lists the backups and restores one of them"));
    RestoreBtn->setGeometry(544, 328, 89, 25);
    connect(RestoreBtn, &QPushButton::clicked, this, &SetupPage::RestoreBtnClick);

    BackupFolderBtn = new QPushButton(tr("Backup folder..."), this);
    BackupFolderBtn->setObjectName(QStringLiteral("BackupFolderBtn"));
    BackupFolderBtn->setToolTip(tr("Choose the folder the backups go to (an external drive, say)"));
    BackupFolderBtn->setGeometry(312, 360, 121, 25);
    // getExistingDirectory returns an empty string when the dialog is cancelled, and then nothing
    // changes.
    connect(BackupFolderBtn, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(m_host.hostWindow(), tr("Folder of the backups"),
                                                                 Backup::folderOf(m_host.state().AppDir));
        if (!folder.isEmpty())
            chooseBackupFolder(folder);
    });
    BackupInfo = new QLabel(this);
    BackupInfo->setObjectName(QStringLiteral("BackupInfo"));
    BackupInfo->setGeometry(440, 364, 193, 17);
    Transfer = new TransferButtons(host, this);
    Transfer->setGeometry(312, 392, 289, 25);
}

void SetupPage::chooseBackupFolder(const QString &folder)
{
    try {
        Backup::setFolder(m_host.state().AppDir, folder);
    } catch (const DayvaneError &error) {
        // On failure, the backup line and the status line keep showing the old folder.
        ErrorBox::show(tr("The backup folder was not changed: %1").arg(error.message()));
        return;
    }
    showBackupInfo();
    m_host.ShowStatus(
        tr("  Backups now go to %1").arg(QDir::toNativeSeparators(Backup::folderOf(m_host.state().AppDir))));
}

void SetupPage::showBackupInfo()
{
    const QString folder = QDir::toNativeSeparators(Backup::folderOf(m_host.state().AppDir));
    const QDateTime last = Backup::lastMade(folder);
    const QString when =
        last.isValid() ? tr("last backup %1").arg(DateText::shortDateTime(last)) : tr("no backup there yet");
    // The folder gives way (its middle left out) so that the time always shows.
    const QFontMetrics metrics(BackupInfo->font());
    const QString pattern = tr("%1 · %2");
    // room is the label width left after the separator and the time, so only the folder gets
    // shortened. For example, if the rest takes 120 of 193 pixels, the folder gets 73 pixels and
    // is cut in its middle to fit.
    const int room = BackupInfo->contentsRect().width() - metrics.horizontalAdvance(pattern.arg(QString(), when));
    // qMax keeps the width from going negative when the time alone is wider than the label.
    BackupInfo->setText(pattern.arg(metrics.elidedText(folder, Qt::ElideMiddle, qMax(room, 0)), when));
    // The tooltip keeps the whole folder path that the label may have shortened.
    BackupInfo->setToolTip(pattern.arg(folder, when));
}

void SetupPage::BackupNowClick()
{
    const QString appDir = m_host.state().AppDir;
    QString made;
    try {
        // made receives the path that Backup::make returns, through the by-reference capture. If
        // make throws, the catch below returns before made is used.
        runWithProgress(m_host.hostWindow(), tr("Making a backup..."), [&](const Backup::Progress &progress) {
            made = Backup::make(appDir, Backup::folderOf(appDir), Backup::kDefaultKeep, progress);
        });
    } catch (const DayvaneError &error) {
        ErrorBox::show(tr("No backup was made: %1").arg(error.message()));
        return;
    }
    showBackupInfo();
    m_host.ShowStatus(tr("Backup made: %1").arg(QDir::toNativeSeparators(made)));
}

void SetupPage::RestoreBtnClick()
{
    BackupsDialog dialog(m_host.state().AppDir, m_host.hostWindow());
    const int chosen = dialog.exec();
    showBackupInfo(); // the dialog may have chosen another folder
    // A cancelled dialog, or one accepted with no archive selected, restores nothing.
    if (chosen != QDialog::Accepted || dialog.selectedArchive().isEmpty())
        return;
    const QString archive = dialog.selectedArchive();
    // What the archive holds against what is there now, before anything is
    // replaced; an archive that is not a backup stops here.
    Backup::Summary summary;
    try {
        const QString appDir = m_host.state().AppDir;
        runWithProgress(m_host.hostWindow(), tr("Reading the backup..."),
                        [&](const Backup::Progress &) { summary = Backup::summarize(appDir, archive); });
    } catch (const DayvaneError &error) {
        ErrorBox::show(tr("The backup was not restored: %1").arg(error.message()));
        return;
    }
    const QString question = tr("Replace the diary with the backup %1?\n\n%2\n\nThe present state is backed up first.")
                                 .arg(QFileInfo(archive).fileName(), Backup::describe(summary));
    // Unsealing, or losing months, is not the default answer.
    const bool risky = summary.unseals() || !summary.lost.isEmpty();
    // QMessageBox::question keeps its standard buttons. Any answer but Yes, including closing the
    // box, restores nothing.
    const auto answer = risky ? QMessageBox::warning(m_host.hostWindow(), tr("Restore"), question,
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                              : QMessageBox::question(m_host.hostWindow(), tr("Restore"), question);
    if (answer == QMessageBox::Yes)
        restoreFrom(archive);
}

bool SetupPage::restoreFrom(const QString &archive)
{
    const QString appDir = m_host.state().AppDir;
    // The signal is sent before any file changes, and it is sent even when the restore then fails.
    emit aboutToRestore();
    QByteArray passwordBefore;
    try {
        // The password mark is read before the restore and again after it. A difference means the
        // restored files expect another password.
        passwordBefore = Backup::passwordMark(appDir);
        runWithProgress(m_host.hostWindow(), tr("Restoring the backup..."), [&](const Backup::Progress &progress) {
            Backup::restore(appDir, archive, Backup::folderOf(appDir), Backup::kDefaultKeep, progress);
        });
    } catch (const DayvaneError &error) {
        ErrorBox::show(tr("The backup was not restored: %1").arg(error.message()));
        return false;
    }
    bool samePassword = false;
    // If the mark cannot be read after the restore, samePassword stays false, so the page is not
    // reloaded and restored(false) is sent.
    try {
        samePassword = Backup::passwordMark(appDir) == passwordBefore;
    } catch (const DayvaneError &) { }
    // The boxes and lists show the restored values, so leaving the page
    // stores those and not the ones from before.
    if (samePassword)
        LoadSetupPage();
    emit restored(samePassword);
    return true;
}

void SetupPage::setGroup(Slot slot, SetupGroup *group)
{
    // The slot's enum value indexes both m_groups and kGroupPlaces. A group already in the slot is
    // deleted before the new one takes its place.
    const int i = static_cast<int>(slot);
    delete m_groups[i];
    m_groups[i] = group;
    group->setParent(this);
    group->setGeometry(kGroupPlaces[i]);
    group->show();
}

SetupGroup *SetupPage::group(Slot slot) const
{
    return m_groups[static_cast<int>(slot)];
}

void SetupPage::LoadSetupPage()
{
    showBackupInfo();
    if (SetupGroup *g = group(Slot::Password))
        g->loadGroup();
    if (SetupGroup *g = group(Slot::Icons))
        g->loadGroup();
    // processEvents lets the page paint once the password and icon groups are loaded, before the
    // remaining groups load.
    QCoreApplication::processEvents(); // let the page paint
    if (SetupGroup *g = group(Slot::Options))
        g->loadGroup();
    if (SetupGroup *g = group(Slot::SpecialDays))
        g->loadGroup();
    if (SetupGroup *g = group(Slot::Spelling))
        g->loadGroup();
}

// Only the options, special days and spelling groups are saved here. The password and icon groups
// have no save step on leaving the page.
void SetupPage::SaveSetupPage()
{
    if (SetupGroup *g = group(Slot::Options))
        g->saveGroup();
    if (SetupGroup *g = group(Slot::SpecialDays))
        g->saveGroup();
    if (SetupGroup *g = group(Slot::Spelling))
        g->saveGroup();
}
