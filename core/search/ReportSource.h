#pragma once
// What a report gathers, without widgets: the entries of the days a report
// walks, read from the month files, and the header line of each.
//
// The report walks the same days as Find (DiarySearch.h: every day number of
// every month from the first day until the end test holds). Month files are
// opened read-only and never created; the file of the month being walked is
// kept from its first day number to its last, and a month without a file has
// no entries. A file that does not unscramble with the key raises the record
// store's "Invalid password.".

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/search/DiarySearch.h"

class MonthFile;

class ReportSource {
public:
    explicit ReportSource(DiaryLocation location);
    ~ReportSource();
    ReportSource(const ReportSource &) = delete;
    ReportSource &operator=(const ReportSource &) = delete;

    // The stored RTF of the day's entry, or nothing when the day has none.
    std::optional<QByteArray> entry(const DiaryDay &day);

    // Closes the month file held (the walk ended or pauses for the user).
    void close();

private:
    DiaryLocation m_location;
    std::unique_ptr<MonthFile> m_month;
};

// The header of a day in a report: month name, a blank, the day, ", " and the
// year; with the month names of the calendar page, 5 January 2000 reads
// "一月 5, 2000".
QString reportHeaderText(const QString &monthName, int day, int year);
