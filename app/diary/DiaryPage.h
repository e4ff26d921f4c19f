#pragma once
// The calendar page "日記": the navigation bar Panel1, the month calendar Cal,
// the entry editor Memo1 and the day icon buttons of Panel4 below it.
//
// The rule that holds throughout: before the calendar's day changes, the entry
// in the editor is saved under the date it was loaded for (CurrentDate); after
// the change the marks of the displayed month are rebuilt and the new day's
// entry is loaded; the status line then shows the new date.
//
// The handlers call each other re-entrantly through the calendar's events
// (TStringsCalendar documents their order). InDateChange and InMonthChange are
// the only guards; each is cleared when the handler that set it ends, also
// when an error passes through it. Errors of the record store are not caught
// here: they end the handler and reach the application's error box.
//
// Month files (MonthFile.h): SaveEntry writes the editor as a day's three
// records ("Journal" = the RTF of Memo1's document, "Icon" = CurrentIcon,
// "Size" = its text length) in one atomic change, or removes the entry when
// the editor is empty and no icon is chosen, and flushes either; LoadEntry
// puts a day's entry into a rich edit; RefreshMonthMarks gives every day of the
// displayed month its stars and icon. Nothing is read or written before the
// main window's creation finished (DiaryReady), and no marks are made before
// its first activation finished (FirstActivation).

#include <QImage>
#include <QPointer>
#include <QSet>

#include "CalendarDate.h"
#include "Page.h"

class IconConfigGroup;
class MonthFile;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class TStringsCalendar;

// Month, day and year of a diary day; day 0 means no day.
struct DiaryDate {
    quint16 month = 0;
    quint16 day = 0;
    quint16 year = 0;
    bool operator==(const DiaryDate &) const = default;
};

class DiaryPage : public Page {
    Q_OBJECT
public:
    explicit DiaryPage(PageHost &host, QWidget *parent = nullptr);
    ~DiaryPage() override;

    // Month names of the month combo box, "一月" … "十二月".
    static QString monthName(int month);

    // ---- main window steps
    // Start-up: the date given on the command line, set element by element in
    // the order year, month, day (values the calendar rejects are ignored).
    void applyStartDate(int year, int month, int day);
    // Start-up: the year and month handlers run once for the calendar's year
    // and month, and the month combo shows the calendar's month.
    void startUp();
    // The calendar part of the first activation: the icon pictures of the
    // setup group, its file list and the day icon pictures.
    void firstActivation();
    // Every activation: an edit not yet saved is saved under CurrentDate, then
    // the marks are rebuilt and the calendar's day is loaded again.
    void windowActivated();
    // Closing the main window: the entry is saved under CurrentDate.
    void saveOnClose() { SaveEntry(CurrentDate); }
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

    // The calendar's date.
    const CalendarDate &calendar() const;
    // "  一月 5, 2000": the status line's text for the calendar's date.
    QString statusDateText() const;

    // ---- month files
    // Saves the edited entry under the date given, which must be the day the
    // editor's entry was loaded for; for any other date nothing is written.
    void SaveEntry(int month, int day, int year);
    void SaveEntry(const DiaryDate &date) { SaveEntry(date.month, date.day, date.year); }
    // Loads a day's entry into target (Memo1, or another page's view). Into
    // Memo1 it also sets CurrentIcon and clears EntryModified; the load itself
    // does not count as a change.
    void LoadEntry(int month, int day, int year, QTextEdit *target);
    // Marks of a day of the displayed month, read from the month file that
    // RefreshMonthMarks holds open (or opened for the call).
    QString DayMarkText(int day);
    qint32 ReadDayIcon(int day);
    void RefreshMonthMarks(bool reselect);

    // ---- navigation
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
    void ReselectDay();
    void MoveDay(int delta);

    // ---- editor
    void Memo1Change();

    // ---- day icons
    void SetDayIcon(int n);
    void NoneButtonClick() { SetDayIcon(0); }
    void LoadDayIconPictures();
    QToolButton *iconButton(int n) const;

    // ---- state of the entry in the editor
    DiaryDate CurrentDate;
    DiaryDate PendingDate;
    bool InDateChange = false;
    bool InMonthChange = false;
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

private:
    void createNavigationBar();
    void createIconBar(QWidget *parent);
    MonthFile &displayedMonthFile(std::unique_ptr<MonthFile> &own);
    // A damaged month file: the user is told once and offered its repair
    // (a sealed month that does not open cannot be repaired: only told).
    void offerRepair(int month, int year, const QString &description, bool repairable);
    void setEditorDate(const DiaryDate &date);
    void stepFailedAfterSave();
    void showCalendarMonthAndYear();

    MonthFile *m_openMonth = nullptr; // held by RefreshMonthMarks while it runs
    QSet<QString> m_repairOffered;     // damaged month files the user was told of
    // The day whose entry Memo1 holds, set by a load into Memo1 that went
    // through; day 0 before the first load and after a load or a step that
    // failed. SaveEntry writes only under this date, and Memo1 is read-only
    // while a failure left it without an entry.
    DiaryDate m_editorDate;
    bool m_loadingEntry = false;      // LoadEntry is filling Memo1
    QPointer<IconConfigGroup> m_iconGroup;
};
