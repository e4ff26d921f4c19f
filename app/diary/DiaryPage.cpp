#include "DiaryPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char *const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};
}

DiaryPage::DiaryPage(PageHost &host, QWidget *parent)
    : Page(host, QStringLiteral("PageDiary"), parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    MonthCombo = new QComboBox(this);
    MonthCombo->setObjectName(QStringLiteral("MonthCombo"));
    for (const char *name : kMonthNames)
        MonthCombo->addItem(QString::fromUtf8(name));
    MonthCombo->setToolTip(QStringLiteral("選擇目前的月份"));
    YearLabel = new QLabel(QStringLiteral("1999"), this);
    YearLabel->setObjectName(QStringLiteral("YearLabel"));
    YearLabel->setToolTip(QStringLiteral("目前的年份"));
    bar->addWidget(MonthCombo);
    bar->addWidget(YearLabel);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addStretch();
}

QString DiaryPage::monthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonthNames[month - 1]);
}

void DiaryPage::applyStartDate(int year, int month, int day)
{
    m_cal.SetDateElement(1, year);
    m_cal.SetDateElement(2, month);
    m_cal.SetDateElement(3, day);
}

void DiaryPage::startUp()
{
    YearLabel->setText(QString::number(m_cal.year()));
    MonthCombo->setCurrentIndex(m_cal.month() - 1);
}

void DiaryPage::setHiliteCell(bool on)
{
    m_hiliteCell = on;
}

QString DiaryPage::statusDateText() const
{
    return QStringLiteral("  ") + MonthCombo->currentText() + QLatin1Char(' ')
        + QString::number(m_cal.day()) + QStringLiteral(", ") + YearLabel->text();
}
