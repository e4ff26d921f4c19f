#include "recordstore/DataFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLatin1String>
#include <QVarLengthArray>
#include <QtEndian>

#include "platform/LegacyText.h"
#include "recordstore/BackgroundSync.h"
#include "recordstore/DataFileInternal.h"
#include "recordstore/DiskSync.h"
#include "recordstore/Seal.h"

using namespace RecordFormat;
using namespace DataFileInternal;

namespace {

std::atomic<TDataFile::MessageLanguage> g_language{TDataFile::MessageLanguage::English};

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QByteArray foldAscii(const QByteArray &bytes)
{
    // Most names (the date keys of the diary) have nothing to fold: they
    // share the bytes instead of copying them.
    if (std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return bytes;
    QByteArray folded = bytes;
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// A name field of a record header as the file holds it: up to its first NUL.
QByteArrayView nameField(const char *field)
{
    return QByteArrayView(field, static_cast<qsizetype>(::strnlen(field, kNameSize)));
}

} // namespace

namespace DataFileInternal {

void xorWithKey(char *buffer, qint64 count, const QByteArray &key)
{
    RecordFormat::scramble(buffer, count, 0, key);
}

Name Name::fromFile(const char *field)
{
    Name n;
    n.bytes = nameField(field).toByteArray();
    n.ascii = isAscii(n.bytes);
    if (n.ascii)
        n.folded = foldAscii(n.bytes);
    else
        n.text = LegacyText::decode(n.bytes);
    return n;
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace DataFileInternal

namespace {

// A name argument: UTF-8, cut at its first NUL as a C string would be.
Name nameArgument(const QString &name)
{
    QString text = name;
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    Name n;
    n.bytes = text.toUtf8();
    if (n.bytes.size() > kNameSize) {
        throw EInvalidOperation(
            QStringLiteral("The name \"%1\" is longer than %2 bytes and cannot be stored.").arg(text).arg(kNameSize));
    }
    n.ascii = isAscii(n.bytes);
    if (n.ascii)
        n.folded = foldAscii(n.bytes);
    else
        n.text = text;
    return n;
}

// x87 80-bit extended precision: 64-bit significand with an explicit integer
// bit, then 15 bits of exponent (bias 16383) and the sign. Converted by
// arithmetic so that it works whatever long double is on this compiler.
void encodeExtended(long double value, char *out)
{
    quint16 signExp = std::signbit(value) ? 0x8000 : 0;
    quint64 mantissa = 0;
    if (std::isnan(value)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int exponent = 0;
        const long double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
        long double scaled = std::nearbyint(std::ldexp(fraction, 64));        // [2^63, 2^64]
        if (scaled >= std::ldexp(1.0L, 64)) {
            scaled = std::ldexp(1.0L, 63);
            ++exponent;
        }
        mantissa = static_cast<quint64>(scaled);
        int biased = exponent - 1 + 16383;
        if (biased >= 0x7FFF) {
            biased = 0x7FFF;
            mantissa = 0x8000000000000000ULL;
        } else if (biased <= 0) {
            const int shift = 1 - biased;
            mantissa = shift < 64 ? mantissa >> shift : 0;
            biased = 0;
        }
        signExp |= static_cast<quint16>(biased);
    }
    qToLittleEndian<quint64>(mantissa, out);
    qToLittleEndian<quint16>(signExp, out + 8);
}

long double decodeExtended(const char *in)
{
    const auto mantissa = qFromLittleEndian<quint64>(in);
    const auto signExp = qFromLittleEndian<quint16>(in + 8);
    const bool negative = signExp & 0x8000;
    const int exponent = signExp & 0x7FFF;
    long double value;
    if (exponent == 0x7FFF) {
        value = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
    } else {
        const int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        value = std::ldexp(static_cast<long double>(mantissa), scale);
    }
    return negative ? -value : value;
}

// rename(2), tried again for about a second when it is refused for a moment:
// a file-sync engine or a virus scanner that holds the target open makes
// some file systems (FUSE and network mounts among them) answer EBUSY,
// EACCES or ETXTBSY until it lets go. Leaves errno set when it fails.
bool renameRetrying(const QByteArray &from, const QByteArray &to)
{
    constexpr int kTries = 10;
    constexpr auto kPause = std::chrono::milliseconds(100);
    for (int attempt = 1;; ++attempt) {
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if ((err != EBUSY && err != EACCES && err != ETXTBSY) || attempt >= kTries)
            return false;
        std::this_thread::sleep_for(kPause);
        errno = err;
    }
}

// How the padding after the names of the headers reads under a key. Every
// writer of this program fills a name field with NULs after the name, so under
// the file's own key the padding is all zero; under another key it shows the
// difference of the two keys, the same in every header.
enum class Padding { Clean, KeyPattern, Unknown };

// Reads the padding (the bytes after the first NUL of each name) of the
// headers of a scan one by one, unscrambled, and judges it at the end.
class PaddingCheck {
public:
    void add(const char *header)
    {
        ++m_headers;
        for (const int field : {RecordFormat::kSectionOffset, RecordFormat::kIdentOffset}) {
            const int length = static_cast<int>(::strnlen(header + field, RecordFormat::kNameSize));
            for (int i = length + 1; i < RecordFormat::kNameSize; ++i) {
                const int at = field + i;
                const int b = static_cast<unsigned char>(header[at]);
                m_allZero = m_allZero && b == 0;
                if (m_constantByte < 0)
                    m_constantByte = b;
                m_constant = m_constant && b == m_constantByte;
                if (m_seen[at] < 0) {
                    m_seen[at] = b;
                } else {
                    ++m_compared;
                    m_consistent = m_consistent && m_seen[at] == b;
                }
            }
        }
    }

    // Every name padded with NULs, as this program writes them.
    bool allZero() const { return m_allZero; }

    Padding verdict() const
    {
        if (m_allZero || m_constant)
            return Padding::Clean;
        // One header alone cannot show a pattern; its non-zero padding is
        // taken as another key's, which is what it is for every file this
        // program wrote.
        if (m_headers == 1 || (m_consistent && m_compared >= 8))
            return Padding::KeyPattern;
        return Padding::Unknown;
    }

private:
    int m_headers = 0;
    bool m_allZero = true;
    bool m_constant = true;
    int m_constantByte = -1;
    // Per header offset: the byte seen there first (-1 none), and whether
    // every header that has padding there agrees.
    std::array<int, RecordFormat::kHeaderSize> m_seen = makeUnseen();
    bool m_consistent = true;
    int m_compared = 0;

    static std::array<int, RecordFormat::kHeaderSize> makeUnseen()
    {
        std::array<int, RecordFormat::kHeaderSize> a;
        a.fill(-1);
        return a;
    }
};

} // namespace

void TDataFile::Impl::closeFile()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QByteArray TDataFile::Impl::path() const
{
    return QFile::encodeName(fileName);
}

QByteArray TDataFile::Impl::associated() const
{
    return Seal::associatedName(sealName.isEmpty() ? fileName : sealName);
}

// image := the record file held by raw, under the seal key when there
// is one. Nothing of a file that does not open is kept in image.
void TDataFile::Impl::decode()
{
    sealProblem = SealProblem::None;
    if (!seal) {
        image = raw;
        if (Seal::isSealed(raw))
            sealProblem = SealProblem::SealedWithoutKey;
    } else if (raw.isEmpty()) {
        image.clear();
    } else if (!Seal::isSealed(raw)) {
        image.clear();
        sealProblem = SealProblem::NotSealed;
    } else if (std::optional<QByteArray> plain = Seal::openBytes(*seal, raw, associated())) {
        image = std::move(*plain);
    } else {
        image.clear();
        sealProblem = SealProblem::Broken;
    }
    scanned = false;
}

void TDataFile::Impl::fail(const QString &what, int err) const
{
    throw EFileError(QStringLiteral("%1 \"%2\": %3").arg(what, fileName, systemError(err)));
}

void TDataFile::Impl::load(bool createIfMissing)
{
    const QByteArray p = path();
    // Non-blocking, so that a FIFO or a device in the file's place is
    // refused below instead of waiting forever for a writer.
    int file = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) {
        if (!createIfMissing) {
            closeFile();
            raw.clear();
            image.clear();
            sealProblem = SealProblem::None;
            loaded = {};
            scanned = false;
            return;
        }
        // Record files hold the diary, the organizer's passwords and the
        // stored key: readable by their owner only. O_EXCL never follows
        // a symbolic link, so a dangling one cannot make us create a file
        // wherever it points.
        file = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0600);
        if (file < 0 && errno == EEXIST) {
            struct stat link { };
            if (::lstat(p.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
                throw EFileError(QCoreApplication::translate(
                                     "TDataFile", "Cannot create \"%1\": it is a symbolic link to a missing file.")
                                     .arg(fileName));
            }
            file = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // created meanwhile
        }
        if (file < 0)
            fail(QStringLiteral("Cannot create"), errno);
    } else if (file < 0) {
        fail(QStringLiteral("Cannot open"), errno);
    }
    struct stat st { };
    if (::fstat(file, &st) != 0) {
        const int err = errno;
        ::close(file);
        fail(QStringLiteral("Cannot open"), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(file);
        throw EFileError(QStringLiteral("Cannot open \"%1\": it is not a regular file.").arg(fileName));
    }
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(file);
            fail(QStringLiteral("Cannot read"), err);
        }
        if (n == 0)
            break; // shrank meanwhile: take what is there
        got += n;
    }
    closeFile();
    fd = file;
    bytes.truncate(got);
    raw = std::move(bytes);
    loaded = FileStamp::of(st);
    decode();
}

// Outside a batch every operation sees the file as it is on disk now.
void TDataFile::Impl::syncWithDisk()
{
    if (inBatch || readScopes > 0)
        return;
    struct stat st { };
    if (fd < 0) {
        if (::stat(path().constData(), &st) == 0)
            load(false); // it appeared
        return;
    }
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0 || !(FileStamp::of(st) == loaded))
        load(false); // replaced, removed or changed in place
}

void TDataFile::Impl::scan(const QByteArray &key)
{
    if (scanned && scanKey == key)
        return;
    entries.clear();
    damage.clear();
    state = TDataFile::State::Sound;
    const char *data = image.constData();
    const qint64 total = image.size();
    qint64 pos = 0;
    PaddingCheck padding; // of the headers, unscrambled, to judge the key by
    char header[kHeaderSize];
    bool badMarker = false;
    QVarLengthArray<Name, 8> sections; // the section names met so far
    while (total - pos >= kHeaderSize) {
        std::memcpy(header, data + pos, kHeaderSize);
        xorWithKey(header, kHeaderSize, key);
        if (readLe32(header) != kMarker) {
            badMarker = true;
            damage = QCoreApplication::translate("TDataFile", "a record header cannot be read");
            break;
        }
        const qint32 size = readLe32(header + kDataSizeOffset);
        // A size the rest of the file cannot hold ends the scan; it is
        // never used to read or allocate.
        if (size < 0 || size > total - pos - kHeaderSize) {
            damage = QCoreApplication::translate("TDataFile", "a record claims more data than the file holds");
            padding.add(header);
            break;
        }
        Entry e;
        e.offset = pos;
        e.size = size;
        // A file's records fall in a few sections ("Journal" and the
        // like): each section's name is made once and shared.
        const QByteArrayView section = nameField(header + kSectionOffset);
        const auto known = std::find_if(sections.cbegin(), sections.cend(),
                                        [section](const Name &n) { return QByteArrayView(n.bytes) == section; });
        if (known != sections.cend()) {
            e.section = *known;
        } else {
            e.section = Name::fromFile(header + kSectionOffset);
            if (sections.size() < 8)
                sections.append(e.section);
        }
        e.ident = Name::fromFile(header + kIdentOffset);
        entries.append(std::move(e));
        padding.add(header);
        pos += kHeaderSize + size;
    }
    if (damage.isEmpty() && pos < total)
        damage = QCoreApplication::translate("TDataFile", "the file ends inside a record header");
    scanEnd = pos;
    scanKey = key;
    scanned = true;

    // The first header decides the marker test for every header (the
    // test sees key bytes 0 to 2 only); past it, a key that is not the
    // file's shows in the padding of the names, or breaks the chain of
    // record sizes at once.
    paddingZero = padding.allZero();
    if (badMarker && pos == 0)
        state = TDataFile::State::WrongKey;
    else if (padding.verdict() == Padding::KeyPattern)
        state = TDataFile::State::WrongKey;
    else if (!damage.isEmpty())
        state = TDataFile::State::Damaged;
    if (state != TDataFile::State::Damaged)
        damage.clear();
    if (sealProblem == SealProblem::Broken) {
        state = TDataFile::State::Damaged;
        damage = QCoreApplication::translate("TDataFile", "its seal does not open");
        scanEnd = 0;
    } else if (sealProblem != SealProblem::None) {
        state = TDataFile::State::WrongKey;
        entries.clear();
        scanEnd = 0;
    }

    firstOfPair.clear();
    firstOfSection.clear();
    indexed =
        std::all_of(entries.cbegin(), entries.cend(), [](const Entry &e) { return e.section.ascii && e.ident.ascii; });
    if (indexed) {
        firstOfPair.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            index(i);
    }
}

// Entry i in the index of first records, unless an earlier one is there.
void TDataFile::Impl::index(qsizetype i)
{
    const Entry &e = entries.at(i);
    const QByteArray pair = pairKey(e.section, e.ident);
    if (!firstOfPair.contains(pair))
        firstOfPair.insert(pair, i);
    if (!firstOfSection.contains(e.section.folded))
        firstOfSection.insert(e.section.folded, i);
}

QByteArray TDataFile::Impl::pairKey(const Name &section, const Name &ident)
{
    return section.folded + '\0' + ident.folded;
}

// The lookup every read starts with: the names checked, the file's image
// brought up to date and scanned with the key, then find().
qsizetype TDataFile::Impl::lookup(const QString &section, const QString &ident, const QByteArray &key)
{
    const Name s = nameArgument(section);
    const Name i = nameArgument(ident);
    syncWithDisk();
    scan(key);
    checkReadable();
    return find(s, i);
}

void TDataFile::Impl::raiseDamaged() const
{
    if (sealProblem == SealProblem::Broken) {
        throw EDamagedFile(QCoreApplication::translate(
                               "TDataFile", "The file \"%1\" is damaged or was changed: its seal does not open.")
                               .arg(fileName),
                           fileName, 0);
    }
    throw EDamagedFile(QCoreApplication::translate("TDataFile", "The file \"%1\" is damaged: %2 at byte %3.")
                           .arg(fileName, damage)
                           .arg(scanEnd),
                       fileName, scanEnd);
}

// Under another key an operation raises its own message; a damaged file
// raises EDamagedFile unless the operation may see the records before the
// damage.
void TDataFile::Impl::checkState(QString (*wrongKeyMessage)(), bool damageReadable) const
{
    if (state == TDataFile::State::WrongKey)
        throw EInvalidOperation(wrongKeyMessage());
    if (state == TDataFile::State::Damaged && !damageReadable)
        raiseDamaged();
}

// A lookup or read: the whole file must read under the key.
void TDataFile::Impl::checkReadable() const
{
    checkState(&TDataFile::InvalidPasswordMessage, readDamaged);
}

// A write: never into a file that does not read whole under the key.
void TDataFile::Impl::checkWhole() const
{
    checkState(&TDataFile::InvalidPasswordMessage, false);
}

// Index of the first record matching the names, -1 when there is none. An
// empty ident matches the first record of the section.
qsizetype TDataFile::Impl::find(const Name &section, const Name &ident) const
{
    const bool anyIdent = ident.bytes.isEmpty();
    if (indexed && section.ascii && ident.ascii) {
        return anyIdent ? firstOfSection.value(section.folded, -1) : firstOfPair.value(pairKey(section, ident), -1);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        if (e.section.matches(section) && (anyIdent || e.ident.matches(ident)))
            return i;
    }
    return -1;
}

// The record at (found by find()) and every later copy of it: a record
// present twice is replaced or deleted whole, or its stale copy would be
// read afterwards. Empty when at is -1.
QList<qsizetype> TDataFile::Impl::copiesOf(qsizetype at, const Name &section, const Name &ident) const
{
    QList<qsizetype> all;
    if (at < 0)
        return all;
    all.append(at);
    if (ident.bytes.isEmpty())
        return all;
    for (qsizetype i = at + 1; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        if (e.section.matches(section) && e.ident.matches(ident))
            all.append(i);
    }
    return all;
}

void TDataFile::Impl::checkListable() const
{
    checkState(&TDataFile::InvalidFormatMessage, readDamaged);
}

QString TDataFile::Impl::folder() const
{
    return QFileInfo(fileName).absolutePath();
}

// The write lock of the file's folder for one change; inside a batch the
// batch already holds it.
FolderLock TDataFile::Impl::lockForWrite() const
{
    return inBatch ? FolderLock() : FolderLock(folder());
}

QByteArray TDataFile::Impl::value(const Entry &e, qint64 limit, const QByteArray &key) const
{
    const qint64 count = qMin<qint64>(e.size, qMax<qint64>(limit, 0));
    QByteArray bytes(image.constData() + e.offset + kHeaderSize, static_cast<qsizetype>(count));
    xorWithKey(bytes.data(), bytes.size(), key);
    return bytes;
}

// A write under a held image could undo another writer's change.
void TDataFile::Impl::checkNotHeld() const
{
    if (readScopes > 0)
        throw EInvalidOperation(QStringLiteral("\"%1\" is held for reading: it cannot be written now.").arg(fileName));
}

void TDataFile::Impl::checkWritable() const
{
    checkNotHeld();
    if (mode == OpenMode::ExistingOnly && fd < 0)
        throw EFileError(QStringLiteral("Cannot write \"%1\": the file does not exist.").arg(fileName));
}

// The image without the records at `remove` (ascending indexes), with
// `insert` appended. Only called on a file that reads whole.
QByteArray TDataFile::Impl::rebuilt(const QList<qsizetype> &remove, const QByteArray &insert) const
{
    QByteArray next;
    next.reserve(image.size() + insert.size());
    const char *data = image.constData();
    qint64 pos = 0;
    for (const qsizetype i : remove) {
        const Entry &e = entries.at(i);
        next.append(data + pos, static_cast<qsizetype>(e.offset - pos));
        pos = e.offset + kHeaderSize + e.size;
    }
    next.append(data + pos, static_cast<qsizetype>(scanEnd - pos));
    next.append(insert);
    return next;
}

// Inside a batch, a record added to a sound image extends the scan and
// the index in place: rescanning after each write made a batch of n
// writes cost n squared.
bool TDataFile::Impl::canAppend(const QByteArray &key) const
{
    return inBatch && scanned && scanKey == key && state == TDataFile::State::Sound && paddingZero
        && scanEnd == image.size();
}

// Inside a batch, on an image that canAppend: the records at `remove`
// (ascending indexes) cut out where they lie, the scan and the index kept.
// A batch of writes to a large file (a month of photo entries) then moves
// only the records after each change instead of copying the whole file at
// every write.
void TDataFile::Impl::removeInPlace(const QList<qsizetype> &remove)
{
    if (remove.isEmpty())
        return;
    // The first change of a batch copies the image (the one from before the
    // batch stays for a rollback), with room for the records written next.
    if (!image.isDetached())
        image.reserve(image.size() + image.size() / 8 + 64 * 1024);
    char *data = image.data();
    qint64 cut = 0;
    qsizetype next = 0;
    QList<Entry> kept;
    kept.reserve(entries.size() - remove.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        const qint64 length = kHeaderSize + e.size;
        if (next < remove.size() && remove.at(next) == i) {
            ++next;
            cut += length;
            continue;
        }
        if (cut > 0) {
            std::memmove(data + e.offset - cut, data + e.offset, static_cast<size_t>(length));
            e.offset -= cut;
        }
        kept.append(std::move(e));
    }
    image.truncate(image.size() - cut);
    entries = std::move(kept);
    scanEnd = image.size();
    batchChanged = true;
    firstOfPair.clear();
    firstOfSection.clear();
    if (indexed) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            index(i);
    }
}

void TDataFile::Impl::append(const QByteArray &record, const char *plainHeader)
{
    Entry e;
    e.offset = image.size();
    e.size = static_cast<qint32>(record.size() - kHeaderSize);
    e.section = Name::fromFile(plainHeader + kSectionOffset);
    e.ident = Name::fromFile(plainHeader + kIdentOffset);
    image.append(record);
    batchChanged = true;
    scanEnd = image.size();
    const bool ascii = e.section.ascii && e.ident.ascii;
    entries.append(std::move(e));
    if (indexed && ascii) {
        index(entries.size() - 1);
    } else {
        indexed = false;
        firstOfPair.clear();
        firstOfSection.clear();
    }
}

void TDataFile::Impl::replace(QByteArray next)
{
    if (!inBatch) {
        // A file whose content stays as it is is not written: its
        // modification time stays, and a file-sync engine sees nothing
        // to carry.
        if (fd >= 0 && next == image)
            return;
        writeFile(next);
    } else {
        batchChanged = true;
    }
    image = std::move(next);
    scanned = false;
}

// Writes the bytes to a new file beside the target and renames it over
// the target, so the target is always wholly old or wholly new.
void TDataFile::Impl::writeFile(const QByteArray &plain)
{
    // A sealed file is sealed here, before any byte of it reaches the
    // temporary file: nothing of its text is ever on disk in the clear.
    const QByteArray bytes = seal ? Seal::sealBytes(*seal, plain, associated()) : plain;
    QString target = fileName;
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QFileInfo targetInfo(target);
    // A hidden name that no reader or directory listing of data files
    // takes for a record file, should a crash leave it behind.
    QByteArray tempPath = QFile::encodeName(targetInfo.absolutePath() + QLatin1String("/.") + targetInfo.fileName()
                                            + QLatin1String(".XXXXXX"));
    const QByteArray targetPath = QFile::encodeName(target);
    const QString saveError = QStringLiteral("Cannot save");

    const int temp = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (temp < 0)
        fail(saveError, errno);
    // A record file is the user's own, whatever the umask or an earlier
    // copy (a restored archive, another program) left on the file it
    // replaces.
    struct stat st { };
    int err = ::fchmod(temp, 0600) == 0 ? 0 : errno;
    if (err == 0)
        err = writeAll(temp, bytes);
    if (err == 0 && ::fstat(temp, &st) != 0)
        err = errno;
    if (err != 0) {
        ::close(temp);
        ::unlink(tempPath.constData());
        fail(saveError, err);
    }
    if (!renameRetrying(tempPath, targetPath)) {
        err = errno;
        ::close(temp);
        ::unlink(tempPath.constData());
        fail(saveError, err);
    }
    // The new file is now the loaded one.
    closeFile();
    fd = temp;
    loaded = FileStamp::of(st);
    raw = bytes;
    unsynced = true;
}

void TDataFile::Impl::flush()
{
    if (!unsynced)
        return;
    const QString target = QFileInfo(fileName).canonicalFilePath();
    const QString dir = QFileInfo(target.isEmpty() ? fileName : target).absolutePath();
    if (const int err = DiskSync::syncFileAndFolder(fd, QFile::encodeName(dir)))
        fail(QCoreApplication::translate("TDataFile", "Cannot write to disk"), err);
    unsynced = false;
}

void TDataFile::Impl::flushInBackground()
{
    if (!unsynced || fd < 0)
        return;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        flush(); // no descriptor to hand over: sync here
        return;
    }
    const QString target = QFileInfo(fileName).canonicalFilePath();
    BackgroundSync::enqueue(copy, QFileInfo(target.isEmpty() ? fileName : target).absolutePath());
    unsynced = false;
}

void TDataFile::SetMessageLanguage(MessageLanguage language)
{
    g_language.store(language);
}

QString TDataFile::InvalidPasswordMessage()
{
    return g_language.load() == MessageLanguage::TraditionalChinese ? QString::fromUtf8("無效的密碼。")
                                                                    : QStringLiteral("Invalid password.");
}

QString TDataFile::InvalidFormatMessage()
{
    return g_language.load() == MessageLanguage::TraditionalChinese ? QString::fromUtf8("無效的檔案格式。")
                                                                    : QStringLiteral("Invalid file format.");
}

TDataFile::TDataFile(const QString &fileName, OpenMode mode)
    : FileName(fileName), Key(kDefaultKey), d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->mode = mode;
    d->load(mode == OpenMode::CreateIfMissing);
}

TDataFile::~TDataFile() = default; // an uncommitted batch is simply dropped

void TDataFile::SetSealKey(std::shared_ptr<const SealKey> key, const QString &sealName)
{
    if (d->inBatch)
        throw EInvalidOperation(
            QCoreApplication::translate("TDataFile", "The seal of \"%1\" cannot change inside a batch.").arg(FileName));
    if (key == d->seal && sealName == d->sealName)
        return;
    d->seal = std::move(key);
    d->sealName = sealName;
    d->decode();
}

bool TDataFile::IsSealed() const
{
    return d->seal != nullptr;
}

bool TDataFile::FindIdent(const QString &section, const QString &ident, IDataHdr &header)
{
    const qsizetype at = d->lookup(section, ident, d->recordKey(Key));
    if (at < 0)
        return false;
    const Entry &e = d->entries.at(at);
    header.Marker = kMarker;
    header.Section = e.section.bytes;
    header.Ident = e.ident.bytes;
    header.DataSize = e.size;
    return true;
}

bool TDataFile::SectionExists(const QString &section)
{
    IDataHdr header;
    return FindIdent(section, QString(), header);
}

bool TDataFile::ValueExists(const QString &section, const QString &ident)
{
    IDataHdr header;
    return FindIdent(section, ident, header);
}

int TDataFile::ReadData(const QString &section, const QString &ident, char *buffer, int capacity)
{
    const qsizetype at = d->lookup(section, ident, d->recordKey(Key));
    if (at < 0)
        return -1;
    if (!buffer || capacity <= 0)
        return 0;
    const QByteArray bytes = d->value(d->entries.at(at), capacity, d->recordKey(Key));
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    return static_cast<int>(bytes.size());
}

int TDataFile::ReadStream(const QString &section, const QString &ident, QByteArray &data)
{
    const qsizetype at = d->lookup(section, ident, d->recordKey(Key));
    if (at < 0)
        return -1;
    const Entry &e = d->entries.at(at);
    data = d->value(e, e.size, d->recordKey(Key));
    return e.size;
}

int TDataFile::ReadStreamView(const QString &section, const QString &ident, QByteArray &buffer, QByteArrayView &view)
{
    const QByteArray &key = d->recordKey(Key);
    const qsizetype at = d->lookup(section, ident, key);
    if (at < 0)
        return -1;
    const Entry &e = d->entries.at(at);
    const char *const bytes = d->image.constData() + e.offset + kHeaderSize;
    if (key.isEmpty()) {
        view = QByteArrayView(bytes, static_cast<qsizetype>(e.size));
    } else {
        buffer.resize(static_cast<qsizetype>(e.size));
        std::memcpy(buffer.data(), bytes, static_cast<size_t>(e.size));
        xorWithKey(buffer.data(), buffer.size(), key);
        view = buffer;
    }
    return e.size;
}

namespace {

// A string record ends at its first NUL, as the old files wrote it.
QByteArray beforeNul(QByteArray data)
{
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    return data;
}

} // namespace

QByteArray TDataFile::ReadString(const QString &section, const QString &ident, const QByteArray &def)
{
    QByteArray data;
    if (ReadStream(section, ident, data) < 0)
        return def;
    return beforeNul(std::move(data));
}

QString TDataFile::ReadText(const QString &section, const QString &ident, const QString &def)
{
    QByteArray data;
    if (ReadStream(section, ident, data) < 0)
        return def;
    return LegacyText::decode(beforeNul(std::move(data)));
}

qint32 TDataFile::ReadInteger(const QString &section, const QString &ident, qint32 def)
{
    char bytes[4];
    if (ReadData(section, ident, bytes, sizeof bytes) < static_cast<int>(sizeof bytes))
        return def;
    return qFromLittleEndian<qint32>(bytes);
}

double TDataFile::ReadDouble(const QString &section, const QString &ident, double def)
{
    char bytes[8];
    if (ReadData(section, ident, bytes, sizeof bytes) < static_cast<int>(sizeof bytes))
        return def;
    const auto bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

long double TDataFile::ReadExtended(const QString &section, const QString &ident, long double def)
{
    char bytes[10];
    if (ReadData(section, ident, bytes, sizeof bytes) < static_cast<int>(sizeof bytes))
        return def;
    return decodeExtended(bytes);
}

TDateTime TDataFile::ReadDateTime(const QString &section, const QString &ident, TDateTime def)
{
    return ReadDouble(section, ident, def);
}

bool TDataFile::ReadBoolean(const QString &section, const QString &ident, bool def)
{
    char byte = 0;
    if (ReadData(section, ident, &byte, 1) < 1)
        return def;
    return byte != 0;
}

void TDataFile::ReadStrings(const QString &section, const QString &ident, QStringList &list)
{
    list.clear();
    QByteArray data;
    if (ReadStream(section, ident, data) < 0)
        return;
    const QString text = LegacyText::decode(data);
    // Lines end at CR, LF or CR LF; a final line without an ending counts.
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            list.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        list.append(text.mid(start));
}

int TDataFile::WriteData(const QString &section, const QString &ident, const char *buffer, int count)
{
    const Name s = nameArgument(section);
    const Name i = nameArgument(ident);
    if (count < 0 || (!buffer && count > 0))
        count = 0;
    d->checkWritable();
    const FolderLock lock = d->lockForWrite();
    d->syncWithDisk();
    d->checkWritable();
    d->scan(d->recordKey(Key));
    d->checkWhole();
    const qsizetype at = d->find(s, i);

    QByteArray record(kHeaderSize + count, '\0');
    char *h = record.data();
    qToLittleEndian<qint32>(kMarker, h);
    std::memcpy(h + kSectionOffset, s.bytes.constData(), static_cast<size_t>(s.bytes.size()));
    std::memcpy(h + kIdentOffset, i.bytes.constData(), static_cast<size_t>(i.bytes.size()));
    qToLittleEndian<qint32>(count, h + kDataSizeOffset);
    const QByteArray &key = d->recordKey(Key);
    char plainHeader[kHeaderSize];
    std::memcpy(plainHeader, h, kHeaderSize);
    xorWithKey(h, kHeaderSize, key);
    if (count > 0) {
        std::memcpy(h + kHeaderSize, buffer, static_cast<size_t>(count));
        xorWithKey(h + kHeaderSize, count, key);
    }

    if (d->canAppend(key)) {
        d->removeInPlace(d->copiesOf(at, s, i));
        d->append(record, plainHeader);
        return count;
    }
    d->replace(d->rebuilt(d->copiesOf(at, s, i), record));
    return count;
}

int TDataFile::WriteStream(const QString &section, const QString &ident, const QByteArray &data)
{
    if (data.size() > std::numeric_limits<qint32>::max() - kHeaderSize)
        throw EInvalidOperation(QStringLiteral("The value is too large for a record."));
    return WriteData(section, ident, data.constData(), static_cast<int>(data.size()));
}

void TDataFile::WriteString(const QString &section, const QString &ident, const QByteArray &value)
{
    QByteArray data = value;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    data.append('\0');
    WriteStream(section, ident, data);
}

void TDataFile::WriteText(const QString &section, const QString &ident, const QString &value)
{
    WriteString(section, ident, LegacyText::encode(value));
}

void TDataFile::WriteInteger(const QString &section, const QString &ident, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    WriteData(section, ident, bytes, sizeof bytes);
}

void TDataFile::WriteDouble(const QString &section, const QString &ident, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian<quint64>(bits, bytes);
    WriteData(section, ident, bytes, sizeof bytes);
}

void TDataFile::WriteExtended(const QString &section, const QString &ident, long double value)
{
    char bytes[10];
    encodeExtended(value, bytes);
    WriteData(section, ident, bytes, sizeof bytes);
}

void TDataFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteDouble(section, ident, value);
}

void TDataFile::WriteBoolean(const QString &section, const QString &ident, bool value)
{
    const char byte = value ? 1 : 0;
    WriteData(section, ident, &byte, 1);
}

void TDataFile::WriteStrings(const QString &section, const QString &ident, const QStringList &list)
{
    QByteArray data;
    for (const QString &line : list) {
        data.append(LegacyText::encode(line));
        data.append("\r\n");
    }
    WriteStream(section, ident, data);
}

void TDataFile::Delete(const QString &section, const QString &ident)
{
    const Name s = nameArgument(section);
    const Name i = nameArgument(ident);
    const FolderLock lock = d->fd >= 0 || d->inBatch ? d->lockForWrite() : FolderLock();
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    d->checkWhole();
    const qsizetype at = d->find(s, i);
    if (at < 0)
        return;
    d->checkWritable();
    if (d->canAppend(d->recordKey(Key)))
        d->removeInPlace(d->copiesOf(at, s, i));
    else
        d->replace(d->rebuilt(d->copiesOf(at, s, i), {}));
}

void TDataFile::DeleteSection(const QString &section)
{
    const Name s = nameArgument(section);
    const FolderLock lock = d->fd >= 0 || d->inBatch ? d->lockForWrite() : FolderLock();
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    d->checkWhole();
    QList<qsizetype> remove;
    for (qsizetype i = 0; i < d->entries.size(); ++i) {
        if (d->entries.at(i).section.matches(s))
            remove.append(i);
    }
    if (remove.isEmpty())
        return;
    d->checkWritable();
    if (d->canAppend(d->recordKey(Key)))
        d->removeInPlace(remove);
    else
        d->replace(d->rebuilt(remove, {}));
}

int TDataFile::GetSectionCount()
{
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    d->checkListable();
    return static_cast<int>(d->entries.size());
}

void TDataFile::GetSectionNames(QStringList &list)
{
    list.clear();
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    QList<const Name *> seen;
    for (const Entry &e : std::as_const(d->entries)) {
        bool known = false;
        for (const Name *n : std::as_const(seen)) {
            if (n->matches(e.section)) {
                known = true;
                break;
            }
        }
        if (!known) {
            seen.append(&e.section);
            list.append(e.section.displayText());
        }
    }
    d->checkListable();
}

void TDataFile::GetValueNames(const QString &section, QStringList &list)
{
    list.clear();
    const Name s = nameArgument(section);
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    for (const Entry &e : std::as_const(d->entries)) {
        if (e.section.matches(s))
            list.append(e.ident.displayText());
    }
    d->checkListable();
}

void TDataFile::GetRecords(QList<IDataHdr> &list)
{
    list.clear();
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    for (const Entry &e : std::as_const(d->entries)) {
        IDataHdr h;
        h.Marker = kMarker;
        h.Section = e.section.bytes;
        h.Ident = e.ident.bytes;
        h.DataSize = e.size;
        list.append(h);
    }
    d->checkListable();
}

qint64 TDataFile::GetDamagedTailSize()
{
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    if (d->state == State::WrongKey)
        throw EInvalidOperation(InvalidFormatMessage());
    return d->image.size() - d->scanEnd;
}

TDataFile::State TDataFile::Check()
{
    d->syncWithDisk();
    d->scan(d->recordKey(Key));
    return d->state;
}

QString TDataFile::DamageDescription()
{
    if (Check() != State::Damaged)
        return {};
    if (d->sealProblem == Impl::SealProblem::Broken)
        return d->damage;
    return QCoreApplication::translate("TDataFile", "%1 at byte %2").arg(d->damage).arg(d->scanEnd);
}

void TDataFile::SetReadDamaged(bool on)
{
    d->readDamaged = on;
}

void TDataFile::Flush()
{
    d->flush();
}

void TDataFile::FlushInBackground()
{
    d->flushInBackground();
}

bool TDataFile::NameStillHolds() const
{
    struct stat named { };
    const bool exists = ::stat(d->path().constData(), &named) == 0;
    if (d->fd < 0)
        return !exists;
    struct stat held { };
    return exists && ::fstat(d->fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void TDataFile::FlushLater(FileSyncGroup &group)
{
    if (!d->unsynced || d->fd < 0) {
        d->flush(); // nothing to hand over (or a missing file): as Flush
        return;
    }
    const int copy = ::fcntl(d->fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        d->flush();
        return;
    }
    const QString target = QFileInfo(d->fileName).canonicalFilePath();
    group.m_pending.append({copy, d->fileName, QFileInfo(target.isEmpty() ? d->fileName : target).absolutePath()});
    d->unsynced = false;
}

FileSyncGroup::~FileSyncGroup()
{
    for (const Pending &p : std::as_const(m_pending))
        ::close(p.fd);
}

void FileSyncGroup::syncAll()
{
    const QString syncError = QCoreApplication::translate("TDataFile", "Cannot write to disk");
    const auto failed = [&](const QString &name, int err) {
        return EFileError(QStringLiteral("%1 \"%2\": %3").arg(syncError, name, systemError(err)));
    };
    QStringList folders;
    for (const Pending &p : std::as_const(m_pending)) {
        if (!folders.contains(p.folder))
            folders.append(p.folder);
    }
    if (m_pending.size() > kSyncOneByOne) {
        // Every fsync ends with a flush of the disk's cache, milliseconds
        // each, so syncing a hundred files one by one took longer than
        // writing them. One syncfs of their file system makes all their data
        // and renames reach the disk with one flush (and reports a write
        // error of any of them).
        for (const QString &dir : std::as_const(folders)) {
            const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd < 0)
                throw failed(dir, errno);
            if (::syncfs(dirFd) != 0) {
                const int err = errno;
                ::close(dirFd);
                throw failed(dir, err);
            }
            ::close(dirFd);
        }
        for (const Pending &p : std::as_const(m_pending))
            ::close(p.fd);
        m_pending.clear();
        return;
    }
    while (!m_pending.isEmpty()) {
        const Pending &p = m_pending.constFirst();
        if (::fsync(p.fd) != 0)
            throw failed(p.fileName, errno);
        ::close(p.fd);
        m_pending.removeFirst();
    }
    // The renames are only durable once the directory entries are.
    for (const QString &dir : std::as_const(folders)) {
        if (const int err = DiskSync::syncFileAndFolder(-1, QFile::encodeName(dir)))
            throw failed(dir, err);
    }
}

void TDataFile::BeginBatch()
{
    if (d->inBatch)
        throw EInvalidOperation(QStringLiteral("A batch of changes to \"%1\" is already open.").arg(FileName));
    d->checkNotHeld();
    // The batch works on the file as it is under the lock, and keeps the
    // lock until it ends, so no other writer changes the file in between.
    FolderLock lock(d->folder());
    d->syncWithDisk();
    d->batchLock = std::move(lock);
    d->imageBeforeBatch = d->image;
    d->batchChanged = false;
    d->inBatch = true;
}

TDataFile::ReadScope::ReadScope(TDataFile &file) : m_file(file)
{
    file.d->syncWithDisk();
    ++file.d->readScopes;
}

TDataFile::ReadScope::~ReadScope()
{
    --m_file.d->readScopes;
}

void TDataFile::CommitBatch()
{
    if (!d->inBatch)
        return;
    // A batch that ends with the content it began with writes nothing.
    if (d->batchChanged && !(d->fd >= 0 && d->image == d->imageBeforeBatch)) {
        try {
            d->writeFile(d->image);
        } catch (...) {
            RollbackBatch();
            throw;
        }
    }
    d->inBatch = false;
    d->batchChanged = false;
    d->imageBeforeBatch.clear();
    d->batchLock.release();
}

void TDataFile::RollbackBatch()
{
    if (!d->inBatch)
        return;
    d->image = std::move(d->imageBeforeBatch);
    d->imageBeforeBatch.clear();
    d->scanned = false;
    d->inBatch = false;
    d->batchChanged = false;
    d->batchLock.release();
}
