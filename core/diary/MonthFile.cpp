/*
 * Reads and writes the records of one diary month file, and finds the month files of a folder by
 * name alone. MonthFile sets the data key in its constructor. Readers look up "Journal", "Icon"
 * and "Size" under the day's date key. Writers wrap their steps in a RecordBatch, so the records
 * and the version stamp change together or not at all.
 */
#include "core/diary/MonthFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "recordstore/RecordBatch.h"

namespace MonthFiles {

QString dataDir(const QString &appDir)
{
    return appDir + QStringLiteral("DATA1/");
}

QString fileName(const QString &dataDir, int month, int year)
{
    return DiaryDay(year, month, 1).monthFileName(dataDir);
}

int starCount(qint32 size)
{
    // Size 39 gives 0 + 1 = 1 star and size 40 gives 2. Zero or a negative size gives none.
    return size > 0 ? size / 40 + 1 : 0;
}

namespace {

std::optional<DiaryDay> monthOfName(const char *name)
{
    // DIARY, the month in two digits, the year in one to nine, .DAT: matched
    // without regard to case, as on the file systems the files may come from.
    const size_t length = std::strlen(name);
    // DIARY, two month digits, at least one year digit and .DAT make at least 12 characters.
    // DIARY032001.DAT is 15, and DIARY03.DAT is rejected.
    if (length < 12 || length > 20 || ::strncasecmp(name, "DIARY", 5) != 0
        || ::strcasecmp(name + length - 4, ".DAT") != 0)
        return std::nullopt;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 5; i < length - 4; ++i) {
        if (!isDigit(name[i]))
            return std::nullopt;
    }
    const int month = (name[5] - '0') * 10 + (name[6] - '0');
    if (month < 1 || month > 12)
        return std::nullopt;
    int year = 0;
    // The year is taken as written, so year 0 passes here. Callers drop or skip such months.
    for (size_t i = 7; i < length - 4; ++i)
        year = year * 10 + (name[i] - '0');
    return DiaryDay(year, month, 1);
}

} // namespace

QList<DiaryDay> presentMonths(const QString &dataDir)
{
    // One pass over the folder's names; only those of month files are looked
    // at further: a regular file, or a link to one, as the readers open them.
    DIR *dir = ::opendir(QFile::encodeName(dataDir).constData());
    if (!dir)
        return {};
    QList<DiaryDay> months;
    while (const dirent *entry = ::readdir(dir)) {
        const std::optional<DiaryDay> month = monthOfName(entry->d_name);
        if (!month)
            continue;
        bool regular = entry->d_type == DT_REG;
        // A link reports its own type and some file systems report none, so fstatat, following
        // links, decides. A broken link fails and is left out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st { };
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            months.append(*month);
    }
    ::closedir(dir);
    return months;
}

void writeDay(TDataFile &file, const QString &dateKey, const QByteArray &rtf, qint32 icon, qint32 size)
{
    file.WriteStream(QLatin1String(kJournal), dateKey, rtf);
    file.WriteInteger(QLatin1String(kIcon), dateKey, icon);
    file.WriteInteger(QLatin1String(kSize), dateKey, size);
}

void removeEveryCopy(TDataFile &file, const QString &section, const QString &ident)
{
    // ReadData and Delete find a record the same way; each turn removes one.
    while (file.ReadData(section, ident, nullptr, 0) >= 0)
        file.Delete(section, ident);
}

ItemStamp::Content encodeDay(const QByteArray &rtf, qint32 icon, qint32 size)
{
    QByteArray content = rtf;
    // Nine bytes follow the RTF: a zero byte, then icon and size as little-endian 32-bit values.
    // The same RTF with another icon or size thus compares unequal.
    char numbers[9] = {};
    qToLittleEndian<qint32>(icon, numbers + 1);
    qToLittleEndian<qint32>(size, numbers + 5);
    content.append(numbers, sizeof numbers);
    return content;
}

ItemStamp::Content dayContent(TDataFile &file, const QString &dateKey)
{
    QByteArray rtf;
    // Without "Journal" the day has no content, whatever "Icon" or "Size" hold. A missing integer
    // reads as 0.
    if (file.ReadStream(QLatin1String(kJournal), dateKey, rtf) < 0)
        return std::nullopt;
    return encodeDay(rtf, file.ReadInteger(QLatin1String(kIcon), dateKey, 0),
                     file.ReadInteger(QLatin1String(kSize), dateKey, 0));
}

DiaryDay firstEntryDay(const QString &dataDir, const DataKeys &keys)
{
    QList<DiaryDay> months = presentMonths(dataDir);
    // Sorted so that the earliest month is tried first. Invalid months, such as year 0, are passed
    // over before any file is opened.
    std::sort(months.begin(), months.end());
    for (const DiaryDay &first : months) {
        if (!first.isValid())
            continue;
        try {
            MonthFile month(dataDir, first.month(), first.year(), keys, TDataFile::OpenMode::ExistingOnly);
            for (int day = 1; day <= first.daysInMonth(); ++day) {
                if (month.hasEntry(day))
                    return first.withDay(day);
            }
        } catch (const DayvaneError &) {
            // Another month may still tell.
        }
    }
    return {};
}

} // namespace MonthFiles

using namespace MonthFiles;

TDataFile::SalvageReport MonthFiles::repair(const QString &dataDir, int month, int year, const QByteArray &key)
{
    return TDataFile::Salvage(fileName(dataDir, month, year), key);
}

MonthFile::MonthFile(const QString &dataDir, int month, int year, const DataKeys &keys, TDataFile::OpenMode mode)
    : m_month(month), m_year(year), m_file(MonthFiles::fileName(dataDir, month, year), mode)
{
    // The key is set before any access, so every later read and write uses it.
    keys.applyTo(m_file);
}

bool MonthFile::hasEntry(int day)
{
    return m_file.ValueExists(QLatin1String(kJournal), key(day));
}

QByteArray MonthFile::journal(int day)
{
    QByteArray data;
    m_file.ReadStream(QLatin1String(kJournal), key(day), data);
    return data;
}

MonthFile::Journals MonthFile::journals()
{
    Journals all;
    // One scope around all 32 reads, so they see the file at one moment.
    const TDataFile::ReadScope held(m_file);
    for (int day = 0; day <= 31; ++day) {
        if (m_file.ReadStream(QLatin1String(kJournal), key(day), all.rtf[size_t(day)]) >= 0)
            all.hasEntry.set(size_t(day));
    }
    return all;
}

void MonthFile::forEachJournal(const std::function<void(int day, QByteArrayView rtf)> &visit)
{
    const TDataFile::ReadScope held(m_file);
    // One buffer serves every day, which is why rtf holds only during visit.
    QByteArray buffer;
    for (int day = 0; day <= 31; ++day) {
        QByteArrayView rtf;
        if (m_file.ReadStreamView(QLatin1String(kJournal), key(day), buffer, rtf) >= 0)
            visit(day, rtf);
    }
}

qint32 MonthFile::ReadDayIcon(int day)
{
    // A day without "Journal" reads as 0 even though removeEntry leaves its "Icon" behind.
    if (!hasEntry(day))
        return 0;
    return m_file.ReadInteger(QLatin1String(kIcon), key(day), 0);
}

qint32 MonthFile::entrySize(int day)
{
    if (!hasEntry(day))
        return 0;
    return m_file.ReadInteger(QLatin1String(kSize), key(day), 0);
}

QString MonthFile::DayMarkText(int day)
{
    // Size 85 gives 85 / 40 + 1 = 3 asterisks.
    return QString(starCount(entrySize(day)), QLatin1Char('*'));
}

void MonthFile::writeEntry(int day, const QByteArray &rtf, qint32 icon, qint32 size)
{
    const QString k = key(day);
    // The batch opens before the old content is read, so the comparison and the write fall under
    // one batch. Returning before commit leaves the file unchanged.
    RecordBatch batch(m_file);
    const ItemStamp::Content before = dayContent(m_file, k);
    const ItemStamp::Content after = encodeDay(rtf, icon, size);
    if (before == after)
        return; // nothing to write: the batch ends without a change
    // The history is read with the content from before the change, so advance can add the new
    // version on top of it.
    const ItemStamp::History history = ItemStamp::read(m_file, k, before);
    // Every copy of all three records goes first, so the copy written next is the only one any
    // read finds.
    for (const char *section : {kJournal, kIcon, kSize})
        removeEveryCopy(m_file, QLatin1String(section), k);
    writeDay(m_file, k, rtf, icon, size);
    ItemStamp::advance(m_file, k, history, after);
    batch.commit();
}

void MonthFile::removeEntry(int day)
{
    const QString k = key(day);
    RecordBatch batch(m_file);
    const ItemStamp::Content before = dayContent(m_file, k);
    if (!before)
        return; // no entry: nothing to remove
    const ItemStamp::History history = ItemStamp::read(m_file, k, before);
    removeEveryCopy(m_file, QLatin1String(kJournal), k);
    removeEveryCopy(m_file, QLatin1String(kSize), k);
    // nullopt records the removal as the day's new version.
    ItemStamp::advance(m_file, k, history, std::nullopt);
    batch.commit();
}
