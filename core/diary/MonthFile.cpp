#include "core/diary/MonthFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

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
    return size > 0 ? size / 40 + 1 : 0;
}

QList<DiaryDay> presentMonths(const QString &dataDir)
{
    // Names are matched without regard to case, as on the file systems the
    // files may come from.
    static const QRegularExpression pattern(QStringLiteral("^DIARY(0[1-9]|1[0-2])(\\d{1,9})\\.DAT$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<DiaryDay> months;
    const QStringList names = QDir(dataDir).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            months.append(DiaryDay(match.captured(2).toInt(), match.captured(1).toInt(), 1));
    }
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
    char numbers[9] = {};
    qToLittleEndian<qint32>(icon, numbers + 1);
    qToLittleEndian<qint32>(size, numbers + 5);
    content.append(numbers, sizeof numbers);
    return content;
}

ItemStamp::Content dayContent(TDataFile &file, const QString &dateKey)
{
    QByteArray rtf;
    if (file.ReadStream(QLatin1String(kJournal), dateKey, rtf) < 0)
        return std::nullopt;
    return encodeDay(rtf, file.ReadInteger(QLatin1String(kIcon), dateKey, 0),
                     file.ReadInteger(QLatin1String(kSize), dateKey, 0));
}

DiaryDay firstEntryDay(const QString &dataDir, const DataKeys &keys)
{
    QList<DiaryDay> months = presentMonths(dataDir);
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
    QByteArray buffer;
    for (int day = 0; day <= 31; ++day) {
        QByteArrayView rtf;
        if (m_file.ReadStreamView(QLatin1String(kJournal), key(day), buffer, rtf) >= 0)
            visit(day, rtf);
    }
}

qint32 MonthFile::ReadDayIcon(int day)
{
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
    return QString(starCount(entrySize(day)), QLatin1Char('*'));
}

void MonthFile::writeEntry(int day, const QByteArray &rtf, qint32 icon, qint32 size)
{
    const QString k = key(day);
    RecordBatch batch(m_file);
    const ItemStamp::Content before = dayContent(m_file, k);
    const ItemStamp::Content after = encodeDay(rtf, icon, size);
    if (before == after)
        return; // nothing to write: the batch ends without a change
    const ItemStamp::History history = ItemStamp::read(m_file, k, before);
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
    ItemStamp::advance(m_file, k, history, std::nullopt);
    batch.commit();
}
