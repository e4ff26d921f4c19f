/*
 * Edits the list of special days kept in the settings file: a description with a picked date is
 * added, and a selected entry is removed. Every change reads the stored list, alters it, writes it
 * back and reloads the widget from the file, so the widget shows what is stored. The changed
 * callback runs after each change. Each list item keeps its month, day and description in item
 * roles, so delete can rebuild the stored entry.
 */
#include "app/setup/SpecialDaysGroup.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/DateText.h"
#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "app/page/AppState.h"
#include "app/page/PlainMessage.h"
#include "platform/Clock.h"

namespace {

// Item data roles past Qt::UserRole, so they do not clash with Qt's own roles. Each item holds the
// three parts of its SpecialDay.
enum Role { MonthRole = Qt::UserRole, DayRole, DescriptionRole };

// A SettingsFile is made for each read and each write, and it goes when the function returns.
QList<SpecialDay> storedDays(const QString &appDir)
{
    SettingsFile settings(appDir);
    return SpecialDays::load(settings);
}

void storeDays(const QString &appDir, const QList<SpecialDay> &days)
{
    SettingsFile settings(appDir);
    SpecialDays::save(settings, days);
}

} // namespace

SpecialDaysGroup::SpecialDaysGroup(const AppState &state, std::function<void()> changed, QWidget *parent)
    : SetupGroup(tr("紀念日"), parent), m_state(state), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("GroupBox4"));

    Label13 = new QLabel(tr("描述:"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setGeometry(16, 24, 40, 17);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(tr("描述這個紀念日"));
    Edit1->setGeometry(56, 20, 121, 21);

    // The picker starts at today's date. Only its month and day are stored, and the year is
    // dropped.
    DateTimePicker1 = new QDateEdit(Clock::today(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setToolTip(tr("選擇屬於紀念日的日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(DateText::shortFormat());
    DateTimePicker1->setGeometry(56, 52, 121, 21);

    SpecialDaysList = new QListWidget(this);
    SpecialDaysList->setObjectName(QStringLiteral("SpecialDaysList"));
    SpecialDaysList->setToolTip(tr("紀念日清單"));
    // Sorting is by item text. Month and day are zero-padded so that text order is date order:
    // 03/07 sorts before 11/02, whereas 3/7 would sort after 11/2.
    SpecialDaysList->setSortingEnabled(true);
    SpecialDaysList->setGeometry(192, 20, 113, 97);
    // A long description wraps onto more lines rather than being cut off.
    SpecialDaysList->setWordWrap(true);
    SpecialDaysList->setTextElideMode(Qt::ElideNone);
    SpecialDaysList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the items out again when the list is resized, so wrapped lines follow its width.
    SpecialDaysList->setResizeMode(QListView::Adjust);

    AddSDBtn = new QPushButton(tr("增加"), this);
    AddSDBtn->setObjectName(QStringLiteral("AddSDBtn"));
    AddSDBtn->setToolTip(tr("增加紀念日的定義"));
    AddSDBtn->setGeometry(16, 92, 75, 25);
    connect(AddSDBtn, &QPushButton::clicked, this, &SpecialDaysGroup::AddSDBtnClick);

    DeleteSDBtn = new QPushButton(tr("刪除"), this);
    DeleteSDBtn->setObjectName(QStringLiteral("DeleteSDBtn"));
    DeleteSDBtn->setToolTip(tr("移除所選取的紀念日"));
    DeleteSDBtn->setGeometry(102, 92, 75, 25);
    // Disabled until an item is selected. The selection handler below and loadGroup keep it in
    // step.
    DeleteSDBtn->setEnabled(false);
    connect(DeleteSDBtn, &QPushButton::clicked, this, &SpecialDaysGroup::DeleteSDBtnClick);
    connect(SpecialDaysList, &QListWidget::itemSelectionChanged, this,
            [this] { DeleteSDBtn->setEnabled(!SpecialDaysList->selectedItems().isEmpty()); });
}

void SpecialDaysGroup::loadGroup()
{
    // After clear() nothing is selected, so the last step of this function disables DeleteSDBtn
    // after every reload.
    SpecialDaysList->clear();
    for (const SpecialDay &d : storedDays(m_state.AppDir)) {
        // The text is the month, the day, then the description. For example, month 3, day 7 and
        // "Wedding" become "03/07 Wedding".
        auto *item = new QListWidgetItem(QStringLiteral("%1/%2 %3")
                                             .arg(d.month, 2, 10, QLatin1Char('0'))
                                             .arg(d.day, 2, 10, QLatin1Char('0'))
                                             .arg(d.description),
                                         SpecialDaysList);
        item->setData(MonthRole, d.month);
        item->setData(DayRole, d.day);
        item->setData(DescriptionRole, d.description);
        item->setToolTip(d.description);
    }
    DeleteSDBtn->setEnabled(!SpecialDaysList->selectedItems().isEmpty());
}

void SpecialDaysGroup::AddSDBtnClick()
{
    // Spaces around the description are trimmed, so a description of spaces alone counts as empty.
    const QString description = Edit1->text().trimmed();
    if (description.isEmpty()) {
        PlainMessage::show(title(), tr("Type a description of the special day first."));
        Edit1->setFocus();
        return;
    }
    const QDate date = DateTimePicker1->date();
    // The stored list is read again rather than taken from the widget. An entry with the same date
    // and text as one already stored is appended a second time.
    QList<SpecialDay> days = storedDays(m_state.AppDir);
    days.append({date.month(), date.day(), description});
    storeDays(m_state.AppDir, days);
    Edit1->clear();
    loadGroup();
    if (m_changed)
        m_changed();
}

void SpecialDaysGroup::DeleteSDBtnClick()
{
    const QList<QListWidgetItem *> selected = SpecialDaysList->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item is removed. Its description comes from DescriptionRole, not
    // from the displayed text.
    const SpecialDay gone{selected.first()->data(MonthRole).toInt(), selected.first()->data(DayRole).toInt(),
                          selected.first()->data(DescriptionRole).toString()};
    QList<SpecialDay> days = storedDays(m_state.AppDir);
    // removeOne removes only the first entry equal to gone, so of two identical entries one stays.
    // If none matches, the list is stored unchanged.
    days.removeOne(gone);
    storeDays(m_state.AppDir, days);
    loadGroup();
    if (m_changed)
        m_changed();
}
