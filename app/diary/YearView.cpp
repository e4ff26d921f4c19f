/*
 * Draws a whole year on one fixed-size canvas: twelve month grids whose day cells are shaded by
 * the day's level, then a column of figures comparing the year with the whole diary and a bar
 * chart of words per month. YearCanvas only holds what it is given (the year's figures, the
 * diary's figures, today, icons, special days) and paints it in paintYear, which the screen, the
 * printer and the PDF and PNG export share, each with its own palette and scale. YearView builds
 * the dialog, loads the special days from settings once, fills the canvas from the shared
 * FiguresCache one year at a time, and measures the whole diary only after the event loop runs,
 * showing an ellipsis until then.
 */
#include "app/diary/YearView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "app/page/AppState.h"
#include "app/page/ErrorBox.h"
#include "platform/Clock.h"

namespace {

// The months: four columns of three, each a title and six weeks of seven days.
constexpr int kMargin = 12;
constexpr int kCellW = 20;
constexpr int kCellH = 17;
// A month is 7 × 20 = 140 pixels wide and 8 × 17 = 136 high.
constexpr int kMonthW = 7 * kCellW;
constexpr int kMonthH = 8 * kCellH; // title, weekday names, six weeks
constexpr int kGapX = 14;
constexpr int kGapY = 12;
// The figures start right of the fourth month column: 12 + 4 × 140 + 3 × 14 + 24 = 638.
constexpr int kFiguresX = kMargin + 4 * kMonthW + 3 * kGapX + 24;

// Blends each channel linearly: t = 0 gives a, t = 1 gives b; the result is opaque whatever the
// inputs' alpha.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Months fill four columns and three rows, left to right: June is column (6 − 1) % 4 = 1, row 1,
// at x = 12 + 154 = 166, y = 12 + 28 + 148 = 188; the 28 leaves room for the title.
QRect monthRect(int month)
{
    const int column = (month - 1) % 4;
    const int row = (month - 1) / 4;
    return QRect(kMargin + column * (kMonthW + kGapX), kMargin + 28 + row * (kMonthH + kGapY), kMonthW, kMonthH);
}

QString number(qint64 n)
{
    // Uses the default locale's digit grouping, so large counts get separators.
    return QLocale().toString(n);
}

} // namespace

YearCanvas::YearCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("YearCanvas"));
    // Fixed at kSize, the size every painting path and the page scaling assume.
    setFixedSize(kSize);
    setMouseTracking(false);
}

void YearCanvas::setYear(YearFigures year)
{
    m_year = std::move(year);
    update();
}

void YearCanvas::setDiaryFigures(std::optional<Figures> figures)
{
    m_diary = std::move(figures);
    update();
}

QRect YearCanvas::dayRect(const DiaryDay &day) const
{
    // Days of any other year have no cell; the empty rectangle contains no point, so dayAt never
    // matches them.
    if (day.year() != m_year.year || !day.isValid())
        return {};
    const QRect month = monthRect(day.month());
    // dayOfWeek counts 1 = Monday to 7 = Sunday; % 7 turns Sunday into column 0.
    const int firstColumn = DiaryDay(day.year(), day.month(), 1).toQDate().dayOfWeek() % 7; // Sunday first
    const int index = firstColumn + day.day() - 1;
    // Rows 0 and 1 of a month are its title and the week-day names, so weeks begin at row 2: a
    // month starting in column 3 puts day 10 at index 12, column 5, row 2 + 1 = 3.
    return QRect(month.left() + (index % 7) * kCellW, month.top() + (2 + index / 7) * kCellH, kCellW, kCellH);
}

DiaryDay YearCanvas::dayAt(const QPoint &point) const
{
    // The month's rectangle is tested first so only that month's days are searched; a title,
    // week-day row or blank cell gives the null day.
    for (int month = 1; month <= 12; ++month) {
        if (!monthRect(month).contains(point))
            continue;
        for (int day = 1; day <= DiaryDay::daysInMonth(m_year.year, month); ++day) {
            const DiaryDay d(m_year.year, month, day);
            if (dayRect(d).contains(point))
                return d;
        }
    }
    return {};
}

void YearCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintYear(painter, palette());
}

void YearCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release rather than press, and passes the event on in every case.
    if (event->button() == Qt::LeftButton) {
        const DiaryDay day = dayAt(event->position().toPoint());
        if (day.isValid())
            emit dayChosen(day);
    }
    QWidget::mouseReleaseEvent(event);
}

void YearCanvas::paintYear(QPainter &painter, const QPalette &palette) const
{
    // save and restore leave the caller's painter, which paintOnPage has translated and scaled, as
    // it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor faint = palette.color(QPalette::PlaceholderText);
    const QColor accent = palette.color(QPalette::Highlight);
    painter.fillRect(QRect(QPoint(0, 0), kSize), base);

    QFont font = painter.font();
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPixelSize(18);

    painter.setFont(title);
    painter.setPen(text);
    painter.drawText(QRect(kMargin, 4, 4 * kMonthW, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("%1 at a glance").arg(m_year.year));

    const QLocale locale;
    for (int month = 1; month <= 12; ++month) {
        const QRect area = monthRect(month);
        painter.setFont(bold);
        painter.setPen(text);
        painter.drawText(QRect(area.left(), area.top(), area.width(), kCellH), Qt::AlignCenter,
                         DiaryDay::shownMonthName(month));
        painter.setFont(font);
        painter.setPen(faint);
        for (int column = 0; column < 7; ++column) {
            // QLocale::dayName counts 1 = Monday to 7 = Sunday, so column 0 asks for 7.
            const int weekday = column == 0 ? 7 : column; // Sunday first
            painter.drawText(QRect(area.left() + column * kCellW, area.top() + kCellH, kCellW, kCellH), Qt::AlignCenter,
                             locale.dayName(weekday, QLocale::NarrowFormat));
        }
        const auto &figures = m_year.months[size_t(month - 1)];
        for (int day = 1; day <= DiaryDay::daysInMonth(m_year.year, month); ++day) {
            const DiaryDay d(m_year.year, month, day);
            const QRect cell = dayRect(d).adjusted(1, 1, -1, -1);
            // A month without figures paints its days with default figures, so no shading and no
            // icon.
            const DayFigures f = figures ? figures->days[size_t(day)] : DayFigures{};
            const int level = f.entry ? shadeLevel(f.size) : 0;
            // Level 1 mixes 40% of the accent into the base and each further level 20% more: level
            // 3 gives 80%.
            if (level > 0)
                painter.fillRect(cell, mix(base, accent, 0.2 + 0.2 * level));
            // From level 3 the shading is strong enough that the number switches to the
            // highlighted-text colour.
            painter.setPen(level >= 3 ? palette.color(QPalette::HighlightedText) : text);
            painter.drawText(cell, Qt::AlignCenter, QString::number(day));
            if (m_special.contains(qMakePair(month, day))) {
                painter.setPen(QPen(palette.color(QPalette::Link), 1.5));
                painter.drawLine(cell.left() + 3, cell.bottom(), cell.right() - 3, cell.bottom());
            }
            // The icon needs an entry, a number 1..6 and a provider given through setIcons; the
            // picture is squeezed into 7 × 7 at the cell's top right.
            if (f.entry && f.icon >= 1 && f.icon <= 6 && m_icon) {
                const QPixmap icon = m_icon(f.icon);
                if (!icon.isNull())
                    painter.drawPixmap(QRect(cell.right() - 6, cell.top(), 7, 7), icon);
            }
            // m_today is set by showYear, which reads the clock each time a year is shown.
            if (d == m_today) {
                painter.setPen(QPen(text, 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }
    }

    // The figures: the year and the whole diary side by side.
    const int x = kFiguresX;
    int y = kMargin + 28;
    const int labelW = 120;
    // Two equal value columns, the year then the whole diary, share the width left after the
    // 120-pixel label.
    const int valueW = (kSize.width() - kMargin - x - labelW) / 2;
    const auto row = [&](const QString &label, const QString &yearValue, const QString &diaryValue,
                         bool heading = false) {
        painter.setFont(heading ? bold : font);
        painter.setPen(heading ? text : faint);
        painter.drawText(QRect(x, y, labelW, 18), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setPen(text);
        painter.drawText(QRect(x + labelW, y, valueW - 6, 18), Qt::AlignRight | Qt::AlignVCenter, yearValue);
        painter.drawText(QRect(x + labelW + valueW, y, valueW - 6, 18), Qt::AlignRight | Qt::AlignVCenter, diaryValue);
        y += 20;
    };
    const Figures &f = m_year.figures;
    const auto diary = [this](const std::function<QString(const Figures &)> &value) {
        // Until measureDiary has run, every whole-diary value shows an ellipsis.
        return m_diary ? value(*m_diary) : QStringLiteral("…");
    };
    const auto busiest = [](const Figures &g) {
        // A null busiestMonth shows a dash; the whole-diary column adds the year because its
        // busiest month can lie in any year, while the year column shows the month alone.
        return g.busiestMonth.isNull()
            ? QStringLiteral("–")
            : QStringLiteral("%1 %2").arg(DiaryDay::shownMonthName(g.busiestMonth.month())).arg(g.busiestMonth.year());
    };
    row(QString(), QString::number(m_year.year), tr("Whole diary"), true);
    row(tr("Days written"), number(f.daysWritten), diary([](const Figures &g) { return number(g.daysWritten); }));
    row(tr("Characters"), number(f.characters), diary([](const Figures &g) { return number(g.characters); }));
    row(tr("Words"), number(f.words), diary([](const Figures &g) { return number(g.words); }));
    row(tr("Longest run"), tr("%1 days").arg(f.longestRun),
        diary([](const Figures &g) { return tr("%1 days").arg(g.longestRun); }));
    row(tr("Current run"), tr("%1 days").arg(f.currentRun),
        diary([](const Figures &g) { return tr("%1 days").arg(g.currentRun); }));
    row(tr("Busiest month"),
        f.busiestMonth.isNull() ? QStringLiteral("–") : DiaryDay::shownMonthName(f.busiestMonth.month()),
        diary(busiest));

    // Words per month: a bar a month.
    y += 16;
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRect(x, y, kSize.width() - x - kMargin, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Words per month"));
    y += 22;
    const QRect chart(x + 4, y, kSize.width() - x - kMargin - 8, kSize.height() - y - kMargin - 16);
    // Starts at 1 so an all-zero year still divides safely and draws flat bars.
    qint64 most = 1;
    for (const qint64 w : f.wordsPerMonth)
        most = qMax(most, w);
    painter.setPen(faint);
    painter.drawLine(chart.bottomLeft(), chart.bottomRight());
    painter.drawText(QRect(chart.left(), chart.top() - 2, chart.width(), 14), Qt::AlignRight | Qt::AlignTop,
                     number(most));
    const qreal barSpace = chart.width() / 12.0;
    painter.setFont(font);
    // At most 12 bars, however many values the list holds.
    for (int m = 0; m < f.wordsPerMonth.size() && m < 12; ++m) {
        // Bars scale against the largest month and leave 16 pixels above for the maximum's label:
        // with 2000 words at most, a month of 500 gets a quarter of chart.height() − 16.
        const qreal h = (chart.height() - 16) * qreal(f.wordsPerMonth[m]) / qreal(most);
        const QRectF bar(chart.left() + m * barSpace + 3, chart.bottom() - h, barSpace - 6, h);
        painter.fillRect(bar, accent);
        painter.setPen(faint);
        painter.drawText(QRectF(chart.left() + m * barSpace, chart.bottom() + 1, barSpace, 14), Qt::AlignCenter,
                         QString::number(m + 1));
    }
    painter.restore();
}

YearView::YearView(const AppState &state, std::shared_ptr<FiguresCache> cache, int year,
                   std::function<QPixmap(int)> icon, QWidget *parent)
    : QDialog(parent), m_state(state), m_cache(std::move(cache))
{
    setObjectName(QStringLiteral("YearView"));
    setWindowTitle(tr("Year at a glance"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    PrevYear = new QPushButton(tr("Previous year"), this);
    NextYear = new QPushButton(tr("Next year"), this);
    PrintBtn = new QPushButton(tr("Print…"), this);
    ExportBtn = new QPushButton(tr("Export…"), this);
    ExportBtn->setToolTip(tr("Save the view as a PDF or PNG file"));
    bar->addWidget(PrevYear);
    bar->addWidget(NextYear);
    bar->addStretch(1);
    bar->addWidget(PrintBtn);
    bar->addWidget(ExportBtn);
    auto *closeBtn = new QPushButton(tr("Close"), this);
    bar->addWidget(closeBtn);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(bar);
    Canvas = new YearCanvas(this);
    Canvas->setIcons(std::move(icon));
    layout->addWidget(Canvas);
    // The dialog takes the canvas's fixed size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QList<QPair<int, int>> special;
    {
        // The block ends the settings object's life as soon as the special days are read.
        SettingsFile settings(m_state.AppDir);
        for (const SpecialDay &d : SpecialDays::load(settings))
            special.append(qMakePair(d.month, d.day));
    }
    // Read once, at construction; an open dialog keeps these special days for every year it shows.
    Canvas->setSpecialDays(special);

    // showYear clamps the year, so these steps cannot pass the limits even while a button is still
    // enabled.
    connect(PrevYear, &QPushButton::clicked, this, [this] { showYear(Canvas->year().year - 1); });
    connect(NextYear, &QPushButton::clicked, this, [this] { showYear(Canvas->year().year + 1); });
    connect(PrintBtn, &QPushButton::clicked, this, &YearView::printView);
    connect(ExportBtn, &QPushButton::clicked, this, &YearView::exportView);
    connect(Canvas, &YearCanvas::dayChosen, this, &YearView::dayChosen);
    showYear(year);
    // Deferred by a zero timer, so the dialog can appear with the year's figures before the whole
    // diary is measured.
    QTimer::singleShot(0, this, &YearView::measureDiary);
}

void YearView::showYear(int year)
{
    // An out-of-range year is clamped rather than refused.
    year = qBound(DiaryDay::kMinYear, year, DiaryDay::kMaxYear);
    // Today is read anew for each year shown, so the frame follows the clock.
    const DiaryDay today = DiaryDay::fromQDate(Clock::today());
    Canvas->setToday(today);
    Canvas->setYear(yearFigures(*m_cache, m_state.dataDir(), m_state.DataKey, year, today));
    PrevYear->setEnabled(year > DiaryDay::kMinYear);
    NextYear->setEnabled(year < DiaryDay::kMaxYear);
}

void YearView::measureDiary()
{
    // Measured once per dialog; moving to another year does not measure the whole diary again.
    Canvas->setDiaryFigures(
        diaryFigures(*m_cache, m_state.dataDir(), m_state.DataKey, DiaryDay::fromQDate(Clock::today())));
}

void YearView::paintOnPage(QPainter &painter, const QRect &page)
{
    const QSizeF size = YearCanvas::kSize;
    // One scale for both axes keeps the canvas's proportions, and the smaller ratio makes it fit
    // the page in both directions.
    const qreal scale = qMin(page.width() / size.width(), page.height() / size.height());
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    // Paper is white whatever the screen's colours are.
    QPalette paper = palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::PlaceholderText, Qt::darkGray);
    // On paper the shading mixes white with this fixed blue, whatever the screen palette is.
    paper.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xb0));
    paper.setColor(QPalette::HighlightedText, Qt::white);
    Canvas->paintYear(painter, paper);
}

bool YearView::exportTo(const QString &path)
{
    // Only a path ending in .pdf, in any case, is written as PDF; every other path is written as
    // PNG.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        // The page's size in device pixels, read below through width() and height(), follows from
        // this resolution; paintOnPage scales the canvas to it.
        writer.setResolution(150);
        writer.setTitle(windowTitle());
        QPainter painter;
        // When the painter cannot begin, nothing is drawn and false reaches exportView.
        if (!painter.begin(&writer))
            return false;
        paintOnPage(painter, QRect(QPoint(0, 0), QSize(writer.width(), writer.height())));
        // The result of end is returned, so a failure there is also reported.
        return painter.end();
    }
    // PNG, at twice the screen's size, in the window's own colours.
    QImage image(YearCanvas::kSize * 2, QImage::Format_ARGB32);
    image.fill(Canvas->palette().color(QPalette::Base));
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        Canvas->paintYear(painter, Canvas->palette());
    }
    return image.save(path, "PNG");
}

void YearView::printView()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The painter's origin is the top-left of the printable area, so that area is moved to start
    // at zero before it is passed as the page.
    paintOnPage(painter,
                printer.pageLayout()
                    .paintRectPixels(printer.resolution())
                    .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    painter.end();
}

void YearView::exportView()
{
    QString filter;
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export the year"), QStringLiteral("%1.pdf").arg(Canvas->year().year),
                                     tr("PDF document (*.pdf);;PNG picture (*.png)"), &filter);
    if (path.isEmpty())
        return;
    QString target = path;
    // A name without .pdf or .png gets the picked filter's extension: report with the PNG filter
    // becomes report.png, with any other filter report.pdf.
    if (!target.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        && !target.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        target += filter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".pdf");
    if (!exportTo(target))
        ErrorBox::show(tr("The year could not be written to %1.").arg(target));
}
