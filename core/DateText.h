#pragma once
// Dates as the program shows them: the interface locale's short date with the
// year always in four digits ("2026/6/15", "6/15/2026"), the same in every
// list, dialog and message. A two-digit year reads 1926 and 2026 alike, and
// a diary reaches back decades. (Report headings keep their long form, "June
// 15, 2026", which a double click reads back.)

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace DateText {

// The locale's short date format with "yy" widened to "yyyy".
QString shortFormat(const QLocale &locale = QLocale());
// A date in that format; empty for an invalid date.
QString shortDate(const QDate &date, const QLocale &locale = QLocale());
// The short date followed by the time in 24 hours ("2026/6/15 14:05").
QString shortDateTime(const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace DateText
