#pragma once
// TDataFile: one record file, with an INI-like interface of typed values
// addressed by section and ident (see RecordFormat.h and doc/record-file.md).
//
// Contract:
// - Construction loads the file (creating it empty when missing, unless opened
//   with OpenMode::ExistingOnly, where a missing file reads as empty and is
//   never created). Every operation then works on that image. The store holds
//   the loaded file open; an operation outside a batch first checks that it
//   is still the file on disk, unchanged in size and modification time, and
//   reloads when another writer replaced, removed or changed it, so two
//   stores on one file never undo each other's writes.
// - Every write and delete replaces the file on disk atomically: the file is
//   wholly as before or wholly as after, also when the process dies midway.
//   Inside a batch (BeginBatch ... CommitBatch) the changes are gathered and
//   written as one atomic replacement at CommitBatch; a batch that is not
//   committed leaves the file as it was.
// - Flush() makes what was written reach the disk (fsync of file and folder).
//   Nothing else syncs: bulk passes that write thousands of records stay fast.
// - A file is only ever read or written whole: its records must read under
//   the key, one after the other, up to the file's very end. When they do
//   not, no operation returns anything from it and no write touches it:
//   * the key is not the file's (the first header does not unscramble to the
//     marker, or the headers show the padding pattern of another key):
//     lookups, reads and writes raise EInvalidOperation("Invalid password."),
//     the listing operations EInvalidOperation("Invalid file format.");
//   * the file is damaged (a record claims more data than the file holds, a
//     header in the middle is not a header, the file ends inside a header):
//     every operation raises EDamagedFile naming the file and the place.
//     With SetReadDamaged(true), reads and listings see the records before
//     the damage instead; writes stay refused. Salvage() repairs the file.
//   Nothing in the file changes before such an error.
// - Writers exclude each other: every write (and a whole batch) holds an
//   advisory lock on the file's folder from reading the file as it is on
//   disk to renaming the new version over it, so concurrent writers in other
//   processes never lose each other's changes. Readers take no lock. Within
//   one process the lock is shared by every store. Taking the lock also
//   removes the temporary files that a writer
//   killed midway left beside its record files.
// - A path that is not a regular file (a FIFO, a device, a folder) raises
//   EFileError without blocking; a missing file is never created through a
//   symbolic link.
// - Names are UTF-8, cut at their first NUL; a name longer than 36 bytes
//   raises EInvalidOperation (no record can hold it). Names read from a file
//   that are not UTF-8 are read as the legacy code page. Names match without
//   regard to letter case (Unicode case folding; plain ASCII on a fast path),
//   the first match in file order winning.
// - A file that cannot be opened, created or replaced raises EFileError with
//   a message naming the file; so does a write in ExistingOnly mode when the
//   file does not exist.
// - Sealed files (SetSealKey, doc/sealed-format.md): the file on disk is the
//   whole record file encrypted and authenticated under the data key, bound
//   to the file's name; the records inside are not scrambled (Key is not
//   used). Every write seals the new image before it reaches the temporary
//   file. A sealed file that does not authenticate (a changed byte, a file
//   copied from another name, another diary's) is damaged: EDamagedFile,
//   naming the file, on every operation; it cannot be salvaged. A file that
//   is not sealed read under a seal key, or a sealed file read without one,
//   is under another key ("Invalid password.").

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Errors.h"
#include "recordstore/RecordFormat.h"

class SealKey;

// The 80-byte record header, unscrambled.
struct IDataHdr {
    qint32 Marker = 0;
    QByteArray Section; // name bytes up to the first NUL (at most 36)
    QByteArray Ident;
    qint32 DataSize = 0;
};

// Days since 30 December 1899, fraction = time of day.
using TDateTime = double;

class TDataFile {
public:
    enum class OpenMode {
        CreateIfMissing, // the file is created empty when missing
        ExistingOnly,    // a missing file reads as empty and is never created: writes to it
                         // raise EFileError (an existing file is written as usual)
    };

    // Wording of the two record-store errors. The converter shows them in
    // Traditional Chinese ("無效的密碼。", "無效的檔案格式。").
    enum class MessageLanguage { English, TraditionalChinese };
    static void SetMessageLanguage(MessageLanguage language);
    static QString InvalidPasswordMessage();
    static QString InvalidFormatMessage();

    // Raises EFileError when the file cannot be read or (CreateIfMissing)
    // created, and when the path is not a regular file.
    explicit TDataFile(const QString &fileName, OpenMode mode = OpenMode::CreateIfMissing);
    ~TDataFile();
    TDataFile(const TDataFile &) = delete;
    TDataFile &operator=(const TDataFile &) = delete;

    const QString FileName;
    // The scrambling key; the constructor sets the default key. Empty means no
    // scrambling.
    QByteArray Key;

    // The data key of a sealed diary; null (the default) for a plain file.
    // sealName: the name the seal binds the file to when it is not the
    // file's own (a twin written under a temporary name and renamed to
    // sealName later); empty means the file's own name.
    void SetSealKey(std::shared_ptr<const SealKey> key, const QString &sealName = {});
    bool IsSealed() const;

    bool FindIdent(const QString &section, const QString &ident, IDataHdr &header);

    bool SectionExists(const QString &section);
    bool ValueExists(const QString &section, const QString &ident);

    // Copies at most capacity bytes of the value; returns the count copied, or
    // -1 when there is no such record.
    int ReadData(const QString &section, const QString &ident, char *buffer, int capacity);
    // Replaces the content of data with the value; returns DataSize, or -1 (and
    // leaves data untouched) when there is no such record.
    int ReadStream(const QString &section, const QString &ident, QByteArray &data);
    // The value without a copy of its own, for a reader that takes many under
    // a ReadScope: view shows the file's bytes where its records are not
    // scrambled, else the value unscrambled into buffer. The view holds while
    // the scope does and until the next read into buffer. Returns DataSize, or
    // -1 (view left alone) when there is no such record.
    int ReadStreamView(const QString &section, const QString &ident, QByteArray &buffer, QByteArrayView &view);
    // The value up to its first NUL, as raw bytes.
    QByteArray ReadString(const QString &section, const QString &ident, const QByteArray &def = {});
    // ReadString decoded as text (UTF-8; bytes that are not valid UTF-8 are read
    // as the legacy code page).
    QString ReadText(const QString &section, const QString &ident, const QString &def = {});
    qint32 ReadInteger(const QString &section, const QString &ident, qint32 def);
    double ReadDouble(const QString &section, const QString &ident, double def);
    long double ReadExtended(const QString &section, const QString &ident, long double def);
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def);
    bool ReadBoolean(const QString &section, const QString &ident, bool def);
    void ReadStrings(const QString &section, const QString &ident, QStringList &list);

    // Every write replaces the value: the record matching section and ident
    // (an empty ident: the section's first record) is removed and the new one
    // appended, with the names as given here. Returns the count of data bytes;
    // a file that cannot be replaced raises EFileError (outside a batch; in a
    // batch, at CommitBatch) and leaves the store as it was.
    int WriteData(const QString &section, const QString &ident, const char *buffer, int count);
    int WriteStream(const QString &section, const QString &ident, const QByteArray &data);
    void WriteString(const QString &section, const QString &ident, const QByteArray &value);
    void WriteText(const QString &section, const QString &ident, const QString &value); // UTF-8
    void WriteInteger(const QString &section, const QString &ident, qint32 value);
    void WriteDouble(const QString &section, const QString &ident, double value);
    void WriteExtended(const QString &section, const QString &ident, long double value);
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value);
    void WriteBoolean(const QString &section, const QString &ident, bool value);
    void WriteStrings(const QString &section, const QString &ident, const QStringList &list);

    void Delete(const QString &section, const QString &ident);
    void DeleteSection(const QString &section);

    int GetSectionCount();
    void GetSectionNames(QStringList &list);
    void GetValueNames(const QString &section, QStringList &list);
    // Clears the list, then adds the unscrambled header of every record in
    // file order (a listing operation: "Invalid file format." on a bad header,
    // after the headers before it were added).
    void GetRecords(QList<IDataHdr> &list);
    // The count of bytes after the last record a scan can reach (a cut record,
    // a size the file cannot hold, fewer than 80 bytes); 0 for a sound file.
    // Raises "Invalid file format." under a wrong key; never EDamagedFile.
    qint64 GetDamagedTailSize();

    // How the file reads under Key, without raising.
    enum class State { Sound, WrongKey, Damaged };
    State Check();
    // What is wrong with a damaged file and where, for messages; empty for
    // a file that is not damaged.
    QString DamageDescription();
    // Reads and listings of a damaged file see the records before the damage
    // (to show what is there read-only); writes stay refused.
    void SetReadDamaged(bool on);

    // Rebuilds a damaged file from every record that can still be read under
    // the key: after the damage, the scan resumes at the next place where a
    // whole, valid record header stands. The original is kept beside the
    // file as "NAME.damaged-YYYYMMDD-HHMMSS"; the file is then replaced
    // atomically under the folder's write lock. With dryRun nothing is
    // written. A file under another key raises "Invalid password.".
    struct SalvageRange {
        qint64 offset;
        qint64 length;
    };
    struct SalvageReport {
        QList<IDataHdr> kept;        // the records of the repaired file
        QList<SalvageRange> dropped; // byte ranges no record could be read from
        // Earlier copies of a record present more than once (the same names
        // without regard to case): the last copy is the value written last
        // (a rewritten value moves to the end), and the earlier ones go.
        QList<IDataHdr> duplicates;
        qint64 droppedBytes = 0;
        QString backupPath; // empty when nothing was written
        bool wasDamaged = false;
    };
    static SalvageReport Salvage(const QString &fileName, const QByteArray &key, bool dryRun = false);

    // Syncs the replacements made so far (changes of an open batch are not
    // written yet). Raises EFileError when the system reports a failure.
    void Flush();
    // Flush without waiting: the sync is handed to the background worker
    // (BackgroundSync.h), which the program drains before it ends.
    void FlushInBackground();

    // Flush deferred to group.syncAll(): for bulk writers that replace many
    // files and need them on the disk only before writing what depends on
    // them. Nothing when there is nothing to sync.
    void FlushLater(class FileSyncGroup &group);

    // True while the file's name still names the file this store holds open
    // (or names nothing, and the store holds nothing). A store kept for long
    // asks it before use: a replaced file is noticed by every operation, but
    // a folder moved away with the file in it is not.
    bool NameStillHolds() const;

    // Batches do not nest: BeginBatch inside a batch raises EInvalidOperation.
    // CommitBatch and RollbackBatch outside a batch do nothing. A batch works
    // on the image taken at BeginBatch; CommitBatch writes the file once (not
    // at all when nothing changed) and may raise EFileError, in which case
    // the file and this store are as before the batch.
    void BeginBatch();
    void CommitBatch();
    void RollbackBatch();

    // Reads that belong together (every entry of a month for a search): the
    // scope looks at the disk once when it begins, and the reads inside it see
    // the file as it was then, without a look each. It takes no lock and
    // allows no write (EInvalidOperation); scopes nest. Outside it every
    // operation checks the disk again as usual.
    class ReadScope {
    public:
        explicit ReadScope(TDataFile &file);
        ~ReadScope();
        ReadScope(const ReadScope &) = delete;
        ReadScope &operator=(const ReadScope &) = delete;

    private:
        TDataFile &m_file;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Files whose sync was deferred (TDataFile::FlushLater), made to reach the
// disk with one wait: a few are synced one by one, then each folder once;
// more are synced with one syncfs of their file system (one flush of the
// disk's cache instead of one per file).
class FileSyncGroup {
public:
    FileSyncGroup() = default;
    ~FileSyncGroup();
    FileSyncGroup(const FileSyncGroup &) = delete;
    FileSyncGroup &operator=(const FileSyncGroup &) = delete;

    // Raises EFileError ("Cannot write to disk") at the first failure; the
    // files not synced yet stay in the group.
    void syncAll();

    // Up to this many files are synced one by one.
    static constexpr int kSyncOneByOne = 8;

private:
    friend class TDataFile;
    struct Pending {
        int fd;
        QString fileName;
        QString folder;
    };
    QList<Pending> m_pending;
};
