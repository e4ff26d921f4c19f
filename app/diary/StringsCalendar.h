#pragma once
// TStringsCalendar: the month grid of the calendar page. Each day cell shows
// its day number, a few lines of text (the day's stars) and one of six
// pictures (the day's icon).
//
// The navigation of the page is written against this widget's order of
// events, which must stay exactly as follows:
// - SetDateElement(index, value) ignores a value below 1, a month above 12, a
//   day beyond the displayed month's length and an unchanged value. Any other
//   value changes the date (a new year or month keeps the day, cut to the new
//   month's length), re-lays out the month and raises OnDateChange.
// - NextMonth/PrevMonth (December <-> January across the year) and
//   NextYear/PrevYear (29 February becomes 28) move the date, re-lay out and
//   raise OnDateChange, then OnMonthChange(new month) or OnYearChange(new year).
//   Nothing else raises those two.
// - ClearAllDays forgets every cell's lines and icon; it and UpdateCalendar
//   re-lay out and raise OnDateChange, whether or not the date changed.
// - A click on a day cell makes that day the date (OnDateChange first, when
//   the day differs), then raises OnClick. Cells without a day cannot be
//   selected. The arrow keys move the selection inside the displayed month.
// - Marks given while OnDateChange is being raised are kept: lines and icons
//   belong to day numbers, and a re-layout never drops them. Only a change of
//   the displayed month or year (and ClearAllDays) forgets them, before the
//   event is raised.
//
// Drawing: a header row with the names of the week days (the week starts on
// StartOfWeek, 0 = Sunday), six week rows; rows and columns share the
// widget's size. A day cell draws its day number at the top left, its lines
// below it (as many as fit), and for icon n (1..6) picture n with its top-left
// corner 25 pixels left of and above the cell's lower right corner. With
// HiliteCell on, a day cell that has lines is filled yellow unless it is the
// selected cell. A special day (setSpecialDays, every year) carries a small
// red corner at the top right of its cell, and its description is the cell's
// tooltip. Today's cell (the program's clock, platform/Clock.h) has a frame of
// kTodayFrameWidth pixels in kTodayFrameColour just inside its grid lines, on
// top of the selection or the highlight, so all of them can be told apart in
// one cell.

#include <QColor>
#include <QDate>
#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "core/diary/DiaryDay.h"
#include "platform/Clock.h"

class TStringsCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TStringsCalendar(QWidget *parent = nullptr);

    // The date elements: 1 = year, 2 = month, 3 = day; 0 for any other index.
    enum DateElement { Year = 1, Month = 2, Day = 3 };
    int GetDateElement(int index) const;
    void SetDateElement(int index, int value);
    // Moves to day in one change (its year, month and day at once), as
    // SetDateElement moves one element; a day that is not valid or not new
    // is ignored.
    void setDay(const DiaryDay &day);
    int DaysThisMonth() const { return m_date.daysInMonth(); }
    QDate date() const { return m_date.toQDate(); }
    // The calendar's date, for callers that read it whole.
    const DiaryDay &day() const { return m_date; }

    void NextMonth();
    void PrevMonth();
    void NextYear();
    void PrevYear();

    void ClearAllDays();
    // With col and row 0 the cell is the one that shows `day`; otherwise the
    // cell at (col, row), rows counted from 1 below the header. A cell without
    // a day changes nothing. Icons below 1 (and above 6) draw nothing.
    void SetCellIcon(int col, int row, int day, int icon);
    // Adds text as a further line of the cell.
    void SetCellString(int col, int row, int day, const QString &text);
    void UpdateCalendar();

    // The cell's marks, as given (day numbers 1..31).
    QStringList cellStrings(int day) const;
    int cellIcon(int day) const;

    // The special days, month * 100 + day -> description; they are marked in
    // every year and kept across month changes (ClearAllDays included).
    void setSpecialDays(const QMap<int, QString> &descriptions);
    // The description of a day of the displayed month; empty when none.
    QString specialDay(int day) const;

    bool HiliteCell() const { return m_hiliteCell; }
    void setHiliteCell(bool on);

    // 0 = Sunday ... 6 = Saturday in the first column.
    int StartOfWeek() const { return m_startOfWeek; }
    void setStartOfWeek(int day);

    // The pictures of icons 1 to 6 (index 0 to 5). The calendar keeps its own
    // copy and draws the colour of the picture's top-left pixel as
    // transparent. A null image leaves the icon without a picture.
    void setCellImage(int index, const QImage &image);
    QPixmap cellImage(int index) const;

    // Geometry of the grid: the cell rectangle of a day of the displayed month
    // (null for a day it does not have), and the day shown at a point (0 for a
    // header or empty cell).
    QRect dayRect(int day) const;
    int dayAt(const QPoint &pos) const;
    // Column (0..6) and week row (1..6) of a day of the displayed month.
    QPoint cellOfDay(int day) const;

    // The design's header row height; week rows share the rest.
    static constexpr int kHeaderHeight = 18;
    static constexpr int kDesignRowHeight = 60;
    static constexpr int kIconInset = 25;
    static constexpr int kTodayFrameWidth = 2;
    static constexpr QColor kTodayFrameColour{0xD0, 0x30, 0x00};

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void OnDateChange(const QDate &date);
    void OnMonthChange(int month);
    void OnYearChange(int year);
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Applies a date; when the displayed month or year changes, the marks of
    // the old month are forgotten first. Then re-lays out and raises
    // OnDateChange.
    void moveTo(const DiaryDay &date);
    void relayout();
    int dayAtCell(int col, int row) const;
    QRect cellRect(int col, int row) const;

    DiaryDay m_date = DiaryDay::fromQDate(Clock::today());
    int m_startOfWeek = 0;
    int m_firstColumn = 0; // column of day 1 in week row 1
    bool m_hiliteCell = false;
    QStringList m_lines[32];
    int m_icons[32] = {};
    QPixmap m_images[6];
    QMap<int, QString> m_specialDays;
};
