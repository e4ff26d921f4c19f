#pragma once
// A diary in a scratch application directory, written the way the calendar
// page writes it, for the search and report tests.

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "core/diary/MonthFile.h"
#include "core/search/DiarySearch.h"
#include "platform/rtf/RtfCodec.h"

namespace SearchTest {

// RTF of plain paragraphs (ASCII or \uN escapes for the rest), one \par each.
inline QByteArray plainRtf(const QStringList &paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 ";
    for (const QString &paragraph : paragraphs) {
        for (const QChar c : paragraph) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                rtf += '\\' + char(u);
            else if (u < 128)
                rtf += char(u);
            else
                rtf += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        rtf += "\\par\n";
    }
    rtf += '}';
    return rtf;
}

class Diary {
public:
    Diary() { QDir().mkpath(dataDir()); }

    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString dataDir() const { return appDir() + QStringLiteral("DATA1/"); }
    DiaryLocation location() const { return {dataDir(), key}; }

    void write(int month, int day, int year, const QByteArray &rtf)
    {
        MonthFile file(dataDir(), month, year, key);
        file.writeEntry(day, rtf, 0, qint32(rtfPlainText(rtf).size()));
    }
    void write(int month, int day, int year, const QStringList &paragraphs)
    {
        write(month, day, year, plainRtf(paragraphs));
    }

    QStringList files() const { return QDir(dataDir()).entryList(QDir::Files, QDir::Name); }

    QByteArray key;

private:
    QTemporaryDir m_dir;
};

} // namespace SearchTest
