#pragma once
// TDiary, the main window: it creates the six pages, switches between them,
// writes the status line and keeps the window's place in the settings file.
// Each page's content and logic live in the page's own class; this window only
// wires them together.

#include <QMainWindow>
#include <QSet>
#include <QStringList>

#include <functional>

#include "app/page/AppState.h"
#include "app/page/PageHost.h"

class QLabel;
class QSystemTrayIcon;
class QTimer;
class QTabWidget;
class DiaryPage;
class Page;
class SetupPage;
class TAboutBox;
class TNotifyForm;
class TEntryToolbar;
class EditorSupport;

class TDiary : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    // arguments: the command line without the program name.
    explicit TDiary(const QStringList &arguments, QWidget *parent = nullptr);
    ~TDiary() override;

    // Start-up after construction: settings, window place, command-line date,
    // calendar. Errors reach the caller (the entry routine shows them).
    void FormCreate();
    // Every activation of the window; the first one finishes the set-up.
    void FormActivate();
    // Saves the window's place, the open entry and the open page, each also
    // when a step before it failed; the first error passes on afterwards.
    // When the entry or the open page's text could not be saved, the window
    // stays open (closeEvent refuses the close) and the next close runs again.
    // With ending false (the window goes to the tray) the same is saved and
    // the program goes on.
    void FormClose(bool ending = true);

    // Closing to the tray: with "TrayOnClose" stored and a system tray
    // present, closing the window saves as a close does and hides the window
    // to a tray icon (menu: show, quit). Quitting from the tray saves and ends
    // as a close does. Without a tray a close ends the program as ever.
    bool closesToTray() const;
    void showFromTray();
    void quitFromTray();
    // Tests only: replaces the question whether a system tray is present
    // (QSystemTrayIcon::isSystemTrayAvailable); an empty probe restores it.
    static void setTrayProbeForTests(std::function<bool()> probe);
    // The tray icon, made at the first close to the tray; shown while the
    // window is hidden there.
    QSystemTrayIcon *TrayIcon = nullptr;
    // A backup was restored over the diary's files (the setup page). With the
    // same password the pages show the restored state; with another one the
    // keys of this run no longer open the data, so the program ends without
    // writing anything and the next start asks for the restored password.
    void afterRestore(bool samePassword);
    // The end of the session is near: the open entry and the open page's text
    // are saved now, while the window stays as it is.
    void saveForSessionEnd();

    // The conflict copies that a file-sync engine left in the folder
    // (sync/ConflictCopies.h), merged into the diary: what one side changed
    // silently, what both changed as the user chooses (ConflictDialog). At
    // start-up after the password gate, and whenever the folder changes.
    // Copies that do not open, or that hold another password, are told of
    // once and left. Returns whether anything was merged.
    bool mergeConflictCopies();
    // Watches the folder and DATA1 from now on: a changed file is shown
    // (DiaryPage::reloadFromDisk), a new conflict copy merged.
    void watchFolder();
    // The save key: the open entry and the open page's text are saved now,
    // through the steps that save them when the page or the day is left.
    void saveNow();
    // The autosave: as saveNow, but leaving alone what the user is in the
    // middle of (a grid cell being edited stays open). It runs
    // kAutoSaveDelayMs after the last change of an entry, notes or to-do
    // editor (autoSaveTimer, which tests may set shorter), and when the
    // application stops being the active one. Nothing runs while the
    // password change re-keys the files or after the window closed.
    void autoSave();
    static constexpr int kAutoSaveDelayMs = 2000;
    QTimer *autoSaveTimer() const { return m_autoSaveTimer; }

    // PageHost
    AppState &state() override { return m_state; }
    void ShowStatus(const QString &text) override;
    void ShowDiaryPage() override;
    QWidget *hostWindow() override { return this; }
    void attachEditor(QTextEdit *editor, EditorRole role) override;
    void setActiveEditor(QTextEdit *editor) override;
    // The toolbar follows the selection of ActiveEditor.
    void Memo1SelectionChange();
    void showEditorFormat() override { Memo1SelectionChange(); }
    void setFormattingEnabled(bool enabled) override;
    void openDay(const QDate &date) override;

    // Alt+Left/Right: one day back or on; Alt+Up/Down: next or previous
    // month (the calendar page comes to the front). Seen on every page while
    // the window is active. Returns true when the key was used.
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void AboutBtnClick();
    // The reminder button: a message for CurrentDate handed to the scheduler.
    void NotifyBtnClick();

    // The design size and the smallest size of the window.
    static constexpr int kDesignWidth = 762;
    static constexpr int kDesignHeight = 515;
    static constexpr int kMinWidth = 675;
    static constexpr int kMinHeight = 450;

    QTabWidget *PageControl1 = nullptr;
    QLabel *Status = nullptr;
    DiaryPage *PageDiary = nullptr;
    Page *PagePasswords = nullptr;
    Page *PageNotes = nullptr;
    Page *PageFind = nullptr;
    SetupPage *PageSetup = nullptr;
    Page *PageReport = nullptr;
    TAboutBox *AboutBox = nullptr;
    // The reminder dialog, made at the first activation and kept.
    TNotifyForm *NotifyForm = nullptr;
    // The formatting toolbar, at the right end of the tab row, and the support
    // every rich edit of the window shares (menu, clipboard, default font).
    TEntryToolbar *SpeedBar = nullptr;
    EditorSupport *Editors = nullptr;
    // The distance of the toolbar from the window's right edge.
    static constexpr int kSpeedBarRightGap = 7;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createPages();
    // The window's keys: find (the Find page, its phrase selected), print
    // (the report page's print), save (saveNow); their hints name them.
    void createShortcuts();
    // With DAYVANE_QUIT_AFTER_START set in the environment, the first
    // activation ends by printing "dayvane-ready VmRSS <kB> VmHWM <kB>" to
    // standard output and closing the window (start-up measurements).
    void reportStartAndQuit();
    // The page-leave step. When it fails (a text that cannot be saved), a
    // page change by the user is undone: the page stays in front.
    void PageControl1Changing(Page *leaving);
    void PageControl1Change(Page *entered);
    void onCurrentPageChanged(int index);
    Page *pageAt(int index) const;
    void applyCommandLineDate();
    // While the password change re-keys the data files: no page change, no
    // toolbar, and activations read nothing (the pass blocks input itself).
    void lockForPass(bool locked);
    void filesChangedOnDisk();
    void hideToTray();

    AppState m_state;
    QTimer *m_autoSaveTimer = nullptr;
    QTimer *m_diskTimer = nullptr; // gathers the folder's changes
    QSet<QString> m_copiesTold;    // conflict copies whose trouble was told (path and stamp)
    bool m_merging = false;
    QStringList m_arguments;
    int m_currentPage = 0;
    int m_sayingNumber = 0; // the saying shown at the end of FormCreate, 0 for none
    bool m_skipNextActivation = false;
    bool m_closed = false;
    bool m_textsSaved = false; // the last FormClose saved the entry and the open page
    bool m_quitting = false;   // a quit from the tray: the close ends the program
    bool m_passRunning = false;
};
