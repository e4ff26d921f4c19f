#pragma once
// Test-side encoder and parser of record files, written from the byte layout
// alone so that the store's output is checked against an independent reading.

#include <QByteArray>
#include <QList>

struct PlainRecord {
    QByteArray section;
    QByteArray ident;
    QByteArray data;
    bool operator==(const PlainRecord &) const = default;
};

inline void scramble(QByteArray &buffer, const QByteArray &key)
{
    if (key.isEmpty())
        return;
    for (qsizetype i = 1; i < buffer.size(); ++i)
        buffer[i] = static_cast<char>(buffer[i] ^ key[(i - 1) % key.size()]);
}

inline QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((static_cast<quint32>(v) >> (8 * i)) & 0xFF);
    return b;
}

// One record as the store writes it: names padded with NULs.
inline QByteArray recordBytes(const QByteArray &section, const QByteArray &ident, const QByteArray &data,
                              const QByteArray &key = {})
{
    QByteArray header = le32(274);
    header += section.leftJustified(36, '\0', true);
    header += ident.leftJustified(36, '\0', true);
    header += le32(static_cast<qint32>(data.size()));
    QByteArray body = data;
    scramble(header, key);
    scramble(body, key);
    return header + body;
}

inline QByteArray fileBytes(const QList<PlainRecord> &records, const QByteArray &key = {})
{
    QByteArray out;
    for (const PlainRecord &r : records)
        out += recordBytes(r.section, r.ident, r.data, key);
    return out;
}

// Parses a whole file; false unless every record is sound and the records
// fill the file exactly.
inline bool parseAll(const QByteArray &file, const QByteArray &key, QList<PlainRecord> *out = nullptr)
{
    qsizetype pos = 0;
    while (pos < file.size()) {
        if (file.size() - pos < 80)
            return false;
        QByteArray header = file.mid(pos, 80);
        scramble(header, key);
        auto get32 = [&](int at) {
            quint32 v = 0;
            for (int i = 0; i < 4; ++i)
                v |= static_cast<quint32>(static_cast<unsigned char>(header[at + i])) << (8 * i);
            return static_cast<qint32>(v);
        };
        if (get32(0) != 274)
            return false;
        const qint32 size = get32(76);
        if (size < 0 || size > file.size() - pos - 80)
            return false;
        QByteArray data = file.mid(pos + 80, size);
        scramble(data, key);
        if (out) {
            auto name = [&](int at) {
                QByteArray n = header.mid(at, 36);
                const qsizetype nul = n.indexOf('\0');
                return nul >= 0 ? n.left(nul) : n;
            };
            out->append({name(4), name(40), data});
        }
        pos += 80 + size;
    }
    return true;
}
