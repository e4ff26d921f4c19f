#pragma once
// Writes archives of the previous version for the converter tests: INI month
// files (in Big5, UTF-8 or plain ASCII) under DATA, and the scrambled
// password record in the registry.

#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QTextDocument>

#include "core/diary/MonthFile.h"
#include "convert/OldScramble.h"
#include "platform/registry/Registry.h"
#include "platform/rtf/RtfCodec.h"

namespace OldFixture {

inline QByteArray big5(const QString &text)
{
    QStringEncoder encoder("Big5");
    return encoder.encode(text);
}

// One day of an old month file. lines are the plain bytes; they are
// scrambled with the password when the month is written with one.
struct Day {
    int day;
    std::optional<int> cnt; // nothing: no "Cnt" key (the count of lines otherwise)
    std::optional<int> icon;
    QList<QByteArray> lines;
    QList<int> skipLines = {}; // line numbers left out of the file
};

// The INI text of a month, as the old build wrote it (CR LF lines). An empty
// plain line is written as an empty value.
inline QByteArray monthText(int month, int year, const QList<Day> &days, const QByteArray &password = {})
{
    QByteArray text;
    for (const Day &d : days) {
        text += '[' + DiaryDay(year, month, d.day).dateKey().toLatin1() + "]\r\n";
        const int cnt = d.cnt.value_or(int(d.lines.size()));
        if (d.cnt)
            text += "Cnt=" + QByteArray::number(cnt) + "\r\n";
        if (d.icon)
            text += "Icon=" + QByteArray::number(*d.icon) + "\r\n";
        for (int i = 0; i < d.lines.size(); ++i) {
            if (d.skipLines.contains(i))
                continue;
            text +=
                QString::asprintf("Line%02d=", i).toLatin1() + OldScramble::ScrambleText(password, d.lines[i]) + "\r\n";
        }
    }
    return text;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// appDir/<folder>/<CAL%d%d.DAT>, or the given file name.
inline void writeMonth(const QString &appDir, int month, int year, const QList<Day> &days,
                       const QByteArray &password = {}, const QString &folder = QStringLiteral("DATA"),
                       const QString &name = {})
{
    const QString fileName = name.isEmpty() ? QString::asprintf("CAL%d%d.DAT", month, year) : name;
    writeFile(appDir + folder + QLatin1Char('/') + fileName, monthText(month, year, days, password));
}

// The old password record, scrambled with the fixed key text; an empty
// optional removes the old key altogether.
inline void setOldPassword(const std::optional<QByteArray> &plain)
{
    Registry::deleteKey(RegistryRoot::CurrentUser, QStringLiteral("Dayvane"));
    if (plain)
        Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop"),
                             OldScramble::ScrambleText(OldScramble::kPasswordKeyText, *plain));
}

// What the application shows for a day: the month file opened with the data
// key, its "Journal" loaded into a text document. nullopt: no entry.
struct Entry {
    QString text; // paragraphs joined by '\n'
    qint32 icon;
    qint32 size;
    int length; // entryTextLength of the loaded document
};
inline std::optional<Entry> readEntry(const QString &appDir, int month, int day, int year, const QByteArray &key)
{
    MonthFile file(MonthFiles::dataDir(appDir), month, year, key, TDataFile::OpenMode::ExistingOnly);
    if (!file.hasEntry(day))
        return std::nullopt;
    QTextDocument document;
    loadRtf(document, file.journal(day));
    const QString dateKey = DiaryDay(year, month, day).dateKey();
    return Entry{document.toPlainText(), file.file().ReadInteger(QStringLiteral("Icon"), dateKey, 0),
                 file.entrySize(day), entryTextLength(document)};
}

inline QStringList monthFilesIn(const QString &appDir)
{
    return QDir(MonthFiles::dataDir(appDir)).entryList(QDir::Files, QDir::Name);
}

} // namespace OldFixture
