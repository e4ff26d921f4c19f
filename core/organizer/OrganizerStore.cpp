/*
 * Keeps organizer texts (RTF plus a size) and a grid of password cells in one data file under the
 * diary keys. Each change is compared with the stored content first and skipped when equal.
 * Otherwise the item's stamp history is read, the records are written, and the stamp is advanced
 * with the new content, all inside one RecordBatch. A text's stamp item is its ident alone, while
 * a cell's is the section name, a dot and the cell ident.
 */
#include "core/organizer/OrganizerStore.h"

namespace OrganizerStoreFile {

QString fileName(const QString &dataDir)
{
    // dataDir is joined without a separator, so it must already end with one.
    return dataDir + QStringLiteral("STORE.DAT");
}

QString cellIdent(int column, int row)
{
    // Two zero-padded digits each: column 3, row 12 gives "0312"; values above 99 give longer
    // idents.
    return QString::asprintf("%02d%02d", column, row);
}

QString cellItem(int column, int row)
{
    return QLatin1String(kPasswordsSection) + QLatin1Char('.') + cellIdent(column, row);
}

ItemStamp::Content encodeText(const QByteArray &rtf, qint32 size)
{
    // A NUL and the decimal size follow the RTF, so "ab" with size 2 becomes "ab\0" then "2"; a
    // change in either the text or the size makes the content differ.
    return rtf + QByteArray(1, '\0') + QByteArray::number(size);
}

ItemStamp::Content textContent(TDataFile &file, const QString &ident)
{
    QByteArray rtf;
    // A failed read, such as for a missing stream, is treated as no item, which is distinct from
    // empty text.
    if (file.ReadStream(QLatin1String(kStoreSection), ident, rtf) < 0)
        return std::nullopt;
    return encodeText(rtf, file.ReadInteger(QLatin1String(kSizeSection), ident, 0));
}

ItemStamp::Content cellContent(TDataFile &file, int column, int row)
{
    const QString ident = cellIdent(column, row);
    // The existence check keeps an absent cell (nullopt) apart from an empty one.
    if (!file.ValueExists(QLatin1String(kPasswordsSection), ident))
        return std::nullopt;
    return file.ReadText(QLatin1String(kPasswordsSection), ident).toUtf8();
}

} // namespace OrganizerStoreFile

using namespace OrganizerStoreFile;

OrganizerStore::OrganizerStore(const QString &dataDir, const DataKeys &keys)
    : m_file(OrganizerStoreFile::fileName(dataDir))
{
    // Keys go on the file before any record is read or written.
    keys.applyTo(m_file);
}

bool OrganizerStore::hasText(const QString &ident)
{
    return m_file.ValueExists(QLatin1String(kStoreSection), ident);
}

QByteArray OrganizerStore::text(const QString &ident)
{
    QByteArray data;
    m_file.ReadStream(QLatin1String(kStoreSection), ident, data);
    return data;
}

void OrganizerStore::writeText(const QString &ident, const QByteArray &rtf, qint32 size)
{
    // The batch is opened before the old content is read; the early return below leaves it without
    // commit().
    RecordBatch batch(m_file);
    const ItemStamp::Content before = textContent(m_file, ident);
    const ItemStamp::Content after = encodeText(rtf, size);
    if (before == after)
        return;
    // History is read against the content before the write, then advanced after both records
    // change.
    const ItemStamp::History history = ItemStamp::read(m_file, ident, before);
    m_file.WriteStream(QLatin1String(kStoreSection), ident, rtf);
    m_file.WriteInteger(QLatin1String(kSizeSection), ident, size);
    ItemStamp::advance(m_file, ident, history, after);
    batch.commit();
}

void OrganizerStore::removeText(const QString &ident)
{
    RecordBatch batch(m_file);
    const ItemStamp::Content before = textContent(m_file, ident);
    // Removing a text that is not there touches neither the records nor the stamp.
    if (!before)
        return;
    const ItemStamp::History history = ItemStamp::read(m_file, ident, before);
    m_file.Delete(QLatin1String(kStoreSection), ident);
    m_file.Delete(QLatin1String(kSizeSection), ident);
    // nullopt as the new content records the removal in the stamp.
    ItemStamp::advance(m_file, ident, history, std::nullopt);
    batch.commit();
}

QString OrganizerStore::cell(int column, int row)
{
    return m_file.ReadText(QLatin1String(kPasswordsSection), cellIdent(column, row));
}

void OrganizerStore::writeCell(int column, int row, const QString &text)
{
    RecordBatch batch(m_file);
    // putCell opens no batch of its own and runs inside whatever batch its caller holds.
    putCell(column, row, text);
    batch.commit();
}

void OrganizerStore::putCell(int column, int row, const QString &text)
{
    const ItemStamp::Content before = cellContent(m_file, column, row);
    const ItemStamp::Content after = text.toUtf8();
    if (before == after)
        return;
    const QString item = cellItem(column, row);
    const ItemStamp::History history = ItemStamp::read(m_file, item, before);
    m_file.WriteText(QLatin1String(kPasswordsSection), cellIdent(column, row), text);
    ItemStamp::advance(m_file, item, history, after);
}
