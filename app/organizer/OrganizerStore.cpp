/*
 * Maps the organizer's texts and password-grid cells onto records of STORE.DAT in the data
 * directory, through one record file that has the data keys applied when the store is built. A
 * text lives in two sections that are written or deleted together in one batch; each cell is one
 * record, named by cellIdent.
 */
#include "app/organizer/OrganizerStore.h"

namespace OrganizerStoreFile {

QString fileName(const QString &dataDir)
{
    return dataDir + QStringLiteral("STORE.DAT");
}

QString cellIdent(int column, int row)
{
    // Two digits each, column first and then row: column 1, row 7 gives "0107".
    return QString::asprintf("%02d%02d", column, row);
}

} // namespace OrganizerStoreFile

using namespace OrganizerStoreFile;

OrganizerStore::OrganizerStore(const QString &dataDir, const DataKeys &keys)
    : m_file(OrganizerStoreFile::fileName(dataDir))
{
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
    // The stream and its size go into one batch, committed only after both writes.
    RecordBatch batch(m_file);
    m_file.WriteStream(QLatin1String(kStoreSection), ident, rtf);
    m_file.WriteInteger(QLatin1String(kSizeSection), ident, size);
    batch.commit();
}

void OrganizerStore::removeText(const QString &ident)
{
    RecordBatch batch(m_file);
    m_file.Delete(QLatin1String(kStoreSection), ident);
    m_file.Delete(QLatin1String(kSizeSection), ident);
    batch.commit();
}

QString OrganizerStore::cell(int column, int row)
{
    return m_file.ReadText(QLatin1String(kPasswordsSection), cellIdent(column, row));
}

void OrganizerStore::writeCell(int column, int row, const QString &text)
{
    m_file.WriteText(QLatin1String(kPasswordsSection), cellIdent(column, row), text);
}
