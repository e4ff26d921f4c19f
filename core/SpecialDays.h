#pragma once
// The special days: a description for a month and day, marked on the calendar
// every year. They live in calstore.dat, section "SpecialDays", one string
// record per day and description (doc/record-file.md):
//   ident "MMDD" or "MMDD.n" (n = 2, 3, ... for further descriptions of the
//   same day), value the description in UTF-8.
// The whole section is rewritten in one change of the file whenever the list
// changes.

#include <QList>
#include <QString>

class SettingsFile;

struct SpecialDay {
    int month = 0; // 1..12
    int day = 0;   // 1..31 (29 February shows in leap years only)
    QString description;
    bool operator==(const SpecialDay &) const = default;
};

namespace SpecialDays {

inline constexpr char kSection[] = "SpecialDays";

// Sorted by month, day, then description. Records whose ident is not a valid
// month and day, or whose description is empty, are skipped.
QList<SpecialDay> load(SettingsFile &settings);
// Replaces the stored list with days.
void save(SettingsFile &settings, QList<SpecialDay> days);
// The descriptions of month/day in days, joined by "; "; empty when none.
QString describe(const QList<SpecialDay> &days, int month, int day);

} // namespace SpecialDays
