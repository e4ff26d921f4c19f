/*
 * Reads each walked day's stored entry, keeping one month file open while consecutive days share
 * its month and year, and opening another only when they change; close() drops it. Also builds the
 * day's header line.
 */
#include "core/search/ReportSource.h"

#include "core/diary/MonthFile.h"

ReportSource::ReportSource(DiaryLocation location) : m_location(std::move(location)) { }

ReportSource::~ReportSource() = default;

std::optional<QByteArray> ReportSource::entry(const DiaryDay &day)
{
    if (!m_month || m_month->month() != day.month() || m_month->year() != day.year()) {
        // The old file is closed first, so two month files are never open at once.
        m_month.reset();
        m_month = std::make_unique<MonthFile>(m_location.dataDir, day.month(), day.year(), m_location.key,
                                              TDataFile::OpenMode::ExistingOnly);
    }
    if (!m_month->hasEntry(day.day()))
        return std::nullopt;
    return m_month->journal(day.day());
}

void ReportSource::close()
{
    m_month.reset();
}

QString reportHeaderText(const QString &monthName, int day, int year)
{
    return monthName + QLatin1Char(' ') + QString::number(day) + QStringLiteral(", ") + QString::number(year);
}
