#include "core/search/SearchTextCache.h"

#include <optional>

#include "core/diary/MonthFile.h"
#include "core/diary/SearchJournals.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// Months of text alone stay well below this (a month of long entries is
// about 160 KB); a photo entry a day makes megabytes.
constexpr qint64 kPictureMonthSize = 1024 * 1024;

// A scratch text larger than this (an entry of half a million characters)
// is given back after use instead of being kept for the thread's next one.
constexpr qsizetype kScratchKept = 512 * 1024;

// The month's texts. stamp: the file as the cache saw it before reading,
// or none for a month that will not be kept (the read itself then tells a
// missing file).
std::shared_ptr<const MonthText> extract(const QString &dataDir, const DataKeys &keys, int month, int year,
                                         const std::optional<FileStamp> &stamp,
                                         const SearchTextCache::Visit *visit = nullptr)
{
    auto text = std::make_shared<MonthText>();
    if (stamp) {
        text->stamp = *stamp;
        if (!stamp->exists) {
            text->readable = true; // no file: a month without entries
            return text;
        }
    }
    try {
        // A plain month of text is read whole in one go; one of a megabyte
        // or more holds pictures and is read without their bytes. A sealed
        // month, and what those quick reads do not take, is read through the
        // record store, each entry's text made from the file's own bytes
        // without a copy of the entry.
        const QString path = MonthFiles::fileName(dataDir, month, year);
        const auto take = [&text, visit](int day, QByteArrayView rtf) {
            text->hasEntry.set(size_t(day));
            if (!visit) {
                text->text[size_t(day)] = rtfSearchText(rtf);
                return;
            }
            thread_local QString scratch;
            rtfSearchText(rtf, scratch);
            if ((*visit)(day, scratch)) // kept: a copy, as the scratch is made again
                text->text[size_t(day)] = QString(scratch.constData(), scratch.size());
            if (scratch.capacity() > kScratchKept)
                scratch = QString();
        };
        bool read = false;
        if (!keys.sealed()) {
            // A month the stamp already shows to be large is not opened twice.
            const SearchJournals::WholeRead whole = stamp && stamp->size >= kPictureMonthSize
                ? SearchJournals::WholeRead::TooLarge
                : SearchJournals::forEachJournal(path, keys.key, month, year, kPictureMonthSize, take);
            switch (whole) {
            case SearchJournals::WholeRead::Read: read = true; break;
            case SearchJournals::WholeRead::TooLarge:
                if (const auto quick = SearchJournals::read(path, keys.key, month, year)) {
                    for (int day = 0; day <= 31; ++day) {
                        if (quick->hasEntry.test(size_t(day)))
                            take(day, quick->rtf[size_t(day)]);
                    }
                    read = true;
                }
                break;
            case SearchJournals::WholeRead::LeftToStore: break;
            }
        }
        if (!read) {
            MonthFile file(dataDir, month, year, keys, TDataFile::OpenMode::ExistingOnly);
            file.forEachJournal(take);
        }
        text->readable = true;
    } catch (...) {
        // Left to the record store's walk, which reports it.
        text->readable = false;
        text->hasEntry.reset();
        text->text = {};
    }
    return text;
}

} // namespace

std::shared_ptr<const MonthText> SearchTextCache::month(const QString &dataDir, const DataKeys &keys, int month,
                                                        int year)
{
    const FileStamp stamp = FileStamp::ofPath(MonthFiles::fileName(dataDir, month, year));
    {
        std::lock_guard lock(m_mutex);
        if (m_dataDir != dataDir || !(m_keys == keys)) {
            m_months.clear();
            m_dataDir = dataDir;
            m_keys = keys;
        }
        const auto it = m_months.constFind(Key{month, year});
        if (it != m_months.constEnd() && (*it)->stamp == stamp && (*it)->readable)
            return *it;
    }
    std::shared_ptr<const MonthText> text = extract(dataDir, keys, month, year, stamp);
    std::lock_guard lock(m_mutex);
    if (m_retaining && text->readable && m_dataDir == dataDir && m_keys == keys)
        m_months.insert(Key{month, year}, text);
    return text;
}

std::shared_ptr<const MonthText> SearchTextCache::month(const QString &dataDir, const DataKeys &keys, int month,
                                                        int year, const Visit &visit)
{
    bool retaining;
    {
        std::lock_guard lock(m_mutex);
        retaining = m_retaining;
    }
    if (retaining) {
        std::shared_ptr<const MonthText> text = this->month(dataDir, keys, month, year);
        for (int day = 0; day <= 31; ++day) {
            if (text->hasEntry.test(size_t(day)))
                visit(day, text->text[size_t(day)]);
        }
        return text;
    }
    // Not kept: no stamp is needed to tell it again later.
    return extract(dataDir, keys, month, year, std::nullopt, &visit);
}

void SearchTextCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_months.clear();
}

void SearchTextCache::setRetaining(bool on)
{
    std::lock_guard lock(m_mutex);
    m_retaining = on;
    if (!on)
        m_months.clear();
}
