#pragma once
// The date pickers of the Find and report pages: the system's short date
// (its year in four digits) with a calendar pop-up, over the calendar page's
// years.

#include <QDate>

#include "core/search/DiarySearch.h"

class QDateEdit;
class QLocale;
class QString;
class QWidget;

// The pickers' display format: the locale's short date with a four-digit year.
QString datePickerFormat(const QLocale &locale);

QDateEdit *createDatePicker(QWidget *parent, const char *objectName, const QDate &date);

// A picker's date as the walk names it.
inline DiaryDay scanDayOf(const QDate &date)
{
    return DiaryDay::fromQDate(date);
}
