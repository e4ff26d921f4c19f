/*
 * Makes, lists, checks, summarizes and restores zip backups of a diary folder with libarchive.
 * make gathers calstore.dat and the diary's files from DATA1 and Images, writes them to a locked
 * hidden .part file, reads it back against SHA-256 digests, renames it into place and prunes the
 * oldest archives. restore checks every header against the expected names and a size limit,
 * unpacks into the RestoreJournal stage, requires a sound calstore.dat, backs up the present diary
 * while sparing the source archive, then writes and applies the journal; once the stage exists,
 * any failure before apply discards it. summarize checks an archive the same way and compares it
 * with the diary now.
 */
#include "backup/Backup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Settings.h"
#include "password/DiaryPassword.h"
#include "backup/RestoreJournal.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/WorkDir.h"
#include "recordstore/DataFile.h"

namespace Backup {

namespace {

// Names below the diary folder that backups and restores use as they stand; the default backup
// folder is Backup/ inside the diary folder.
constexpr char kDataDir[] = "DATA1";
constexpr char kImagesDir[] = "Images";
constexpr char kDefaultFolderName[] = "Backup";

// Folders are carried with a trailing slash, so that later code can append a file name directly.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A folder given relative to the working directory, as the command line
// does, made absolute: every later step names it whole.
QString absoluteFolder(const QString &folder)
{
    // cleanPath removes "." and ".." steps, so the same folder always gives the same text; for
    // example "diary" from the working directory /d gives "/d/diary/", which defaultFolder and
    // openBackupFolder then compare as text.
    return withSlash(QDir::cleanPath(QDir(folder).absolutePath()));
}

// The path in the file system's encoding, for the POSIX calls.
QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The names in the folder fd, without "." and "..".
QList<QByteArray> namesIn(int fd, const QString &path)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's fd stays open and usable.
    const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        // errno is kept before close can change it; when the duplicate exists but fdopendir
        // failed, the duplicate is closed here because no DIR owns it.
        const int err = errno;
        if (listFd >= 0)
            ::close(listFd);
        WorkDir::fail(QCoreApplication::translate("Backup", "The folder cannot be read:"), path, err);
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // Sorted by bytes, so the listing order, and with it the order of a backup's members, does not
    // depend on the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of the relative name below root, without following a link;
// invalid when a step is missing.
WorkDir::Fd parentOf(int root, const QString &rootPath, const QString &name, QByteArray &leaf)
{
    // For "DATA1/STORE.DAT" the leaf is "STORE.DAT" and the folder returned is DATA1, opened from
    // a duplicate of root so that root itself stays open; the loop stops at the first step that
    // does not open and returns that invalid folder.
    const QStringList steps = name.split(QLatin1Char('/'));
    leaf = local(steps.last());
    WorkDir::Fd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    QString path = rootPath;
    for (qsizetype i = 0; i + 1 < steps.size() && folder.valid(); ++i) {
        folder = WorkDir::openChild(folder.get(), local(steps.at(i)), path);
        path = withSlash(path) + steps.at(i);
    }
    return folder;
}

// The month of a month file's name (DIARYmmYYYY.DAT, any case), or nothing.
std::optional<QDate> monthOf(const QString &fileName)
{
    // Month 01 to 12, then a year of one to nine digits, which fits an int; "DIARY032024.DAT" in
    // any case gives month 3 of that year, on its first day.
    static const QRegularExpression pattern(QStringLiteral("^DIARY(0[1-9]|1[0-2])(\\d{1,9})\\.DAT$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1);
}

bool isStoreName(const QString &fileName)
{
    return fileName.compare(QLatin1String("STORE.DAT"), Qt::CaseInsensitive) == 0;
}

// The files a backup holds, as names relative to appDir with '/', in a fixed
// order: calstore.dat, then DATA1 and Images, each sorted. Hidden files are
// left out: they are the temporary files of writers, never part of a diary.
// Of DATA1 only the month files and STORE.DAT count (what a restore takes);
// only regular files count. Anything else is named in skipped.
QStringList backedUpFiles(int appFd, const QString &appDir, QStringList *skipped)
{
    // calstore.dat must be a regular file in the folder itself, not a link; without it the folder
    // is refused as a whole before anything else is looked at.
    QStringList files;
    struct stat st { };
    if (::fstatat(appFd, "calstore.dat", &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        throw EFileError(
            QCoreApplication::translate("Backup", "%1 holds no diary (calstore.dat is missing or not a regular file).")
                .arg(shown(appDir)));
    files.append(QStringLiteral("calstore.dat"));
    // A std::function rather than a plain lambda so the walk can call itself for subfolders.
    const std::function<void(int, const QString &)> walk = [&](int fd, const QString &relative) {
        for (const QByteArray &name : namesIn(fd, appDir + relative)) {
            // Names starting with '.' are skipped at every level of the walk.
            if (name.startsWith('.'))
                continue;
            const QString member = relative + QLatin1Char('/') + QFile::decodeName(name);
            if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            // In DATA1: the month files and STORE.DAT, no folders, no
            // stray files (a link or FIFO is named as such below).
            const QString fileName = QFile::decodeName(name);
            // A link, FIFO or device counts as special: in DATA1 it falls through to the "not a
            // regular file" message rather than "not a file of the diary".
            const bool special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
            const bool diaryFile = S_ISREG(st.st_mode) && (monthOf(fileName) || isStoreName(fileName));
            // relative equals DATA1 only at DATA1's top level, so a folder inside DATA1 lands here
            // and is named as left out instead of being walked; folders below Images are walked.
            if (relative == QLatin1String(kDataDir) && !special && !diaryFile) {
                if (skipped)
                    skipped->append(QCoreApplication::translate("Backup", "%1: not a file of the diary; left out")
                                        .arg(shown(appDir + member)));
            } else if (S_ISDIR(st.st_mode)) {
                // A subfolder that cannot be opened is named in skipped and the walk of its
                // siblings goes on.
                try {
                    const WorkDir::Fd sub = WorkDir::openChild(fd, name, appDir + relative);
                    if (sub.valid())
                        walk(sub.get(), member);
                } catch (const EFileError &error) {
                    if (skipped)
                        skipped->append(error.message());
                }
            } else if (!S_ISREG(st.st_mode)) {
                if (skipped)
                    skipped->append(QCoreApplication::translate("Backup", "%1: not a regular file; left out")
                                        .arg(shown(appDir + member)));
            } else if (st.st_size > kFileLimit) {
                if (skipped)
                    skipped->append(QCoreApplication::translate("Backup", "%1: larger than %2 bytes; left out")
                                        .arg(shown(appDir + member))
                                        .arg(kFileLimit));
            } else {
                // Only names are collected here; the bytes are read later by readDiaryFile, which
                // checks the file again.
                files.append(member);
            }
        }
    };
    // An invalid descriptor (a folder that is absent) adds nothing; an error opening DATA1 or
    // Images is named in skipped instead of failing the backup.
    for (const char *folder : {kDataDir, kImagesDir}) {
        try {
            const WorkDir::Fd fd = WorkDir::openChild(appFd, folder, appDir);
            if (fd.valid())
                walk(fd.get(), QString::fromLatin1(folder));
        } catch (const EFileError &error) {
            if (skipped)
                skipped->append(error.message());
        }
    }
    return files;
}

// The bytes of the diary's file name, opened without following a link or
// waiting; nothing (and a line in skipped) when it is no longer a regular
// file of at most kFileLimit bytes.
std::optional<QByteArray> readDiaryFile(int appFd, const QString &appDir, const QString &name, QStringList *skipped)
{
    QByteArray leaf;
    const WorkDir::Fd parent = parentOf(appFd, appDir, name, leaf);
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open of a FIFO put there
    // meanwhile from waiting for a writer.
    const int fd =
        parent.valid() ? ::openat(parent.get(), leaf.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) {
        // A missing parent folder is treated like a missing file: both are named in skipped and
        // the member is left out, while any other error fails the backup.
        const int err = parent.valid() ? errno : ENOENT;
        if (err == ENOENT || err == ELOOP) {
            if (skipped)
                skipped->append(QCoreApplication::translate("Backup", "%1: not a regular file; left out")
                                    .arg(shown(appDir + name)));
            return std::nullopt;
        }
        WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be read:"), appDir + name, err);
    }
    const WorkDir::Fd file(fd);
    struct stat st { };
    // The type and size are checked again on the opened descriptor, because the name may point at
    // another file than it did when backedUpFiles listed it.
    if (::fstat(fd, &st) != 0)
        WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be read:"), appDir + name, errno);
    if (!S_ISREG(st.st_mode) || st.st_size > kFileLimit) {
        if (skipped)
            skipped->append(
                QCoreApplication::translate("Backup", "%1: not a regular file; left out").arg(shown(appDir + name)));
        return std::nullopt;
    }
    // A file that grew past the limit since is refused by readAll.
    return WorkDir::readAll(fd, kFileLimit, appDir + name);
}

// A file's size and SHA-256 hash; equality compares both, so read-back bytes must match in length
// and content.
struct Digest {
    qint64 size = 0;
    QByteArray sha;
    bool operator==(const Digest &) const = default;
};

Digest digestOf(const QByteArray &data)
{
    return {data.size(), QCryptographicHash::hash(data, QCryptographicHash::Sha256)};
}

// libarchive converts member names through the calling thread's locale; a
// program that never set one (the C locale) would lose every non-ASCII name.
// Archive work runs under a UTF-8 locale on its own thread only.
struct Utf8Locale {
    // newlocale sets only LC_CTYPE, and uselocale changes only the calling thread. When newlocale
    // fails, utf8 is null, nothing is switched and the destructor does nothing. utf8 is declared
    // before previous, so it is made first.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
    ~Utf8Locale()
    {
        if (utf8) {
            uselocale(previous);
            freelocale(utf8);
        }
    }
    // Not copyable, so that the locale is restored and freed exactly once.
    Utf8Locale() = default;
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;
};

// The reason libarchive gives: the system's for a failed read or write (a
// full disk is "No space left on device"), else its own text.
QString archiveError(archive *a)
{
    const int err = archive_errno(a);
    const char *text = archive_error_string(a);
    // An errno between 1 and 999 is used when libarchive gives no text or a text containing "rror"
    // (as in "Error" or "error"); any other text of libarchive's is shown as it stands.
    if (err > 0 && err < 1000 && (!text || std::strstr(text, "rror")))
        return systemError(err);
    return text ? QString::fromLocal8Bit(text) : QCoreApplication::translate("Backup", "unknown damage");
}

// locale is the first member, so the UTF-8 locale is in force when archive_read_new runs and is
// restored only after the destructor's archive_read_free. Only the zip format is read.
struct ArchiveReader {
    Utf8Locale locale;
    archive *a = archive_read_new();
    ArchiveReader() { archive_read_support_format_zip(a); }
    ~ArchiveReader() { archive_read_free(a); }
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;
    QString error() const { return archiveError(a); }
};

// As ArchiveReader, for writing; the caller sets the format and options before opening.
struct ArchiveWriter {
    Utf8Locale locale;
    archive *a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;
    ArchiveWriter() = default;
    QString error() const { return archiveError(a); }
};

// An archive the user names: a link the user made is followed, but only a
// regular file is read, and never by waiting on a FIFO.
WorkDir::Fd openArchiveFile(const QString &path)
{
    // Without O_NOFOLLOW, a link the user made is followed; O_NONBLOCK keeps open from waiting on
    // a FIFO, and fstat then refuses anything that is not a regular file.
    const int fd = ::open(local(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A missing archive gets its own message; other errors go through WorkDir::fail with the
        // system's reason.
        if (err == ENOENT)
            throw EFileError(QCoreApplication::translate("Backup", "No such backup: %1").arg(shown(path)));
        WorkDir::fail(QCoreApplication::translate("Backup", "The backup cannot be read:"), path, err);
    }
    WorkDir::Fd file(fd);
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        WorkDir::fail(QCoreApplication::translate("Backup", "The backup cannot be read:"), path, errno);
    if (!S_ISREG(st.st_mode))
        throw EFileError(
            QCoreApplication::translate("Backup", "%1 is not a regular file; it was not read.").arg(shown(path)));
    return file;
}

void openReader(ArchiveReader &reader, int fd, const QString &path)
{
    // The same descriptor is read more than once (the header pass and the unpacking pass of a
    // restore, or the read-back after writing), so each reader starts again at offset 0; 64 KiB is
    // the read block.
    if (::lseek(fd, 0, SEEK_SET) != 0 || archive_read_open_fd(reader.a, fd, 64 * 1024) != ARCHIVE_OK)
        throw EInvalidOperation(
            QCoreApplication::translate("Backup", "The backup %1 cannot be read: %2").arg(shown(path), reader.error()));
}

// Reads every member of the zip at fd, giving each regular file's name and
// bytes to onFile. Raises EInvalidOperation when the archive cannot be read
// to its end (damaged, cut short, a checksum that does not match). For our
// own archives (read back, listed); a restore checks more (walkArchive).
void readArchive(int fd, const QString &path,
                 const std::function<void(const QString &name, const QByteArray &data)> &onFile, bool withData = true)
{
    auto damaged = [&path](const QString &why) {
        return EInvalidOperation(
            QCoreApplication::translate("Backup", "The backup %1 cannot be read: %2").arg(shown(path), why));
    };
    ArchiveReader reader;
    openReader(reader, fd, path);
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN still gives a usable header and is read on.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            throw damaged(reader.error());
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 form of the name when libarchive has one, else the raw name decoded as a file
        // name.
        const QString name = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
        // Folders and other non-file entries are skipped over, not given to onFile.
        if (archive_entry_filetype(entry) != AE_IFREG) {
            archive_read_data_skip(reader.a);
            continue;
        }
        QByteArray data;
        if (withData) {
            // A stated size above kFileLimit is refused before any data is read; a member with no
            // stated size counts as 0 here and is held to the limit by the running total below.
            const la_int64_t stated = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            if (stated > kFileLimit)
                throw damaged(name);
            char buffer[64 * 1024];
            for (;;) {
                const la_ssize_t n = archive_read_data(reader.a, buffer, sizeof buffer);
                if (n < 0)
                    throw damaged(reader.error());
                if (n == 0)
                    break;
                if (data.size() + n > kFileLimit)
                    throw damaged(name);
                data.append(buffer, n);
            }
        } else if (archive_read_data_skip(reader.a) != ARCHIVE_OK) {
            throw damaged(reader.error());
        }
        onFile(name, data);
    }
}

// A member name that one of our backups holds: calstore.dat,
// DATA1/DIARYmmYYYY.DAT, DATA1/STORE.DAT or a file below Images/; no hidden
// step (a writer's temporary file), nothing else in DATA1 (a re-key's journal
// or twin, a stray file).
bool isBackupMember(const QString &name)
{
    // Names over 1024 characters, names isDiaryPath refuses, and any step that starts with '.' or
    // is over 255 UTF-8 bytes are refused.
    if (name.size() > 1024 || !RestoreJournal::isDiaryPath(name))
        return false;
    const QStringList steps = name.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('.')) || step.toUtf8().size() > 255)
            return false;
    }
    // A DATA1 member must be exactly one step below DATA1: "DATA1/x/DIARY012024.DAT" is refused;
    // other names that pass the checks above are accepted.
    if (steps.first() == QLatin1String(kDataDir))
        return steps.size() == 2 && (monthOf(steps.last()) || isStoreName(steps.last()));
    return true;
}

struct Member {
    QString name;
    qint64 size = 0;
};

// Every refusal of an archive's content goes through here, raising EInvalidOperation with the
// archive's path and the reason.
[[noreturn]] void notBackup(const QString &path, const QString &why)
{
    throw EInvalidOperation(
        QCoreApplication::translate("Backup", "%1 is not a Dayvane backup (%2); nothing was changed.")
            .arg(shown(path), why));
}

// Reads the archive a from its start and checks every member against what
// our backups hold, before a byte of it is unpacked: regular, an expected
// name, no name twice in any case, a stated size, and the stated sizes within
// limit in all. With onData, each member's bytes follow its onMember, and a
// member that holds more than it states is refused. Returns the members.
QList<Member> walkArchive(archive *a, const QString &path, qint64 limit,
                          const std::function<void(const Member &)> &onMember,
                          const std::function<void(const char *, size_t)> &onData)
{
    auto damaged = [&path, a] {
        return EInvalidOperation(QCoreApplication::translate("Backup", "The backup %1 cannot be read: %2")
                                     .arg(shown(path), archiveError(a)));
    };
    QList<Member> members;
    QSet<QString> folded;
    qint64 total = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            throw damaged();
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // A restore needs the UTF-8 name, since the raw name's encoding is not known.
        if (!utf8)
            notBackup(path, QCoreApplication::translate("Backup", "a member's name is not readable"));
        const QString name = QString::fromUtf8(utf8);
        if (archive_entry_filetype(entry) != AE_IFREG)
            notBackup(path, QCoreApplication::translate("Backup", "it holds %1, which is not a file").arg(name));
        if (!isBackupMember(name))
            notBackup(path, QCoreApplication::translate("Backup", "it holds %1").arg(name));
        // Names are compared case-folded, so "DATA1/STORE.DAT" after "data1/store.dat" is refused
        // as a second copy of the same file.
        if (folded.contains(name.toCaseFolded()))
            notBackup(path,
                      QCoreApplication::translate("Backup", "it holds %1 twice, or twice in different case").arg(name));
        folded.insert(name.toCaseFolded());
        // Every member must state a size, since the limit is checked on stated sizes before a byte
        // is unpacked.
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
            notBackup(path, QCoreApplication::translate("Backup", "the size of %1 is not stated").arg(name));
        const qint64 size = archive_entry_size(entry);
        // Written as size > limit - total so that the sum cannot overflow; with limit 100 and
        // total 80, a member of 30 is refused since 30 > 20.
        if (size > limit - total)
            notBackup(path,
                      QCoreApplication::translate(
                          "Backup", "it would unpack to more than %1 bytes, four times the diary plus 1 GiB")
                          .arg(limit));
        total += size;
        const Member member{name, size};
        members.append(member);
        // onMember runs before the member's data, so the caller can open the member's target file
        // before onData delivers bytes.
        if (onMember)
            onMember(member);
        // Without onData the data is skipped, leaving only the header checks; checkArchive passes
        // a no-op onData so that data is read and counted.
        if (!onData) {
            if (archive_read_data_skip(a) != ARCHIVE_OK)
                throw damaged();
            continue;
        }
        qint64 unpacked = 0;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n < 0)
                throw damaged();
            if (n == 0)
                break;
            unpacked += n;
            // Counted as the data comes, so a member is stopped at the first block that goes past
            // its stated size, before all of it is read.
            if (unpacked > size)
                notBackup(path, QCoreApplication::translate("Backup", "%1 holds more than it states").arg(name));
            onData(buffer, size_t(n));
        }
        if (unpacked != size)
            notBackup(path, QCoreApplication::translate("Backup", "%1 holds less than it states").arg(name));
    }
    return members;
}

// What a restore requires of the whole: calstore.dat, and month files unless
// the diary has none now either (an archive of settings alone would drop
// every month).
void checkWhole(const QList<Member> &members, const QString &path, bool requireMonths)
{
    // Whether any member's name passes test.
    const auto has = [&members](const std::function<bool(const QString &)> &test) {
        return std::any_of(members.begin(), members.end(), [&test](const Member &m) { return test(m.name); });
    };
    if (!has([](const QString &n) { return n == QLatin1String("calstore.dat"); }))
        notBackup(path, QCoreApplication::translate("Backup", "calstore.dat is missing"));
    if (requireMonths && !has([](const QString &n) {
            // The month test looks at the part after "DATA1/", so only month files directly in
            // DATA1 count.
            return n.startsWith(QLatin1String("DATA1/")) && monthOf(n.section(QLatin1Char('/'), 1)).has_value();
        }))
        notBackup(path, QCoreApplication::translate("Backup", "it holds no month files, and the diary has some"));
}

// The names of the diary's month files now.
QStringList presentMonths(const QString &appDir)
{
    QStringList months;
    const QDir data(appDir + QLatin1String(kDataDir));
    // Links are left out of the listing; only names that read as month files count.
    for (const QString &name : data.entryList(QDir::Files | QDir::NoSymLinks)) {
        if (monthOf(name))
            months.append(name);
    }
    return months;
}

// The time and sequence number in an archive's name, or nothing for a file
// that is not a backup.
std::optional<std::pair<QDateTime, int>> parseName(const QString &fileName)
{
    // A backup's name: dayvane-, the stamp, an optional sequence number, .zip. A name without a
    // number counts as 1, so "dayvane-<stamp>.zip" sorts below "dayvane-<stamp>-2.zip" of the same
    // second; a stamp that is no valid time gives nothing.
    static const QRegularExpression pattern(QStringLiteral("^dayvane-(\\d{8}-\\d{6})(?:-(\\d+))?\\.zip$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const QDateTime made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!made.isValid())
        return std::nullopt;
    return std::make_pair(made, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt());
}

// The backups in folder, newest first.
QStringList backupsIn(const QString &folder)
{
    struct Found {
        QString path;
        std::pair<QDateTime, int> order;
    };
    QList<Found> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("dayvane-*.zip")}, QDir::Files | QDir::NoSymLinks)) {
        if (const auto order = parseName(name))
            found.append({dir.filePath(name), *order});
    }
    // Descending by time, then by sequence number: the newest first, and within one second the
    // highest number first.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.order > b.order; });
    QStringList paths;
    for (const Found &f : found)
        paths.append(f.path);
    return paths;
}

// The backup folder, opened: the diary's own "Backup/" below the diary
// without following a link and made 0700; a folder of the user's choice as
// named (made 0700 when missing).
WorkDir::Fd openBackupFolder(const QString &appDir, const QString &folder)
{
    // The default folder, compared as text with the absolute folder, is made or opened as Backup
    // inside the diary folder through its descriptor.
    if (folder == defaultFolder(appDir)) {
        const WorkDir::Fd app = WorkDir::openFolder(appDir);
        return WorkDir::makeChild(app.get(), kDefaultFolderName, appDir);
    }
    // A chosen folder that already exists keeps its permissions; only one made here is set to
    // owner-only access.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            throw EFileError(
                QCoreApplication::translate("Backup", "The backup folder %1 cannot be created.").arg(shown(folder)));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return WorkDir::openFolder(folder);
}

// Removes the temporary files that killed backups left in the folder: our
// name pattern, regular files of this user, and not held by a backup that
// still runs (a running backup holds a lock on its temporary file).
void removeStaleParts(int folderFd)
{
    // The hidden .part name that make gives its temporary file.
    static const QRegularExpression pattern(QStringLiteral("^\\.dayvane-\\d{8}-\\d{6}(-\\d+)?\\.zip\\.part$"));
    for (const QByteArray &name : namesIn(folderFd, QString())) {
        if (!pattern.match(QFile::decodeName(name)).hasMatch())
            continue;
        // Opened without following a link and without waiting on a FIFO; a name that no longer
        // opens is passed over.
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const WorkDir::Fd part(fd);
        struct stat st { };
        // Removed only when it is a regular file of this effective user and a non-blocking
        // exclusive lock succeeds; a backup still running holds that lock, so its file stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, name.constData(), 0);
    }
}

void renameAt(int folderFd, const QByteArray &from, const QByteArray &to, const QString &shownTo)
{
    if (::renameat(folderFd, from.constData(), folderFd, to.constData()) != 0)
        WorkDir::fail(QCoreApplication::translate("Backup", "The file cannot be replaced:"), shownTo, errno);
}

} // namespace

QString defaultFolder(const QString &appDir)
{
    // For appDir "/d/diary" this is "/d/diary/Backup/".
    return absoluteFolder(appDir) + QLatin1String(kDefaultFolderName) + QLatin1Char('/');
}

QString folderOf(const QString &appDir)
{
    // A settings file that cannot be read must not stop a backup: that is
    // when one is needed most.
    QString chosen;
    try {
        SettingsFile settings(withSlash(appDir));
        chosen = settings.readText(SettingsKeys::BackupDir);
    } catch (const DayvaneError &) { }
    // An empty stored folder means the default, worked out from appDir at every call.
    return chosen.isEmpty() ? defaultFolder(appDir) : withSlash(chosen);
}

void setFolder(const QString &appDir, const QString &folder)
{
    // The default is stored as an empty value, so folderOf keeps finding Backup/ inside the diary
    // folder even after the diary folder moves.
    const bool isDefault =
        folder.isEmpty() || withSlash(QDir::cleanPath(folder)) == withSlash(QDir::cleanPath(defaultFolder(appDir)));
    SettingsFile settings(withSlash(appDir));
    settings.write(SettingsKeys::BackupDir, isDefault ? QByteArray() : withSlash(folder).toUtf8());
}

QString make(const QString &appDir0, const QString &folder0, int keep, const Progress &progress, QStringList *skipped,
             const QString &keepAlso)
{
    const QString appDir = absoluteFolder(appDir0);
    const QString folder = absoluteFolder(folder0);
    const WorkDir::Fd app = WorkDir::openFolder(appDir);
    // The file list comes first, so a folder without calstore.dat is refused before the backup
    // folder is made or opened.
    const QStringList files = backedUpFiles(app.get(), appDir, skipped);
    const WorkDir::Fd out = openBackupFolder(appDir, folder);
    // Temporary files left by killed backups are cleared before this one's is made.
    removeStaleParts(out.get());

    // The name of the moment; a second backup within the same second gets a
    // sequence number.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("dayvane-%1.zip").arg(stamp);
    struct stat st { };
    // The first free name: when dayvane-<stamp>.zip exists, dayvane-<stamp>-2.zip is tried, then
    // -3, and so on.
    for (int n = 2; ::fstatat(out.get(), local(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++n)
        name = QStringLiteral("dayvane-%1-%2.zip").arg(stamp).arg(n);
    const QString target = folder + name;
    // The hidden ".<name>.part" name matches removeStaleParts's pattern, so a killed backup's file
    // is removed by a later one.
    const QByteArray temporaryName = local(QStringLiteral(".") + name + QStringLiteral(".part"));
    const QString temporary = folder + QFile::decodeName(temporaryName);

    // Each file is counted twice, once written and once read back. Files skipped while writing do
    // not advance the count, and the read-back starts at files.size().
    const int total = int(files.size()) * 2;
    QHash<QString, Digest> written;
    try {
        const WorkDir::Fd part = WorkDir::createFile(out.get(), temporaryName, folder);
        // Held while the backup runs: a later backup removes only the
        // temporary files nobody holds.
        ::flock(part.get(), LOCK_EX | LOCK_NB);
        {
            ArchiveWriter writer;
            archive_write_set_format_zip(writer.a);
            // Names are stored as UTF-8, which is how readArchive and walkArchive read them back.
            archive_write_set_options(writer.a, "zip:hdrcharset=UTF-8");
            if (archive_write_open_fd(writer.a, part.get()) != ARCHIVE_OK)
                throw EFileError(QCoreApplication::translate("Backup", "The backup %1 cannot be created: %2")
                                     .arg(shown(temporary), writer.error()));
            int done = 0;
            for (const QString &member : files) {
                const std::optional<QByteArray> data = readDiaryFile(app.get(), appDir, member, skipped);
                if (!data)
                    continue;
                archive_entry *entry = archive_entry_new();
                archive_entry_set_pathname_utf8(entry, member.toUtf8().constData());
                archive_entry_set_filetype(entry, AE_IFREG);
                // Every member is stored as a regular file with owner-only permissions and the
                // time of the backup, not the file's own time.
                archive_entry_set_perm(entry, 0600);
                archive_entry_set_size(entry, data->size());
                archive_entry_set_mtime(entry, Clock::now().toSecsSinceEpoch(), 0);
                const int header = archive_write_header(writer.a, entry);
                archive_entry_free(entry);
                // archive_write_data must take every byte; an empty file writes its header only.
                if (header != ARCHIVE_OK
                    || (data->size() > 0
                        && archive_write_data(writer.a, data->constData(), size_t(data->size())) != data->size()))
                    throw EFileError(QCoreApplication::translate("Backup", "The backup %1 cannot be written: %2")
                                         .arg(shown(temporary), writer.error()));
                // The digest of the bytes actually written, which the read-back compares against.
                written.insert(member, digestOf(*data));
                if (progress)
                    progress(++done, total);
            }
            // Closing writes the zip's central directory; a failure there leaves an archive that
            // does not read.
            if (archive_write_close(writer.a) != ARCHIVE_OK)
                throw EFileError(QCoreApplication::translate("Backup", "The backup %1 cannot be written: %2")
                                     .arg(shown(temporary), writer.error()));
        }
        // Flushed to disk before the read-back, so the check reads what is stored in the file.
        WorkDir::sync(part.get(), temporary);

        // Read back: every member present once, with the bytes that were read
        // from its file.
        int done = int(files.size());
        QHash<QString, Digest> found;
        readArchive(part.get(), temporary, [&](const QString &member, const QByteArray &data) {
            // A member read twice, one never written, or one whose bytes differ from what was
            // written fails the backup.
            if (found.contains(member) || !written.contains(member) || written.value(member) != digestOf(data))
                throw EInvalidOperation(
                    QCoreApplication::translate("Backup", "The backup %1 does not read back as written (%2).")
                        .arg(shown(temporary), member));
            found.insert(member, digestOf(data));
            if (progress)
                progress(++done, total);
        });
        // A member that was written but did not read back is caught by the counts differing.
        if (found.size() != written.size())
            throw EInvalidOperation(
                QCoreApplication::translate("Backup", "The backup %1 does not read back as written.")
                    .arg(shown(temporary)));
        // Only a verified archive gets its final name; syncing the folder makes the rename last.
        renameAt(out.get(), temporaryName, local(name), target);
        WorkDir::sync(out.get(), folder);
    } catch (...) {
        ::unlinkat(out.get(), temporaryName.constData(), 0);
        // Any failure removes the temporary file; its lock goes when its descriptor closes.
        throw;
    }

    // Only now that the new one is in place do the oldest go; never the
    // archive a restore is reading, and never anything but a regular file.
    struct stat spared { };
    // The archive to spare is known by device and inode, with links followed, since it may sit in
    // this folder under any name.
    const bool spare = !keepAlso.isEmpty() && ::stat(local(keepAlso).constData(), &spared) == 0;
    const QStringList all = backupsIn(folder);
    // The newest max(keep, 1) archives stay; with keep 3 and five archives the two oldest go. A
    // keep of 0 still keeps one.
    for (qsizetype i = std::max(keep, 1); i < all.size(); ++i) {
        const QByteArray old = local(QFileInfo(all.at(i)).fileName());
        // A name that is no longer a regular file, a link included, is passed over.
        if (::fstatat(out.get(), old.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (spare && st.st_dev == spared.st_dev && st.st_ino == spared.st_ino)
            continue;
        ::unlinkat(out.get(), old.constData(), 0);
    }
    return target;
}

QDateTime lastMade(const QString &folder)
{
    const QStringList archives = backupsIn(withSlash(folder));
    if (archives.isEmpty())
        return {};
    // backupsIn lists only names that parseName reads, so the first one has a time.
    return parseName(QFileInfo(archives.constFirst()).fileName())->first;
}

QList<Archive> list(const QString &folder)
{
    QList<Archive> archives;
    for (const QString &path : backupsIn(absoluteFolder(folder))) {
        Archive archive;
        archive.path = path;
        archive.made = parseName(QFileInfo(path).fileName())->first;
        try {
            const WorkDir::Fd fd = openArchiveFile(path);
            // Headers only: each regular member counts one entry, and its data is skipped.
            readArchive(
                fd.get(), path, [&archive](const QString &, const QByteArray &) { ++archive.entries; }, false);
        } catch (const DayvaneError &) {
            // An archive that cannot be opened or read to its end is listed with -1 entries.
            archive.entries = -1;
        }
        archives.append(archive);
    }
    return archives;
}

qint64 restoreLimit(const QString &appDir0)
{
    const QString appDir = absoluteFolder(appDir0);
    qint64 size = 0;
    // A diary that cannot be listed adds what was counted so far, or 0, to the allowance.
    try {
        const WorkDir::Fd app = WorkDir::openFolder(appDir);
        for (const QString &name : backedUpFiles(app.get(), appDir, nullptr))
            size += QFileInfo(appDir + name).size();
    } catch (const DayvaneError &) { }
    // Four times the present backed-up size plus the allowance; a diary of 10 MB allows 40 MB plus
    // kRestoreAllowance.
    return 4 * size + kRestoreAllowance;
}

int checkArchive(const QByteArray &zip, qint64 limit, bool requireMonths)
{
    ArchiveReader reader;
    const QString path = QStringLiteral("(memory)");
    if (archive_read_open_memory(reader.a, zip.constData(), size_t(zip.size())) != ARCHIVE_OK)
        throw EInvalidOperation(
            QCoreApplication::translate("Backup", "The backup %1 cannot be read: %2").arg(path, reader.error()));
    // The no-op data function makes every member's data be read and held to its stated size.
    const QList<Member> members = walkArchive(reader.a, path, limit, {}, [](const char *, size_t) {});
    checkWhole(members, path, requireMonths);
    return int(members.size());
}

void restore(const QString &appDir0, const QString &archive0, const QString &backupFolder, int keep,
             const Progress &progress)
{
    const QString appDir = absoluteFolder(appDir0);
    const QString archive = QFileInfo(archive0).absoluteFilePath();
    // A journal left by an earlier restore is handled first, so the limit and the months below are
    // taken from the diary as it then stands.
    RestoreJournal::recover(appDir);
    const qint64 limit = restoreLimit(appDir);
    // Month files are required of the archive only when the diary has some now.
    const bool requireMonths = !presentMonths(appDir).isEmpty();

    // The headers first: a member that is not ours, or sizes beyond the
    // limit, stop the restore before a byte is unpacked.
    const WorkDir::Fd source = openArchiveFile(archive);
    QList<Member> members;
    {
        ArchiveReader reader;
        openReader(reader, source.get(), archive);
        // The first pass reads headers only, so a bad member or an oversized whole stops the
        // restore before anything is written.
        members = walkArchive(reader.a, archive, limit, {}, {});
        checkWhole(members, archive, requireMonths);
    }

    // Unpacked whole beside the diary before anything of it changes; a
    // damaged archive stops here with the diary untouched.
    const WorkDir::Fd app = WorkDir::openFolder(appDir);
    QStringList names;
    try {
        const WorkDir::Fd stage = RestoreJournal::makeStage(app.get(), appDir);
        WorkDir::Fd file;
        QString current;
        // Each member's file is flushed to disk and closed before the next member's is made, and
        // once more after the last member.
        auto finishFile = [&] {
            if (file.valid()) {
                WorkDir::sync(file.get(), current);
                file = WorkDir::Fd();
            }
        };
        ArchiveReader reader;
        openReader(reader, source.get(), archive);
        // The second pass repeats every header check while unpacking into the stage, since the
        // archive is read again from its start.
        const QList<Member> again = walkArchive(
            reader.a, archive, limit,
            [&](const Member &member) {
                finishFile();
                QByteArray leaf;
                const WorkDir::Fd folder = RestoreJournal::stageFolderFor(stage.get(), appDir, member.name, leaf);
                current = appDir + QLatin1String(RestoreJournal::kStageName) + QLatin1Char('/') + member.name;
                file = WorkDir::createFile(folder.get(), leaf, QFileInfo(current).absolutePath());
                names.append(member.name);
                if (progress)
                    progress(int(names.size()), 0);
            },
            [&](const char *data, size_t size) {
                WorkDir::writeAll(file.get(), QByteArray::fromRawData(data, qsizetype(size)), current);
            });
        finishFile();
        // Both passes must see the same number of members, or the archive changed between them.
        if (again.size() != members.size())
            notBackup(archive, QCoreApplication::translate("Backup", "it changed while it was read"));
        checkWhole(again, archive, requireMonths);
        WorkDir::sync(stage.get(), appDir + QLatin1String(RestoreJournal::kStageName));

        // The settings must read as a record file: a garbage calstore.dat
        // would lock the user out. (A new diary's may still be empty.)
        const QString settings = appDir + QLatin1String(RestoreJournal::kStageName) + QStringLiteral("/calstore.dat");
        bool sound = true;
        {
            try {
                TDataFile check(settings, TDataFile::OpenMode::ExistingOnly);
                sound = check.Check() == TDataFile::State::Sound;
            } catch (const DayvaneError &) {
                sound = false;
            }
        }
        // A calstore.dat that is empty, does not open or is not sound stops the restore with the
        // diary untouched.
        if (!sound)
            notBackup(archive, QCoreApplication::translate("Backup", "its calstore.dat is not a settings file"));
    } catch (...) {
        RestoreJournal::discard(appDir);
        throw;
    }

    try {
        // The present diary is backed up before anything of it is replaced; keepAlso spares the
        // archive being restored, which may sit in that folder and be among the oldest.
        make(appDir, backupFolder, keep, {}, nullptr, archive);
    } catch (...) {
        RestoreJournal::discard(appDir);
        throw;
    }

    // The diary's files in DATA1 that the archive lacks go; pictures stay.
    QStringList drops;
    try {
        const WorkDir::Fd data = WorkDir::openChild(app.get(), kDataDir, appDir);
        if (data.valid()) {
            for (const QByteArray &name : namesIn(data.get(), appDir + QLatin1String(kDataDir))) {
                const QString member = QLatin1String(kDataDir) + QLatin1Char('/') + QFile::decodeName(name);
                struct stat st { };
                const bool folder =
                    ::fstatat(data.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                // Hidden names and folders stay; every other name in DATA1 not among the archive's
                // members is dropped. Names are compared with case.
                if (!name.startsWith('.') && !folder && !names.contains(member))
                    drops.append(member);
            }
        }
        const WorkDir::Fd stage = WorkDir::openChild(app.get(), RestoreJournal::kStageName, appDir);
        // The stage is opened again and must still be valid and private before the journal is
        // written into it.
        if (!stage.valid() || !WorkDir::isPrivate(stage.get()))
            throw EFileError(QCoreApplication::translate(
                "Backup", "The unpacked backup was changed by another program; nothing was changed."));
        RestoreJournal::write(stage.get(), appDir, names, drops);
    } catch (...) {
        RestoreJournal::discard(appDir);
        throw;
    }
    // From here the journal is on disk, so an interrupted apply is taken up by recover at the next
    // restore.
    RestoreJournal::apply(appDir, progress);
}

namespace {

void noteSettings(TDataFile &file, Side &side)
{
    // Whether the settings hold the diary's lock and whether they hold a password.
    side.sealed = DiaryPassword::holdsLock(file);
    side.hasPassword = DiaryPassword::holdsPassword(file);
}

void noteMember(Side &side, const QString &name, qint64 size)
{
    // Every member's size counts toward bytes; only the folder decides what else it counts as.
    side.bytes += size;
    if (name.startsWith(QLatin1String("Images/"))) {
        ++side.pictures;
    } else if (name.startsWith(QLatin1String("DATA1/"))) {
        const QString file = name.section(QLatin1Char('/'), 1);
        // Month files count and widen the range of months: the earliest seen becomes first, the
        // latest last.
        if (const auto month = monthOf(file)) {
            ++side.months;
            if (!side.first.isValid() || *month < side.first)
                side.first = *month;
            if (!side.last.isValid() || *month > side.last)
                side.last = *month;
        } else if (isStoreName(file)) {
            side.store = true;
        }
    }
}

} // namespace

Summary summarize(const QString &appDir0, const QString &archive0)
{
    const QString appDir = absoluteFolder(appDir0);
    const QString archive = QFileInfo(archive0).absoluteFilePath();
    Summary summary;
    const qint64 limit = restoreLimit(appDir);
    const QStringList monthsNow = presentMonths(appDir);

    // The archive, checked as a restore checks it; its settings are read
    // from a private copy.
    const WorkDir::Fd source = openArchiveFile(archive);
    QByteArray settings;
    bool inSettings = false;
    QSet<QString> archiveMonths;
    {
        ArchiveReader reader;
        openReader(reader, source.get(), archive);
        const QList<Member> members = walkArchive(
            reader.a, archive, limit,
            [&](const Member &m) {
                // Set for each member, so that only calstore.dat's bytes are gathered by the data
                // function.
                inSettings = m.name == QLatin1String("calstore.dat");
                noteMember(summary.archive, m.name, m.size);
                if (m.name.startsWith(QLatin1String("DATA1/")))
                    archiveMonths.insert(m.name.section(QLatin1Char('/'), 1).toUpper());
            },
            [&](const char *data, size_t size) {
                if (inSettings)
                    settings.append(data, qsizetype(size));
            });
        // Month files are required only when the diary has some now, as in a restore.
        checkWhole(members, archive, !monthsNow.isEmpty());
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw EFileError(
            QCoreApplication::translate("Backup", "No temporary folder can be made: %1").arg(scratch.errorString()));
    // The copy of the settings lies in a folder only this user can open.
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copy = scratch.filePath(QStringLiteral("calstore.dat"));
    {
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
            throw EFileError(
                QCoreApplication::translate("Backup", "%1 cannot be written: %2").arg(shown(copy), file.errorString()));
    }
    QByteArray archiveMark;
    try {
        TDataFile file(copy, TDataFile::OpenMode::ExistingOnly);
        if (file.Check() != TDataFile::State::Sound)
            notBackup(archive, QCoreApplication::translate("Backup", "its calstore.dat is not a settings file"));
        noteSettings(file, summary.archive);
        archiveMark = DiaryPassword::storedForm(file);
    } catch (const EInvalidOperation &) {
        throw;
    } catch (const DayvaneError &) {
        notBackup(archive, QCoreApplication::translate("Backup", "its calstore.dat is not a settings file"));
    }

    // The diary now.
    try {
        const WorkDir::Fd app = WorkDir::openFolder(appDir);
        for (const QString &name : backedUpFiles(app.get(), appDir, nullptr))
            noteMember(summary.present, name, QFileInfo(appDir + name).size());
        TDataFile file(SettingsFile::path(appDir), TDataFile::OpenMode::ExistingOnly);
        noteSettings(file, summary.present);
        // The password counts as changing when the stored forms differ, and also when the diary or
        // its settings cannot be read at all.
        summary.passwordChanges = DiaryPassword::storedForm(file) != archiveMark;
    } catch (const DayvaneError &) {
        summary.passwordChanges = true;
    }
    // Present month files the archive lacks, compared without case; these are the months a restore
    // would remove.
    for (const QString &month : monthsNow) {
        if (!archiveMonths.contains(month.toUpper()))
            summary.lost.append(month);
    }
    return summary;
}

QString describe(const Summary &summary)
{
    // One side as text: months and their range, the store, pictures, then sealed, or else with or
    // without a password.
    const auto side = [](const Side &s) {
        const QString months = s.months == 0
            ? QCoreApplication::translate("Backup", "no months")
            : QCoreApplication::translate("Backup", "month files: %1, %2 to %3")
                  .arg(s.months)
                  .arg(s.first.toString(QStringLiteral("MM/yyyy")), s.last.toString(QStringLiteral("MM/yyyy")));
        QString text = months;
        text += QStringLiteral("; ")
            + (s.store ? QCoreApplication::translate("Backup", "organizer and notes")
                       : QCoreApplication::translate("Backup", "no organizer or notes"));
        text += QStringLiteral("; ") + QCoreApplication::translate("Backup", "pictures: %1").arg(s.pictures);
        text += QStringLiteral("; ")
            + (s.sealed            ? QCoreApplication::translate("Backup", "sealed")
                   : s.hasPassword ? QCoreApplication::translate("Backup", "with a password")
                                   : QCoreApplication::translate("Backup", "without a password"));
        return text;
    };
    QStringList lines;
    lines.append(QCoreApplication::translate("Backup", "The backup holds: %1.").arg(side(summary.archive)));
    lines.append(QCoreApplication::translate("Backup", "The diary holds now: %1.").arg(side(summary.present)));
    if (!summary.lost.isEmpty())
        lines.append(QCoreApplication::translate(
                         "Backup", "Months of the diary that the backup lacks, removed by the restore: %1")
                         .arg(summary.lost.join(QStringLiteral(", "))));
    // Unsealing is named rather than a password change, since it says more.
    if (summary.unseals())
        lines.append(QCoreApplication::translate(
            "Backup",
            "The diary is sealed and the backup is not: restoring it UNSEALS the diary, and the "
            "backup's password opens it."));
    else if (summary.passwordChanges)
        lines.append(QCoreApplication::translate(
            "Backup",
            "The backup has another password than the diary now: after the restore, the backup's "
            "password opens the diary."));
    return lines.join(QLatin1Char('\n'));
}

QByteArray passwordMark(const QString &appDir)
{
    SettingsFile settings(withSlash(appDir));
    return DiaryPassword::storedForm(settings.file());
}

bool recoverRestore(const QString &appDir)
{
    // True when recover found an interrupted restore and dealt with it.
    return RestoreJournal::recover(absoluteFolder(appDir)) != RestoreJournal::Recovered::Nothing;
}

} // namespace Backup
