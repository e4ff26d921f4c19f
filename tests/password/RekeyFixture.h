#pragma once
// A small application directory with every kind of data the password change
// touches, and a reading of all of it that tells whether a change kept it
// intact.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "password/DataRekey.h"
#include "core/organizer/OrganizerStore.h"
#include "recordstore/DataFile.h"
#include "recordstore/DataKeys.h"
#include "recordstore/PasswordTransform.h"

namespace RekeyFixture {

inline QByteArray keyOf(const QByteArray &password)
{
    return PasswordTransform(password, TransformDirection::Forward);
}

inline QString dataDir(const QString &appDir)
{
    return MonthFiles::dataDir(appDir);
}

inline QByteArray handle(const QString &appDir)
{
    SettingsFile settings(appDir);
    return settings.read(SettingsKeys::Handle);
}

inline void setHandle(const QString &appDir, const QByteArray &key)
{
    SettingsFile settings(appDir);
    settings.write(SettingsKeys::Handle, key);
}

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// An entry's bytes: RTF-looking text with Chinese and every byte value, so a
// copy that is not byte-exact shows.
inline QByteArray entryBytes(int month, int day, int year, int length = 0)
{
    QByteArray rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg950 日記 %1/%2/%3 ").arg(month).arg(day).arg(year).toUtf8();
    for (int i = 0; i < 256; ++i)
        rtf.append(char(i));
    while (rtf.size() < length)
        rtf.append(QByteArray("lorem ipsum dolor sit amet ") + QByteArray::number(rtf.size()));
    rtf.append('}');
    return rtf;
}

// Writes a month's entries (days given) in one step.
inline void writeMonth(const QString &appDir, int month, int year, const QByteArray &key, const QList<int> &days,
                       int length = 0)
{
    TDataFile file(MonthFiles::fileName(dataDir(appDir), month, year));
    file.Key = key;
    file.BeginBatch();
    for (int day : days) {
        const QString k = DiaryDay(year, month, day).dateKey();
        file.WriteStream("Journal", k, entryBytes(month, day, year, length));
        file.WriteInteger("Icon", k, day % 7);
        file.WriteInteger("Size", k, 100 + day);
    }
    file.CommitBatch();
}

// The months of the sample, and the months it has without an entry.
inline const QList<QPair<int, int>> &sampleMonths()
{
    static const QList<QPair<int, int>> months{{3, 1990}, {1, 1995}, {2, 2000}, {12, 2014}, {7, 2031}};
    return months;
}
inline const QList<QPair<int, int>> &emptyMonths()
{
    static const QList<QPair<int, int>> months{{5, 2001}, {6, 2001}};
    return months;
}

inline const QString kNotesText = QStringLiteral("備忘錄的內容");

// Diary entries of five months from 1990 to 2031, a day with "Journal" only,
// a month whose only day was removed (its "Icon" stays), an empty month
// file, and STORE.DAT with notes, to-do list and grid cells of rows 1 and 20;
// "Handle" holds key.
inline void writeSample(const QString &appDir, const QByteArray &key)
{
    QDir().mkpath(dataDir(appDir));
    for (const auto &[month, year] : sampleMonths())
        writeMonth(appDir, month, year, key, {1, 2, 15, 28});
    {
        // 2 February 2000: "Journal" without "Icon" and "Size".
        TDataFile file(MonthFiles::fileName(dataDir(appDir), 2, 2000));
        file.Key = key;
        file.WriteStream("Journal", DiaryDay(2000, 2, 3).dateKey(), entryBytes(2, 3, 2000));
    }
    {
        MonthFile removed(dataDir(appDir), 5, 2001, key);
        removed.writeEntry(9, entryBytes(5, 9, 2001), 4, 12);
        removed.removeEntry(9);
    }
    writeBytes(MonthFiles::fileName(dataDir(appDir), 6, 2001), {});
    {
        OrganizerStore store(dataDir(appDir), key);
        store.writeText("Notes", "{\\rtf1\\ansi " + kNotesText.toUtf8() + "\\par}", kNotesText.size());
        store.writeText("ToDo", "{\\rtf1\\ansi to do\\par}", 5);
        store.writeCell(0, 1, QStringLiteral("銀行"));
        store.writeCell(1, 1, QStringLiteral("me@example.org"));
        store.writeCell(2, 1, QStringLiteral("s3cr3t"));
        store.writeCell(0, 20, QStringLiteral("last row"));
        store.writeCell(1, 20, QString());
        store.writeCell(2, 20, QStringLiteral("最後"));
    }
    setHandle(appDir, key);
}

// Every day with an entry (its "Journal", "Icon" and "Size" as a reader sees
// them) and every record of STORE.DAT, read under key. Raises what the
// record store raises for a file under another key.
inline QMap<QString, QByteArray> snapshot(const QString &appDir, const DataKeys &key)
{
    QMap<QString, QByteArray> all;
    const QString dir = dataDir(appDir);
    for (const DiaryDay &m : MonthFiles::presentMonths(dir)) {
        MonthFile file(dir, m.month(), m.year(), key, TDataFile::OpenMode::ExistingOnly);
        for (int day = 1; day <= 31; ++day) {
            if (!file.hasEntry(day))
                continue;
            const QString k = DiaryDay(m.year(), m.month(), day).dateKey();
            all.insert(k + "/Journal", file.journal(day));
            all.insert(k + "/Icon", QByteArray::number(file.ReadDayIcon(day)));
            all.insert(k + "/Size", QByteArray::number(file.entrySize(day)));
        }
    }
    if (QFile::exists(OrganizerStoreFile::fileName(dir))) {
        TDataFile store(OrganizerStoreFile::fileName(dir), TDataFile::OpenMode::ExistingOnly);
        key.applyTo(store);
        QList<IDataHdr> headers;
        store.GetRecords(headers);
        for (const IDataHdr &h : headers) {
            QByteArray data;
            store.ReadStream(QString::fromUtf8(h.Section), QString::fromUtf8(h.Ident), data);
            all.insert("STORE/" + QString::fromUtf8(h.Section) + "/" + QString::fromUtf8(h.Ident), data);
        }
    }
    return all;
}

// The raw bytes of every file in DATA1 and of calstore.dat.
inline QMap<QString, QByteArray> rawFiles(const QString &appDir)
{
    QMap<QString, QByteArray> files;
    const QDir dir(dataDir(appDir));
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, bytesOf(dir.filePath(name)));
    files.insert("calstore.dat", bytesOf(SettingsFile::path(appDir)));
    return files;
}

// Files a finished or undone change must not leave behind: twins, the
// journal, temporary files of the record store.
inline QStringList leftovers(const QString &appDir)
{
    QStringList found;
    const QDir dir(dataDir(appDir));
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith('T') || name.startsWith('.') || name == "REKEY.DAT")
            found << name;
    }
    return found;
}

} // namespace RekeyFixture
