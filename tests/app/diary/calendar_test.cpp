// TStringsCalendar: the date rules, the order of its events, the marks, the
// mouse and keys, and what it paints.

#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "app/diary/StringsCalendar.h"
#include "platform/Clock.h"

namespace {

// Records the calendar's events in the order they come.
struct EventLog {
    // Each entry is the event's name and its argument, e.g. "date 2001-03-05" or "month 2", so a
    // test compares the whole sequence of events with one QStringList.
    QStringList events;
    // Only events raised after construction are recorded; the tests build the log after Shown has
    // set the start date, so those set-up changes stay out of the list.
    explicit EventLog(TStringsCalendar &cal)
    {
        QObject::connect(&cal, &TStringsCalendar::OnDateChange,
                         [this](const QDate &d) { events << QStringLiteral("date ") + d.toString(Qt::ISODate); });
        QObject::connect(&cal, &TStringsCalendar::OnMonthChange,
                         [this](int m) { events << QStringLiteral("month %1").arg(m); });
        QObject::connect(&cal, &TStringsCalendar::OnYearChange,
                         [this](int y) { events << QStringLiteral("year %1").arg(y); });
        QObject::connect(&cal, &TStringsCalendar::OnClick, [this] { events << QStringLiteral("click"); });
    }
};

// A calendar showing date, laid out at 7 x 60 by 18 + 6 x 60 pixels.
struct Shown {
    TStringsCalendar cal;
    // Sizes the widget, then sets the date element by element: index 1 is the year, 2 the month
    // and 3 the day, as the setDateElement rows check.
    explicit Shown(const QDate &date)
    {
        // Seven columns of 60 and, below the header, six week rows of 60, so each dayRect is 60 by
        // 60; scalesWithTheWidget relies on that size.
        cal.resize(7 * 60, TStringsCalendar::kHeaderHeight + 6 * 60);
        cal.SetDateElement(1, date.year());
        cal.SetDateElement(2, date.month());
        cal.SetDateElement(3, date.day());
        // A month shorter than the start day may have refused the day: set again.
        cal.SetDateElement(3, date.day());
    }
};

// A 24 by 24 picture that is all foreground except its top row and left column, which carry the
// background colour; paintsHighlightAndIcons expects that colour to be drawn transparent and the
// rest as ink.
QImage solidPicture(const QColor &background, const QColor &foreground)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(foreground);
    for (int i = 0; i < 24; ++i) {
        image.setPixelColor(i, 0, background);
        image.setPixelColor(0, i, background);
    }
    return image;
}

} // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private slots:
    // Valid changes give one date event: 31 March with month 4 becomes 30 April. A day the month
    // lacks (29 in February 2001) is refused, not cut. Out-of-range values (day 0, month 0 or 13,
    // year -1) and index 4 change nothing and raise no event.
    void setDateElement_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QStringList>("events");
        const QDate d(2001, 3, 31);
        QTest::newRow("day") << d << 3 << 5 << QDate(2001, 3, 5) << QStringList{"date 2001-03-05"};
        QTest::newRow("unchanged day") << d << 3 << 31 << d << QStringList{};
        QTest::newRow("day beyond the month") << QDate(2001, 2, 10) << 3 << 29 << QDate(2001, 2, 10) << QStringList{};
        QTest::newRow("day 0") << d << 3 << 0 << d << QStringList{};
        QTest::newRow("month cuts the day") << d << 2 << 4 << QDate(2001, 4, 30) << QStringList{"date 2001-04-30"};
        QTest::newRow("month 13") << d << 2 << 13 << d << QStringList{};
        QTest::newRow("month 0") << d << 2 << 0 << d << QStringList{};
        QTest::newRow("year keeps the day") << d << 1 << 1999 << QDate(1999, 3, 31) << QStringList{"date 1999-03-31"};
        QTest::newRow("year cuts 29 February")
            << QDate(2000, 2, 29) << 1 << 2001 << QDate(2001, 2, 28) << QStringList{"date 2001-02-28"};
        QTest::newRow("year -1") << d << 1 << -1 << d << QStringList{};
        QTest::newRow("bad index") << d << 4 << 2 << d << QStringList{};
    }

    // After the set, GetDateElement must agree with date() for all three indices, so the parts and
    // the whole date cannot drift apart.
    void setDateElement()
    {
        QFETCH(QDate, start);
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(QDate, expected);
        QFETCH(QStringList, events);
        Shown shown(start);
        QCOMPARE(shown.cal.date(), start);
        EventLog log(shown.cal);
        shown.cal.SetDateElement(index, value);
        QCOMPARE(shown.cal.date(), expected);
        QCOMPARE(log.events, events);
        QCOMPARE(shown.cal.GetDateElement(1), expected.year());
        QCOMPARE(shown.cal.GetDateElement(2), expected.month());
        QCOMPARE(shown.cal.GetDateElement(3), expected.day());
    }

    // The day is cut to the new month's length (31 January gives 28 February, or 29 in 2004). The
    // date event comes before the month or year event. Stepping below year 1 or above year 9999
    // does nothing.
    void steps_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("31 January to 28 February")
            << QDate(2001, 1, 31) << "NextMonth" << QStringList{"date 2001-02-28", "month 2"};
        QTest::newRow("31 January to 29 February in a leap year")
            << QDate(2004, 1, 31) << "NextMonth" << QStringList{"date 2004-02-29", "month 2"};
        QTest::newRow("December to January")
            << QDate(2001, 12, 15) << "NextMonth" << QStringList{"date 2002-01-15", "month 1"};
        QTest::newRow("January to December")
            << QDate(2002, 1, 15) << "PrevMonth" << QStringList{"date 2001-12-15", "month 12"};
        QTest::newRow("29 February back a year")
            << QDate(2000, 2, 29) << "PrevYear" << QStringList{"date 1999-02-28", "year 1999"};
        QTest::newRow("next year") << QDate(2001, 7, 4) << "NextYear" << QStringList{"date 2002-07-04", "year 2002"};
        QTest::newRow("no year 0") << QDate(1, 1, 1) << "PrevMonth" << QStringList{};
        QTest::newRow("no year 10000") << QDate(9999, 6, 1) << "NextYear" << QStringList{};
    }

    void steps()
    {
        QFETCH(QDate, start);
        QFETCH(QString, step);
        QFETCH(QStringList, events);
        Shown shown(start);
        EventLog log(shown.cal);
        // The step is chosen by name from the row. invokeMethod with a functor on an object of
        // this thread runs it at once, so every event is logged before the comparison.
        QMetaObject::invokeMethod(&shown.cal, [&] {
            if (step == QLatin1String("NextMonth"))
                shown.cal.NextMonth();
            else if (step == QLatin1String("PrevMonth"))
                shown.cal.PrevMonth();
            else if (step == QLatin1String("NextYear"))
                shown.cal.NextYear();
            else
                shown.cal.PrevYear();
        });
        QCOMPARE(log.events, events);
    }

    // UpdateCalendar and ClearAllDays each raise OnDateChange with the same date. UpdateCalendar
    // keeps the strings, while ClearAllDays removes the strings of day 5 and the icon of day 6.
    void reLayoutRaisesDateChange()
    {
        Shown shown(QDate(2001, 3, 5));
        shown.cal.SetCellString(0, 0, 5, QStringLiteral("*"));
        shown.cal.SetCellIcon(0, 0, 6, 2);
        EventLog log(shown.cal);
        shown.cal.UpdateCalendar();
        QCOMPARE(log.events, QStringList{"date 2001-03-05"});
        QCOMPARE(shown.cal.cellStrings(5), QStringList{"*"});
        shown.cal.ClearAllDays();
        QCOMPARE(log.events, (QStringList{"date 2001-03-05", "date 2001-03-05"}));
        QVERIFY(shown.cal.cellStrings(5).isEmpty());
        QCOMPARE(shown.cal.cellIcon(6), 0);
    }

    // The marks refresh of the page runs inside OnDateChange: what it gives
    // there must stay, and a new month must not show the old month's marks.
    void marksGivenDuringDateChangeStay()
    {
        Shown shown(QDate(2001, 1, 31));
        shown.cal.SetCellString(0, 0, 10, QStringLiteral("old"));
        shown.cal.SetCellIcon(0, 0, 11, 4);
        // The handler runs when NextMonth moves 31 January to 28 February. Its marks on day 3 must
        // survive, and the January marks on days 10 and 11 must be gone.
        QObject::connect(&shown.cal, &TStringsCalendar::OnDateChange, &shown.cal, [&shown] {
            shown.cal.SetCellString(0, 0, 3, QStringLiteral("**"));
            shown.cal.SetCellIcon(0, 0, 3, 5);
        });
        shown.cal.NextMonth();
        QCOMPARE(shown.cal.cellStrings(3), QStringList{"**"});
        QCOMPARE(shown.cal.cellIcon(3), 5);
        QVERIFY(shown.cal.cellStrings(10).isEmpty());
        QCOMPARE(shown.cal.cellIcon(11), 0);
    }

    // A nonzero day argument addresses a cell by day number. Day 31 in the 30 days of April is
    // ignored, and strings given twice to one day are appended in order. With day 0, the first two
    // arguments pick the column and the week row.
    void cellAddressing()
    {
        Shown shown(QDate(2001, 4, 1)); // April 2001 starts on a Sunday, 30 days
        shown.cal.SetCellString(0, 0, 31, QStringLiteral("x"));
        shown.cal.SetCellIcon(0, 0, 31, 1);
        QVERIFY(shown.cal.cellStrings(31).isEmpty());
        QCOMPARE(shown.cal.cellIcon(31), 0);
        shown.cal.SetCellString(0, 0, 30, QStringLiteral("a"));
        shown.cal.SetCellString(0, 0, 30, QStringLiteral("b"));
        QCOMPARE(shown.cal.cellStrings(30), (QStringList{"a", "b"}));
        // By column and week row: (3, 2) is Wednesday of the second week, 11 April.
        shown.cal.SetCellIcon(3, 2, 0, 6);
        QCOMPARE(shown.cal.cellIcon(11), 6);
        // Week row 6 of April 2001 is empty.
        shown.cal.SetCellString(2, 6, 0, QStringLiteral("y"));
        // 30 April 2001 is a Monday in week row 5, so row 6 holds no day and the string given to
        // it must reach none of the 30 days.
        for (int day = 1; day <= 30; ++day)
            QVERIFY(!shown.cal.cellStrings(day).contains(QStringLiteral("y")));
    }

    // Columns run from Sunday (0) to Saturday (6) and week rows count from 1. 1 March 2025 is a
    // Saturday in column 6 of row 1, so 30 March lands in row 6, column 0.
    void weeksStartOnSunday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("1 January 2023, Sunday") << QDate(2023, 1, 1) << QPoint(0, 1);
        QTest::newRow("31 January 2023, Tuesday") << QDate(2023, 1, 31) << QPoint(2, 5);
        QTest::newRow("1 June 2026, Monday") << QDate(2026, 6, 1) << QPoint(1, 1);
        QTest::newRow("31 May 2025, Saturday") << QDate(2025, 5, 31) << QPoint(6, 5);
        QTest::newRow("30 March 2025 in week six") << QDate(2025, 3, 30) << QPoint(0, 6);
    }

    void weeksStartOnSunday()
    {
        QFETCH(QDate, date);
        QFETCH(QPoint, cell);
        Shown shown(date);
        // dayAt at the centre of dayRect must give the day back, so hit-testing and painting use
        // one layout.
        QCOMPARE(shown.cal.cellOfDay(date.day()), cell);
        const QRect r = shown.cal.dayRect(date.day());
        QCOMPARE(shown.cal.dayAt(r.center()), date.day());
    }

    // After the resize the cells are 100 by 80. Day 11 (column 3, week row 2) starts at x = 3 *
    // 100 and y = kHeaderHeight + 80, because row 1 starts right under the header.
    void scalesWithTheWidget()
    {
        Shown shown(QDate(2001, 4, 11));
        const QRect before = shown.cal.dayRect(11);
        QCOMPARE(before.size(), QSize(60, 60));
        shown.cal.resize(7 * 100, TStringsCalendar::kHeaderHeight + 6 * 80);
        const QRect after = shown.cal.dayRect(11);
        QCOMPARE(after.size(), QSize(100, 80));
        QCOMPARE(after.topLeft(), QPoint(3 * 100, TStringsCalendar::kHeaderHeight + 80));
    }

    void mouseSelection()
    {
        Shown shown(QDate(2001, 4, 11));
        shown.cal.show();
        EventLog log(shown.cal);
        // A new day raises the date event first and then the click.
        QTest::mouseClick(&shown.cal, Qt::LeftButton, {}, shown.cal.dayRect(20).center());
        QCOMPARE(shown.cal.date(), QDate(2001, 4, 20));
        QCOMPARE(log.events, (QStringList{"date 2001-04-20", "click"}));

        // The selected day again: no date change, still a click.
        log.events.clear();
        QTest::mouseClick(&shown.cal, Qt::LeftButton, {}, shown.cal.dayRect(20).center());
        QCOMPARE(log.events, QStringList{"click"});

        // Empty cells of week six and the header row cannot be selected.
        log.events.clear();
        // Half a row above the bottom edge is week row 6, which is empty in April 2001. The point
        // (5, 5) lies in the header, so both clicks must raise nothing and keep 20 April.
        const int rowHeight = shown.cal.dayRect(1).height();
        QTest::mouseClick(&shown.cal, Qt::LeftButton, {}, QPoint(5, shown.cal.height() - rowHeight / 2));
        QTest::mouseClick(&shown.cal, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(log.events, QStringList{});
        QCOMPARE(shown.cal.date(), QDate(2001, 4, 20));
    }

    // The arrows move one day or one week and never leave the month: Right on 30 April and Up on 3
    // April stay put. With Alt held, the calendar leaves the key alone.
    void keyboard_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("right") << QDate(2001, 4, 11) << int(Qt::Key_Right) << 0 << QDate(2001, 4, 12);
        QTest::newRow("down a week") << QDate(2001, 4, 11) << int(Qt::Key_Down) << 0 << QDate(2001, 4, 18);
        QTest::newRow("up a week") << QDate(2001, 4, 11) << int(Qt::Key_Up) << 0 << QDate(2001, 4, 4);
        QTest::newRow("stays in the month") << QDate(2001, 4, 30) << int(Qt::Key_Right) << 0 << QDate(2001, 4, 30);
        QTest::newRow("not a week before day 1") << QDate(2001, 4, 3) << int(Qt::Key_Up) << 0 << QDate(2001, 4, 3);
        QTest::newRow("Alt is the window's")
            << QDate(2001, 4, 11) << int(Qt::Key_Right) << int(Qt::AltModifier) << QDate(2001, 4, 11);
    }

    void keyboard()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        Shown shown(start);
        // The key goes to the widget directly, so these rows need no shown window.
        QTest::keyClick(&shown.cal, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shown.cal.date(), expected);
    }

    // With highlighting on, a day that has strings is painted yellow, but the selected day keeps
    // its selection colour. An icon is drawn from the picture list at the cell's lower right.
    void paintsHighlightAndIcons()
    {
        Shown shown(QDate(2001, 4, 11));
        shown.cal.setHiliteCell(true);
        shown.cal.SetCellString(0, 0, 5, QStringLiteral("**"));
        shown.cal.SetCellString(0, 0, 11, QStringLiteral("*")); // the selected day
        const QColor background(255, 0, 255);
        const QColor ink(0, 128, 0);
        shown.cal.setCellImage(2, solidPicture(background, ink));
        shown.cal.SetCellIcon(0, 0, 6, 3);

        // Each call grabs the widget afresh, so it sees the latest changes. The offset counts from
        // the cell's bottom-right, taken as x + width and y + height, one past its last pixel.
        auto pixel = [&shown](int day, QPoint offsetFromBottomRight) {
            const QImage image = shown.cal.grab().toImage();
            const QRect r = shown.cal.dayRect(day);
            return image.pixelColor(r.x() + r.width() + offsetFromBottomRight.x(),
                                    r.y() + r.height() + offsetFromBottomRight.y());
        };
        const QPoint inside(-10, -10);
        // Day 5 has strings and is not selected, so 10 pixels in from its corner shows the
        // highlight.
        QCOMPARE(pixel(5, inside), QColor(Qt::yellow));
        QVERIFY(pixel(11, inside) != QColor(Qt::yellow)); // the selected cell keeps its colour
        QVERIFY(pixel(7, inside) != QColor(Qt::yellow));  // no lines, no highlight

        // Icon 3: top-left corner 25 pixels in from the lower right; the
        // picture's background colour is transparent.
        QCOMPARE(pixel(6, QPoint(-25 + 10, -25 + 10)), ink);
        // At 25 pixels in lies the picture's background corner, which must look like the same spot
        // in day 7, a day without an icon.
        QCOMPARE(pixel(6, QPoint(-25, -25)), pixel(7, QPoint(-25, -25)));

        // Turning highlighting off makes day 5 look like day 7, which has no strings.
        shown.cal.setHiliteCell(false);
        QVERIFY(pixel(5, inside) != QColor(Qt::yellow));
        QCOMPARE(pixel(5, inside), pixel(7, inside));

        // Icon numbers outside 1..6 and missing pictures draw nothing.
        shown.cal.SetCellIcon(0, 0, 6, -1);
        // Icon -1 is out of range; icon 4 then has no picture, since only picture 2 was given and
        // icon 3 draws it.
        QCOMPARE(pixel(6, QPoint(-15, -15)), pixel(7, QPoint(-15, -15)));
        shown.cal.SetCellIcon(0, 0, 6, 4);
        QCOMPARE(pixel(6, QPoint(-15, -15)), pixel(7, QPoint(-15, -15)));
    }

    // Today's frame: on the cell of the clock's day, over the highlight and
    // over the selection without hiding them, moving with the clock, and
    // only in today's month.
    void framesToday()
    {
        // Puts the system clock back even when a failed comparison leaves the test early, so later
        // tests do not see 20 April 2001.
        const auto restoreClock = qScopeGuard([] { Clock::setFixedForTests(QDateTime()); });
        Clock::setFixedForTests(QDateTime(QDate(2001, 4, 20), QTime(9, 0)));
        Shown shown(QDate(2001, 4, 11));
        shown.cal.setHiliteCell(true);
        shown.cal.SetCellString(0, 0, 20, QStringLiteral("*"));
        const QColor frame = TStringsCalendar::kTodayFrameColour;

        // The pixel on a cell's left edge, `in` pixels right of its grid line,
        // and one well inside the cell.
        auto edge = [&shown](int day, int in) {
            const QRect r = shown.cal.dayRect(day);
            return shown.cal.grab().toImage().pixelColor(r.x() + in, r.y() + r.height() / 2);
        };
        auto inner = [&shown](int day) {
            const QRect r = shown.cal.dayRect(day);
            return shown.cal.grab().toImage().pixelColor(r.right() - 10, r.bottom() - 10);
        };
        // The frame covers pixels 1 to kTodayFrameWidth right of the grid line, and the pixel just
        // past them is already the cell's own fill.
        QCOMPARE(edge(20, 1), frame);
        QCOMPARE(edge(20, TStringsCalendar::kTodayFrameWidth), frame);
        QVERIFY(edge(20, TStringsCalendar::kTodayFrameWidth + 1) != frame);
        QCOMPARE(inner(20), QColor(Qt::yellow)); // the highlight stays visible
        QVERIFY(edge(11, 1) != frame);           // the selected cell is not today
        // The selected cell's inner fill is saved before today moves onto it, so the test can show
        // the frame does not cover it.
        const QColor selectedFill = inner(11);

        // Midnight passes: the frame moves to the selected day, which keeps
        // its selection colour inside.
        Clock::setFixedForTests(QDateTime(QDate(2001, 4, 11), QTime(0, 1)));
        // Repaints after the clock moves, before the next grab.
        shown.cal.update();
        QCOMPARE(edge(11, 1), frame);
        QCOMPARE(inner(11), selectedFill);
        QVERIFY(edge(20, 1) != frame);

        // Another month has no today; back in April the frame is there again.
        shown.cal.NextMonth();
        // May 2001 has no today, so no day may carry the frame; the failing day is named in the
        // message.
        for (int day = 1; day <= 31; ++day)
            QVERIFY2(edge(day, 1) != frame, qPrintable(QString::number(day)));
        shown.cal.PrevMonth();
        QCOMPARE(edge(11, 1), frame);
        // April 2002 is a different month from the clock's April 2001, so the frame must go again.
        shown.cal.NextYear();
        QVERIFY(edge(11, 1) != frame);
    }
};

// QTEST_MAIN creates the application object that the widgets, grab() and the key and mouse events
// need.
QTEST_MAIN(CalendarTest)
#include "calendar_test.moc"
