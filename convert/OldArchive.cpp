/*
 * Finds the old DATA folder in any letter case and maps each file's upper-case name to its name on
 * disk, once, in the constructor. Lookups and the list of months then work only on that map,
 * through the upper-case names that fileName builds.
 */
#include "convert/OldArchive.h"

#include <algorithm>

#include <QDir>
#include <QRegularExpression>

namespace {

// The entry of dir called name in any letter case: the exact spelling when
// present, else the first in name order; empty when none.
QString findIgnoringCase(const QDir &dir, const QString &name, QDir::Filters filters)
{
    // Sorted by name, so the first case-insensitive match below is the first in name order.
    const QStringList entries = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

} // namespace

OldArchive::OldArchive(const QString &appDir)
{
    const QString data = findIgnoringCase(QDir(appDir), QStringLiteral("DATA"), QDir::Dirs);
    if (data.isEmpty())
        return;
    m_folder = appDir + data + QLatin1Char('/');
    const QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString upper = name.toUpper();
        const auto it = m_files.constFind(upper);
        // An upper-case spelling replaces any earlier one; otherwise the first name met in name
        // order stays.
        if (it == m_files.constEnd() || name == upper)
            m_files.insert(upper, name);
    }
}

QString OldArchive::fileName(int month, int year)
{
    return QString::asprintf("CAL%d%d.DAT", month, year);
}

QString OldArchive::monthFile(int month, int year) const
{
    const auto it = m_files.constFind(fileName(month, year));
    return it == m_files.constEnd() ? QString() : m_folder + *it;
}

QList<DiaryDay> OldArchive::months() const
{
    // The year must have four digits and no leading zero, so CAL111999.DAT reads as month 11 of
    // 1999.
    static const QRegularExpression pattern(QStringLiteral("^CAL(1[0-2]|[1-9])([1-9][0-9]{3})\\.DAT$"));
    QList<DiaryDay> found;
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        const QRegularExpressionMatch match = pattern.match(it.key());
        if (match.hasMatch())
            found.append(DiaryDay(match.captured(2).toInt(), match.captured(1).toInt(), 1));
    }
    // Hash iteration order is arbitrary, so the months are sorted here.
    std::sort(found.begin(), found.end());
    return found;
}
