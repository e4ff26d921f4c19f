#pragma once
// The sequence of changes that the crash writer makes to a record file, step
// by step. The same function drives the real store in the writer and a model
// in the test, so the test knows every state the writer can have committed.

#include <QByteArray>
#include <QList>
#include <QString>

#include "tests/recordstore/RecordBytes.h"

namespace CrashScript {

inline QByteArray payload(int n)
{
    QByteArray data((n * 613) % 4000, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((n + i * 7) & 0xFF);
    return data;
}

// Step n (from 1) of the script, on any store with TDataFile's write calls.
template <class Store>
void step(Store &store, int n)
{
    const QString section = QStringLiteral("Sec%1").arg(n % 4);
    const QString ident = QStringLiteral("Id%1").arg(n % 6);
    switch (n % 10) {
    case 9: store.Delete(section, ident); break;
    case 5: store.DeleteSection(section.toLower()); break;
    case 7:
        store.BeginBatch();
        for (int k = 0; k < 3; ++k)
            store.WriteStream(QStringLiteral("Day%1").arg(n % 3), QStringLiteral("Part%1").arg(k), payload(n + k));
        store.CommitBatch();
        break;
    default: store.WriteStream(n % 3 == 0 ? section.toUpper() : section, ident, payload(n)); break;
    }
}

// The same changes on a plain list of records.
class Model {
public:
    QList<PlainRecord> records;

    void WriteStream(const QString &section, const QString &ident, const QByteArray &data)
    {
        Delete(section, ident);
        records.append({section.toUtf8(), ident.toUtf8(), data});
    }
    void Delete(const QString &section, const QString &ident)
    {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (same(records[i].section, section) && same(records[i].ident, ident)) {
                records.removeAt(i);
                return;
            }
        }
    }
    void DeleteSection(const QString &section)
    {
        records.removeIf([&](const PlainRecord &r) { return same(r.section, section); });
    }
    void BeginBatch() { }
    void CommitBatch() { }

private:
    static bool same(const QByteArray &stored, const QString &wanted)
    {
        return QString::compare(QString::fromUtf8(stored), wanted, Qt::CaseInsensitive) == 0;
    }
};

} // namespace CrashScript
