#include "core/search/DiarySearch.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QScopeGuard>
#include <QThreadPool>

#include "core/diary/MonthFile.h"
#include "core/search/PhraseFinder.h"
#include "core/search/SearchTextCache.h"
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
    return qint32(findInText(text, phrase, from, FindOptions{matchCase}).position);
}

PhraseFinder::Match DiarySearch::findInText(const QString &text, const QString &phrase, qint32 from,
                                            FindOptions options)
{
    // An empty phrase would match at every offset, and Find next would then
    // stand still on the same place for ever.
    if (phrase.isEmpty() || from < 0 || from > text.size())
        return {};
    return PhraseFinder(phrase, options).matchIn(text, from);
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
    const PhraseFinder::Match match = findInText(m_entryText, phrase, FindResumeOffset, findOptions());
    m_matchLength = qint32(match.length);
    return qint32(match.position);
}

DiarySearch::Result DiarySearch::startSearch(const DiaryDay &first, const DiaryDay &last, const QString &phrase,
                                             bool matchCase, const DiaryLocation &location, const Progress &progress)
{
    return startSearch(first, last, phrase, FindOptions{matchCase}, location, progress);
}

DiarySearch::Result DiarySearch::startSearch(const DiaryDay &first, const DiaryDay &last, const QString &phrase,
                                             FindOptions options, const DiaryLocation &location,
                                             const Progress &progress)
{
    ScanRange.cursor = first;
    ScanRange.end = last;
    FindPhrase = phrase;
    FindMatchCase = options.matchCase;
    FindWholeWords = options.wholeWords;
    FindRegex = options.regex;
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
    std::array<PhraseFinder::Match, 32> first{};
};

namespace {

// The months ahead of the walk, read and searched on the thread pool and by
// the walk's own thread, taken in date order.
//
// Every thread takes the next month nobody has taken from one counter, never
// more than a window ahead of the walk, so a Find that stops at an early
// match reads little past it. When the month the walk needs is not done yet,
// its thread does the next free month itself instead of waiting: a thread
// only sleeps when there is nothing left to take, which keeps hand-overs
// between threads (each a wake-up through the kernel) rare.
template <typename Matches>
class MonthsAhead {
public:
    using Work = std::function<Matches(int month, int year)>;

    MonthsAhead(Work work, int month, int year, int lastYear)
        : m_state(std::make_shared<State>(std::move(work), month, year, lastYear))
    {
        startWorkers();
    }
    ~MonthsAhead()
    {
        // The work only reads; waiting keeps none running past the walk.
        State &s = *m_state;
        s.stopping = true;
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&s] { return s.workers == 0; });
    }
    MonthsAhead(const MonthsAhead &) = delete;
    MonthsAhead &operator=(const MonthsAhead &) = delete;

    // The next month of the walk, which must be (month, year).
    Matches take(int month, int year)
    {
        State &s = *m_state;
        const int index = (year - s.firstYear) * 12 + (month - s.firstMonth);
        Q_ASSERT(index == s.taken);
        Slot &slot = s.ring[size_t(index % s.window)];
        while (!slot.ready) {
            if (const int other = s.claim(); other >= 0) {
                s.run(other);
                continue;
            }
            // Another thread has the month: wait for it.
            std::unique_lock lock(s.mutex);
            s.waitingFor = index;
            s.changed.wait(lock, [&slot] { return slot.ready.load(); });
            s.waitingFor = -1;
        }
        Matches result = std::move(slot.value);
        slot.value = Matches{};
        slot.ready = false;
        s.taken = index + 1;
        startWorkers();
        return result;
    }

private:
    struct Slot {
        std::atomic<bool> ready{false};
        Matches value;
    };

    struct State {
        State(Work w, int month, int year, int lastYear)
            : work(std::move(w)),
              firstMonth(month),
              firstYear(year),
              count((lastYear - year) * 12 + (12 - month) + 1),
              threads(std::max(0, QThreadPool::globalInstance()->maxThreadCount() - 1)),
              window(std::max(2, threads + 1) * 4),
              ring(size_t(window))
        { }

        // The next month no thread has taken, or -1.
        int claim()
        {
            int next = this->next;
            for (;;) {
                if (stopping || next >= count || next >= taken + window)
                    return -1;
                if (this->next.compare_exchange_weak(next, next + 1))
                    return next;
            }
        }

        void run(int index)
        {
            const int months = firstMonth - 1 + index;
            Slot &slot = ring[size_t(index % window)];
            slot.value = work(months % 12 + 1, firstYear + months / 12);
            slot.ready = true;
            // Sequentially consistent with the walk's thread, which names the
            // month it waits for before it looks at the slot once more.
            if (waitingFor == index) {
                std::lock_guard lock(mutex);
                changed.notify_all();
            }
        }

        void workLoop()
        {
            for (int index = claim(); index >= 0; index = claim())
                run(index);
            std::lock_guard lock(mutex);
            --workers;
            changed.notify_all();
        }

        const Work work;
        const int firstMonth;
        const int firstYear;
        const int count;   // months in the walk's range
        const int threads; // pool threads beside the walk's own
        const int window;
        std::vector<Slot> ring;    // month index % window
        std::atomic<int> next{0};  // the first month no thread has taken
        std::atomic<int> taken{0}; // months the walk has taken
        std::atomic<int> waitingFor{-1};
        std::atomic<int> workers{0};
        std::atomic<bool> stopping{false};
        std::mutex mutex;
        std::condition_variable changed;
    };

    void startWorkers()
    {
        State &s = *m_state;
        while (s.workers < s.threads && s.next < s.count && s.next < s.taken + s.window) {
            ++s.workers;
            QThreadPool::globalInstance()->start([state = m_state] { state->workLoop(); });
        }
    }

    std::shared_ptr<State> m_state;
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
    const auto finder = std::make_shared<const PhraseFinder>(FindPhrase, findOptions());
    MonthsAhead<MonthMatches> ahead(
        [cache = textCache(), location, finder](int month, int year) {
            MonthMatches m;
            try {
                // Only the texts of entries that match are needed again (to
                // go on from a match): the others need not be kept.
                m.text =
                    cache->month(location.dataDir, location.key, month, year, [&m, &finder](int day, QStringView text) {
                        m.first[size_t(day)] = finder->matchIn(text);
                        return m.first[size_t(day)].position >= 0;
                    });
            } catch (...) {
                // Left to the record store's walk below, which reports it.
                m.text = std::make_shared<MonthText>();
            }
            if (!m.text->readable)
                m.first = {};
            return m;
        },
        start.month(), start.year(), end.year());
    std::optional<MonthMatches> current;
    int currentMonth = 0, currentYear = 0;
    bool skipping = false; // the month being walked did not open
    for (DiaryDay day = start; day.year() <= end.year(); day = nextScanDay(day)) {
        ScanRange.cursor = day;
        if (!current || currentMonth != day.month() || currentYear != day.year()) {
            current = ahead.take(day.month(), day.year());
            currentMonth = day.month();
            currentYear = day.year();
            m_month = nullptr;
            month.reset();
            skipping = false;
            if (!current->text->readable) {
                try {
                    month.emplace(location.dataDir, day.month(), day.year(), location.key,
                                  TDataFile::OpenMode::ExistingOnly);
                    month->hasEntry(1); // reads the file: a file that does not open says so here
                    m_month = &*month;
                } catch (const DayvaneError &error) {
                    month.reset();
                    // Named in the result; the other months are searched.
                    result.skipped.append({day.withDay(1), error.message()});
                    skipping = true;
                }
            }
        }
        if (progress && !progress(day)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (!month && !skipping && day.day() < 0) {
            // A day number no text was taken for: the record store answers.
            month.emplace(location.dataDir, day.month(), day.year(), location.key, TDataFile::OpenMode::ExistingOnly);
            m_month = &*month;
        }
        qint32 position = -1;
        qint32 length = 0;
        if (skipping) {
            // nothing of this month can be read
        } else if (month) {
            if (month->hasEntry(day.day())) {
                position = FindInEntry(day, FindPhrase);
                length = m_matchLength;
            }
        } else if (current->text->hasEntry.test(size_t(day.day()))) {
            position = qint32(FindResumeOffset == 0
                                  ? current->first[size_t(day.day())].position
                                  : finder->indexIn(current->text->text[size_t(day.day())], FindResumeOffset));
            if (position != -1) {
                // The entry as stored, for the view; read now, so a file
                // changed since its text was taken is searched as it is.
                MonthFile file(location.dataDir, day.month(), day.year(), location.key,
                               TDataFile::OpenMode::ExistingOnly);
                m_entryRtf = file.journal(day.day());
                m_entryText = rtfSearchText(m_entryRtf);
                const PhraseFinder::Match match = finder->matchIn(m_entryText, FindResumeOffset);
                position = qint32(match.position);
                length = qint32(match.length);
            }
        }
        if (position != -1) {
            FindResumeOffset = position + length;
            result.outcome = Outcome::Found;
            result.day = day;
            result.position = position;
            result.length = length;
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

DiarySearch::HitsEnd DiarySearch::collectHits(const DiaryDay &first, const DiaryDay &last, const QString &phrase,
                                              FindOptions options, const DiaryLocation &location,
                                              const HitSink &onMonth)
{
    const DiaryDay start = walkStart(first);
    if (start.year() > last.year())
        return HitsEnd::Complete;
    const auto finder = std::make_shared<const PhraseFinder>(phrase, options);
    // Each month's texts and every match of each of its entries, on the pool;
    // which days of it the walk takes is decided below, in date order.
    struct Month {
        std::shared_ptr<const MonthText> text;
        std::array<QList<PhraseFinder::Match>, 32> matches;
    };
    MonthsAhead<Month> ahead(
        [cache = textCache(), location, finder](int month, int year) {
            Month m;
            try {
                // Only the texts of entries with hits are needed again (the
                // list shows a piece of each around its hits).
                m.text =
                    cache->month(location.dataDir, location.key, month, year, [&m, &finder](int day, QStringView text) {
                        m.matches[size_t(day)] = finder->matchesIn(text); // none for an invalid pattern
                        return !m.matches[size_t(day)].isEmpty();
                    });
            } catch (...) {
                m.text = std::make_shared<MonthText>(); // no hits; Find next names it
            }
            if (!m.text->readable)
                m.matches = {};
            return m;
        },
        start.month(), start.year(), last.year());
    for (DiaryDay day = start; day.year() <= last.year();) {
        // A month that does not open (another key's, damaged) has no hits;
        // the list goes on with the others, and Find names the month.
        Month month = ahead.take(day.month(), day.year());
        MonthHits hits{day.month(), day.year(), month.text, {}, day.day(), day.day()};
        bool ended = false;
        for (;;) {
            hits.lastDay = day.day();
            if (day.day() >= 0 && day.day() <= 31) {
                for (const PhraseFinder::Match &m : month.matches[size_t(day.day())])
                    hits.hits.append(Hit{day, qint32(m.position), qint32(m.length)});
            }
            ended = endTestHolds(day, last);
            const DiaryDay next = nextScanDay(day);
            const bool monthDone = !next.sameMonth(day);
            day = next;
            if (ended || monthDone)
                break;
        }
        if (!onMonth(std::move(hits)))
            return HitsEnd::Stopped;
        if (ended)
            break;
    }
    return HitsEnd::Complete;
}
