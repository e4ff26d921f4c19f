/*
 * Lists the entries that memoriesOf finds for the same month and day in other years, one row each
 * with the year, the first line and the day icon. A click or activation on a row emits dayChosen
 * with the date the row keeps in Qt::UserRole; dayAt reads the same data.
 */
#include "app/diary/OnThisDayPanel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/diary/OnThisDay.h"

OnThisDayPanel::OnThisDayPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OnThisDay"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Title = new QLabel(tr("On this day"), this);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("OnThisDayList"));
    List->setIconSize(QSize(16, 16));
    List->setTextElideMode(Qt::ElideRight);
    List->setUniformItemSizes(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(Title);
    layout->addWidget(List, 1);
    connect(List, &QListWidget::itemClicked, this, &OnThisDayPanel::choose);
    connect(List, &QListWidget::itemActivated, this, &OnThisDayPanel::choose);
}

void OnThisDayPanel::showFor(const DiaryDay &day, const QString &dataDir, const DataKeys &keys,
                             const std::function<QPixmap(int)> &icon)
{
    // Every call refills the list from scratch, and the icon callback supplies the picture for an
    // icon number.
    const Memories memories = memoriesOf(dataDir, keys, day.month(), day.day(), day.year());
    List->clear();
    for (const Memory &m : memories.entries) {
        QString year = QString::number(m.day.year());
        // A memory on another day of the month is labelled as a leap day. For example, an entry of
        // 29 February 2020 shown on 28 February reads "2020 (29 Feb)".
        if (m.day.day() != day.day()) // a leap day shown on 28 February
            year = tr("%1 (29 Feb)").arg(year);
        const QString line = m.firstLine.isEmpty() ? tr("(no text)") : m.firstLine;
        auto *item = new QListWidgetItem(year + QStringLiteral("  ") + line, List);
        item->setData(Qt::UserRole, m.day.toQDate());
        item->setToolTip(QLocale().toString(m.day.toQDate(), QLocale::LongFormat) + QLatin1Char('\n') + line);
        // Only icon numbers 1 to 6 get a picture, and only when a callback was given and it
        // returned a picture.
        if (m.icon >= 1 && m.icon <= 6 && icon) {
            const QPixmap picture = icon(m.icon);
            if (!picture.isNull())
                item->setIcon(QIcon(picture));
        }
    }
    if (memories.entries.isEmpty()) {
        auto *item = new QListWidgetItem(tr("Nothing on this day in earlier years."), List);
        // The placeholder has no flags, so it cannot be selected, and it carries no date.
        item->setFlags(Qt::NoItemFlags);
    }
}

DiaryDay OnThisDayPanel::dayAt(int row) const
{
    const QListWidgetItem *item = List->item(row);
    return item ? DiaryDay::fromQDate(item->data(Qt::UserRole).toDate()) : DiaryDay();
}

void OnThisDayPanel::choose(QListWidgetItem *item)
{
    const DiaryDay day = DiaryDay::fromQDate(item ? item->data(Qt::UserRole).toDate() : QDate());
    // Only a valid day is emitted, so a null item or a row without a date does nothing.
    if (day.isValid())
        emit dayChosen(day);
}
