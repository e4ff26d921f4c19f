/*
 * Reads diary entries from five kinds of source (a folder of YAML month files, a zip or folder
 * export of JSON with photos, a single JSON export, a folder of dated notes, and a JSON diary
 * export carrying RTF) into one SourceData of entries and problems. readSource picks the reader by
 * SourceKind. Files on disk go through readBoundedFile and strict UTF-8 decoding, and each day or
 * entry becomes a SourceEntry whose content is filled through EntryText or kept as RTF bytes.
 * Problems carry a file and a 1-based line, or 0 when there is none, and by default each one also
 * counts a skipped item. A source that cannot be opened at all throws EFileError instead. The JSON
 * readers use elementLines to recover each array element's line, because the parser reports no
 * positions.
 */
#include "transfer/SourceReaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"
#include "transfer/EntryText.h"
#include "transfer/MiniYaml.h"

namespace Transfer {

namespace {

// Free functions have no QObject tr(), so messages are translated through QCoreApplication under
// the fixed context "Transfer".
QString tr(const char *text)
{
    return QCoreApplication::translate("Transfer", text);
}

// With skips left true, the call also counts one skipped item. Callers pass false for a warning
// whose item is still imported, such as an unknown time zone or an export without JSON.
void problem(SourceData &data, const QString &file, int line, const QString &message, bool skips = true)
{
    data.problems.append(Problem{file, line, message});
    if (skips)
        ++data.skipped;
}

// Strict UTF-8: text in another encoding is refused, never guessed.
bool decodeUtf8(const QByteArray &bytes, QString *text)
{
    // A stateless decoder handles the whole buffer in one call. Any invalid sequence, including
    // one cut short at the end, sets hasError, and the file is then refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    // A leading byte-order mark is dropped so it does not become the first character of the text,
    // a YAML key or a note.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

QString unknownEncoding()
{
    return tr("the text is not UTF-8 (unknown encoding); the file is skipped");
}

// Each SourceEntry gets its own fresh document, held through a shared_ptr.
std::shared_ptr<QTextDocument> newDocument()
{
    return std::make_shared<QTextDocument>();
}

// Pictures from files below (or, for RedNotebook, anywhere the diary named
// them): regular files only, bounded, decoded as pictures or nothing.
QImage pictureFile(const QString &path)
{
    // readBoundedFile refuses links, non-regular files and anything over kMaxPicture. Such a path
    // yields a null QImage, as do bytes that Qt cannot decode as a picture.
    QByteArray bytes;
    QString reason;
    if (!readBoundedFile(path, kMaxPicture, &bytes, &reason))
        return {};
    return QImage::fromData(bytes);
}

// Where in a JSON text each element of the root object's arrays begins:
// elementLines["entries"][i] is the line of entries[i]. JSON readers give no
// positions, and problems are reported by line.
QHash<QString, QList<int>> elementLines(const QByteArray &json)
{
    // line counts the newlines seen so far, starting at 1. depth is 0 outside the root, 1 inside
    // the root object, and 2 directly inside one of its values.
    QHash<QString, QList<int>> lines;
    int line = 1;
    int depth = 0;
    bool inString = false;
    // lastKey is the most recent string closed at depth 1. When a '[' opens at depth 1, that
    // string is the key the array belongs to.
    QByteArray lastKey;
    QByteArray currentString;
    QString rootArray;
    // expectElement is set after a root array's '[' and after each ',' at depth 2. It is cleared
    // by the first non-blank character of the next element, so each element's line is recorded
    // once.
    bool expectElement = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '\n')
            ++line;
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\') {
                ++i;
                continue;
            }
            if (c == '"') {
                inString = false;
                // Only strings at depth 1 are collected, because only they can be keys of root
                // arrays.
                if (depth == 1)
                    lastKey = currentString;
            } else if (depth == 1) {
                currentString += c;
            }
            continue;
        }
        switch (c) {
        case '"':
            // A string element, as in "tags": ["a", "b"], is recorded at the line of its opening
            // quote.
            if (depth == 2 && expectElement && !rootArray.isEmpty()) {
                lines[rootArray].append(line);
                expectElement = false;
            }
            inString = true;
            currentString.clear();
            break;
        case '{':
        case '[':
            if (depth == 2 && expectElement && !rootArray.isEmpty()) {
                lines[rootArray].append(line);
                expectElement = false;
            }
            // Example: {"entries": [ then a newline, {..}, a newline, {..}]} gives
            // lines["entries"] == {2, 3}, because each '{' arrives while expectElement is set. A
            // root value that is an object leaves rootArray empty, so nothing inside it is
            // recorded.
            if (depth == 1 && c == '[') {
                rootArray = QString::fromUtf8(lastKey);
                expectElement = true;
            }
            ++depth;
            break;
        case '}':
        case ']':
            // Returning to depth 1 ends the current root array, so a later object value is not
            // filed under it.
            --depth;
            if (depth == 1)
                rootArray.clear();
            break;
        case ',':
            // At depth 2 a comma separates elements. Inside an object value rootArray is empty, so
            // the flag records nothing there.
            if (depth == 2)
                expectElement = true;
            break;
        default:
            // Numbers, true, false and null start elements too. Blanks between elements are passed
            // over.
            if (depth == 2 && expectElement && !rootArray.isEmpty() && c != ' ' && c != '\t' && c != '\n'
                && c != '\r') {
                lines[rootArray].append(line);
                expectElement = false;
            }
            break;
        }
    }
    return lines;
}

int lineAtOffset(const QByteArray &bytes, qsizetype offset)
{
    return int(std::count(bytes.constBegin(), bytes.constBegin() + qBound<qsizetype>(0, offset, bytes.size()), '\n'))
        + 1;
}

// A JSON document whose root is an object, with the line where each element
// of the root's arrays begins.
struct JsonObjectText {
    QString shown; // the file's name in problems
    QJsonObject root;
    QHash<QString, QList<int>> lines;

    // Returns 0, the no-line value used in problems, when elementLines recorded fewer elements
    // than index + 1.
    int lineOf(const QString &array, qsizetype index) const
    {
        const QList<int> l = lines.value(array);
        return index < l.size() ? l.at(index) : 0;
    }
};

// Reads a JSON document whose root is an object; false with a problem
// (file and line) when it is not.
bool readJsonObject(SourceData &data, const QString &name, const QByteArray &bytes, JsonObjectText *json)
{
    json->shown = name;
    QString text;
    // The text is decoded only to check the encoding. QJsonDocument then parses the raw bytes.
    if (!decodeUtf8(bytes, &text)) {
        problem(data, name, 0, unknownEncoding());
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // error.offset is a byte offset into bytes, turned here into a 1-based line.
        problem(data, name, lineAtOffset(bytes, error.offset),
                tr("malformed JSON (%1); the file is skipped").arg(error.errorString()));
        return false;
    }
    if (!document.isObject()) {
        problem(data, name, 1, tr("the JSON document is not an object; the file is skipped"));
        return false;
    }
    json->root = document.object();
    // Element lines are computed only for a document that parsed, and from the same bytes.
    json->lines = elementLines(bytes);
    return true;
}

// Non-string and blank tags are dropped and the rest are trimmed, so ["work", " home ", 3, ""]
// gives "work, home".
QString joinedTags(const QJsonArray &tags)
{
    QStringList names;
    for (const QJsonValue &t : tags) {
        if (t.isString() && !t.toString().trimmed().isEmpty())
            names.append(t.toString().trimmed());
    }
    return names.join(QLatin1String(", "));
}

// A text file of the source (a month file, a note) read and decoded; false,
// with the file reported as skipped, when it cannot be read or is not UTF-8.
bool readSourceText(SourceData &data, const QString &shown, const QString &path, QString *text)
{
    QByteArray bytes;
    QString reason;
    if (!readBoundedFile(path, kMaxTextFile, &bytes, &reason)) {
        // reason is readBoundedFile's text: the system error, a link, not a regular file, or over
        // kMaxTextFile.
        problem(data, shown, 0, tr("cannot be read: %1; the file is skipped").arg(reason));
        return false;
    }
    if (!decodeUtf8(bytes, text)) {
        problem(data, shown, 0, unknownEncoding());
        return false;
    }
    return true;
}

// A source that is one JSON file (a jrnl or Dayvane export), read whole and
// parsed. A file that cannot be read stops the import; one that is not a
// JSON object is a problem (false).
bool readJsonFile(SourceData &data, const QString &file, qint64 limit, JsonObjectText *json)
{
    QByteArray bytes;
    QString reason;
    if (!readBoundedFile(file, limit, &bytes, &reason))
        throw EFileError(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file), reason));
    // Problems name the file by its base name, not its full path.
    return readJsonObject(data, QFileInfo(file).fileName(), bytes, json);
}

// An entry of day read at file:line, with an empty document to fill.
SourceEntry newEntry(const DiaryDay &day, const QString &file, int line)
{
    SourceEntry entry;
    entry.day = day;
    entry.file = file;
    entry.line = line;
    // Time, icon and the other fields stay as SourceEntry initialises them.
    entry.document = newDocument();
    return entry;
}

// What Day One and jrnl entries share after their text: the tags as a last
// line, the star as the day's icon; an entry left empty is dropped.
void addTaggedEntry(SourceData &data, SourceEntry &&entry, const QJsonObject &e)
{
    // A missing or non-array "tags" reads as an empty array and adds no line.
    const QString tags = joinedTags(e.value(QLatin1String("tags")).toArray());
    if (!tags.isEmpty())
        EntryText::appendListLine(*entry.document, QStringLiteral("Tags"), tags);
    // Only JSON true stars the entry. A missing or non-boolean value leaves it unstarred.
    if (e.value(QLatin1String("starred")).toBool())
        entry.icon = kStarredIcon;
    // Emptiness is tested after the tags line is added, so an entry with tags but no text is kept.
    if (entry.document->isEmpty())
        return;
    data.entries.append(std::move(entry));
}

// ---------------------------------------------------------------- RedNotebook

QString categoryLine(const MiniYaml::Node &day)
{
    // Every key of the day except text becomes one part, in the order written. {Tags: {work: null,
    // home: null}, Mood: 3} gives "Tags: work, home; Mood: 3".
    QStringList parts;
    for (const auto &[name, value] : day.map) {
        if (name == u"text")
            continue;
        QStringList items;
        // For a map, only the keys count: RedNotebook writes categories as names mapped to null.
        if (value.type == MiniYaml::Node::Type::Map) {
            for (const auto &[item, ignored] : value.map)
                items.append(item);
        } else if (value.type == MiniYaml::Node::Type::Seq) {
            for (const MiniYaml::Node &item : value.seq) {
                if (item.type == MiniYaml::Node::Type::Scalar)
                    items.append(item.scalar);
            }
        } else if (value.type == MiniYaml::Node::Type::Scalar) {
            items.append(value.scalar);
        }
        // A category whose value is null, empty or holds no scalars appears as its bare name.
        parts.append(items.isEmpty() ? name : name + QLatin1String(": ") + items.join(QLatin1String(", ")));
    }
    return parts.join(QLatin1String("; "));
}

// Whether node is a map to read. An empty node holds nothing and is passed
// over quietly; anything else is reported with message.
bool holdsMap(SourceData &data, const QString &file, const MiniYaml::Node &node, const QString &message)
{
    if (node.type == MiniYaml::Node::Type::Map)
        return true;
    // The problem is reported at the node's own line, for example a month file whose root is a
    // list.
    if (node.type != MiniYaml::Node::Type::Null)
        problem(data, file, node.line, message);
    return false;
}

} // namespace

bool readBoundedFile(const QString &path, qint64 limit, QByteArray *bytes, QString *reason)
{
    // O_NOFOLLOW makes open fail with ELOOP on a symbolic link in the last path component.
    // O_NONBLOCK keeps open from waiting on a FIFO or device, which fstat then refuses. O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = errno == ELOOP ? tr("a link, not read") : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st { };
    // Type and size are checked on the open descriptor, so they describe the very file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *reason = tr("not a regular file");
        return false;
    }
    // The size is compared before anything is allocated, so an oversized file costs no memory.
    if (st.st_size > limit) {
        ::close(fd);
        *reason = tr("larger than %1 MiB").arg(limit / (1024 * 1024));
        return false;
    }
    bytes->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes->size()) {
        // read may return fewer bytes than asked. The loop goes on until the buffer is full, at
        // end of file (0), or at an error other than EINTR.
        const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    bytes->truncate(done); // a file cut short meanwhile gives what it had
    // A read error that stops the loop early still returns true, with the bytes read so far.
    return true;
}

SourceData readRedNotebook(const QString &folder)
{
    SourceData data;
    data.kind = SourceKind::RedNotebook;
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        throw EFileError(tr("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(folder)));
    // Only names like 2024-03.txt are month files. Other files in the folder are passed over
    // without a problem.
    static const QRegularExpression monthName(QStringLiteral("^(\\d{4})-(\\d{2})\\.txt$"));
    // Zero-padded names sorted by name put the months in date order. Hidden and System bring in
    // files Qt would otherwise leave out.
    QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    const EntryText::PictureLoader pictures = [dir](const QString &name) {
        QString path = name;
        if (path.startsWith(QLatin1String("file://")))
            path = QUrl(path).toLocalFile();
        if (QFileInfo(path).isRelative())
            path = dir.filePath(path);
        return pictureFile(path);
    };
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch m = monthName.match(name);
        if (!m.hasMatch())
            continue;
        const int year = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        // \d{2} also matches 00 and 13 to 99, and \d{4} years below DiaryDay::kMinYear. Such names
        // fit the pattern but are reported, unlike names that do not fit it.
        if (month < 1 || month > 12 || year < DiaryDay::kMinYear) {
            problem(data, name, 0, tr("the name is not a month; the file is skipped"));
            continue;
        }
        QString text;
        if (!readSourceText(data, name, dir.filePath(name), &text))
            continue;
        MiniYaml::Node root;
        MiniYaml::Error error;
        // A parse error skips the whole month, reported at the line MiniYaml found.
        if (!MiniYaml::parse(text, &root, &error)) {
            problem(data, name, error.line, tr("malformed (%1); the file is skipped").arg(error.message));
            continue;
        }
        // An empty month file parses to Null and is skipped without a problem.
        if (!holdsMap(data, name, root, tr("not a month of days; the file is skipped")))
            continue;
        for (const auto &[key, value] : std::as_const(root.map)) {
            bool ok = false;
            // A key that is not a number, or gives a day DiaryDay does not accept, is reported at
            // the value's line. Only that day is skipped.
            const int dayNumber = key.toInt(&ok);
            const DiaryDay day(year, month, dayNumber);
            if (!ok || !day.isValid()) {
                problem(data, name, value.line,
                        tr("\"%1\" is not a day of %2-%3; the day is skipped")
                            .arg(key)
                            .arg(year, 4, 10, QLatin1Char('0'))
                            .arg(month, 2, 10, QLatin1Char('0')));
                continue;
            }
            if (!holdsMap(data, name, value, tr("the day is not a set of text and categories; it is skipped")))
                continue;
            const MiniYaml::Node *textNode = value.value(QStringLiteral("text"));
            // A text that is missing or is not a scalar (a map, a list) counts as empty, not as an
            // error.
            QString body = textNode && textNode->type == MiniYaml::Node::Type::Scalar ? textNode->scalar : QString();
            // Trailing newlines, such as those kept by a | block scalar, are stripped so the
            // document does not end in empty blocks.
            while (body.endsWith(u'\n'))
                body.chop(1);
            const QString categories = categoryLine(value);
            // A day with neither text nor categories adds nothing and raises no problem.
            if (body.trimmed().isEmpty() && categories.isEmpty())
                continue;
            SourceEntry entry = newEntry(day, name, value.line);
            if (!body.trimmed().isEmpty()) {
                QTextCursor cursor(entry.document.get());
                // The body is txt2tags markup and may name pictures, which the loader above reads.
                EntryText::insertTxt2Tags(cursor, body, pictures);
            }
            if (!categories.isEmpty())
                EntryText::appendListLine(*entry.document, QStringLiteral("Categories"), categories);
            data.entries.append(std::move(entry));
        }
    }
    return data;
}

// ---------------------------------------------------------------- Day One

namespace {

struct Member {
    QString name;
    QByteArray bytes;
};

// A member name inside the archive's folder: relative, no "..", no empty
// part. Returns the cleaned name, or empty when it points outside.
QString insideName(const QString &raw)
{
    // Absolute names, backslashes and NUL characters are refused outright.
    if (raw.isEmpty() || raw.startsWith(u'/') || raw.contains(u'\\') || raw.contains(QChar(0)))
        return {};
    // cleanPath resolves inner "." and ".." parts. "photos/../a.json" becomes "a.json", while
    // "../a.json" keeps its leading part and is refused next.
    const QString clean = QDir::cleanPath(raw);
    if (clean == u"." || clean == u".." || clean.startsWith(QLatin1String("../")) || clean.startsWith(u'/'))
        return {};
    // The per-part check refuses any ".." that cleanPath leaves in place.
    for (const QString &part : clean.split(u'/')) {
        if (part == u"..")
            return {};
    }
    return clean;
}

bool wantedMember(const QString &name)
{
    // The .json suffix matches in any case, but the photos/ prefix only in lower case.
    return name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("photos/"));
}

// The members of a Day One export zip that an import uses (*.json and
// photos/), each checked before it is unpacked.
QList<Member> readZip(SourceData &data, const QString &path)
{
    // Reader frees the archive handle on every way out, including the throw below.
    struct Reader {
        archive *a = archive_read_new();
        ~Reader() { archive_read_free(a); }
    } reader;
    // Only the zip format is enabled, so any other archive fails to open and is reported as not an
    // export.
    archive_read_support_format_zip(reader.a);
    if (archive_read_open_filename(reader.a, QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        throw EFileError(
            tr("\"%1\" is not a Day One export (a zip): %2")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(archive_error_string(reader.a))));
    }
    const QString zipName = QFileInfo(path).fileName();
    QList<Member> members;
    qint64 total = 0;
    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(reader.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN still gives a usable header. Any other status ends the loop, keeping the
        // members read so far.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            problem(data, zipName, 0,
                    tr("the archive is damaged (%1); the rest is skipped")
                        .arg(QString::fromLocal8Bit(archive_error_string(reader.a))));
            break;
        }
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 pathname is preferred. Otherwise the raw name is decoded in the local 8-bit
        // encoding.
        const QString raw = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
        // shown, such as "export.zip:photos/a.jpeg", names the member in problems.
        const QString shown = zipName + u':' + raw;
        // Each member left unread has its data passed over with archive_read_data_skip before the
        // next header.
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            archive_read_data_skip(reader.a);
            continue;
        }
        const QString name = insideName(raw);
        if (name.isEmpty()) {
            problem(data, shown, 0, tr("a member outside the archive's folder; skipped"));
            archive_read_data_skip(reader.a);
            continue;
        }
        // Links and other non-regular members are reported. This check follows the name check, so
        // an outside name is reported as such first.
        if (archive_entry_filetype(entry) != AE_IFREG) {
            problem(data, shown, 0, tr("not a regular file; skipped"));
            archive_read_data_skip(reader.a);
            continue;
        }
        if (!wantedMember(name)) {
            archive_read_data_skip(reader.a);
            continue;
        }
        // Pictures and JSON members have separate per-member limits.
        const qint64 limit = name.startsWith(QLatin1String("photos/")) ? kMaxPicture : kMaxTextFile;
        // When the header declares a size, a member over the limit is skipped without unpacking
        // it.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limit) {
            problem(data, shown, 0, tr("larger than %1 MiB; skipped").arg(limit / (1024 * 1024)));
            archive_read_data_skip(reader.a);
            continue;
        }
        QByteArray bytes;
        bool tooLarge = false;
        bool failed = false;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.a, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                failed = true;
                break;
            }
            // The declared size may lie: the running count is what holds.
            if (bytes.size() + n > limit || total + bytes.size() + n > kMaxArchiveTotal) {
                tooLarge = true;
                break;
            }
            bytes.append(buffer, n);
        }
        // After a data error only this member is dropped, and reading goes on to the next header.
        if (failed) {
            problem(data, shown, 0,
                    tr("cannot be unpacked (%1); skipped").arg(QString::fromLocal8Bit(archive_error_string(reader.a))));
            continue;
        }
        if (tooLarge) {
            problem(data, shown, 0, tr("larger than %1 MiB; skipped").arg(limit / (1024 * 1024)));
            // The rest of the oversized member is passed over so the next header can be read.
            archive_read_data_skip(reader.a);
            continue;
        }
        // total counts only the members kept, so kMaxArchiveTotal bounds what this function holds
        // in memory.
        total += bytes.size();
        members.append(Member{name, bytes});
    }
    return members;
}

QList<Member> readExportFolder(SourceData &data, const QString &folder)
{
    QList<Member> members;
    const QDir dir(folder);
    // The walk recurses into subfolders. Names relative to the export folder make photos/ files
    // match wantedMember as they do in a zip.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    qint64 total = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = dir.relativeFilePath(path);
        if (!wantedMember(name))
            continue;
        const qint64 limit = name.startsWith(QLatin1String("photos/")) ? kMaxPicture : kMaxTextFile;
        QByteArray bytes;
        QString reason;
        // A file that would push the running total past kMaxArchiveTotal is refused along with
        // unreadable ones.
        if (!readBoundedFile(path, limit, &bytes, &reason) || total + bytes.size() > kMaxArchiveTotal) {
            problem(data, name, 0, tr("cannot be read: %1; skipped").arg(reason));
            continue;
        }
        total += bytes.size();
        members.append(Member{name, bytes});
    }
    return members;
}

} // namespace

SourceData readDayOne(const QString &zipOrFolder)
{
    SourceData data;
    data.kind = SourceKind::DayOne;
    const QFileInfo info(zipOrFolder);
    if (!info.exists())
        throw EFileError(tr("\"%1\" does not exist.").arg(QDir::toNativeSeparators(zipOrFolder)));
    // A folder is walked; anything else is opened as a zip.
    const QList<Member> members = info.isDir() ? readExportFolder(data, zipOrFolder) : readZip(data, zipOrFolder);

    QHash<QString, QByteArray> photos; // file name in photos/ -> bytes
    for (const Member &m : members) {
        // Photos are keyed by the name after the 7-character "photos/" prefix, so
        // "photos/ab12.jpeg" becomes "ab12.jpeg".
        if (m.name.startsWith(QLatin1String("photos/")))
            photos.insert(m.name.mid(7), m.bytes);
    }
    static const QRegularExpression moment(
        QStringLiteral("!\\[[^\\]]*\\]\\(dayone-moment:/*(?:[A-Za-z]+/)?([A-Za-z0-9_-]+)\\)"));
    // Inside a zip, problems name "export.zip:member". In a folder they name the relative path
    // alone.
    const QString shownBase = info.isDir() ? QString() : info.fileName() + u':';

    // jsonFiles also counts JSON members that fail to parse, so the closing note appears only when
    // there were none.
    int jsonFiles = 0;
    for (const Member &m : members) {
        if (!m.name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            continue;
        ++jsonFiles;
        const QString shown = shownBase + m.name;
        JsonObjectText json;
        if (!readJsonObject(data, shown, m.bytes, &json))
            continue;
        // A missing or non-array "entries" reads as empty.
        const QJsonArray entries = json.root.value(QLatin1String("entries")).toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const int line = json.lineOf(QStringLiteral("entries"), i);
            const QJsonObject e = entries.at(i).toObject();
            const QString created = e.value(QLatin1String("creationDate")).toString();
            // ISO with milliseconds is tried first, then plain ISO.
            QDateTime when = QDateTime::fromString(created, Qt::ISODateWithMs);
            if (!when.isValid())
                when = QDateTime::fromString(created, Qt::ISODate);
            if (!when.isValid()) {
                problem(data, shown, line,
                        tr("entry %1: \"%2\" is not a date; the entry is skipped").arg(i + 1).arg(created));
                continue;
            }
            // The calendar day is taken in the entry's own zone. 2024-03-05T23:30:00Z in a zone
            // two hours ahead of UTC becomes 6 March at 01:30.
            const QString zoneName = e.value(QLatin1String("timeZone")).toString();
            QTimeZone zone(zoneName.toUtf8());
            if (!zone.isValid()) {
                // A missing zone falls back to UTC silently. A named zone Qt does not know is
                // warned about, and the entry is still kept.
                if (!zoneName.isEmpty()) {
                    problem(data, shown, line,
                            tr("entry %1: unknown time zone \"%2\"; its day is taken in UTC").arg(i + 1).arg(zoneName),
                            false);
                }
                zone = QTimeZone::utc();
            }
            const QDateTime local = when.toTimeZone(zone);
            const DiaryDay day = DiaryDay::fromQDate(local.date());
            if (!day.isValid()) {
                problem(data, shown, line, tr("entry %1: the date is outside the years 1 to 9999; skipped").arg(i + 1));
                continue;
            }
            // The entry's photos by identifier, each as the bytes of its file.
            QHash<QString, QByteArray> moments;
            const QJsonArray entryPhotos = e.value(QLatin1String("photos")).toArray();
            for (const QJsonValue &pv : entryPhotos) {
                const QJsonObject po = pv.toObject();
                // A photo's file name is its md5 plus its type as suffix. Photos whose file is not
                // in the export get no bytes, so their picture loads as a null image.
                const QString file =
                    po.value(QLatin1String("md5")).toString() + u'.' + po.value(QLatin1String("type")).toString();
                if (photos.contains(file))
                    moments.insert(po.value(QLatin1String("identifier")).toString(), photos.value(file));
            }
            QString text = e.value(QLatin1String("text")).toString();
            // Moments become names the picture loader knows: "moment:ID".
            text.replace(moment, QStringLiteral("![](moment:\\1)"));
            // The loader captures moments by reference, so it is used only inside setMarkdown in
            // this same iteration.
            const EntryText::PictureLoader loader = [&moments](const QString &name) {
                if (!name.startsWith(QLatin1String("moment:")))
                    return QImage();
                return QImage::fromData(moments.value(name.mid(7)));
            };
            SourceEntry entry = newEntry(day, shown, line);
            // Times are kept to the minute; seconds are dropped.
            entry.time = QTime(local.time().hour(), local.time().minute());
            EntryText::setMarkdown(*entry.document, text, loader);
            // Tags and the star are added here, and the entry is dropped if it stays empty.
            addTaggedEntry(data, std::move(entry), e);
        }
    }
    if (jsonFiles == 0)
        problem(data, info.fileName(), 0, tr("no *.json file in the export"), false);
    return data;
}

// ---------------------------------------------------------------- jrnl

SourceData readJrnl(const QString &file)
{
    SourceData data;
    data.kind = SourceKind::Jrnl;
    JsonObjectText json;
    // readJsonFile throws when the file cannot be read. false here means a problem has been
    // recorded.
    if (!readJsonFile(data, file, kMaxTextFile, &json))
        return data;
    const QString &shown = json.shown;
    const QJsonArray entries = json.root.value(QLatin1String("entries")).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int line = json.lineOf(QStringLiteral("entries"), i);
        const QJsonObject e = entries.at(i).toObject();
        const QString dateText = e.value(QLatin1String("date")).toString();
        // An empty or malformed date is reported when fromQDate does not give a valid day.
        const QDate date = QDate::fromString(dateText, Qt::ISODate);
        const DiaryDay day = DiaryDay::fromQDate(date);
        if (!day.isValid()) {
            problem(data, shown, line,
                    tr("entry %1: \"%2\" is not a date; the entry is skipped").arg(i + 1).arg(dateText));
            continue;
        }
        const QString timeText = e.value(QLatin1String("time")).toString();
        // "07:05" and "07:05:30" both parse; seconds are then dropped. A missing time leaves the
        // entry untimed, but a present one that does not parse skips the entry.
        QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
        if (!time.isValid())
            time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
        if (!timeText.isEmpty() && !time.isValid()) {
            problem(data, shown, line,
                    tr("entry %1: \"%2\" is not a time; the entry is skipped").arg(i + 1).arg(timeText));
            continue;
        }
        SourceEntry entry = newEntry(day, shown, line);
        entry.time = time.isValid() ? QTime(time.hour(), time.minute()) : QTime();
        QTextCursor cursor(entry.document.get());
        const QString title = e.value(QLatin1String("title")).toString().trimmed();
        QString body = e.value(QLatin1String("body")).toString();
        // CRLF is made LF and trailing newlines are dropped, so no empty paragraphs trail the
        // text.
        body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        while (body.endsWith(u'\n'))
            body.chop(1);
        if (!title.isEmpty()) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            // The title is the first paragraph in bold. The body's new block and plain format keep
            // the bold from carrying over.
            cursor.insertText(title, bold);
        }
        if (!body.trimmed().isEmpty()) {
            if (!title.isEmpty())
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertText(body, QTextCharFormat());
        }
        addTaggedEntry(data, std::move(entry), e);
    }
    return data;
}

// ---------------------------------------------------------------- note folders

namespace {

// The day a note's path names: "2024-03-05.md", "20240305.txt" or
// "2024/03/05.md" (relative to the folder). nullopt when it names none;
// an invalid day (30 February) is returned to be reported.
std::optional<DiaryDay> dayOfPath(const QString &relative)
{
    // dashed matches anywhere in the base name not touching other digits: "walk 2024-03-05"
    // matches, "12024-03-05" does not. compact matches only at the start, as in "20240305-walk".
    // nested matches the relative path, as in "2024/03/05.md".
    static const QRegularExpression dashed(QStringLiteral("(?<!\\d)(\\d{4})-(\\d{2})-(\\d{2})(?!\\d)"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?!\\d)"));
    static const QRegularExpression nested(QStringLiteral("(?:^|/)(\\d{4})/(\\d{2})/(\\d{2})\\.[^/.]+$"));
    // completeBaseName drops only the last suffix: "2024-03-05.draft.md" gives "2024-03-05.draft".
    const QString base = QFileInfo(relative).completeBaseName();
    QRegularExpressionMatch m = dashed.match(base);
    if (!m.hasMatch())
        m = compact.match(base);
    if (!m.hasMatch())
        m = nested.match(relative);
    if (!m.hasMatch())
        return std::nullopt;
    // The day is not validated here; the caller reports an invalid one.
    return DiaryDay(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace

SourceData readMarkdownFolder(const QString &folder)
{
    SourceData data;
    data.kind = SourceKind::Markdown;
    if (!QFileInfo(folder).isDir())
        throw EFileError(tr("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(folder)));
    const QDir root(folder);
    // The cleaned absolute folder path is the prefix every picture must lie under.
    const QString rootPath = QDir::cleanPath(root.absolutePath());
    QStringList notes;
    // Links to folders are not followed: every note lies below the folder.
    QDirIterator it(folder, {QStringLiteral("*.md"), QStringLiteral("*.markdown"), QStringLiteral("*.txt")},
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        notes.append(root.relativeFilePath(it.next()));
    // Sorting the relative paths gives the entries a stable order.
    std::sort(notes.begin(), notes.end());
    for (const QString &relative : std::as_const(notes)) {
        const std::optional<DiaryDay> day = dayOfPath(relative);
        if (!day)
            continue; // a note that is not a day's
        if (!day->isValid()) {
            problem(data, relative, 0, tr("the name's date is not a day; the file is skipped"));
            continue;
        }
        QString text;
        if (!readSourceText(data, relative, root.filePath(relative), &text))
            continue;
        // A blank note is dropped without a problem.
        if (text.trimmed().isEmpty())
            continue;
        SourceEntry entry = newEntry(*day, relative, 1);
        // .txt notes are plain text. .md and .markdown notes are read as Markdown.
        if (relative.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
            EntryText::setPlainText(*entry.document, text);
        } else {
            const QString noteDir = QFileInfo(root.filePath(relative)).absolutePath();
            const EntryText::PictureLoader pictures = [noteDir, rootPath](const QString &name) {
                // URLs and absolute paths are refused. Relative names are resolved from the note's
                // own folder.
                if (name.contains(QLatin1String("://")) || name.startsWith(u'/'))
                    return QImage();
                // Only pictures below the folder are read.
                const QString path = QDir::cleanPath(noteDir + u'/' + name);
                // Comparing with rootPath plus '/' after cleanPath keeps "../" names and sibling
                // folders sharing a prefix, such as /notes-old beside /notes, out.
                if (!path.startsWith(rootPath + u'/'))
                    return QImage();
                return pictureFile(path);
            };
            EntryText::setMarkdown(*entry.document, text, pictures);
        }
        data.entries.append(std::move(entry));
    }
    return data;
}

// ---------------------------------------------------------------- Dayvane JSON

SourceData readDayvaneJson(const QString &file)
{
    SourceData data;
    data.kind = SourceKind::DayvaneJson;
    JsonObjectText json;
    // The limit here is 16 times kMaxTextFile, for one file that holds every day.
    if (!readJsonFile(data, file, kMaxTextFile * 16, &json))
        return data;
    const QString &shown = json.shown;
    // The format tag must be exactly this string. Anything else skips the whole file.
    if (json.root.value(QLatin1String("format")).toString() != u"dayvane-diary") {
        problem(data, shown, 1, tr("not a Dayvane diary export; the file is skipped"));
        return data;
    }
    const QJsonArray days = json.root.value(QLatin1String("days")).toArray();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const int line = json.lineOf(QStringLiteral("days"), i);
        const QJsonObject d = days.at(i).toObject();
        const QString dateText = d.value(QLatin1String("date")).toString();
        const DiaryDay day = DiaryDay::fromQDate(QDate::fromString(dateText, Qt::ISODate));
        if (!day.isValid()) {
            problem(data, shown, line, tr("day %1: \"%2\" is not a date; skipped").arg(i + 1).arg(dateText));
            continue;
        }
        // No QTextDocument is made for this entry: its content is kept as RTF bytes in entry.rtf,
        // and exact is set.
        SourceEntry entry;
        entry.day = day;
        entry.file = shown;
        entry.line = line;
        entry.exact = true;
        // "rtfBase64" takes precedence over "rtf". Its text is decoded strictly, so any invalid
        // Base64 skips the day.
        if (d.contains(QLatin1String("rtfBase64"))) {
            const auto decoded = QByteArray::fromBase64Encoding(
                d.value(QLatin1String("rtfBase64")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                problem(data, shown, line, tr("day %1: the RTF is not Base64; skipped").arg(i + 1));
                continue;
            }
            entry.rtf = *decoded;
        } else {
            // Without "rtfBase64", the "rtf" string is stored as UTF-8 bytes. A missing key gives
            // empty bytes.
            entry.rtf = d.value(QLatin1String("rtf")).toString().toUtf8();
        }
        const QJsonValue icon = d.value(QLatin1String("icon"));
        // toInt gives 0 when the value is absent, so hasIcon and hasSize tell a missing value from
        // a real 0.
        entry.hasIcon = icon.isDouble();
        entry.icon = icon.toInt();
        const QJsonValue size = d.value(QLatin1String("size"));
        entry.hasSize = size.isDouble();
        entry.size = size.toInt();
        data.entries.append(std::move(entry));
    }
    return data;
}

SourceData readSource(SourceKind kind, const QString &source)
{
    switch (kind) {
    case SourceKind::RedNotebook: return readRedNotebook(source);
    case SourceKind::DayOne: return readDayOne(source);
    case SourceKind::Jrnl: return readJrnl(source);
    case SourceKind::Markdown: return readMarkdownFolder(source);
    case SourceKind::DayvaneJson: return readDayvaneJson(source);
    }
    // Reached only for a value outside the five listed kinds; it gives an empty SourceData.
    return {};
}

} // namespace Transfer
