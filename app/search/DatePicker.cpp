#include "app/search/DatePicker.h"

#include <QDateEdit>

QDateEdit *createDatePicker(QWidget *parent, const char *objectName, const QDate &date)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    // The default display format is the locale's short date.
    picker->setCalendarPopup(true);
    // QDateEdit's own range starts in 1752; the calendar page reaches year 100
    // and beyond, and its dates are handed to these pickers.
    picker->setMinimumDate(QDate(100, 1, 1));
    picker->setMaximumDate(QDate(9999, 12, 31));
    picker->setDate(date);
    return picker;
}
