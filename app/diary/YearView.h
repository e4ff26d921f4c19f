#pragma once
// "Year at a glance": a window with the twelve months of a year, each day
// shaded by the length of its entry on the measure of the calendar's stars
// (shadeLevel), its icon in the corner, special days underlined and today
// framed; beside them the figures of the year and of the whole diary
// (DiaryFigures.h) and a chart of the words of each month. A click on a day
// opens it on the calendar page. The view can be printed and exported as PDF
// or PNG. Colours are the palette's, so it follows a light or dark system.
//
// The year's months are read (or taken from the cache shared with the next
// view) before the window shows; the whole diary's figures follow once the
// window is up.

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QPixmap>

#include "core/diary/DiaryFigures.h"

struct AppState;
class QLabel;
class QPagedPaintDevice;
class QPushButton;

// The painted year, at a fixed size (kSize) on screen; printing and export
// scale it to the page.
class YearCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{940, 560};
    explicit YearCanvas(QWidget *parent = nullptr);

    void setYear(YearFigures year);
    void setDiaryFigures(std::optional<Figures> figures);
    void setSpecialDays(QList<QPair<int, int>> monthAndDay)
    {
        m_special = std::move(monthAndDay);
        update();
    }
    void setIcons(std::function<QPixmap(int)> icon) { m_icon = std::move(icon); }
    void setToday(const DiaryDay &today) { m_today = today; }

    // The whole view in area (at any scale) in the colours of palette.
    void paintYear(QPainter &painter, const QPalette &palette) const;
    // The day under a point of the widget, or the null day.
    DiaryDay dayAt(const QPoint &point) const;
    // Where a day is drawn (tests and hit tests); an empty rectangle for a day
    // not in the year.
    QRect dayRect(const DiaryDay &day) const;

    const YearFigures &year() const { return m_year; }

signals:
    void dayChosen(const DiaryDay &day);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override { return kSize; }

private:
    YearFigures m_year;
    std::optional<Figures> m_diary;
    QList<QPair<int, int>> m_special;
    std::function<QPixmap(int)> m_icon;
    DiaryDay m_today;
};

class YearView : public QDialog {
    Q_OBJECT
public:
    // Reads the year from the month files of state (with its data key) through
    // cache; icon gives the picture of icon number n.
    YearView(const AppState &state, std::shared_ptr<FiguresCache> cache, int year, std::function<QPixmap(int)> icon,
             QWidget *parent = nullptr);

    void showYear(int year);
    // The whole diary's figures, now (the window asks for them once it shows).
    void measureDiary();

    // Writes the view to a PDF (file name ending in .pdf) or PNG file; false
    // when it cannot be written.
    bool exportTo(const QString &path);
    void printView();
    void exportView();

    YearCanvas *Canvas = nullptr;
    QPushButton *PrevYear = nullptr;
    QPushButton *NextYear = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *ExportBtn = nullptr;

signals:
    void dayChosen(const DiaryDay &day);

private:
    void paintOnPage(QPainter &painter, const QRect &page);

    const AppState &m_state;
    std::shared_ptr<FiguresCache> m_cache;
};
