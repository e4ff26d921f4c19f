#include "backup/Backup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <optional>
#include <unistd.h>

#include "app/core/Settings.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "recordstore/DiskSync.h"

namespace Backup {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Backup", text);
}

constexpr char kStageName[] = ".restore/";
constexpr char kJournalName[] = "JOURNAL";
constexpr char kJournalHeader[] = "dayvane restore 1";
constexpr char kDataDir[] = "DATA1";
constexpr char kImagesDir[] = "Images";

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString stageOf(const QString &appDir)
{
    return withSlash(appDir) + QLatin1String(kStageName);
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// Forces the file (or folder, when path names one) and its folder to disk.
void syncPath(const QString &path)
{
    const QFileInfo info(path);
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC);
    const int error = DiskSync::syncFileAndFolder(fd, local(info.absolutePath()));
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        throw EFileError(tr("%1 cannot be written to the disk: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

// The files a backup holds, as names relative to appDir with '/', in a fixed
// order: calstore.dat, then DATA1 and Images, each sorted. Hidden files are
// left out: they are the temporary files of writers, never part of a diary.
QStringList diaryFiles(const QString &appDir, const QStringList &folders)
{
    QStringList files;
    const QDir root(appDir);
    for (const QString &folder : folders) {
        QStringList inFolder;
        QDirIterator it(appDir + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            inFolder.append(root.relativeFilePath(it.next()));
        inFolder.sort();
        files += inFolder;
    }
    return files;
}

QStringList backedUpFiles(const QString &appDir)
{
    QStringList files;
    if (QFileInfo(appDir + QStringLiteral("calstore.dat")).isFile())
        files.append(QStringLiteral("calstore.dat"));
    files += diaryFiles(appDir, {QLatin1String(kDataDir), QLatin1String(kImagesDir)});
    return files;
}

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
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
    ~Utf8Locale()
    {
        if (utf8) {
            uselocale(previous);
            freelocale(utf8);
        }
    }
    Utf8Locale() = default;
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;
};

struct ArchiveReader {
    Utf8Locale locale;
    archive *a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
    QString error() const { return QString::fromLocal8Bit(archive_error_string(a)); }
};

struct ArchiveWriter {
    Utf8Locale locale;
    archive *a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
    QString error() const { return QString::fromLocal8Bit(archive_error_string(a)); }
};

// Reads every member of the zip at path, giving each file's name and bytes to
// onFile. Raises EInvalidOperation when the archive cannot be read to its end
// (damaged, cut short, a checksum that does not match).
void readArchive(const QString &path, const std::function<void(const QString &name, const QByteArray &data)> &onFile,
                 bool withData = true)
{
    auto damaged = [&path](const QString &why) {
        return EInvalidOperation(tr("The backup %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (!QFileInfo(path).isFile())
        throw EFileError(tr("No such backup: %1").arg(QDir::toNativeSeparators(path)));
    ArchiveReader reader;
    archive_read_support_format_zip(reader.a);
    if (archive_read_open_filename(reader.a, local(path).constData(), 64 * 1024) != ARCHIVE_OK)
        throw damaged(reader.error());
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            throw damaged(reader.error());
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
        if (archive_entry_filetype(entry) != AE_IFREG) {
            archive_read_data_skip(reader.a);
            continue;
        }
        QByteArray data;
        if (withData) {
            char buffer[64 * 1024];
            for (;;) {
                const la_ssize_t n = archive_read_data(reader.a, buffer, sizeof buffer);
                if (n < 0)
                    throw damaged(reader.error());
                if (n == 0)
                    break;
                data.append(buffer, n);
            }
        } else if (archive_read_data_skip(reader.a) != ARCHIVE_OK) {
            throw damaged(reader.error());
        }
        onFile(name, data);
    }
}

// The time and sequence number in an archive's name, or nothing for a file
// that is not a backup.
std::optional<std::pair<QDateTime, int>> parseName(const QString &fileName)
{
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
    for (const QString &name : dir.entryList({QStringLiteral("dayvane-*.zip")}, QDir::Files)) {
        if (const auto order = parseName(name))
            found.append({dir.filePath(name), *order});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.order > b.order; });
    QStringList paths;
    for (const Found &f : found)
        paths.append(f.path);
    return paths;
}

// A name of an archive member that a restore may write: calstore.dat or a
// file below DATA1/ or Images/, without "." or ".." steps.
bool isDiaryMember(const QString &name)
{
    if (name == QLatin1String("calstore.dat"))
        return true;
    const QStringList steps = name.split(QLatin1Char('/'));
    if (steps.size() < 2 || (steps.first() != QLatin1String(kDataDir) && steps.first() != QLatin1String(kImagesDir)))
        return false;
    return std::none_of(steps.begin(), steps.end(), [](const QString &s) {
        return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('\\'));
    });
}

void renameOrThrow(const QString &from, const QString &to)
{
    if (std::rename(local(from).constData(), local(to).constData()) != 0) {
        const int error = errno;
        throw EFileError(tr("%1 cannot be replaced: %2")
                             .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(error))));
    }
}

// Carries out the journal of an interrupted or running restore: every staged
// file moved over its place, every dropped file removed, then the stage
// thrown away. Each step may already have been done.
void applyJournal(const QString &appDir, const Progress &progress)
{
    const QString stage = stageOf(appDir);
    QFile journal(stage + QLatin1String(kJournalName));
    if (!journal.open(QIODevice::ReadOnly))
        throw EFileError(tr("%1 cannot be read.").arg(QDir::toNativeSeparators(journal.fileName())));
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    if (lines.isEmpty() || lines.first() != kJournalHeader)
        throw EInvalidOperation(tr("%1 is not a restore journal.").arg(QDir::toNativeSeparators(journal.fileName())));
    const int total = int(lines.size());
    int done = 0;
    QStringList touchedFolders;
    for (const QByteArray &line : lines) {
        ++done;
        if (line.startsWith("put ") || line.startsWith("drop ")) {
            // Both kinds name a diary member; anything else would point
            // outside the diary.
            const QString member = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
            if (!isDiaryMember(member))
                throw EInvalidOperation(tr("%1 is not a restore journal.").arg(QDir::toNativeSeparators(journal.fileName())));
            const QString target = appDir + member;
            if (line.startsWith("put ")) {
                const QString staged = stage + member;
                if (QFileInfo::exists(staged)) {
                    QDir().mkpath(QFileInfo(target).absolutePath());
                    renameOrThrow(staged, target);
                    touchedFolders.append(QFileInfo(target).absolutePath());
                }
            } else if (QFileInfo::exists(target) && !QFile::remove(target)) {
                throw EFileError(tr("%1 cannot be removed.").arg(QDir::toNativeSeparators(target)));
            }
        }
        if (progress)
            progress(done, total);
    }
    touchedFolders.removeDuplicates();
    for (const QString &folder : touchedFolders)
        syncPath(folder);
    // The journal goes first: a stage without it is only thrown away.
    QFile::remove(journal.fileName());
    syncPath(stage);
    QDir(stage).removeRecursively();
}

} // namespace

QString defaultFolder(const QString &appDir)
{
    return withSlash(appDir) + QStringLiteral("Backup/");
}

QString folderOf(const QString &appDir)
{
    // A settings file that cannot be read must not stop a backup: that is
    // when one is needed most.
    QString chosen;
    try {
        SettingsFile settings(withSlash(appDir));
        chosen = settings.readText(SettingsKeys::BackupDir);
    } catch (const DayvaneError &) {
    }
    return chosen.isEmpty() ? defaultFolder(appDir) : withSlash(chosen);
}

void setFolder(const QString &appDir, const QString &folder)
{
    const bool isDefault = folder.isEmpty() || withSlash(QDir::cleanPath(folder)) == withSlash(QDir::cleanPath(defaultFolder(appDir)));
    SettingsFile settings(withSlash(appDir));
    settings.write(SettingsKeys::BackupDir, isDefault ? QByteArray() : withSlash(folder).toUtf8());
}

QString make(const QString &appDir0, const QString &folder0, int keep, const Progress &progress)
{
    const QString appDir = withSlash(appDir0);
    const QString folder = withSlash(folder0);
    if (!QFileInfo(appDir + QStringLiteral("calstore.dat")).isFile())
        throw EFileError(tr("%1 holds no diary (calstore.dat is missing).").arg(QDir::toNativeSeparators(appDir)));
    if (!QDir().mkpath(folder))
        throw EFileError(tr("The backup folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));

    // The name of the moment; a second backup within the same second gets a
    // sequence number.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = folder + QStringLiteral("dayvane-%1.zip").arg(stamp);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QStringLiteral("dayvane-%1-%2.zip").arg(stamp).arg(n);
    const QString temporary = folder + QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".part");

    const QStringList files = backedUpFiles(appDir);
    const int total = int(files.size()) * 2;
    QHash<QString, Digest> written;
    try {
        {
            ArchiveWriter writer;
            archive_write_set_format_zip(writer.a);
            archive_write_set_options(writer.a, "zip:hdrcharset=UTF-8");
            if (archive_write_open_filename(writer.a, local(temporary).constData()) != ARCHIVE_OK)
                throw EFileError(tr("The backup %1 cannot be created: %2").arg(QDir::toNativeSeparators(temporary), writer.error()));
            int done = 0;
            for (const QString &name : files) {
                QFile file(appDir + name);
                if (!file.open(QIODevice::ReadOnly))
                    throw EFileError(tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
                const QByteArray data = file.readAll();
                if (file.error() != QFileDevice::NoError)
                    throw EFileError(tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
                archive_entry *entry = archive_entry_new();
                archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0600);
                archive_entry_set_size(entry, data.size());
                archive_entry_set_mtime(entry, QFileInfo(file).lastModified().toSecsSinceEpoch(), 0);
                const int header = archive_write_header(writer.a, entry);
                archive_entry_free(entry);
                if (header != ARCHIVE_OK
                    || (data.size() > 0 && archive_write_data(writer.a, data.constData(), size_t(data.size())) != data.size()))
                    throw EFileError(tr("The backup %1 cannot be written: %2").arg(QDir::toNativeSeparators(temporary), writer.error()));
                written.insert(name, digestOf(data));
                if (progress)
                    progress(++done, total);
            }
            if (archive_write_close(writer.a) != ARCHIVE_OK)
                throw EFileError(tr("The backup %1 cannot be written: %2").arg(QDir::toNativeSeparators(temporary), writer.error()));
        }
        syncPath(temporary);

        // Read back: every member present once, with the bytes that were read
        // from its file.
        int done = int(files.size());
        QHash<QString, Digest> found;
        readArchive(temporary, [&](const QString &name, const QByteArray &data) {
            if (found.contains(name) || written.value(name) != digestOf(data) || !written.contains(name))
                throw EInvalidOperation(tr("The backup %1 does not read back as written (%2).")
                                            .arg(QDir::toNativeSeparators(temporary), name));
            found.insert(name, digestOf(data));
            if (progress)
                progress(++done, total);
        });
        if (found.size() != written.size())
            throw EInvalidOperation(tr("The backup %1 does not read back as written.").arg(QDir::toNativeSeparators(temporary)));
        renameOrThrow(temporary, target);
        syncPath(target);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }

    // Only now that the new one is in place do the oldest go.
    const QStringList all = backupsIn(folder);
    for (qsizetype i = std::max(keep, 1); i < all.size(); ++i)
        QFile::remove(all.at(i));
    return target;
}

QDateTime lastMade(const QString &folder)
{
    const QStringList archives = backupsIn(withSlash(folder));
    if (archives.isEmpty())
        return {};
    return parseName(QFileInfo(archives.constFirst()).fileName())->first;
}

QList<Archive> list(const QString &folder)
{
    QList<Archive> archives;
    for (const QString &path : backupsIn(withSlash(folder))) {
        Archive archive;
        archive.path = path;
        archive.made = parseName(QFileInfo(path).fileName())->first;
        try {
            readArchive(path, [&archive](const QString &, const QByteArray &) { ++archive.entries; }, false);
        } catch (const DayvaneError &) {
            archive.entries = -1;
        }
        archives.append(archive);
    }
    return archives;
}

void restore(const QString &appDir0, const QString &archive, const QString &backupFolder, int keep,
             const Progress &progress)
{
    const QString appDir = withSlash(appDir0);
    recoverRestore(appDir);
    const QString stage = stageOf(appDir);
    QDir(stage).removeRecursively();

    // Unpacked whole beside the diary before anything of it changes; a
    // damaged archive stops here with the diary untouched.
    QStringList members;
    try {
        if (!QDir().mkpath(stage))
            throw EFileError(tr("%1 cannot be created.").arg(QDir::toNativeSeparators(stage)));
        readArchive(archive, [&](const QString &name, const QByteArray &data) {
            if (!isDiaryMember(name) || members.contains(name))
                throw EInvalidOperation(tr("%1 is not a Dayvane backup (it holds %2).")
                                            .arg(QDir::toNativeSeparators(archive), name));
            const QString path = stage + name;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
                throw EFileError(tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
            syncPath(path);
            members.append(name);
            if (progress)
                progress(int(members.size()), 0);
        });
        if (!members.contains(QStringLiteral("calstore.dat")))
            throw EInvalidOperation(tr("%1 is not a Dayvane backup (calstore.dat is missing).")
                                        .arg(QDir::toNativeSeparators(archive)));
    } catch (...) {
        QDir(stage).removeRecursively();
        throw;
    }

    try {
        make(appDir, backupFolder, keep);
    } catch (...) {
        QDir(stage).removeRecursively();
        throw;
    }

    // The diary's month files that the archive lacks go; pictures stay.
    QByteArray journal = QByteArray(kJournalHeader) + '\n';
    for (const QString &name : members)
        journal += "put " + name.toUtf8() + '\n';
    for (const QString &name : diaryFiles(appDir, {QLatin1String(kDataDir)})) {
        if (!members.contains(name))
            journal += "drop " + name.toUtf8() + '\n';
    }
    QSaveFile file(stage + QLatin1String(kJournalName));
    if (!file.open(QIODevice::WriteOnly) || file.write(journal) != journal.size() || !file.commit())
        throw EFileError(tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    syncPath(file.fileName());
    applyJournal(appDir, progress);
}

QByteArray passwordMark(const QString &appDir)
{
    SettingsFile settings(withSlash(appDir));
    TDataFile &file = settings.file();
    QByteArray mark = settings.read(SettingsKeys::Handle) + '\n';
    const QString seal = QStringLiteral("Seal");
    QStringList names;
    file.GetValueNames(seal, names);
    for (const QString &name : names) {
        QByteArray value;
        file.ReadStream(seal, name, value);
        mark += name.toUtf8() + '=' + value.toHex() + '\n';
    }
    return mark;
}

bool recoverRestore(const QString &appDir0)
{
    const QString appDir = withSlash(appDir0);
    const QString stage = stageOf(appDir);
    if (!QFileInfo(stage).isDir())
        return false;
    if (QFileInfo(stage + QLatin1String(kJournalName)).isFile())
        applyJournal(appDir, {});
    else
        QDir(stage).removeRecursively();
    return true;
}

} // namespace Backup
