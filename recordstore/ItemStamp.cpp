/*
 * Builds, compares and writes per-item version histories. read decodes the stamp record, or makes
 * up one version. advanced and joined derive new histories in memory, and store and advance write
 * them back. compare decides which copy is newer by whether one history contains the other's
 * current id.
 */
#include "recordstore/ItemStamp.h"

#include <QCryptographicHash>

#include "recordstore/DataFile.h"

namespace ItemStamp {

namespace {

constexpr char kMagic = 'S';
constexpr char kLayout = 1;
// Magic byte, layout byte, then the 16-byte content hash: 18 bytes before the ids.
constexpr int kHeader = 2 + kIdSize;

QByteArray hash16(QByteArrayView a, QByteArrayView b = {})
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(a);
    h.addData(b);
    // SHA-256 cut to kIdSize bytes; content hashes and version ids share this size.
    return h.result().left(kIdSize);
}

QByteArray nextId(const QByteArray &previous, const QByteArray &contentHash)
{
    return hash16(previous, contentHash);
}

void trim(QList<QByteArray> &ids)
{
    // Drops the oldest ids from the front: with 40 ids and kMaxIds 32, the first 8 go.
    if (ids.size() > kMaxIds)
        ids.remove(0, ids.size() - kMaxIds);
}

} // namespace

QByteArray hashContent(const Content &content)
{
    // The leading NUL of the absent input and the \1 prefix of present content keep the two cases
    // from hashing the same bytes, even for empty content.
    if (!content)
        return hash16(QByteArrayView("\0absent", 7));
    return hash16(QByteArrayView("\1", 1), *content);
}

History read(TDataFile &file, const QString &item, const Content &content)
{
    History h;
    h.contentHash = hashContent(content);
    QByteArray data;
    QByteArray stampedHash;
    // Only a record at least one id longer than the header, with the right magic and layout and a
    // whole number of ids, counts; anything else reads as no stamp.
    if (file.ReadStream(QLatin1String(kSection), item, data) >= kHeader && data.at(0) == kMagic && data.at(1) == kLayout
        && (data.size() - kHeader) % kIdSize == 0 && data.size() > kHeader) {
        stampedHash = data.mid(2, kIdSize);
        for (qsizetype at = kHeader; at < data.size(); at += kIdSize)
            h.ids.append(data.mid(at, kIdSize));
    }
    if (h.ids.isEmpty()) {
        // No stamp: the one version the content gives.
        h.ids.append(nextId(QByteArray(kIdSize, '\0'), h.contentHash));
    } else if (stampedHash != h.contentHash) {
        // Written by a program that keeps no stamp: one version more.
        h.ids.append(nextId(h.ids.last(), h.contentHash));
        trim(h.ids);
    }
    return h;
}

History advanced(const History &before, const Content &content)
{
    History h = before;
    const QByteArray hash = hashContent(content);
    if (hash == before.contentHash)
        return h;
    h.contentHash = hash;
    h.ids.append(nextId(before.current(), hash));
    trim(h.ids);
    return h;
}

History joined(const History &a, const History &b, const Content &content)
{
    History h;
    h.contentHash = hashContent(content);
    // The two current versions stay the newest before the joined one, so
    // trimming never drops them.
    for (const QByteArray &id : a.ids) {
        if (id != a.current() && id != b.current() && !h.ids.contains(id))
            h.ids.append(id);
    }
    for (const QByteArray &id : b.ids) {
        if (id != a.current() && id != b.current() && !h.ids.contains(id))
            h.ids.append(id);
    }
    h.ids.append(a.current());
    if (b.current() != a.current())
        h.ids.append(b.current());
    // The joined id is derived from both current ids, a's then b's, together with the joined
    // content's hash.
    h.ids.append(hash16(a.current() + b.current(), h.contentHash));
    trim(h.ids);
    return h;
}

void store(TDataFile &file, const QString &item, const History &history)
{
    QByteArray data;
    data.reserve(kHeader + history.ids.size() * kIdSize);
    data.append(kMagic);
    data.append(kLayout);
    data.append(history.contentHash);
    for (const QByteArray &id : history.ids)
        data.append(id);
    file.WriteStream(QLatin1String(kSection), item, data);
}

void advance(TDataFile &file, const QString &item, const History &before, const Content &content)
{
    const History after = advanced(before, content);
    // Equal id count, current id and hash mean advanced returned before unchanged, so nothing is
    // written.
    if (after.ids.size() == before.ids.size() && after.current() == before.current()
        && after.contentHash == before.contentHash) {
        return;
    }
    store(file, item, after);
}

Relation compare(const History &first, const History &second)
{
    // Equal content hashes count as Same even when the histories differ.
    if (first.contentHash == second.contentHash)
        return Relation::Same;
    if (first.contains(second.current()))
        return Relation::FirstNewer;
    if (second.contains(first.current()))
        return Relation::SecondNewer;
    return Relation::Diverged;
}

} // namespace ItemStamp
