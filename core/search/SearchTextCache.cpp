#include "core/search/SearchTextCache.h"

#include "core/diary/MonthFile.h"
#include "platform/rtf/RtfCodec.h"

namespace {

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
        MonthFile file(dataDir, month, year, keys, TDataFile::OpenMode::ExistingOnly);
        // Each entry's text made from the month file's own bytes, without a
        // copy of the entry.
        file.forEachJournal([&text](int day, QByteArrayView rtf) {
            text->hasEntry.set(size_t(day));
            text->text[size_t(day)] = rtfSearchText(rtf);
        });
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
