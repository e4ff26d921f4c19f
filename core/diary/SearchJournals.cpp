#include "core/diary/SearchJournals.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/RegularFile.h"
#include "platform/WorkDir.h"
#include "recordstore/RecordFormat.h"

namespace SearchJournals {

namespace {

using namespace RecordFormat;

constexpr qint64 kWindow = 64 * 1024;
// What is read after a step over picture data, and the first piece of a
// record: the text around a picture is short, and the step that follows it
// should not have read the picture's bytes in vain.
constexpr qint64 kSmallRead = 4 * 1024;
// A file read whole by forEachJournal() is at most this large; the search
// reads months of a megabyte or more (pictures) through read().
constexpr qint64 kWholeReadLimit = 4 * 1024 * 1024;
constexpr char kBin[] = "\\bin";
constexpr char kElided[] = "\\bin0 ";

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where "\bin" first stands in data [from, size), or -1: sixteen places at
// a time, a backslash followed by the three letters.
qsizetype findBin(const char *data, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const auto at = [data](qsizetype k, char c) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + k)), _mm_set1_epi8(c));
    };
    for (; size - i >= 19; i += 16) {
        const __m128i at0 = at(i, '\\'), at1 = at(i + 1, 'b'), at2 = at(i + 2, 'i'), at3 = at(i + 3, 'n');
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(at0, at1), _mm_and_si128(at2, at3))));
        if (mask)
            return i + __builtin_ctz(mask);
    }
#endif
    for (; size - i >= 4; ++i) {
        if (std::memcmp(data + i, kBin, 4) == 0)
            return i;
    }
    return -1;
}

// RTF fed piece by piece, given back without the raw bytes of each \binN
// (the control word itself becomes "\bin0 "). The rules are the reader's: a
// control word is a backslash not itself escaped by one before it, then
// letters, an optional '-' and digits, and a space that belongs to it; the N
// bytes after it are data. Where the reader might see the bytes otherwise
// (a "\bin" right after a \' escape), the elision gives up.
class Elider {
public:
    // The next piece of the RTF; last: no more come. Afterwards skip() bytes
    // that follow the piece are data to step over (they are not fed).
    void feed(const char *data, qint64 n, bool last)
    {
        m_pending.append(data, static_cast<qsizetype>(n));
        scan(last);
    }
    qint64 skip() const { return m_skip; }
    void skipped(qint64 n) { m_skip -= n; }
    bool failed() const { return m_failed; }

    QByteArray finish()
    {
        m_out += m_pending;
        m_pending.clear();
        return std::move(m_out);
    }

private:
    // The byte `back` places before pending position i, looking into what
    // was given out already; 0 before the start.
    char before(qsizetype i, qsizetype back) const
    {
        const qsizetype at = i - back;
        if (at >= 0)
            return m_pending.at(at);
        const qsizetype inOut = m_out.size() + at;
        return inOut >= 0 ? m_out.at(inOut) : '\0';
    }

    void commit(qsizetype upTo)
    {
        m_out.append(m_pending.constData(), upTo);
        m_pending.remove(0, upTo);
        m_from = std::max<qsizetype>(0, m_from - upTo);
    }

    void scan(bool last)
    {
        for (;;) {
            const qsizetype i = findBin(m_pending.constData(), m_from, m_pending.size());
            if (i < 0) {
                // A "\bin" may begin in the last three bytes.
                const qsizetype keep = last ? 0 : std::min<qsizetype>(3, m_pending.size());
                commit(m_pending.size() - keep);
                m_from = 0;
                return;
            }
            qsizetype slashes = 0;
            while (before(i, slashes + 1) == '\\')
                ++slashes;
            if (slashes % 2 == 1) { // "\\" then "bin": text
                m_from = i + 1;
                continue;
            }
            if ((before(i, 1) == '\'' && before(i, 2) == '\\') || (before(i, 2) == '\'' && before(i, 3) == '\\')) {
                m_failed = true; // inside a \'hh escape: left to the reader
                return;
            }
            qsizetype j = i + 4;
            const qsizetype size = m_pending.size();
            if (j == size && !last) {
                commit(i);
                return; // the word goes on in the next piece
            }
            if (j < size && (isLetter(m_pending.at(j)) || m_pending.at(j) == '-')) {
                // Another word ("\binary"), or \bin with a negative value,
                // which holds no data: as it is.
                m_from = i + 1;
                continue;
            }
            long long value = 0;
            qsizetype digits = 0;
            while (j < size && isDigit(m_pending.at(j))) {
                if (value <= (1LL << 40))
                    value = value * 10 + (m_pending.at(j) - '0');
                ++j;
                ++digits;
            }
            if (j == size && !last) {
                commit(i);
                return; // more digits or the space may follow
            }
            if (digits == 0 || value == 0) { // no data
                m_from = i + 1;
                continue;
            }
            if (j < size && m_pending.at(j) == ' ')
                ++j;
            commit(i);
            m_out += kElided;
            j -= i;
            const qint64 available = m_pending.size() - j;
            if (value <= available) {
                m_pending.remove(0, j + static_cast<qsizetype>(value));
                m_from = 0;
                continue;
            }
            // The data runs past this piece: the rest is stepped over.
            m_pending.clear();
            m_from = 0;
            m_skip = value - available;
            if (last)
                m_skip = 0; // cut short by the record's end, as the reader takes it
            return;
        }
    }

    QByteArray m_pending; // fed, not yet given out
    QByteArray m_out;
    qsizetype m_from = 0; // where the search of m_pending goes on
    qint64 m_skip = 0;
    bool m_failed = false;
};

// The file's bytes through a window that is read when a part outside it is
// asked for, so that headers and short records cost one read together. A
// read that continues the window reads ahead, more each time; one after a
// step over data reads a little.
class Window {
public:
    Window(int fd, qint64 size) : m_fd(fd), m_size(size)
    {
        // The thread's own buffer, kept for its next month: a search reads
        // many, and fresh memory costs a page fault for every page touched.
        thread_local std::unique_ptr<char[]> buffer;
        if (!buffer)
            buffer.reset(new char[size_t(kWindow)]);
        m_buffer = buffer.get();
    }

    // The bytes [offset, offset + n), n at most kWindow; null when the file
    // no longer holds them.
    const char *at(qint64 offset, qint64 n)
    {
        if (offset >= m_start && offset + n <= m_start + m_length)
            return m_buffer + (offset - m_start);
        // Reading on where the last read ended, twice as far each time; after
        // a step over picture data, a little again, since the next picture
        // may be near and its bytes should not be read in vain.
        const bool continues = offset == m_start + m_length;
        m_ahead = continues ? std::min(kWindow, m_ahead * 2) : kSmallRead;
        const qint64 want = std::min(std::max(n, m_ahead), m_size - offset);
        qint64 got = 0;
        while (got < want) {
            const ssize_t r = ::pread(m_fd, m_buffer + got, static_cast<size_t>(want - got), offset + got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        m_start = offset;
        m_length = got;
        return got >= n ? m_buffer : nullptr;
    }

    // Up to n bytes at offset, at least one: those the window holds from
    // there, else what a read from there gives. Empty when the file no
    // longer holds the byte at offset.
    QByteArrayView some(qint64 offset, qint64 n)
    {
        if (!(offset >= m_start && offset < m_start + m_length) && !at(offset, 1))
            return {};
        return QByteArrayView(m_buffer + (offset - m_start), std::min(n, m_start + m_length - offset));
    }

private:
    int m_fd;
    qint64 m_size;
    char *m_buffer;
    qint64 m_start = 0;
    qint64 m_length = 0;
    qint64 m_ahead = kSmallRead / 2; // what the last read asked for
};

// A name field of a header as this program writes it: ASCII up to a NUL,
// then NULs. Empty (with ok false) for anything else.
QByteArrayView nameOf(const char *field, bool &ok)
{
    const size_t length = ::strnlen(field, kNameSize);
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(field[i]) >= 0x80)
            ok = false;
    }
    for (size_t i = length + 1; i < size_t(kNameSize); ++i) {
        if (field[i] != '\0')
            ok = false;
    }
    return QByteArrayView(field, static_cast<qsizetype>(length));
}

// A record header as this program writes it, unscrambled from h: the
// marker, a size the rest of the file (rest bytes) holds, and both names
// ASCII up to a NUL, then NULs. Anything else (another key, a damaged file,
// names this program does not write) is left to the record store.
struct Header {
    char bytes[kHeaderSize];
    qint32 size = 0;
    QByteArrayView section;
    QByteArrayView ident;

    bool read(const char *h, const QByteArray &key, qint64 rest)
    {
        std::memcpy(bytes, h, kHeaderSize);
        scramble(bytes, kHeaderSize, 0, key);
        if (qFromLittleEndian<qint32>(bytes) != kMarker)
            return false;
        size = qFromLittleEndian<qint32>(bytes + kDataSizeOffset);
        if (size < 0 || size > rest)
            return false;
        bool ok = true;
        section = nameOf(bytes + kSectionOffset, ok);
        ident = nameOf(bytes + kIdentOffset, ok);
        return ok;
    }
    bool isJournal() const { return section.compare(QByteArrayView(MonthFiles::kJournal), Qt::CaseInsensitive) == 0; }
};

// The day a journal's ident names, MMDDYYYY within the month whose
// MMYYYY monthYear holds, or -1.
int dayOfIdent(QByteArrayView ident, const char (&monthYear)[6])
{
    if (ident.size() != 8 || ident.first(2) != QByteArrayView(monthYear, 2)
        || ident.sliced(4) != QByteArrayView(monthYear + 2, 4) || !isDigit(ident[2]) || !isDigit(ident[3]))
        return -1;
    const int day = (ident[2] - '0') * 10 + (ident[3] - '0');
    return day <= 31 ? day : -1;
}

// MMYYYY of a month, as its journals' idents hold it (a year of 0 to 9999).
void monthYearOf(int month, int year, char (&monthYear)[6])
{
    monthYear[0] = char('0' + month / 10);
    monthYear[1] = char('0' + month % 10);
    for (int k = 0, y = year; k < 4; ++k, y /= 10)
        monthYear[5 - k] = char('0' + y % 10);
}

// A month file opened for one read (RegularFile::openForOneRead), with the
// MMYYYY its journals' idents hold. Nothing for a month this read does not
// name (a year past four digits) or a file that does not open; a missing
// file gives an invalid descriptor.
struct OpenMonth {
    WorkDir::Fd fd;
    qint64 size = 0;
    char monthYear[6];
};

std::optional<OpenMonth> openMonth(const QString &path, int month, int year)
{
    if (month < 1 || month > 12 || year < 0 || year > 9999)
        return std::nullopt;
    const RegularFile::Opened opened = RegularFile::openForOneRead(path);
    if (opened.fd < 0 && !opened.missing)
        return std::nullopt;
    OpenMonth open{WorkDir::Fd(opened.fd), opened.size, {}};
    monthYearOf(month, year, open.monthYear);
    return open;
}

// The data of a record, elided, or nothing.
std::optional<QByteArray> readData(Window &window, qint64 offset, qint64 size, const QByteArray &key)
{
    Elider elider;
    QByteArray piece;
    qint64 done = 0;
    qint64 pieceSize = kSmallRead; // grows while no picture data is met
    while (done < size) {
        // What the window holds from here, up to the piece's size: a read
        // only where it holds nothing.
        const QByteArrayView held = window.some(offset + done, std::min(pieceSize, size - done));
        if (held.isEmpty())
            return std::nullopt;
        const qint64 n = held.size();
        pieceSize = std::min(kWindow, pieceSize * 2);
        const char *bytes = held.data();
        if (!key.isEmpty()) { // unscrambled in a copy: the window stays as the file holds it
            piece.resize(static_cast<qsizetype>(n));
            std::memcpy(piece.data(), bytes, static_cast<size_t>(n));
            scramble(piece.data(), n, done, key);
            bytes = piece.constData();
        }
        done += n;
        elider.feed(bytes, n, done == size);
        if (elider.failed())
            return std::nullopt;
        const qint64 step = std::min(elider.skip(), size - done);
        done += step;
        elider.skipped(step);
    }
    return elider.finish();
}

} // namespace

std::optional<QByteArray> withoutBinaryData(const QByteArray &rtf)
{
    Elider elider;
    elider.feed(rtf.constData(), rtf.size(), true);
    if (elider.failed())
        return std::nullopt;
    return elider.finish();
}

std::optional<MonthFile::Journals> read(const QString &path, const QByteArray &key, int month, int year)
{
    MonthFile::Journals all;
    // A read that answers EAGAIN (the descriptor stays non-blocking) ends
    // the window's reads: the month is then left to the record store.
    const std::optional<OpenMonth> open = openMonth(path, month, year);
    if (!open)
        return std::nullopt;
    if (!open->fd.valid())
        return all; // missing: a month without entries
    const qint64 fileSize = open->size;

    Window window(open->fd.get(), fileSize);
    qint64 pos = 0;
    while (pos < fileSize) {
        if (fileSize - pos < kHeaderSize)
            return std::nullopt; // cut inside a header
        const char *h = window.at(pos, kHeaderSize);
        if (!h)
            return std::nullopt;
        Header header;
        if (!header.read(h, key, fileSize - pos - kHeaderSize))
            return std::nullopt;
        // The first record of a day is the one every read takes.
        if (const int day = header.isJournal() ? dayOfIdent(header.ident, open->monthYear) : -1;
            day >= 0 && !all.hasEntry.test(size_t(day))) {
            std::optional<QByteArray> rtf = readData(window, pos + kHeaderSize, header.size, key);
            if (!rtf)
                return std::nullopt;
            all.rtf[size_t(day)] = std::move(*rtf);
            all.hasEntry.set(size_t(day));
        }
        pos += kHeaderSize + header.size;
    }
    return all;
}

WholeRead forEachJournal(const QString &path, const QByteArray &key, int month, int year, qint64 sizeLimit,
                         const std::function<void(int day, QByteArrayView rtf)> &visit)
{
    constexpr WholeRead kRefused = WholeRead::LeftToStore;
    const std::optional<OpenMonth> open = openMonth(path, month, year);
    if (!open)
        return kRefused;
    if (!open->fd.valid())
        return WholeRead::Read; // missing: a month without entries
    const qint64 fileSize = open->size;
    if (fileSize >= std::min(sizeLimit, kWholeReadLimit))
        return WholeRead::TooLarge;

    // This thread's buffer, grown to the largest month it has read. Nothing
    // in it needs keeping from one month to the next: it grows without a copy.
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        qint64 capacity = 0;
    };
    thread_local Buffer buffer;
    if (buffer.capacity < fileSize) {
        buffer.bytes.reset();
        buffer.capacity = std::max<qint64>(fileSize, 256 * 1024);
        buffer.bytes.reset(new char[size_t(buffer.capacity)]);
    }
    char *const bytes = buffer.bytes.get();
    qint64 size = 0;
    while (size < fileSize) {
        const ssize_t n = ::read(open->fd.get(), bytes + size, size_t(fileSize - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return kRefused; // EAGAIN among them: left to the record store's read
        if (n == 0)
            break; // shrank meanwhile: the record chain below judges what is there
        size += n;
    }

    // Every header first: nothing is handed over from a file that does not
    // read whole. The day of a journal is its ident, MMDDYYYY of this month.
    struct Place {
        qint64 offset = -1;
        qint32 size = 0;
    };
    std::array<Place, 32> days;
    qint64 pos = 0;
    while (pos < size) {
        if (size - pos < kHeaderSize)
            return kRefused; // cut inside a header
        Header header;
        if (!header.read(bytes + pos, key, size - pos - kHeaderSize))
            return kRefused;
        if (const int day = header.isJournal() ? dayOfIdent(header.ident, open->monthYear) : -1;
            day >= 0 && days[size_t(day)].offset < 0) {
            // The first record of a day is the one every read takes.
            days[size_t(day)] = Place{pos + kHeaderSize, header.size};
        }
        pos += kHeaderSize + header.size;
    }
    for (int day = 0; day <= 31; ++day) {
        const Place &place = days[size_t(day)];
        if (place.offset < 0)
            continue;
        scramble(bytes + place.offset, place.size, 0, key);
        visit(day, QByteArrayView(bytes + place.offset, place.size));
    }
    return WholeRead::Read;
}

} // namespace SearchJournals
