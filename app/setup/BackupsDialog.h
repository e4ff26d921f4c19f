#pragma once
// The backups dialog of the setup page: the backups of the chosen folder with
// their dates and entry counts, the choice of that folder, and the restore of
// the selected backup (the page does the restore; the dialog only picks).
//
// runWithProgress runs long file work (a backup, a restore) on a worker thread
// while a progress dialog shows, and passes its error on to the caller.

#include <functional>

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

using ProgressWork = std::function<void(const std::function<void(int done, int total)> &progress)>;
// Runs work off the interface thread; the window stays painted and a progress
// dialog with label shows when the work lasts. Returns when the work is done;
// an error raised by the work is raised again here.
void runWithProgress(QWidget *parent, const QString &label, const ProgressWork &work);

class BackupsDialog : public QDialog {
    Q_OBJECT
public:
    // appDir: the application directory, whose stored backup folder is shown
    // and changed.
    explicit BackupsDialog(const QString &appDir, QWidget *parent = nullptr);

    // Fills the list from the folder again.
    void reload();
    // The archive of the selected row; empty when none.
    QString selectedArchive() const;
    // Stores folder as the backup folder and lists it.
    void chooseFolder(const QString &folder);

    QLabel *FolderLabel = nullptr;
    QTreeWidget *BackupList = nullptr; // date, entries; newest first
    QPushButton *FolderBtn = nullptr;
    QPushButton *RestoreBtn = nullptr; // accepts the dialog with the selection

private:
    QString m_appDir;
};
