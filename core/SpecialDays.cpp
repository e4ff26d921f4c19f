/*
 * Loads, saves and looks up the special days in the settings file's section. load parses each
 * ident's first four characters as month and day and ignores any ".n" suffix. save sorts the list,
 * numbers repeated days and rewrites the section. describe joins the descriptions that match.
 */
#include "core/SpecialDays.h"

#include <QDate>

#include <algorithm>

#include "core/Settings.h"
#include "recordstore/RecordBatch.h"

namespace SpecialDays {

namespace {

bool before(const SpecialDay &a, const SpecialDay &b)
{
    if (a.month != b.month)
        return a.month < b.month;
    if (a.day != b.day)
        return a.day < b.day;
    return a.description < b.description;
}

// Any year with 29 February tells whether a month and day exist.
bool validDay(int month, int day)
{
    // 2000 is a leap year, so 29 February passes.
    return QDate(2000, month, day).isValid();
}

} // namespace

QList<SpecialDay> load(SettingsFile &settings)
{
    const QString section = QString::fromLatin1(kSection);
    QStringList idents;
    settings.file().GetValueNames(section, idents);
    QList<SpecialDay> days;
    for (const QString &ident : idents) {
        // "0615.2" gives month "06" and day "15"; an ident with fewer than four characters cannot
        // hold both.
        if (ident.size() < 4)
            continue;
        bool okMonth = false, okDay = false;
        const int month = ident.left(2).toInt(&okMonth);
        const int day = ident.mid(2, 2).toInt(&okDay);
        const QString description = settings.file().ReadText(section, ident);
        if (!okMonth || !okDay || !validDay(month, day) || description.trimmed().isEmpty())
            continue;
        days.append({month, day, description});
    }
    std::sort(days.begin(), days.end(), before);
    return days;
}

void save(SettingsFile &settings, QList<SpecialDay> days)
{
    std::sort(days.begin(), days.end(), before);
    const QString section = QString::fromLatin1(kSection);
    RecordBatch batch(settings.file());
    // Deleting the section first removes idents that the new list no longer has.
    settings.file().DeleteSection(section);
    int sameDay = 1;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const SpecialDay &d = days.at(i);
        // Sorting put the entries of one day side by side, so the counter runs 1, 2, 3 across
        // them: three entries on 15 June become "0615", "0615.2" and "0615.3".
        sameDay = (i > 0 && days.at(i - 1).month == d.month && days.at(i - 1).day == d.day) ? sameDay + 1 : 1;
        QString ident =
            QStringLiteral("%1%2").arg(d.month, 2, 10, QLatin1Char('0')).arg(d.day, 2, 10, QLatin1Char('0'));
        if (sameDay > 1)
            ident += QLatin1Char('.') + QString::number(sameDay);
        settings.file().WriteText(section, ident, d.description);
    }
    batch.commit();
}

QString describe(const QList<SpecialDay> &days, int month, int day)
{
    QStringList found;
    for (const SpecialDay &d : days) {
        if (d.month == month && d.day == day)
            found.append(d.description);
    }
    return found.join(QStringLiteral("; "));
}

} // namespace SpecialDays
