#pragma once
// The calendar page "日記": the month calendar, its navigation bar and the
// entry editor.

#include <QPointer>

#include "CalendarDate.h"
#include "Page.h"

class QComboBox;
class QLabel;

class DiaryPage : public Page {
    Q_OBJECT
public:
    explicit DiaryPage(PageHost &host, QWidget *parent = nullptr);

    // Month names of the month combo box, "一月" … "十二月".
    static QString monthName(int month);

    // Start-up: the date given on the command line, set element by element in
    // the order year, month, day (values the calendar rejects are ignored).
    void applyStartDate(int year, int month, int day);
    // Start-up: the year and month handlers run once and the month combo shows
    // the calendar's month.
    void startUp();

    void setHiliteCell(bool on);
    bool hiliteCell() const { return m_hiliteCell; }

    // The calendar's date.
    const CalendarDate &calendar() const { return m_cal; }
    // "  一月 5, 2000": the status line's text for the calendar's date.
    QString statusDateText() const;

    QComboBox *MonthCombo = nullptr;
    QLabel *YearLabel = nullptr;

private:
    CalendarDate m_cal;
    bool m_hiliteCell = false;
};
