#include "app/search/DiarySearch.h"

#include <deque>
#include <optional>

#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "app/diary/MonthFile.h"
#include "app/search/SearchTextCache.h"
#include "platform/rtf/RtfCodec.h"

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
    m_entryText = rtfSearchText(rtf);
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

std::shared_ptr<SearchTextCache> DiarySearch::textCache()
{
    if (!m_texts)
        m_texts = std::make_shared<SearchTextCache>();
    return m_texts;
}

// A month as the walk takes it: its texts and, for every day with an entry,
// the first match from the start of the entry.
struct DiarySearch::MonthMatches {
    std::shared_ptr<const MonthText> text;
    std::array<qint32, 32> first{};
};

namespace {

// The months ahead of the walk, read and searched on the thread pool a few at
// a time, taken in date order.
template <typename Matches>
class MonthsAhead {
public:
    MonthsAhead(std::shared_ptr<SearchTextCache> cache, const DiaryLocation &location, const QString &phrase,
                bool matchCase, int month, int year, int lastYear)
        : m_cache(std::move(cache)), m_location(location), m_phrase(phrase), m_matchCase(matchCase),
          m_month(month), m_year(year), m_lastYear(lastYear),
          m_window(std::max(2, QThreadPool::globalInstance()->maxThreadCount()) * 3)
    {
        fill();
    }
    ~MonthsAhead()
    {
        // The tasks only read; waiting keeps none running past the walk.
        for (auto &pending : m_pending)
            pending.future.waitForFinished();
    }

    // The next month of the walk, which must be (month, year).
    Matches take(int month, int year)
    {
        Q_ASSERT(!m_pending.empty() && m_pending.front().month == month && m_pending.front().year == year);
        Q_UNUSED(month);
        Q_UNUSED(year);
        Matches result = m_pending.front().future.result();
        m_pending.pop_front();
        fill();
        return result;
    }

private:
    struct Pending {
        int month;
        int year;
        QFuture<Matches> future;
    };

    void fill()
    {
        while (int(m_pending.size()) < m_window && m_year <= m_lastYear) {
            const int month = m_month;
            const int year = m_year;
            m_pending.push_back({month, year,
                                 QtConcurrent::run([cache = m_cache, location = m_location, phrase = m_phrase,
                                                    matchCase = m_matchCase, month, year] {
                                     Matches m;
                                     m.text = cache->month(location.dataDir, location.key, month, year);
                                     for (int day = 0; day <= 31; ++day) {
                                         m.first[size_t(day)] =
                                             m.text->hasEntry.test(size_t(day))
                                                 ? DiarySearch::findInText(m.text->text[size_t(day)], phrase, 0,
                                                                           matchCase)
                                                 : -1;
                                     }
                                     return m;
                                 })});
            if (++m_month > 12) {
                m_month = 1;
                ++m_year;
            }
        }
    }

    std::shared_ptr<SearchTextCache> m_cache;
    DiaryLocation m_location;
    QString m_phrase;
    bool m_matchCase;
    int m_month;
    int m_year;
    int m_lastYear;
    int m_window;
    std::deque<Pending> m_pending;
};

} // namespace

DiarySearch::Result DiarySearch::ContinueSearch(const DiaryLocation &location, const Progress &progress)
{
    // The month file of the month being walked, for a month the texts could
    // not be read from: opened when the walk enters the month and closed when
    // it leaves it or returns, so its error comes on the day it came before.
    std::optional<MonthFile> month;
    const auto release = qScopeGuard([this] { m_month = nullptr; });

    Result result;
    const DiaryDay end = ScanRange.end;
    const DiaryDay start = walkStart(ScanRange.cursor);
    if (start.year() > end.year()) {
        result.outcome = Outcome::EmptyRange;
        return result;
    }
    MonthsAhead<MonthMatches> ahead(textCache(), location, FindPhrase, FindMatchCase, start.month(), start.year(),
                                    end.year());
    std::optional<MonthMatches> current;
    int currentMonth = 0, currentYear = 0;
    for (DiaryDay day = start; day.year() <= end.year(); day = nextScanDay(day)) {
        ScanRange.cursor = day;
        if (!current || currentMonth != day.month() || currentYear != day.year()) {
            current = ahead.take(day.month(), day.year());
            currentMonth = day.month();
            currentYear = day.year();
            m_month = nullptr;
            month.reset();
            if (!current->text->readable) {
                month.emplace(location.dataDir, day.month(), day.year(), location.key,
                              TDataFile::OpenMode::ExistingOnly);
                m_month = &*month;
            }
        }
        if (progress && !progress(day)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (!month && day.day() < 0) {
            // A day number no text was taken for: the record store answers.
            month.emplace(location.dataDir, day.month(), day.year(), location.key, TDataFile::OpenMode::ExistingOnly);
            m_month = &*month;
        }
        qint32 position = -1;
        if (month) {
            if (month->hasEntry(day.day()))
                position = FindInEntry(day, FindPhrase);
        } else if (current->text->hasEntry.test(size_t(day.day()))) {
            position = FindResumeOffset == 0
                           ? current->first[size_t(day.day())]
                           : findInText(current->text->text[size_t(day.day())], FindPhrase, FindResumeOffset,
                                        FindMatchCase);
            if (position != -1) {
                // The entry as stored, for the view; read now, so a file
                // changed since its text was taken is searched as it is.
                MonthFile file(location.dataDir, day.month(), day.year(), location.key,
                               TDataFile::OpenMode::ExistingOnly);
                m_entryRtf = file.journal(day.day());
                m_entryText = rtfSearchText(m_entryRtf);
                position = findInText(m_entryText, FindPhrase, FindResumeOffset, FindMatchCase);
            }
        }
        if (position != -1) {
            FindResumeOffset = position + qint32(FindPhrase.size());
            result.outcome = Outcome::Found;
            result.day = day;
            result.position = position;
            result.entryRtf = std::exchange(m_entryRtf, {});
            result.entryText = std::exchange(m_entryText, {});
            return result;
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
