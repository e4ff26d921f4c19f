#pragma once
// Version stamps of the items of a record file (a diary day, the notes, a
// grid cell), so that two copies of a file that a file-sync engine kept apart
// can be merged item by item: an item that only one copy changed since the
// two parted takes that copy's value, and only an item both changed needs
// the user (doc/sync.md).
//
// Every item may carry one record in section "Stamp" under the item's name:
//   byte 'S', byte 1 (the layout's version), 16 bytes: the hash of the item's
//   content the stamp was written for, then up to kMaxIds version ids of 16
//   bytes, oldest first; the last is the item's current version.
// A new version's id is the hash of the previous id and the new content's
// hash, so two writers that make the same change from the same version get
// the same id, and a change back to an older text is still a new version.
//
// Readers of the item's own records never look at the stamp; programs that do
// not know it leave it as it is. Such a write is noticed all the same: when
// the content's hash is not the one the stamp was written for, the content
// counts as one version more than the stamp tells. An item without a stamp
// (written before stamps, or by the converter) has the one version its
// content gives.
//
// The content of an item is whatever bytes its owner makes of its records;
// std::nullopt for an item that is not there (an absent item has a version
// like any other: removing a day is a change).

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

class TDataFile;

namespace ItemStamp {

inline constexpr char kSection[] = "Stamp";
inline constexpr int kIdSize = 16;
inline constexpr int kMaxIds = 32;

using Content = std::optional<QByteArray>;

// The hash of a content (16 bytes); an absent item has a hash of its own.
QByteArray hashContent(const Content &content);

struct History {
    QByteArray contentHash; // of the item's content now
    QList<QByteArray> ids;  // oldest first; never empty
    QByteArray current() const { return ids.last(); }
    bool contains(const QByteArray &id) const { return ids.contains(id); }
};

// The history of item in file, whose content now is content.
History read(TDataFile &file, const QString &item, const Content &content);

// The history after the item changed from before to content: one id more,
// unless the content is what before was for.
History advanced(const History &before, const Content &content);

// The history of a value that joins a and b (both kept): it descends from
// both, so a later merge with either takes it.
History joined(const History &a, const History &b, const Content &content);

// Writes the stamp record of item (in the caller's batch, if any).
void store(TDataFile &file, const QString &item, const History &history);

// Writes the stamp of an item that changed from before to content; nothing
// when the content is unchanged.
void advance(TDataFile &file, const QString &item, const History &before, const Content &content);

enum class Relation {
    Same,        // the same content
    FirstNewer,  // only the first changed since they parted
    SecondNewer, // only the second changed
    Diverged,    // both changed
};
Relation compare(const History &first, const History &second);

} // namespace ItemStamp
