#include "DiarySearch.h"

#include <optional>

#include <QScopeGuard>

#include "MonthFile.h"
#include "RtfCodec.h"

bool endTestHolds(const DiaryDay &day, const DiaryDay &end)
{
    return day.day() >= end.day() && day.month() >= end.month() && day.year() >= end.year();
}

DiaryDay walkStart(const DiaryDay &cursor)
{
    // A month past 12 has no days: the walk begins in the next year's first
    // month (still at the cursor's day number). A day number past 31 leaves
    // nothing of its month: the walk begins on day 1 of the next.
    int year = cursor.year();
    int month = cursor.month();
    int day = cursor.day();
    if (month > 12) {
        month = 1;
        ++year;
    }
    if (day > 31) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DiaryDay(year, month, day);
}

DiaryDay nextScanDay(const DiaryDay &day)
{
    if (day.day() < 31)
        return day.withDay(day.day() + 1);
    if (day.month() < 12)
        return DiaryDay(day.year(), day.month() + 1, 1);
    return DiaryDay(day.year() + 1, 1, 1);
}

QString scanDayText(const DiaryDay &day)
{
    return QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
}

qint32 DiarySearch::findInText(const QString &text, const QString &phrase, qint32 from, bool matchCase)
{
    // An empty phrase would match at every offset, and Find next would then
    // stand still on the same place for ever.
    if (phrase.isEmpty() || from < 0 || from > text.size())
        return -1;
    return qint32(text.indexOf(phrase, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

qint32 DiarySearch::FindInEntry(const DiaryDay &day, const QString &phrase)
{
    if (!m_month || m_month->month() != day.month() || m_month->year() != day.year())
        return -1;
    QByteArray rtf = m_month->journal(day.day());
    if (rtf.isEmpty() && !m_month->hasEntry(day.day()))
        return -1;
    m_entryText = rtfPlainText(rtf);
    m_entryRtf = std::move(rtf);
    return findInText(m_entryText, phrase, FindResumeOffset, FindMatchCase);
}

DiarySearch::Result DiarySearch::startSearch(const DiaryDay &first, const DiaryDay &last, const QString &phrase,
                                             bool matchCase, const DiaryLocation &location,
                                             const Progress &progress)
{
    ScanRange.cursor = first;
    ScanRange.end = last;
    FindPhrase = phrase;
    FindMatchCase = matchCase;
    FindResumeOffset = 0;
    return ContinueSearch(location, progress);
}

DiarySearch::Result DiarySearch::ContinueSearch(const DiaryLocation &location, const Progress &progress)
{
    // The month file of the month being walked; opened when the walk enters a
    // month and closed when it leaves it or returns.
    std::optional<MonthFile> month;
    const auto release = qScopeGuard([this] { m_month = nullptr; });

    Result result;
    const DiaryDay end = ScanRange.end;
    for (DiaryDay day = walkStart(ScanRange.cursor); day.year() <= end.year(); day = nextScanDay(day)) {
        ScanRange.cursor = day;
        if (!month || month->month() != day.month() || month->year() != day.year()) {
            m_month = nullptr;
            month.reset();
            month.emplace(location.dataDir, day.month(), day.year(), location.key, TDataFile::OpenMode::ExistingOnly);
            m_month = &*month;
        }
        if (progress && !progress(day)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (month->hasEntry(day.day())) {
            const qint32 position = FindInEntry(day, FindPhrase);
            if (position != -1) {
                FindResumeOffset = position + qint32(FindPhrase.size());
                result.outcome = Outcome::Found;
                result.day = day;
                result.position = position;
                result.entryRtf = std::exchange(m_entryRtf, {});
                result.entryText = std::exchange(m_entryText, {});
                return result;
            }
        }
        if (endTestHolds(day, end)) {
            result.outcome = Outcome::EndOfRange;
            result.day = day;
            return result;
        }
        FindResumeOffset = 0;
    }
    result.outcome = Outcome::EmptyRange;
    return result;
}
