#include "core/search/SearchTextCache.h"

#include "core/diary/MonthFile.h"
#include "core/diary/SearchJournals.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// Months of text alone stay well below this (a month of long entries is
// about 160 KB); a photo entry a day makes megabytes.
constexpr qint64 kPictureMonthSize = 1024 * 1024;

std::shared_ptr<const MonthText> extract(const QString &dataDir, const DataKeys &keys, int month, int year,
                                         const FileStamp &stamp)
{
    auto text = std::make_shared<MonthText>();
    text->stamp = stamp;
    if (!stamp.exists) {
        text->readable = true; // no file: a month without entries
        return text;
    }
    try {
        // A month of a megabyte or more holds pictures: a plain one is read
        // without their bytes. Any other month, and what the quick read does
        // not take, is read through the record store, each entry's text made
        // from the file's own bytes without a copy of the entry.
        std::optional<MonthFile::Journals> quick;
        if (!keys.sealed() && stamp.size >= kPictureMonthSize)
            quick = SearchJournals::read(MonthFiles::fileName(dataDir, month, year), keys.key, month, year);
        if (quick) {
            text->hasEntry = quick->hasEntry;
            for (int day = 0; day <= 31; ++day) {
                if (quick->hasEntry.test(size_t(day)))
                    text->text[size_t(day)] = rtfSearchText(quick->rtf[size_t(day)]);
            }
        } else {
            MonthFile file(dataDir, month, year, keys, TDataFile::OpenMode::ExistingOnly);
            file.forEachJournal([&text](int day, QByteArrayView rtf) {
                text->hasEntry.set(size_t(day));
                text->text[size_t(day)] = rtfSearchText(rtf);
            });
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
