#include "app/search/DatePicker.h"

#include <QDateEdit>
#include <QLocale>

#include "core/DateText.h"

QString datePickerFormat(const QLocale &locale)
{
    return DateText::shortFormat(locale);
}

QDateEdit *createDatePicker(QWidget *parent, const char *objectName, const QDate &date)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    // The locale's short date, with the year in four digits: a two-digit year
    // reads 1919 and 2019 alike, and one typed into the picker stays in the
    // century of the date shown (the first date shown is in 1999), so "19"
    // could never reach 2019.
    picker->setDisplayFormat(datePickerFormat(QLocale()));
    picker->setCalendarPopup(true);
    // QDateEdit's own range starts in 1752; the calendar page reaches year 100
    // and beyond, and its dates are handed to these pickers.
    picker->setMinimumDate(QDate(100, 1, 1));
    picker->setMaximumDate(QDate(9999, 12, 31));
    picker->setDate(date);
    // Never narrower than its longest date: a crowded bar clips other things.
    picker->setMinimumWidth(picker->sizeHint().width());
    return picker;
}
