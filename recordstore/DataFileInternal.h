#pragma once
// What the files of TDataFile share among themselves, and nothing outside
// recordstore/ includes: the store's inner state (TDataFile::Impl), the names
// and records its scan sees, and the folder's write lock.
//   DataFile.cpp      the record file itself: load, scan, reads, writes, batches
//   DataFileLock.cpp  the folder's write lock and the clean-up of leftovers
//   DataSalvage.cpp   the salvage pass (TDataFile::Salvage)

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtEndian>

#include "platform/FileStamp.h"
#include "recordstore/DataFile.h"

class SealKey;

namespace DataFileInternal {

// Scrambles or unscrambles count bytes in place (the first byte stays as it
// is). An empty key leaves them as they are.
void xorWithKey(char *buffer, qint64 count, const QByteArray &key);

inline qint32 readLe32(const char *p)
{
    return qFromLittleEndian<qint32>(p);
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const QByteArray &bytes);

// A name as the file holds it or as a caller asks for it. Plain ASCII names
// (every name the programs use) compare by their folded bytes; any other pair
// compares as text with Unicode case folding.
struct Name {
    QByteArray bytes;
    QByteArray folded; // only for ASCII names
    QString text;      // only for non-ASCII names
    bool ascii = true;

    // The name field of a record header, up to its first NUL.
    static Name fromFile(const char *field);

    QString displayText() const { return ascii ? QString::fromLatin1(bytes) : text; }

    bool matches(const Name &o) const
    {
        if (ascii && o.ascii)
            return folded == o.folded;
        return QString::compare(displayText(), o.displayText(), Qt::CaseInsensitive) == 0;
    }
};

// One record as the scan sees it under the current key.
struct Entry {
    qint64 offset = 0; // of the header
    qint32 size = 0;   // data bytes, known to lie within the file
    Name section;
    Name ident;
};

// Holds a folder's write lock for a scope: an advisory lock (flock) on the
// folder itself. Other processes wait for it; within this process it is
// counted, so stores on files of one folder never wait for each other.
// Taking it removes the temporary files a killed writer left in the folder.
class FolderLock {
public:
    FolderLock() = default;
    // Raises EFileError when the folder cannot be opened or stays locked by
    // another writer for too long.
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(FolderLock &&o) noexcept;
    FolderLock &operator=(FolderLock &&o) noexcept;
    void release();

private:
    std::pair<dev_t, ino_t> m_id{};
    bool m_held = false;
};

} // namespace DataFileInternal

struct TDataFile::Impl {
    using Entry = DataFileInternal::Entry;
    using Name = DataFileInternal::Name;
    using FolderLock = DataFileInternal::FolderLock;

    QString fileName;
    OpenMode mode = OpenMode::CreateIfMissing;

    QByteArray image; // the record file's bytes (scrambled; for a sealed file, opened)
    QByteArray raw;   // the bytes as on disk (shares image's for a plain file)

    // Sealed files: the data key, the name the seal binds to, and what
    // stopped the opening of the file on disk.
    enum class SealProblem { None, Broken, NotSealed, SealedWithoutKey };
    std::shared_ptr<const SealKey> seal;
    QString sealName;
    SealProblem sealProblem = SealProblem::None;
    const QByteArray noKey;
    int fd = -1; // the loaded file, held open read-only; -1 when it is missing
    // The loaded file as it was (platform/FileStamp.h), to notice writers that
    // change it in place. Writers that replace it (every store does) are
    // noticed by the link count of the descriptor held open on it.
    FileStamp loaded;

    bool inBatch = false;
    bool batchChanged = false;
    int readScopes = 0; // open ReadScopes: the image is held as it is
    QByteArray imageBeforeBatch;
    bool unsynced = false; // replaced since the last Flush

    // The scan of the image under scanKey; rebuilt after a change or when the
    // key changes.
    bool scanned = false;
    QByteArray scanKey;
    QList<Entry> entries;
    TDataFile::State state = TDataFile::State::Sound;
    qint64 scanEnd = 0;       // where the readable records end
    QString damage;           // what stopped the scan of a damaged file
    bool paddingZero = false; // every header's name padding is zero, as this program writes it
    bool readDamaged = false;
    FolderLock batchLock; // held from BeginBatch to its end
    // When every name is ASCII: the first record of each folded
    // "section NUL ident" and of each folded section.
    bool indexed = false;
    QHash<QByteArray, qsizetype> firstOfPair;
    QHash<QByteArray, qsizetype> firstOfSection;

    ~Impl() { closeFile(); }

    // The file on disk.
    void closeFile();
    QByteArray path() const;
    QString folder() const;
    QByteArray associated() const;
    [[noreturn]] void fail(const QString &what, int err) const;
    void decode();
    void load(bool createIfMissing);
    void syncWithDisk();

    // Records inside a seal are not scrambled.
    const QByteArray &recordKey(const QByteArray &key) const { return seal ? noKey : key; }

    // The scan, the index and the lookups.
    void scan(const QByteArray &key);
    void index(qsizetype i);
    static QByteArray pairKey(const Name &section, const Name &ident);
    qsizetype lookup(const QString &section, const QString &ident, const QByteArray &key);
    qsizetype find(const Name &section, const Name &ident) const;
    QList<qsizetype> copiesOf(qsizetype at, const Name &section, const Name &ident) const;
    QByteArray value(const Entry &e, qint64 limit, const QByteArray &key) const;

    // What an operation may do with the file as it reads.
    [[noreturn]] void raiseDamaged() const;
    void checkState(QString (*wrongKeyMessage)(), bool damageReadable) const;
    void checkReadable() const;
    void checkWhole() const;
    void checkListable() const;
    void checkNotHeld() const;
    void checkWritable() const;

    // Changes and their way to the disk.
    FolderLock lockForWrite() const;
    QByteArray rebuilt(const QList<qsizetype> &remove, const QByteArray &insert) const;
    bool canAppend(const QByteArray &key) const;
    void removeInPlace(const QList<qsizetype> &remove);
    void append(const QByteArray &record, const char *plainHeader);
    void replace(QByteArray next);
    void writeFile(const QByteArray &plain);
    void flush();
    void flushInBackground();
};
