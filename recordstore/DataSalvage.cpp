#include "recordstore/DataFile.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "recordstore/DataFileInternal.h"
#include "recordstore/Seal.h"

using namespace RecordFormat;
using namespace DataFileInternal;

TDataFile::SalvageReport TDataFile::Salvage(const QString &fileName, const QByteArray &key, bool dryRun)
{
    TDataFile store(fileName, OpenMode::ExistingOnly);
    store.Key = key;
    Impl &d = *store.d;
    if (d.fd < 0)
        throw EFileError(QCoreApplication::translate("TDataFile", "No such file: %1").arg(fileName));
    if (Seal::isSealed(d.raw)) {
        throw EInvalidOperation(
            QCoreApplication::translate("TDataFile", "The file \"%1\" is sealed: a sealed file cannot be repaired.")
                .arg(fileName));
    }
    // The repair reads and replaces the file as one change.
    const FolderLock lock = dryRun ? FolderLock() : FolderLock(d.folder());
    d.syncWithDisk();
    d.scan(key);
    if (d.state == State::WrongKey)
        throw EInvalidOperation(InvalidPasswordMessage());

    SalvageReport report;
    report.wasDamaged = d.state == State::Damaged;
    const QByteArray &image = d.image;
    const qint64 total = image.size();

    // The header at pos when it is one under the key, with a size the file
    // can hold.
    auto headerAt = [&](qint64 pos, IDataHdr *out) {
        if (total - pos < kHeaderSize)
            return false;
        char header[kHeaderSize];
        std::memcpy(header, image.constData() + pos, kHeaderSize);
        xorWithKey(header, kHeaderSize, key);
        if (readLe32(header) != kMarker)
            return false;
        const qint32 size = readLe32(header + kDataSizeOffset);
        if (size < 0 || size > total - pos - kHeaderSize)
            return false;
        if (out) {
            out->Marker = kMarker;
            out->Section = Name::fromFile(header + kSectionOffset).bytes;
            out->Ident = Name::fromFile(header + kIdentOffset).bytes;
            out->DataSize = size;
        }
        return true;
    };
    // After damage, a place only counts as a record when the record after it
    // is one too, or it ends exactly at the end of the file: a stray marker
    // inside damaged bytes does not start a chain.
    auto chainAt = [&](qint64 pos) {
        IDataHdr h;
        if (!headerAt(pos, &h))
            return false;
        const qint64 next = pos + kHeaderSize + h.DataSize;
        return next == total || headerAt(next, nullptr);
    };

    struct Found {
        qint64 pos;
        qint64 length;
        IDataHdr header;
    };
    QList<Found> found;
    qint64 pos = 0;
    while (pos < total) {
        IDataHdr h;
        if (headerAt(pos, &h)) {
            const qint64 length = kHeaderSize + h.DataSize;
            found.append({pos, length, h});
            pos += length;
            continue;
        }
        qint64 next = pos + 1;
        while (next < total && !chainAt(next))
            ++next;
        report.dropped.append({pos, next - pos});
        report.droppedBytes += next - pos;
        pos = next;
    }
    // A record present twice: the store reads the first copy and a write
    // replaces only that one, so the stale copy would come back. The last
    // copy is kept.
    QSet<QByteArray> later;
    QList<bool> keep(found.size(), true);
    for (qsizetype k = found.size() - 1; k >= 0; --k) {
        const IDataHdr &h = found.at(k).header;
        const QByteArray names = h.Section.toLower() + '\0' + h.Ident.toLower();
        if (later.contains(names)) {
            keep[k] = false;
            report.duplicates.prepend(h);
        } else {
            later.insert(names);
        }
    }
    QByteArray repaired;
    repaired.reserve(image.size());
    for (qsizetype k = 0; k < found.size(); ++k) {
        if (!keep.at(k))
            continue;
        repaired.append(image.constData() + found.at(k).pos, static_cast<qsizetype>(found.at(k).length));
        report.kept.append(found.at(k).header);
    }
    if (!report.duplicates.isEmpty())
        report.wasDamaged = true;

    if (dryRun || !report.wasDamaged)
        return report;

    // The original stays beside the file, byte for byte, before anything
    // replaces it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString backup = fileName + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
        backup = fileName + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    {
        const QByteArray path = QFile::encodeName(backup);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            d.fail(QCoreApplication::translate("TDataFile", "Cannot keep a copy of"), errno);
        int err = writeAll(fd, image);
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
        ::close(fd);
        if (err != 0) {
            ::unlink(path.constData());
            d.fail(QCoreApplication::translate("TDataFile", "Cannot keep a copy of"), err);
        }
    }
    d.writeFile(repaired);
    d.image = repaired;
    d.scanned = false;
    d.flush();
    report.backupPath = backup;
    return report;
}
