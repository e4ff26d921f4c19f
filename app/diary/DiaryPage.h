#pragma once
// The calendar page "日記": the navigation bar Panel1, the month calendar Cal,
// the entry editor Memo1 and the day icon buttons of Panel4 below it.
//
// Every date change is one step, showDay (doc/date-change.md): the entry in
// the editor is saved under the day it was loaded for (CurrentDate), the
// calendar is brought to the new day, the marks of its month are rebuilt when
// the month or year changed (or the save just changed a day of it), the new
// day's entry is loaded from the same open month file, and the status line
// shows the new date. The handlers of the calendar's events, the navigation
// buttons, the keys and the main window's steps are thin entry points that
// call it. The page moves and marks the calendar with the calendar's events
// held back, so nothing it does to the calendar runs a handler again. Errors
// of the record store are not caught here: they end the step and reach the
// application's error box.
//
// What an entry is on disk lives in MonthFile (saveEntry, loadEntry); the
// page adds only what belongs to the editor: CurrentIcon, EntryModified, the
// default format and the read-only state of a damaged month. Nothing is read
// or written before the main window's creation finished (DiaryReady), and no
// marks are made before its first activation finished (FirstActivation).

#include <QImage>
#include <QPointer>
#include <QSet>

#include <memory>

#include "core/diary/DiaryDay.h"
#include "app/page/Page.h"
#include "platform/FileStamp.h"
#include "recordstore/DataKeys.h"

class IconConfigGroup;
class MonthFile;
class OnThisDayPanel;
class QTimer;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class TStringsCalendar;

class DiaryPage : public Page {
    Q_OBJECT
public:
    explicit DiaryPage(PageHost &host, QWidget *parent = nullptr);
    ~DiaryPage() override;

    // ---- main window steps
    // Start-up: the date given on the command line, set element by element in
    // the order year, month, day (values the calendar rejects are ignored, so
    // date need not be a valid day).
    void applyStartDate(const DiaryDay &date);
    // Start-up: the calendar's day becomes CurrentDate, and the month box and
    // the year label show it (nothing is read yet).
    void startUp();
    // The calendar part of the first activation: the icon pictures of the
    // setup group, its file list and the day icon pictures.
    void firstActivation();
    // Every activation: an edit not yet saved is saved under CurrentDate, then
    // the marks are rebuilt and the calendar's day is loaded again.
    void windowActivated();
    // Closing the main window: the entry is saved under CurrentDate.
    void saveOnClose() { SaveEntry(CurrentDate); }
    // The shown month's file changed under the running program (a file-sync
    // engine brought another device's version, a merge of conflict copies):
    // without an unsaved edit the marks and the day are loaded again; with
    // one, only when the day itself changed on disk, and then the day is
    // saved first with both texts kept (see saveEditor). Nothing happens when
    // the file is as this page last read or wrote it.
    void reloadFromDisk();
    // The save key and the autosave: a changed entry is saved under
    // CurrentDate while it stays in the editor, and counts as unchanged
    // from then on; the calendar's marks follow it.
    void saveNow();
    // Entering the page: the entry is saved under the calendar's date and
    // Memo1 becomes the toolbar's editor, with the focus.
    void enterPage() override;
    // Leaving the page: the entry is saved under CurrentDate, so Find and the
    // reports see what was just typed and nothing waits unsaved meanwhile.
    void leavePage() override { SaveEntry(CurrentDate); }
    // Alt with an arrow key, on any page: Left/Right one day back or on,
    // Up/Down the next or previous month. Returns true when the key was used.
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The setup page's icon group; the main window puts it into the setup
    // page, which then owns it.
    IconConfigGroup *createIconGroup();
    IconConfigGroup *iconGroup() const;

    void setHiliteCell(bool on);
    bool hiliteCell() const;

    // The "On this day" list beside the entry (OnThisDayPanel.h): shown
    // unless the setup page's option is off (read at start-up and whenever
    // the page is entered, so a change takes effect when the setup page is
    // left). It follows the day shown, once the events waiting are done.
    void applyOnThisDaySetting();
    void fillOnThisDay();
    // The year at a glance (YearView.h) of the calendar's year.
    void showYearView();

    // The calendar's date.
    const DiaryDay &calendar() const;
    // "  一月 5, 2000": the status line's text for the calendar's date,
    // followed by the description when the day is a special day, and by the
    // words and characters of the entry in the editor (TextCounts.h) when it
    // has any.
    QString statusDateText() const;
    // Reads the special days from the settings file and marks them on the
    // calendar (start-up, and whenever the setup page changed them).
    void reloadSpecialDays();

    // ---- the one step of every date change
    enum class Step {
        Change, // nothing happens when the day is shown already
        Reload, // the marks are rebuilt and the day is loaded again
    };
    // Saves the editor under CurrentDate, makes day current and shows it:
    // calendar, month box, year label, marks, entry, status line.
    void showDay(const DiaryDay &day, Step step = Step::Change);

    // ---- month files
    // Saves the edited entry under the date given, which must be the day the
    // editor's entry was loaded for; for any other date nothing is written.
    void SaveEntry(const DiaryDay &date);
    // Loads a day's entry into target (Memo1, or another page's view). Into
    // Memo1 it also sets CurrentIcon and clears EntryModified; the load itself
    // does not count as a change.
    void LoadEntry(const DiaryDay &date, QTextEdit *target);
    // Marks of a day of the displayed month.
    QString DayMarkText(int day);
    qint32 ReadDayIcon(int day);
    // Rebuilds the marks of the displayed month; with reselect the calendar's
    // day is loaded again (ReselectDay).
    void RefreshMonthMarks(bool reselect);

    // ---- navigation: each runs showDay
    void CalDateChange(const QDate &date);
    void CalMonthChange(int month);
    void CalYearChange(int year);
    void CalClick();
    void MonthComboChange();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void Button3Click(); // previous year
    void Button4Click(); // next year
    void TodayBtnClick();
    // Loads the calendar's day again, without saving the editor first.
    void ReselectDay();
    // delta days back or on, within the calendar's years; a move past the
    // displayed month goes to the last or first day of the month before or
    // after.
    void MoveDay(int delta);

    // ---- editor
    void Memo1Change();

    // ---- day icons
    void SetDayIcon(int n);
    void NoneButtonClick() { SetDayIcon(0); }
    void LoadDayIconPictures();
    QToolButton *iconButton(int n) const;

    // ---- state of the entry in the editor
    // The day shown and current; null only before start-up and after a reload
    // that failed before it took over the calendar's day.
    DiaryDay CurrentDate;
    qint32 CurrentIcon = 0;
    bool EntryModified = false;

    // ---- controls
    QWidget *Panel1 = nullptr;
    QToolButton *PrevMonth = nullptr;
    QComboBox *MonthCombo = nullptr;
    QToolButton *NextMonth = nullptr;
    QPushButton *TodayBtn = nullptr;
    QPushButton *AboutBtn = nullptr; // the main window shows its About box
    QToolButton *Button3 = nullptr;  // previous year
    QLabel *YearLabel = nullptr;
    QToolButton *Button4 = nullptr; // next year
    QPushButton *YearViewBtn = nullptr;
    // The reminder button; its handler is connected by the reminders part.
    QPushButton *NotifyBtn = nullptr;
    TStringsCalendar *Cal = nullptr;
    QTextEdit *Memo1 = nullptr;
    QWidget *Panel4 = nullptr;
    QPushButton *NoneButton = nullptr;
    QToolButton *IconButton1 = nullptr;
    QToolButton *IconButton2 = nullptr;
    QToolButton *IconButton3 = nullptr;
    QToolButton *IconButton4 = nullptr;
    QToolButton *IconButton5 = nullptr;
    QToolButton *IconButton6 = nullptr;
    OnThisDayPanel *OnThisDay = nullptr;

private:
    void createNavigationBar();
    void createIconBar(QWidget *parent);
    // The month file of a day. The page keeps the last one open: a save and
    // the day shown after it read the file once, not each on its own (a
    // month of photo entries is megabytes). Every use still sees the file
    // as it is on disk: the store reads it again when another program
    // replaced or changed it. A caller holds what it gets while it works,
    // whatever month a call it makes meanwhile opens.
    std::shared_ptr<MonthFile> monthFileOf(const DiaryDay &day);
    // A month file about to be shown: a damaged one reads as far as it can,
    // and the user is offered its repair.
    void prepareToShow(MonthFile &file);
    // Saves the editor's entry under date; returns whether a record changed.
    // When the day changed on disk since the editor loaded it (another
    // device's text came in), both texts are kept: the editor's, a line
    // naming the time of the other, and the other; the editor then shows
    // the joined entry. Nothing saved replaces a text the editor has not seen.
    bool saveEditor(const DiaryDay &date);
    // What the editor's day and month were on disk when last loaded or saved.
    void noteSeen(MonthFile &file, const DiaryDay &date);
    // The marks of the file's month on the calendar.
    void markMonth(MonthFile &file);
    // LoadEntry from the month file open (or, when none, one it opens).
    void loadInto(MonthFile *open, const DiaryDay &date, QTextEdit *target);
    // The calendar steps to another day with its events held back; showDay
    // does the rest.
    template <typename Move>
    void stepCalendar(Move move);
    // Every move of the calendar ends here: marks of another month are gone.
    void calendarMoved();
    // A damaged month file: the user is told once and offered its repair
    // (a sealed month that does not open cannot be repaired: only told).
    void offerRepair(const DiaryDay &month, const QString &description, bool repairable);
    void setEditorDate(const DiaryDay &date);
    void stepFailedAfterSave();
    void showCalendarMonthAndYear();

    // The month whose marks the calendar shows (its first day); null while
    // none are made or a rebuild did not finish.
    DiaryDay m_markedMonth;
    std::shared_ptr<MonthFile> m_openMonth; // monthFileOf's, with the keys it was opened with
    DataKeys m_openMonthKeys;
    QSet<QString> m_repairOffered; // damaged month files the user was told of
    // The day whose entry Memo1 holds, set by a load into Memo1 that went
    // through; day 0 before the first load and after a load or a step that
    // failed. SaveEntry writes only under this date, and Memo1 is read-only
    // while a failure left it without an entry.
    DiaryDay m_editorDate;
    bool m_loadingEntry = false; // LoadEntry is filling Memo1
    QByteArray m_seenDay;        // the hash of m_editorDate's records as last seen; empty: none
    FileStamp m_seenMonth;       // its month file as last seen
    QPointer<IconConfigGroup> m_iconGroup;
    QTimer *m_onThisDayTimer = nullptr;
    std::shared_ptr<class FiguresCache> m_figures; // the year view's month figures, kept between views
};
