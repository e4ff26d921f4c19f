#pragma once
// The setup page's icon group "圖示組態設定": six buttons showing the six day
// icon pictures, the list of the files in the Images directory, and "應用",
// which copies the files chosen for the buttons over the pictures.
//
// Choosing: select a file in ImageListBox, click button N (or click button N
// first: it stays pressed until a file is selected); the button shows that
// picture and PendingIconFiles[N - 1] holds the file's path. Entries are
// never reset (a single blank means unchanged), so a later Apply copies them
// again. Apply replaces the picture files and asks the diary to reload its
// icon buttons and calendar pictures. A replaced picture is kept in
// Images/replaced; "還原預設" puts the shipped six back.

#include <functional>

#include <QStringList>

#include "app/page/SetupGroup.h"

class QListWidget;
class QPushButton;
class QToolButton;

class IconConfigGroup : public SetupGroup {
    Q_OBJECT
public:
    // appDir is read at each use (it ends with '/'); reloadDayIcons runs after
    // Apply (LoadDayIconPictures of the calendar page).
    IconConfigGroup(const QString &appDir, std::function<void()> reloadDayIcons, QWidget *parent = nullptr);

    // Entering the setup page shows the picture files as they are.
    void loadGroup() override { LoadSetupIconButtons(); }

    // Loads the six picture files into SpeedButton1 ... SpeedButton6; a
    // missing picture leaves its button blank.
    void LoadSetupIconButtons();
    // Points ImageListBox at a directory: it lists the names of its files (none
    // when the directory is missing).
    void setImageDirectory(const QString &dir);
    // Button n (1..6): takes the file selected in ImageListBox as the new
    // picture of icon n; nothing happens without a selection.
    void SpeedButton1Click(int n);
    // Copies every chosen file over its picture (the result of a copy is not
    // reported; a failed copy leaves the old picture), then reloads the
    // diary's pictures.
    void IconCfgApplyClick();

    // Made anew at the first activation of the main window: six single blanks.
    void createPendingIconFiles();
    // Puts the shipped pictures back (keeping the replaced ones) and reloads.
    void restoreShippedClick();

    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QListWidget *ImageListBox = nullptr;
    QPushButton *IconCfgApply = nullptr;
    QPushButton *RestoreShipped = nullptr;
    QStringList PendingIconFiles;

    QToolButton *speedButton(int n) const;

private:
    QString m_appDir;
    std::function<void()> m_reloadDayIcons;
    int m_armed = 0; // the icon clicked before its file was chosen
};
