/*
 * Computes the figures of one year or of every month file present. Each month comes through
 * FiguresCache, which keeps a month's figures under year * 16 + month until the file's stamp, the
 * data folder or the keys change. readMonths spreads the months over the global thread pool with
 * forEachParallel, each index writing only its own output slot. measure then folds the months, in
 * the order given, into totals, the busiest month, the longest run and the current run, and
 * yearFigures adds each month's words. A month that did not read with the key is left out of every
 * total and listed as unreadable.
 */
#include "core/diary/DiaryFigures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>

#include <QThreadPool>

#include "core/diary/MonthFile.h"
#include "core/diary/TextCounts.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// The figures carry the stamp taken before the read. A missing file gives a readable month with no
// days. A DayvaneError marks the month unreadable and drops any days already filled. Slots 0 to 31
// are all filled, and measure skips those that are not real days.
std::shared_ptr<const MonthFigures> readMonth(const QString &dataDir, const DataKeys &keys, int month, int year,
                                              const FileStamp &stamp)
{
    auto figures = std::make_shared<MonthFigures>();
    figures->stamp = stamp;
    if (!stamp.exists)
        return figures;
    try {
        MonthFile file(dataDir, month, year, keys, TDataFile::OpenMode::ExistingOnly);
        // The scope spans journals() and the icon and size reads after it, not journals() alone.
        const TDataFile::ReadScope held(file.file());
        const MonthFile::Journals journals = file.journals();
        for (int day = 0; day <= 31; ++day) {
            if (!journals.hasEntry.test(size_t(day)))
                continue;
            DayFigures &d = figures->days[size_t(day)];
            d.entry = true;
            d.icon = file.ReadDayIcon(day);
            d.size = file.entrySize(day);
            // Counts come from the RTF's plain search text, so they match the status line. An
            // entry without characters is not written, even with an icon.
            const TextCounts counts = countText(rtfSearchText(journals.rtf[size_t(day)]));
            d.characters = counts.characters;
            d.words = counts.words;
        }
    } catch (const DayvaneError &) {
        figures->readable = false;
        figures->days = {};
    }
    return figures;
}

// Runs work(i) for i in [0, count) on the pool's threads and this one.
template <typename Work>
void forEachParallel(int count, const Work &work)
{
    // Held by shared_ptr so that each pool task keeps the counter, mutex and condition alive until
    // its own lambda is gone, even after the wait below has returned.
    struct Shared {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable done;
        int running = 0;
    };
    auto shared = std::make_shared<Shared>();
    const auto loop = [shared, count, &work] {
        // The atomic post-increment hands each index in [0, count) to exactly one thread, and a
        // thread stops once it draws an index past count.
        for (int i = shared->next++; i < count; i = shared->next++)
            work(i);
    };
    // One helper per extra index and per extra pool thread, since this thread works too. Count 12
    // with 8 pool threads gives 7 helpers, and count 1 gives none. A count of 0 gives -1, so the
    // loop starts no helper.
    const int helpers = std::min(count - 1, QThreadPool::globalInstance()->maxThreadCount() - 1);
    for (int k = 0; k < helpers; ++k) {
        {
            // running is raised before start, not inside the task, so the wait below cannot see 0
            // while a started helper has yet to run.
            std::lock_guard lock(shared->mutex);
            ++shared->running;
        }
        QThreadPool::globalInstance()->start([shared, loop] {
            loop();
            std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->done.notify_all();
        });
    }
    // This thread takes indices as well, then waits until every helper has left its loop, so work
    // never runs after return.
    loop();
    std::unique_lock lock(shared->mutex);
    shared->done.wait(lock, [&] { return shared->running == 0; });
}

// The figures of the given months (in date order), runs within first..last.
Figures measure(const std::vector<std::pair<DiaryDay, std::shared_ptr<const MonthFigures>>> &months,
                const DiaryDay &first, const DiaryDay &last, const DiaryDay &today)
{
    Figures f;
    // The map orders written days by date, and the run walk below depends on that order.
    std::map<DiaryDay, bool> written; // the written days, in order
    for (const auto &[month, figures] : months) {
        if (!figures->readable) {
            f.unreadable.append(month);
            continue;
        }
        qint64 monthWords = 0;
        // Only days that exist in the month count, so a record under 30 February is ignored.
        for (int day = 1; day <= month.daysInMonth(); ++day) {
            const DayFigures &d = figures->days[size_t(day)];
            if (!d.written())
                continue;
            ++f.daysWritten;
            f.characters += d.characters;
            f.words += d.words;
            monthWords += d.words;
            written.emplace(month.withDay(day), true);
        }
        // Strictly greater keeps the earliest of equal months when months come in date order. A
        // month without words never wins, so busiestMonth stays null when no month has words.
        if (monthWords > f.busiestMonthWords) {
            f.busiestMonthWords = monthWords;
            f.busiestMonth = month;
        }
    }
    int run = 0;
    DiaryDay previous;
    for (const auto &[day, w] : written) {
        // A run grows only when the last written day is the calendar day before this one. 31
        // January then 1 February go on; 1 then 3 March start over at 1.
        run = (!previous.isNull() && previous.next() == day) ? run + 1 : 1;
        if (run > f.longestRun) {
            f.longestRun = run;
            f.longestRunEnd = day;
        }
        previous = day;
    }
    if (today.isValid()) {
        // Starts at today if written, else at yesterday. With 3, 4 and 5 May written and today 6
        // May unwritten, the walk counts 5, 4 and 3 May, stops at 2 May and gives 3.
        DiaryDay d = written.count(today) ? today : today.previous();
        while (d >= first && d <= last && written.count(d)) {
            ++f.currentRun;
            const DiaryDay before = d.previous();
            // previous() returns the day itself at 1 January of year 1, which ends the walk there.
            if (before == d)
                break;
            d = before;
        }
    }
    return f;
}

std::vector<std::pair<DiaryDay, std::shared_ptr<const MonthFigures>>>
readMonths(FiguresCache &cache, const QString &dataDir, const DataKeys &keys, const QList<DiaryDay> &months)
{
    // Sized up front so each parallel index writes only its own slot, in the order of months.
    std::vector<std::pair<DiaryDay, std::shared_ptr<const MonthFigures>>> out(size_t(months.size()));
    forEachParallel(int(months.size()), [&](int i) {
        const DiaryDay &m = months[i];
        out[size_t(i)] = {m, cache.month(dataDir, keys, m.month(), m.year())};
    });
    return out;
}

} // namespace

std::shared_ptr<const MonthFigures> FiguresCache::month(const QString &dataDir, const DataKeys &keys, int month,
                                                        int year)
{
    // The stamp is taken before the read. A file that changes during the read is stored under its
    // old stamp and is read again on the next call.
    const FileStamp stamp = FileStamp::ofPath(MonthFiles::fileName(dataDir, month, year));
    // Month stays below 16, so keys never collide: March 2001 gives 2001 * 16 + 3 = 32019.
    const qint64 key = qint64(year) * 16 + month;
    {
        std::lock_guard lock(m_mutex);
        // Another folder or key empties the cache, so figures read with a different key are never
        // returned.
        if (m_dataDir != dataDir || !(m_keys == keys)) {
            m_months.clear();
            m_dataDir = dataDir;
            m_keys = keys;
        }
        const auto it = m_months.constFind(key);
        if (it != m_months.constEnd() && (*it)->stamp == stamp)
            return *it;
    }
    // The read runs outside the lock so that months read in parallel. Two calls for the same month
    // may both read it, and the later insert replaces the earlier.
    std::shared_ptr<const MonthFigures> figures = readMonth(dataDir, keys, month, year, stamp);
    std::lock_guard lock(m_mutex);
    // Only readable figures are kept, so an unreadable month is read again on each call. Folder
    // and keys are checked again because another call may have changed them during the read.
    if (figures->readable && m_dataDir == dataDir && m_keys == keys)
        m_months.insert(key, figures);
    return figures;
}

void FiguresCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_months.clear();
}

YearFigures yearFigures(FiguresCache &cache, const QString &dataDir, const DataKeys &keys, int year,
                        const DiaryDay &today)
{
    QList<DiaryDay> months;
    for (int m = 1; m <= 12; ++m)
        months.append(DiaryDay(year, m, 1));
    const auto read = readMonths(cache, dataDir, keys, months);
    YearFigures y;
    y.year = year;
    for (int m = 0; m < 12; ++m)
        y.months[size_t(m)] = read[size_t(m)].second;
    y.figures = measure(read, DiaryDay(year, 1, 1), DiaryDay(year, 12, 31), today);
    // Counts only existing days with text, as measure does. An unreadable month gives 0.
    for (int m = 0; m < 12; ++m) {
        qint64 words = 0;
        if (y.months[size_t(m)]->readable) {
            for (int day = 1; day <= DiaryDay::daysInMonth(year, m + 1); ++day)
                words +=
                    y.months[size_t(m)]->days[size_t(day)].written() ? y.months[size_t(m)]->days[size_t(day)].words : 0;
        }
        y.figures.wordsPerMonth.append(words);
    }
    return y;
}

Figures diaryFigures(FiguresCache &cache, const QString &dataDir, const DataKeys &keys, const DiaryDay &today)
{
    QList<DiaryDay> months;
    // Years outside 1 to 9999 are dropped, since DiaryDay steps hold only within them.
    for (const DiaryDay &m : MonthFiles::presentMonths(dataDir)) {
        if (m.year() >= DiaryDay::kMinYear && m.year() <= DiaryDay::kMaxYear)
            months.append(m);
    }
    // measure needs date order for the earliest busiest month.
    std::sort(months.begin(), months.end());
    const auto read = readMonths(cache, dataDir, keys, months);
    return measure(read, DiaryDay(DiaryDay::kMinYear, 1, 1), DiaryDay(DiaryDay::kMaxYear, 12, 31), today);
}

int shadeLevel(qint32 size)
{
    // Size 200 gives 200 / 40 + 1 = 6 stars and shade 2. Size 1400 gives 36 stars and shade 4.
    const int stars = MonthFiles::starCount(size);
    if (stars <= 0)
        return 0;
    if (stars <= 5)
        return 1;
    if (stars <= 15)
        return 2;
    if (stars <= 35)
        return 3;
    return 4;
}
