#include "DataFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLatin1String>
#include <QtEndian>

#include "BackgroundSync.h"
#include "LegacyText.h"

using namespace RecordFormat;

namespace {

std::atomic<TDataFile::MessageLanguage> g_language{TDataFile::MessageLanguage::English};

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Size and modification time of the loaded file, to notice writers that
// change it in place. Writers that replace it (every store does) are noticed
// by the link count of the descriptor held open on the loaded file.
struct FileStamp {
    off_t size = 0;
    timespec modified{};

    static FileStamp of(const struct stat &st) { return {st.st_size, st.st_mtim}; }
    bool operator==(const FileStamp &o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

void xorWithKey(char *buffer, qint64 count, const QByteArray &key)
{
    const qsizetype length = key.size();
    if (length == 0 || count <= 1)
        return;
    const char *k = key.constData();
    qsizetype keyPos = 0;
    for (qint64 i = 1; i < count; ++i) {
        buffer[i] = static_cast<char>(buffer[i] ^ k[keyPos]);
        if (++keyPos == length)
            keyPos = 0;
    }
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
    QByteArray folded = bytes;
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// A name as the file holds it or as a caller asks for it. Plain ASCII names
// (every name the programs use) compare by their folded bytes; any other pair
// compares as text with Unicode case folding.
struct Name {
    QByteArray bytes;
    QByteArray folded; // only for ASCII names
    QString text;      // only for non-ASCII names
    bool ascii = true;

    static Name fromFile(const char *field)
    {
        Name n;
        n.bytes = QByteArray(field, static_cast<qsizetype>(::strnlen(field, kNameSize)));
        n.ascii = isAscii(n.bytes);
        if (n.ascii)
            n.folded = foldAscii(n.bytes);
        else
            n.text = LegacyText::decode(n.bytes);
        return n;
    }

    QString displayText() const { return ascii ? QString::fromLatin1(bytes) : text; }

    bool matches(const Name &o) const
    {
        if (ascii && o.ascii)
            return folded == o.folded;
        return QString::compare(displayText(), o.displayText(), Qt::CaseInsensitive) == 0;
    }
};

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
        throw EInvalidOperation(QStringLiteral("The name \"%1\" is longer than %2 bytes and cannot be stored.")
                                    .arg(text)
                                    .arg(kNameSize));
    }
    n.ascii = isAscii(n.bytes);
    if (n.ascii)
        n.folded = foldAscii(n.bytes);
    else
        n.text = text;
    return n;
}

qint32 readLe32(const char *p)
{
    return qFromLittleEndian<qint32>(p);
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
        long double scaled = std::nearbyint(std::ldexp(fraction, 64));       // [2^63, 2^64]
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

// 0, or the errno of the write that failed.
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

} // namespace

// One record as the scan sees it under the current key.
struct Entry {
    qint64 offset = 0; // of the header
    qint32 size = 0;   // data bytes, known to lie within the file
    Name section;
    Name ident;
};

struct TDataFile::Impl {
    QString fileName;
    OpenMode mode = OpenMode::CreateIfMissing;

    QByteArray image; // the file's bytes as on disk (scrambled)
    int fd = -1;      // the loaded file, held open read-only; -1 when it is missing
    FileStamp loaded;

    bool inBatch = false;
    bool batchChanged = false;
    QByteArray imageBeforeBatch;
    bool unsynced = false; // replaced since the last Flush

    // The scan of the image under scanKey; rebuilt after a change or when the
    // key changes.
    bool scanned = false;
    QByteArray scanKey;
    QList<Entry> entries;
    bool badMarker = false; // the scan stopped at a header without the marker
    qint64 scanEnd = 0;     // where the readable records end
    // When every name is ASCII: the first record of each folded
    // "section NUL ident" and of each folded section.
    bool indexed = false;
    QHash<QByteArray, qsizetype> firstOfPair;
    QHash<QByteArray, qsizetype> firstOfSection;

    ~Impl() { closeFile(); }

    void closeFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    QByteArray path() const { return QFile::encodeName(fileName); }

    [[noreturn]] void fail(const QString &what, int err) const
    {
        throw EFileError(QStringLiteral("%1 \"%2\": %3").arg(what, fileName, systemError(err)));
    }

    void load(bool createIfMissing)
    {
        const QByteArray p = path();
        int file = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0 && errno == ENOENT) {
            if (!createIfMissing) {
                closeFile();
                image.clear();
                loaded = {};
                scanned = false;
                return;
            }
            // Record files hold the diary, the organizer's passwords and the
            // stored key: readable by their owner only.
            file = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (file < 0)
                fail(QStringLiteral("Cannot create"), errno);
        } else if (file < 0) {
            fail(QStringLiteral("Cannot open"), errno);
        }
        struct stat st {};
        if (::fstat(file, &st) != 0) {
            const int err = errno;
            ::close(file);
            fail(QStringLiteral("Cannot open"), err);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(file);
            throw EFileError(QStringLiteral("Cannot open \"%1\": it is not a regular file.").arg(fileName));
        }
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
        image = std::move(bytes);
        loaded = FileStamp::of(st);
        scanned = false;
    }

    // Outside a batch every operation sees the file as it is on disk now.
    void syncWithDisk()
    {
        if (inBatch)
            return;
        struct stat st {};
        if (fd < 0) {
            if (::stat(path().constData(), &st) == 0)
                load(false); // it appeared
            return;
        }
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0 || !(FileStamp::of(st) == loaded))
            load(false); // replaced, removed or changed in place
    }

    void scan(const QByteArray &key)
    {
        if (scanned && scanKey == key)
            return;
        entries.clear();
        badMarker = false;
        const char *data = image.constData();
        const qint64 total = image.size();
        qint64 pos = 0;
        char header[kHeaderSize];
        while (total - pos >= kHeaderSize) {
            std::memcpy(header, data + pos, kHeaderSize);
            xorWithKey(header, kHeaderSize, key);
            if (readLe32(header) != kMarker) {
                badMarker = true;
                break;
            }
            const qint32 size = readLe32(header + kDataSizeOffset);
            // A size the rest of the file cannot hold ends the scan; it is
            // never used to read or allocate.
            if (size < 0 || size > total - pos - kHeaderSize)
                break;
            Entry e;
            e.offset = pos;
            e.size = size;
            e.section = Name::fromFile(header + kSectionOffset);
            e.ident = Name::fromFile(header + kIdentOffset);
            entries.append(std::move(e));
            pos += kHeaderSize + size;
        }
        scanEnd = pos;
        scanKey = key;
        scanned = true;

        firstOfPair.clear();
        firstOfSection.clear();
        indexed = std::all_of(entries.cbegin(), entries.cend(),
                              [](const Entry &e) { return e.section.ascii && e.ident.ascii; });
        if (indexed) {
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const Entry &e = entries.at(i);
                const QByteArray pair = pairKey(e.section, e.ident);
                if (!firstOfPair.contains(pair))
                    firstOfPair.insert(pair, i);
                if (!firstOfSection.contains(e.section.folded))
                    firstOfSection.insert(e.section.folded, i);
            }
        }
    }

    static QByteArray pairKey(const Name &section, const Name &ident)
    {
        return section.folded + '\0' + ident.folded;
    }

    // The lookup every read starts with: the names checked, the file's image
    // brought up to date and scanned with the key, then find().
    qsizetype lookup(const QString &section, const QString &ident, const QByteArray &key)
    {
        const Name s = nameArgument(section);
        const Name i = nameArgument(ident);
        syncWithDisk();
        scan(key);
        return find(s, i);
    }

    // Index of the first record matching the names, -1 when there is none. An
    // empty ident matches the first record of the section.
    qsizetype find(const Name &section, const Name &ident) const
    {
        const bool anyIdent = ident.bytes.isEmpty();
        if (indexed && section.ascii && ident.ascii) {
            const qsizetype i = anyIdent ? firstOfSection.value(section.folded, -1)
                                         : firstOfPair.value(pairKey(section, ident), -1);
            if (i < 0 && badMarker)
                throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
            return i;
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            if (e.section.matches(section) && (anyIdent || e.ident.matches(ident)))
                return i;
        }
        if (badMarker)
            throw EInvalidOperation(TDataFile::InvalidPasswordMessage());
        return -1;
    }

    void checkListable() const
    {
        if (badMarker)
            throw EInvalidOperation(TDataFile::InvalidFormatMessage());
    }

    QByteArray value(const Entry &e, qint64 limit, const QByteArray &key) const
    {
        const qint64 count = qMin<qint64>(e.size, qMax<qint64>(limit, 0));
        QByteArray bytes(image.constData() + e.offset + kHeaderSize, static_cast<qsizetype>(count));
        xorWithKey(bytes.data(), bytes.size(), key);
        return bytes;
    }

    void checkWritable() const
    {
        if (mode == OpenMode::ExistingOnly && fd < 0)
            throw EFileError(QStringLiteral("Cannot write \"%1\": the file does not exist.").arg(fileName));
    }

    // The image without the records at `remove` (ascending indexes), with
    // `insert` placed after the readable records and any unreadable tail
    // kept after it.
    QByteArray rebuilt(const QList<qsizetype> &remove, const QByteArray &insert) const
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
        next.append(data + scanEnd, static_cast<qsizetype>(image.size() - scanEnd));
        return next;
    }

    void replace(QByteArray next)
    {
        if (!inBatch)
            writeFile(next);
        else
            batchChanged = true;
        image = std::move(next);
        scanned = false;
    }

    // Writes the bytes to a new file beside the target and renames it over
    // the target, so the target is always wholly old or wholly new.
    void writeFile(const QByteArray &bytes)
    {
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
        QByteArray tempPath = QFile::encodeName(targetInfo.absolutePath() + QLatin1String("/.")
                                            + targetInfo.fileName() + QLatin1String(".XXXXXX"));
        const QByteArray targetPath = QFile::encodeName(target);
        const QString saveError = QStringLiteral("Cannot save");

        const int temp = ::mkostemp(tempPath.data(), O_CLOEXEC);
        if (temp < 0)
            fail(saveError, errno);
        struct stat st {};
        mode_t permissions = 0600;
        if (::stat(targetPath.constData(), &st) == 0)
            permissions = st.st_mode & 07777;
        int err = ::fchmod(temp, permissions) == 0 ? 0 : errno;
        if (err == 0)
            err = writeAll(temp, bytes);
        if (err == 0 && ::fstat(temp, &st) != 0)
            err = errno;
        if (err != 0) {
            ::close(temp);
            ::unlink(tempPath.constData());
            fail(saveError, err);
        }
        if (::rename(tempPath.constData(), targetPath.constData()) != 0) {
            err = errno;
            ::close(temp);
            ::unlink(tempPath.constData());
            fail(saveError, err);
        }
        // The new file is now the loaded one.
        closeFile();
        fd = temp;
        loaded = FileStamp::of(st);
        unsynced = true;
    }

    void flush()
    {
        if (!unsynced)
            return;
        const QString target = QFileInfo(fileName).canonicalFilePath();
        const QString syncError = QStringLiteral("Cannot write to disk");
        if (fd >= 0 && ::fsync(fd) != 0)
            fail(syncError, errno);
        // The rename is only durable once the directory entry is.
        const QString dir = QFileInfo(target.isEmpty() ? fileName : target).absolutePath();
        const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            if (::fsync(dirFd) != 0 && errno != EINVAL) {
                const int err = errno;
                ::close(dirFd);
                fail(syncError, err);
            }
            ::close(dirFd);
        }
        unsynced = false;
    }

    void flushInBackground()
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
};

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

bool TDataFile::FindIdent(const QString &section, const QString &ident, IDataHdr &header)
{
    const qsizetype at = d->lookup(section, ident, Key);
    if (at < 0)
        return false;
    const Entry &e = d->entries.at(at);
    header.Marker = kMarker;
    header.Section = e.section.bytes;
    header.Ident = e.ident.bytes;
    header.DataSize = e.size;
    return true;
}

void TDataFile::XorBuffer(char *buffer, qint64 count) const
{
    xorWithKey(buffer, count, Key);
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
    const qsizetype at = d->lookup(section, ident, Key);
    if (at < 0)
        return -1;
    if (!buffer || capacity <= 0)
        return 0;
    const QByteArray bytes = d->value(d->entries.at(at), capacity, Key);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    return static_cast<int>(bytes.size());
}

int TDataFile::ReadStream(const QString &section, const QString &ident, QByteArray &data)
{
    const qsizetype at = d->lookup(section, ident, Key);
    if (at < 0)
        return -1;
    const Entry &e = d->entries.at(at);
    data = d->value(e, e.size, Key);
    return e.size;
}

QByteArray TDataFile::ReadString(const QString &section, const QString &ident, const QByteArray &def)
{
    QByteArray data;
    if (ReadStream(section, ident, data) < 0)
        return def;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    return data;
}

QString TDataFile::ReadText(const QString &section, const QString &ident, const QString &def)
{
    QByteArray data;
    if (ReadStream(section, ident, data) < 0)
        return def;
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    return LegacyText::decode(data);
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
    d->syncWithDisk();
    d->checkWritable();
    d->scan(Key);
    const qsizetype at = d->find(s, i);

    QByteArray record(kHeaderSize + count, '\0');
    char *h = record.data();
    qToLittleEndian<qint32>(kMarker, h);
    std::memcpy(h + kSectionOffset, s.bytes.constData(), static_cast<size_t>(s.bytes.size()));
    std::memcpy(h + kIdentOffset, i.bytes.constData(), static_cast<size_t>(i.bytes.size()));
    qToLittleEndian<qint32>(count, h + kDataSizeOffset);
    xorWithKey(h, kHeaderSize, Key);
    if (count > 0) {
        std::memcpy(h + kHeaderSize, buffer, static_cast<size_t>(count));
        xorWithKey(h + kHeaderSize, count, Key);
    }

    QList<qsizetype> remove;
    if (at >= 0)
        remove.append(at);
    d->replace(d->rebuilt(remove, record));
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
    const qsizetype at = d->lookup(section, ident, Key);
    if (at < 0)
        return;
    d->checkWritable();
    d->replace(d->rebuilt({at}, {}));
}

void TDataFile::DeleteSection(const QString &section)
{
    const Name s = nameArgument(section);
    d->syncWithDisk();
    d->scan(Key);
    // The lookup rule decides, record by record, as repeated lookups of the
    // section's first record would: a header without the marker before the
    // last record of the section raises before anything is removed.
    QList<qsizetype> remove;
    for (qsizetype i = 0; i < d->entries.size(); ++i) {
        if (d->entries.at(i).section.matches(s))
            remove.append(i);
    }
    if (d->badMarker)
        throw EInvalidOperation(InvalidPasswordMessage());
    if (remove.isEmpty())
        return;
    d->checkWritable();
    d->replace(d->rebuilt(remove, {}));
}

int TDataFile::GetSectionCount()
{
    d->syncWithDisk();
    d->scan(Key);
    d->checkListable();
    return static_cast<int>(d->entries.size());
}

void TDataFile::GetSectionNames(QStringList &list)
{
    list.clear();
    d->syncWithDisk();
    d->scan(Key);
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
    d->scan(Key);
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
    d->scan(Key);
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
    d->scan(Key);
    d->checkListable();
    return d->image.size() - d->scanEnd;
}

void TDataFile::Flush()
{
    d->flush();
}

void TDataFile::FlushInBackground()
{
    d->flushInBackground();
}

void TDataFile::BeginBatch()
{
    if (d->inBatch)
        throw EInvalidOperation(QStringLiteral("A batch of changes to \"%1\" is already open.").arg(FileName));
    d->syncWithDisk();
    d->imageBeforeBatch = d->image;
    d->batchChanged = false;
    d->inBatch = true;
}

void TDataFile::CommitBatch()
{
    if (!d->inBatch)
        return;
    if (d->batchChanged) {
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
}
