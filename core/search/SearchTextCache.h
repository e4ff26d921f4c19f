#pragma once
// The text Find searches, month by month: each month file's entries as plain
// text (the characters and positions an editor holds after loading them),
// extracted once and kept in memory for the next Find. A month's texts are
// dropped and extracted again when its file changes: another size,
// modification or change time, or another file (inode) in its place, which is
// what an atomic replacement by a save gives. Nothing extracted is ever
// written anywhere.
//
// Thread-safe: the months of a walk are extracted and searched in parallel.

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "platform/FileStamp.h"
#include "recordstore/DataKeys.h"

struct MonthText {
    FileStamp stamp; // the month file as the cache last saw it
    // False when the month did not read whole under the key (another key, a
    // damaged file, not a regular file): such a month is walked through the
    // record store, which raises its error on the day it meets it.
    bool readable = false;
    std::bitset<32> hasEntry;
    // By day number (0 to 31, as the walk names days); in a month made for
    // a walk that keeps only some texts, empty for the others.
    std::array<QString, 32> text;
};

class SearchTextCache {
public:
    // The month's texts, extracted now unless the cached ones are of the file
    // as it is. A month without a file has no entries.
    std::shared_ptr<const MonthText> month(const QString &dataDir, const DataKeys &keys, int month, int year);

    // For a walk that looks at each text once: visit is given every day's
    // text in day order, and says whether the walk needs that text again.
    // While the cache retains, this is month() with every text visited.
    // Otherwise the texts are made one after another in this thread's own
    // buffer, and the month keeps only those visit asked for: a walk over
    // years allocates next to nothing for the entries it passes over.
    using Visit = std::function<bool(int day, QStringView text)>;
    std::shared_ptr<const MonthText> month(const QString &dataDir, const DataKeys &keys, int month, int year,
                                           const Visit &visit);

    // Drops everything (another diary, or a key that changed).
    void clear();

    // Off: months are extracted for the walk and not kept (a one-shot search,
    // such as the command line's, which would only pay for the memory).
    void setRetaining(bool on);

private:
    struct Key {
        int month;
        int year;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.month, k.year); }

    mutable std::mutex m_mutex;
    QString m_dataDir;
    DataKeys m_keys;
    QHash<Key, std::shared_ptr<const MonthText>> m_months;
    bool m_retaining = true;
};
