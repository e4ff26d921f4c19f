/*
 * Runs file work on a pool thread behind a window-modal progress dialog, and builds the dialog
 * that lists the archives of the stored backup folder. runWithProgress queues progress from the
 * worker to the interface thread and spins a local event loop until the future finishes, then
 * raises any error the work threw. The dialog fills its list in reload() and keeps each archive's
 * path in its row's user data, which selectedArchive() reads back. Choosing another folder stores
 * it and reloads the list.
 */
#include "app/setup/BackupsDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "core/DateText.h"
#include "backup/Backup.h"

void runWithProgress(QWidget *parent, const QString &label, const ProgressWork &work)
{
    // The empty cancel text gives no cancel button, and a range of 0 to 0 shows a busy bar until
    // progress sets a real total.
    QProgressDialog dialog(label, QString(), 0, 0, parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400); // short work shows nothing
    // Without these two, reaching the maximum would hide or reset the dialog while the work may
    // still be finishing.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    // The guard turns an update that is still queued when the dialog is destroyed into nothing.
    QPointer<QProgressDialog> shown(&dialog);
    // Called on the worker thread; queuing to the application object means the dialog is only
    // touched on the interface thread.
    auto progress = [shown](int done, int total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shown, done, total] {
                if (!shown)
                    return;
                shown->setMaximum(qMax(total, 0));
                // A total of 0 or less keeps the busy bar; done is capped at total, so 12 of 10
                // shows 10 of 10.
                shown->setValue(total > 0 ? qMin(done, total) : 0);
            },
            Qt::QueuedConnection);
    };
    std::exception_ptr error;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // work and error are captured by reference; they outlive the worker because this function
    // waits for the future before returning.
    watcher.setFuture(QtConcurrent::run([&work, &error, progress] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    // User input is excluded, so nothing else can be started meanwhile; painting and the queued
    // progress updates still run.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Makes sure the worker has returned before error is read.
    watcher.waitForFinished();
    if (error)
        std::rethrow_exception(error);
}

BackupsDialog::BackupsDialog(const QString &appDir, QWidget *parent) : QDialog(parent), m_appDir(appDir)
{
    setObjectName(QStringLiteral("BackupsDialog"));
    setWindowTitle(tr("Backups"));
    auto *layout = new QVBoxLayout(this);
    FolderLabel = new QLabel(this);
    FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    FolderLabel->setWordWrap(true);
    layout->addWidget(FolderLabel);
    BackupList = new QTreeWidget(this);
    BackupList->setObjectName(QStringLiteral("BackupList"));
    BackupList->setRootIsDecorated(false);
    BackupList->setHeaderLabels({tr("Made"), tr("Files")}); // the files in the archive
    BackupList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(BackupList, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    FolderBtn = buttons->addButton(tr("Folder..."), QDialogButtonBox::ActionRole);
    FolderBtn->setObjectName(QStringLiteral("FolderBtn"));
    RestoreBtn = buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
    RestoreBtn->setObjectName(QStringLiteral("RestoreBtn"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(RestoreBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FolderBtn, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Folder of the backups"), Backup::folderOf(m_appDir));
        if (!folder.isEmpty())
            chooseFolder(folder);
    });
    connect(BackupList, &QTreeWidget::itemSelectionChanged, this,
            [this] { RestoreBtn->setEnabled(!selectedArchive().isEmpty()); });
    resize(420, 320);
    reload();
}

void BackupsDialog::reload()
{
    const QString folder = Backup::folderOf(m_appDir);
    FolderLabel->setText(tr("Backups in %1").arg(QDir::toNativeSeparators(folder)));
    BackupList->clear();
    for (const Backup::Archive &archive : Backup::list(folder)) {
        auto *item = new QTreeWidgetItem(BackupList);
        item->setText(0, DateText::shortDateTime(archive.made));
        // A negative count marks an archive that could not be read.
        item->setText(1, archive.entries < 0 ? tr("damaged") : QString::number(archive.entries));
        item->setData(0, Qt::UserRole, archive.path);
        item->setToolTip(0, QDir::toNativeSeparators(archive.path));
    }
    // The first row is made current so Restore is usable at once.
    if (BackupList->topLevelItemCount() > 0)
        BackupList->setCurrentItem(BackupList->topLevelItem(0));
    RestoreBtn->setEnabled(!selectedArchive().isEmpty());
}

QString BackupsDialog::selectedArchive() const
{
    const QTreeWidgetItem *item = BackupList->currentItem();
    // A current row that is not selected counts as none.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

void BackupsDialog::chooseFolder(const QString &folder)
{
    Backup::setFolder(m_appDir, folder);
    reload();
}
