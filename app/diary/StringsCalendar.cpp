/*
 * Draws and drives the month grid from one date, m_date, which decides the displayed month.
 * relayout turns that date into m_firstColumn, the column of day 1, and the geometry helpers
 * (dayAtCell, cellOfDay, cellRect, dayAt) use it to map between day numbers and cells. Every date
 * change goes through moveTo, which drops the per-day lines and icons when the month or year
 * differs, stores the date, re-lays out and raises OnDateChange; the month and year steps then
 * raise their own event. Marks live in arrays indexed by day number 1..31, so re-layouts keep
 * them, and paintEvent reads them, the special days and the clock at each repaint.
 */
#include "app/diary/StringsCalendar.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/diary/DayIcons.h"

namespace {

// Indexed by week day with 0 = Sunday, the same count the columns use; the names are only marked
// here in the TStringsCalendar context and translated with tr() when painted, so a language change
// shows at the next repaint.
const char *const kWeekDayNames[7] = {
    QT_TRANSLATE_NOOP("TStringsCalendar", "日"), QT_TRANSLATE_NOOP("TStringsCalendar", "一"),
    QT_TRANSLATE_NOOP("TStringsCalendar", "二"), QT_TRANSLATE_NOOP("TStringsCalendar", "三"),
    QT_TRANSLATE_NOOP("TStringsCalendar", "四"), QT_TRANSLATE_NOOP("TStringsCalendar", "五"),
    QT_TRANSLATE_NOOP("TStringsCalendar", "六")};
constexpr int kColumns = 7;
// Six rows hold any month: day 1 in the last column plus 31 days needs 6 + 31 = 37 cells, within 6
// × 7 = 42.
constexpr int kWeekRows = 6;

// Only bounds the index into the 32-entry mark arrays; whether the displayed month has that day is
// checked separately against daysInMonth.
bool validDay(int day)
{
    return day >= 1 && day <= 31;
}

} // namespace

TStringsCalendar::TStringsCalendar(QWidget *parent) : QWidget(parent)
{
    // StrongFocus lets both tab and click give focus, which the arrow keys and the dotted focus
    // frame in paintEvent depend on.
    setFocusPolicy(Qt::StrongFocus);
    // Allowed because paintEvent fills the whole rect with the Base colour before drawing anything
    // else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Computes m_firstColumn for the initial date, today's date from the member initializer.
    relayout();
}

QSize TStringsCalendar::sizeHint() const
{
    // The design size: 7 × 56 = 392 wide and 18 + 6 × 60 = 378 high.
    return QSize(kColumns * 56, kHeaderHeight + kWeekRows * kDesignRowHeight);
}

QSize TStringsCalendar::minimumSizeHint() const
{
    // Lets cells shrink to 32 pixels square: 224 × 210 in all.
    return QSize(kColumns * 32, kHeaderHeight + kWeekRows * 32);
}

// ---------------------------------------------------------------- the date

int TStringsCalendar::GetDateElement(int index) const
{
    switch (index) {
    case Year: return m_date.year();
    case Month: return m_date.month();
    case Day: return m_date.day();
    default: return 0;
    }
}

void TStringsCalendar::SetDateElement(int index, int value)
{
    // Values below 1 are rejected for every element before any other check, so zero or negative
    // years, months and days never reach DiaryDay.
    if (value < 1)
        return;
    DiaryDay next = m_date;
    switch (index) {
    case Year:
        if (value > DiaryDay::kMaxYear)
            return;
        next = m_date.withYear(value);
        break;
    case Month:
        if (value > 12)
            return;
        next = m_date.withMonth(value);
        break;
    case Day:
        // The limit is the displayed month's length, so day 31 is refused in a 30-day month rather
        // than rolled into the next month.
        if (value > m_date.daysInMonth())
            return;
        next = m_date.withDay(value);
        break;
    default: return;
    }
    // An unchanged value changes nothing and raises nothing, also when it
    // would have cut the day.
    if (GetDateElement(index) != value)
        moveTo(next);
}

void TStringsCalendar::setDay(const DiaryDay &day)
{
    // Takes year, month and day at once, so there is one moveTo and one OnDateChange instead of up
    // to three.
    if (day.isValid() && day != m_date)
        moveTo(day);
}

void TStringsCalendar::NextMonth()
{
    // Stops at December of kMaxYear, so year + 1 never passes the limit; no event is raised then.
    if (m_date.month() == 12 && m_date.year() >= DiaryDay::kMaxYear)
        return;
    // December wraps to January of the next year keeping the day number, which every January
    // holds; other months go through withMonth.
    moveTo(m_date.month() == 12 ? DiaryDay(m_date.year() + 1, 1, m_date.day()) : m_date.withMonth(m_date.month() + 1));
    // Raised after moveTo, so listeners of OnDateChange have already run for the new date when the
    // month event arrives.
    emit OnMonthChange(m_date.month());
}

void TStringsCalendar::PrevMonth()
{
    if (m_date.month() == 1 && m_date.year() <= DiaryDay::kMinYear)
        return;
    moveTo(m_date.month() == 1 ? DiaryDay(m_date.year() - 1, 12, m_date.day()) : m_date.withMonth(m_date.month() - 1));
    emit OnMonthChange(m_date.month());
}

void TStringsCalendar::NextYear()
{
    // Year steps stop at kMaxYear (and PrevYear at kMinYear) without raising anything.
    if (m_date.year() >= DiaryDay::kMaxYear)
        return;
    moveTo(m_date.withYear(m_date.year() + 1));
    emit OnYearChange(m_date.year());
}

void TStringsCalendar::PrevYear()
{
    if (m_date.year() <= DiaryDay::kMinYear)
        return;
    moveTo(m_date.withYear(m_date.year() - 1));
    emit OnYearChange(m_date.year());
}

void TStringsCalendar::moveTo(const DiaryDay &date)
{
    // The marks belong to the days of one month; a new month starts bare. This
    // happens before OnDateChange, so marks given inside that event stay.
    if (date.month() != m_date.month() || date.year() != m_date.year()) {
        for (QStringList &lines : m_lines)
            lines.clear();
        std::fill(std::begin(m_icons), std::end(m_icons), 0);
    }
    // Stored before relayout, which reads it to find the new month's first column.
    m_date = date;
    relayout();
    emit OnDateChange(m_date.toQDate());
}

void TStringsCalendar::relayout()
{
    // Qt counts 1 = Monday ... 7 = Sunday; the columns count from Sunday = 0.
    const int firstWeekDay = QDate(m_date.year(), m_date.month(), 1).dayOfWeek() % 7;
    // Worked example: a 1st on Sunday gives dayOfWeek 7 % 7 = 0; with StartOfWeek 1 that is (0 − 1
    // + 7) % 7 = 6, day 1 in the last column. Adding kColumns keeps the left side of %
    // non-negative.
    m_firstColumn = (firstWeekDay - m_startOfWeek + kColumns) % kColumns;
    update();
}

// ---------------------------------------------------------------- the marks

void TStringsCalendar::ClearAllDays()
{
    // Unlike moveTo this forgets the marks even when the month stays; special days and pictures
    // are kept.
    for (QStringList &lines : m_lines)
        lines.clear();
    std::fill(std::begin(m_icons), std::end(m_icons), 0);
    relayout();
    // Raised unconditionally so listeners can refill the marks for the same date.
    emit OnDateChange(m_date.toQDate());
}

void TStringsCalendar::UpdateCalendar()
{
    relayout();
    // Lets listeners of OnDateChange run again, and refill the marks, without any change of date.
    emit OnDateChange(m_date.toQDate());
}

void TStringsCalendar::SetCellIcon(int col, int row, int day, int icon)
{
    // Any non-zero col or row picks the cell by position and overrides day; an empty cell gives 0,
    // which the next check rejects.
    if (col != 0 || row != 0)
        day = dayAtCell(col, row);
    // Both bounds matter: validDay guards the array index, daysInMonth refuses a mark on a day the
    // displayed month lacks, such as 30 February.
    if (!validDay(day) || day > m_date.daysInMonth())
        return;
    // An icon replaces the previous one; values outside 1..6 are stored but paintEvent draws no
    // picture for them.
    m_icons[day] = icon;
    update();
}

void TStringsCalendar::SetCellString(int col, int row, int day, const QString &text)
{
    if (col != 0 || row != 0)
        day = dayAtCell(col, row);
    if (!validDay(day) || day > m_date.daysInMonth())
        return;
    // Lines accumulate: a second call for the same day adds a second line rather than replacing
    // the first.
    m_lines[day].append(text);
    update();
}

QStringList TStringsCalendar::cellStrings(int day) const
{
    // Returns what is stored for any day number 1..31, including days past the displayed month's
    // end; other numbers give an empty list.
    return validDay(day) ? m_lines[day] : QStringList();
}

int TStringsCalendar::cellIcon(int day) const
{
    return validDay(day) ? m_icons[day] : 0;
}

void TStringsCalendar::setHiliteCell(bool on)
{
    if (m_hiliteCell == on)
        return;
    m_hiliteCell = on;
    update();
}

void TStringsCalendar::setStartOfWeek(int day)
{
    // Normalises any integer into 0..6, negatives included: −1 gives ((−1 % 7) + 7) % 7 = 6,
    // Saturday.
    m_startOfWeek = ((day % kColumns) + kColumns) % kColumns;
    // The week start moves day 1 to another column, so the grid must be re-laid out.
    relayout();
}

void TStringsCalendar::setCellImage(int index, const QImage &image)
{
    // Indices 0..5 hold the pictures of icons 1..6; any other index is ignored.
    if (index < 0 || index >= 6)
        return;
    // Transparent where the picture has the colour of its top-left pixel.
    m_images[index] = DayIcons::transparentPixmap(image);
    update();
}

QPixmap TStringsCalendar::cellImage(int index) const
{
    return index >= 0 && index < 6 ? m_images[index] : QPixmap();
}

// ---------------------------------------------------------------- geometry

QRect TStringsCalendar::cellRect(int col, int row) const
{
    const int w = width();
    // Integer division spreads leftover pixels over the columns: width 400 gives columns starting
    // at 0, 57, 114, 171, so cells differ by at most a pixel and together fill the width exactly.
    const int left = col * w / kColumns;
    const int right = (col + 1) * w / kColumns;
    if (row == 0)
        return QRect(left, 0, right - left, kHeaderHeight);
    // Clamped at zero so a widget shorter than the header gives empty rows instead of negative
    // heights.
    const int rowsHeight = qMax(0, height() - kHeaderHeight);
    const int top = kHeaderHeight + (row - 1) * rowsHeight / kWeekRows;
    const int bottom = kHeaderHeight + row * rowsHeight / kWeekRows;
    return QRect(left, top, right - left, bottom - top);
}

int TStringsCalendar::dayAtCell(int col, int row) const
{
    if (col < 0 || col >= kColumns || row < 1 || row > kWeekRows)
        return 0;
    // Inverse of cellOfDay: with m_firstColumn 6, row 1 column 6 gives 0 + 6 − 6 + 1 = 1; cells
    // before day 1 or after the last day return 0.
    const int day = (row - 1) * kColumns + col - m_firstColumn + 1;
    return day >= 1 && day <= m_date.daysInMonth() ? day : 0;
}

QPoint TStringsCalendar::cellOfDay(int day) const
{
    if (day < 1 || day > m_date.daysInMonth())
        return QPoint(-1, -1);
    // Worked example: m_firstColumn 6 and day 31 give index 36, column 36 % 7 = 1, row 36 / 7 + 1
    // = 6.
    const int index = m_firstColumn + day - 1;
    return QPoint(index % kColumns, index / kColumns + 1);
}

QRect TStringsCalendar::dayRect(int day) const
{
    const QPoint cell = cellOfDay(day);
    return cell.x() < 0 ? QRect() : cellRect(cell.x(), cell.y());
}

int TStringsCalendar::dayAt(const QPoint &pos) const
{
    if (pos.y() < kHeaderHeight || !rect().contains(pos))
        return 0;
    // The proportion cellRect uses, inverted; qMax avoids dividing by zero at zero size, and
    // qBound keeps the edge pixels in the last column and row.
    const int col = qBound(0, pos.x() * kColumns / qMax(1, width()), kColumns - 1);
    const int rowsHeight = qMax(1, height() - kHeaderHeight);
    const int row = qBound(1, (pos.y() - kHeaderHeight) * kWeekRows / rowsHeight + 1, kWeekRows);
    return dayAtCell(col, row);
}

// ---------------------------------------------------------------- input

void TStringsCalendar::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are passed to QWidget for its default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int day = dayAt(event->position().toPoint());
    if (day == 0)
        return; // header and empty cells cannot be selected
    // Goes through SetDateElement, so clicking the already selected day raises no OnDateChange but
    // still raises OnClick.
    SetDateElement(Day, day);
    emit OnClick();
}

void TStringsCalendar::keyPressEvent(QKeyEvent *event)
{
    // Alt with an arrow belongs to the main window's navigation.
    if (event->modifiers() & Qt::AltModifier) {
        // Ignored so the key event propagates to the parent widgets.
        event->ignore();
        return;
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -kColumns; break;
    case Qt::Key_Down: step = kColumns; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Up and Down move a week: from day 3, Up gives −4, outside the month, so nothing moves; the
    // event is still accepted and does not reach the parent.
    const int target = m_date.day() + step;
    if (target >= 1 && target <= m_date.daysInMonth())
        SetDateElement(Day, target);
    event->accept();
}

// ---------------------------------------------------------------- drawing

void TStringsCalendar::setSpecialDays(const QMap<int, QString> &descriptions)
{
    m_specialDays = descriptions;
    update();
}

QString TStringsCalendar::specialDay(int day) const
{
    // Key is month × 100 + day: 5 March looks up 305. The year plays no part, so the day is marked
    // in every year.
    return m_specialDays.value(m_date.month() * 100 + day);
}

bool TStringsCalendar::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        // dayAt gives 0 outside day cells; the special-day map is then looked up with that 0 as
        // the day.
        const QString text = specialDay(dayAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, dayRect(dayAt(help->pos())));
        // Returns true whether or not a tip was shown, so QWidget's own tooltip handling never
        // runs; passing dayRect hides the tip once the pointer leaves that cell.
        return true;
    }
    return QWidget::event(e);
}

void TStringsCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));

    QFont headerFont = font();
    headerFont.setBold(true);
    const QColor gridColour(0xC0, 0xC0, 0xC0);

    // Header row.
    painter.setFont(headerFont);
    for (int col = 0; col < kColumns; ++col) {
        const QRect r = cellRect(col, 0);
        painter.fillRect(r, pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::ButtonText));
        // Column 0 shows the week day StartOfWeek; with StartOfWeek 1, column 6 shows (6 + 1) % 7
        // = 0, Sunday.
        const int weekDay = (col + m_startOfWeek) % kColumns;
        painter.drawText(r, Qt::AlignCenter, tr(kWeekDayNames[weekDay]));
    }

    // Read at every paint, so the mark follows the clock past midnight with
    // the next repaint (each activation of the window re-lays the month out).
    const DiaryDay today = DiaryDay::fromQDate(Clock::today());
    // Only a today inside the displayed year and month gets the frame; otherwise 0 matches no day
    // cell.
    const int todayDay = today.sameMonth(m_date) ? today.day() : 0;
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    painter.setFont(font());
    for (int row = 1; row <= kWeekRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const QRect r = cellRect(col, row);
            const int day = dayAtCell(col, row);
            const bool selected = day != 0 && day == m_date.day();
            QColor textColour = pal.color(QPalette::Text);
            if (selected) {
                painter.fillRect(r, pal.color(QPalette::Highlight));
                textColour = pal.color(QPalette::HighlightedText);
            } else if (day != 0 && m_hiliteCell && !m_lines[day].isEmpty()) {
                painter.fillRect(r, QColor(Qt::yellow));
            }
            painter.setPen(gridColour);
            // Shrunk by one so the right and bottom grid lines fall inside this cell instead of on
            // the neighbour's first pixel.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            if (day == 0)
                continue;

            const QRect inner = r.adjusted(3, 2, -3, -2);
            painter.setPen(textColour);
            int y = inner.top();
            painter.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                             QString::number(day));
            y += lineHeight;
            for (const QString &line : m_lines[day]) {
                // A line is drawn only if it fits completely; lines beyond the cell's height are
                // dropped, and each drawn line is elided on the right to the cell width.
                if (y + lineHeight > inner.bottom() + 1)
                    break;
                painter.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                                 metrics.elidedText(line, Qt::ElideRight, inner.width()));
                y += lineHeight;
            }

            if (m_specialDays.contains(m_date.month() * 100 + day)) {
                // A corner of its own: the icon sits at the bottom right, the
                // stars are text, the highlight is a fill.
                const int size = qMax(6, qMin(r.width(), r.height()) / 6);
                const QPoint corner(r.right() - 1, r.top() + 1);
                const QPolygon triangle({corner, corner - QPoint(size, 0), corner + QPoint(0, size)});
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0xD0, 0x20, 0x20));
                painter.drawPolygon(triangle);
                painter.setBrush(Qt::NoBrush);
            }

            const int icon = m_icons[day];
            if (icon >= 1 && icon <= 6 && !m_images[icon - 1].isNull()) {
                // The picture's top-left corner sits kIconInset pixels in from the lower right, so
                // a picture larger than that overhangs the cell.
                const QPoint at(r.x() + r.width() - kIconInset, r.y() + r.height() - kIconInset);
                painter.drawPixmap(at, m_images[icon - 1]);
            }

            if (day == todayDay) {
                // A frame just inside the grid lines, over whatever fills
                // the cell: selected, highlighted or plain.
                const QRect frame = r.adjusted(1, 1, -2, -2);
                painter.setPen(kTodayFrameColour);
                // kTodayFrameWidth nested one-pixel rectangles, each one pixel further in, make
                // the thick frame.
                for (int i = 0; i < kTodayFrameWidth; ++i)
                    painter.drawRect(frame.adjusted(i, i, -i, -i));
            }
            if (selected && hasFocus()) {
                painter.setPen(QPen(textColour, 1, Qt::DotLine));
                // Inset past the today frame so the dotted focus frame stays visible when the
                // selected day is also today.
                painter.drawRect(r.adjusted(1 + kTodayFrameWidth, 1 + kTodayFrameWidth, -2 - kTodayFrameWidth,
                                            -2 - kTodayFrameWidth));
            }
        }
    }
}
