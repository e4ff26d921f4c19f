#include "app/setup/SpecialDaysGroup.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/Clock.h"

SpecialDaysGroup::SpecialDaysGroup(QWidget *parent)
    : SetupGroup(QStringLiteral("紀念日"), parent)
{
    setObjectName(QStringLiteral("GroupBox4"));

    Label13 = new QLabel(QStringLiteral("描述:"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setGeometry(16, 24, 40, 17);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("描述這個紀念日"));
    Edit1->setGeometry(56, 20, 121, 21);

    DateTimePicker1 = new QDateEdit(Clock::today(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setToolTip(QStringLiteral("選擇屬於紀念日的日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setGeometry(56, 52, 121, 21);

    SpecialDaysList = new QListWidget(this);
    SpecialDaysList->setObjectName(QStringLiteral("SpecialDaysList"));
    SpecialDaysList->setToolTip(QStringLiteral("紀念日清單"));
    SpecialDaysList->setSortingEnabled(true);
    SpecialDaysList->setGeometry(192, 20, 113, 97);

    AddSDBtn = new QPushButton(QStringLiteral("增加"), this);
    AddSDBtn->setObjectName(QStringLiteral("AddSDBtn"));
    AddSDBtn->setToolTip(QStringLiteral("增加紀念日的定義"));
    AddSDBtn->setGeometry(16, 92, 75, 25);
    AddSDBtn->setEnabled(false);

    DeleteSDBtn = new QPushButton(QStringLiteral("刪除"), this);
    DeleteSDBtn->setObjectName(QStringLiteral("DeleteSDBtn"));
    DeleteSDBtn->setToolTip(QStringLiteral("移除所選取的紀念日"));
    DeleteSDBtn->setGeometry(102, 92, 75, 25);
    DeleteSDBtn->setEnabled(false);
}
