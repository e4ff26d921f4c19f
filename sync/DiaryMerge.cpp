#include "sync/DiaryMerge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "password/DataRekey.h"
#include "password/DiaryPassword.h"
#include "password/StoredNames.h"
#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "platform/LegacyText.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/DiskSync.h"
#include "recordstore/ItemStamp.h"
#include "recordstore/RecordBatch.h"

namespace DiaryMerge {

namespace {

// One mergeable item of a file: its records, read and written as one value.
struct Value {
    bool present = false;
    QByteArray bytes; // a day's or text's RTF, a cell's UTF-8 text
    qint32 icon = 0;  // a day's icon
    qint32 size = 0;  // a day's or text's "Size"
};

struct Item {
    QString stampItem; // the stamp's item name
    QString label;
    bool rich = true;
    std::function<Value(TDataFile &)> read;
    std::function<void(TDataFile &, const Value &)> write;
    std::function<ItemStamp::Content(const Value &)> content;
};

QList<Item> monthItems(int month, int year)
{
    using namespace MonthFiles;
    QList<Item> items;
    for (int day = 1; day <= DiaryDay::daysInMonth(year, month); ++day) {
        const DiaryDay date(year, month, day);
        const QString key = date.dateKey();
        Item item;
        item.stampItem = key;
        item.label = QStringLiteral("%1-%2-%3")
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(day, 2, 10, QLatin1Char('0'));
        item.read = [key](TDataFile &f) {
            Value v;
            v.present = f.ReadStream(QLatin1String(kJournal), key, v.bytes) >= 0;
            if (v.present) {
                v.icon = f.ReadInteger(QLatin1String(kIcon), key, 0);
                v.size = f.ReadInteger(QLatin1String(kSize), key, 0);
            }
            return v;
        };
        item.write = [key](TDataFile &f, const Value &v) {
            if (v.present) {
                for (const char *section : {kJournal, kIcon, kSize})
                    removeEveryCopy(f, QLatin1String(section), key);
                writeDay(f, key, v.bytes, v.icon, v.size);
            } else {
                removeEveryCopy(f, QLatin1String(kJournal), key);
                removeEveryCopy(f, QLatin1String(kSize), key);
            }
        };
        item.content = [](const Value &v) -> ItemStamp::Content {
            return v.present ? encodeDay(v.bytes, v.icon, v.size) : std::nullopt;
        };
        items.append(std::move(item));
    }
    return items;
}

QList<Item> storeItems()
{
    using namespace OrganizerStoreFile;
    QList<Item> items;
    for (const char *ident : {kNotes, kToDo}) {
        const QString name = QLatin1String(ident);
        Item item;
        item.stampItem = name;
        item.label = name == QLatin1String(kNotes) ? QCoreApplication::translate("DiaryMerge", "Notes")
                                                   : QCoreApplication::translate("DiaryMerge", "To-do");
        item.read = [name](TDataFile &f) {
            Value v;
            v.present = f.ReadStream(QLatin1String(kStoreSection), name, v.bytes) >= 0;
            if (v.present)
                v.size = f.ReadInteger(QLatin1String(kSizeSection), name, 0);
            return v;
        };
        item.write = [name](TDataFile &f, const Value &v) {
            if (v.present) {
                f.WriteStream(QLatin1String(kStoreSection), name, v.bytes);
                f.WriteInteger(QLatin1String(kSizeSection), name, v.size);
            } else {
                f.Delete(QLatin1String(kStoreSection), name);
                f.Delete(QLatin1String(kSizeSection), name);
            }
        };
        item.content = [](const Value &v) -> ItemStamp::Content {
            return v.present ? encodeText(v.bytes, v.size) : std::nullopt;
        };
        items.append(std::move(item));
    }
    const QString columns[kColumns] = {QCoreApplication::translate("DiaryMerge", "description"),
                                       QCoreApplication::translate("DiaryMerge", "name"),
                                       QCoreApplication::translate("DiaryMerge", "password")};
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QString ident = cellIdent(column, row);
            Item item;
            item.stampItem = cellItem(column, row);
            item.label =
                QCoreApplication::translate("DiaryMerge", "organizer row %1, %2").arg(row).arg(columns[column]);
            item.rich = false;
            item.read = [ident](TDataFile &f) {
                Value v;
                v.present = f.ValueExists(QLatin1String(kPasswordsSection), ident);
                if (v.present)
                    v.bytes = f.ReadText(QLatin1String(kPasswordsSection), ident).toUtf8();
                return v;
            };
            item.write = [ident](TDataFile &f, const Value &v) {
                if (v.present)
                    f.WriteText(QLatin1String(kPasswordsSection), ident, QString::fromUtf8(v.bytes));
                else
                    f.Delete(QLatin1String(kPasswordsSection), ident);
            };
            item.content = [](const Value &v) -> ItemStamp::Content {
                return v.present ? ItemStamp::Content(v.bytes) : std::nullopt;
            };
            items.append(std::move(item));
        }
    }
    return items;
}

// Why a store cannot be merged, or empty when it reads whole.
QString problemOf(TDataFile &file)
{
    switch (file.Check()) {
    case TDataFile::State::Sound: return {};
    case TDataFile::State::WrongKey:
        return QCoreApplication::translate("DiaryMerge", "\"%1\" does not open with this diary's password.")
            .arg(file.FileName);
    case TDataFile::State::Damaged:
        return QCoreApplication::translate("DiaryMerge", "\"%1\" is damaged (%2).")
            .arg(file.FileName, file.DamageDescription());
    }
    return {};
}

// The both-sided value the user chose, with the history that makes it newer
// than both sides; nullopt when the item is left.
std::optional<Value> resolve(const Item &item, const Value &ours, const Value &theirs, Choice choice,
                             const QString &copyDate, Outcome &outcome)
{
    switch (choice) {
    case Choice::Leave: outcome = Outcome::Unmerged; return std::nullopt;
    case Choice::Ours: outcome = Outcome::ChoseOurs; return ours;
    case Choice::Theirs: outcome = Outcome::ChoseTheirs; return theirs;
    case Choice::Both: break;
    }
    outcome = Outcome::Joined;
    if (!ours.present)
        return theirs; // removed here, changed there: the text is kept
    if (!theirs.present)
        return ours;
    Value joined = ours;
    if (item.rich) {
        joined.bytes = joinEntries(ours.bytes, theirs.bytes, copyDate, &joined.size);
        if (joined.icon < 1)
            joined.icon = theirs.icon;
    } else {
        joined.bytes = ours.bytes + " / " + theirs.bytes;
    }
    return joined;
}

void mergeItems(TDataFile &original, TDataFile &copy, const QList<Item> &items, const Options &options,
                FileResult &result)
{
    const bool write = !options.dryRun;
    std::optional<RecordBatch> batch;
    if (write)
        batch.emplace(original);
    for (const Item &item : items) {
        const Value ours = item.read(original);
        const Value theirs = item.read(copy);
        const ItemStamp::Content oursContent = item.content(ours);
        const ItemStamp::Content theirsContent = item.content(theirs);
        const ItemStamp::History oursHistory = ItemStamp::read(original, item.stampItem, oursContent);
        const ItemStamp::History theirsHistory = ItemStamp::read(copy, item.stampItem, theirsContent);
        switch (ItemStamp::compare(oursHistory, theirsHistory)) {
        case ItemStamp::Relation::Same: break;
        case ItemStamp::Relation::FirstNewer: result.items.append({item.label, Outcome::KeptOurs}); break;
        case ItemStamp::Relation::SecondNewer:
            result.items.append({item.label, Outcome::TookTheirs});
            if (write) {
                item.write(original, theirs);
                ItemStamp::store(original, item.stampItem, theirsHistory);
            }
            break;
        case ItemStamp::Relation::Diverged: {
            Conflict conflict{result.copy, item.label, item.rich, {}, {}};
            if (ours.present)
                conflict.ours = ours.bytes;
            if (theirs.present)
                conflict.theirs = theirs.bytes;
            const Choice choice = options.decide ? options.decide(conflict) : Choice::Leave;
            Outcome outcome = Outcome::Unmerged;
            const std::optional<Value> chosen = resolve(item, ours, theirs, choice, result.copy.date, outcome);
            result.items.append({item.label, outcome});
            if (!chosen) {
                result.status = FileResult::Status::Unmerged;
            } else if (write) {
                item.write(original, *chosen);
                ItemStamp::store(original, item.stampItem,
                                 ItemStamp::joined(oursHistory, theirsHistory, item.content(*chosen)));
            }
            break;
        }
        }
    }
    if (batch)
        batch->commit();
}

// A data file opened with the first of the keys it reads under: this
// device's, then the other password's. problem is set when neither opens it.
struct Opened {
    std::unique_ptr<TDataFile> file;
    QString problem;
    bool otherKey = false; // it opens with neither this device's keys nor any given
};

Opened openData(const QString &path, const QString &sealName, TDataFile::OpenMode mode, const DataKeys &keys,
                const std::optional<DataKeys> &otherKeys)
{
    Opened opened;
    opened.file = std::make_unique<TDataFile>(path, mode);
    keys.applyTo(*opened.file, sealName);
    // A seal that does not open reads as damage: the other keys are tried
    // on anything that does not read whole.
    if (otherKeys && opened.file->Check() != TDataFile::State::Sound) {
        otherKeys->applyTo(*opened.file, sealName);
        if (opened.file->Check() != TDataFile::State::Sound) // back to this device's for the message
            keys.applyTo(*opened.file, sealName);
    }
    opened.problem = problemOf(*opened.file);
    opened.otherKey = opened.file->Check() == TDataFile::State::WrongKey;
    return opened;
}

void mergeDataFile(const Options &options, const std::optional<DataKeys> &otherKeys, FileResult &result,
                   FileSyncGroup &group)
{
    const ConflictCopies::Copy &c = result.copy;
    // A sealed copy carries the seal of the name it had before the engine
    // renamed it.
    Opened copy = openData(c.path, c.originalPath, TDataFile::OpenMode::ExistingOnly, options.keys, otherKeys);
    if (!copy.problem.isEmpty()) {
        result.status = FileResult::Status::Failed;
        result.error = copy.problem;
        result.otherKey = copy.otherKey;
        return;
    }
    // A dry run reads an original that is still under the other password's
    // keys; a merge that writes has rewritten it under this device's first.
    Opened original = openData(
        c.originalPath, {}, options.dryRun ? TDataFile::OpenMode::ExistingOnly : TDataFile::OpenMode::CreateIfMissing,
        options.keys, options.dryRun ? otherKeys : std::nullopt);
    if (!original.problem.isEmpty()) {
        result.status = FileResult::Status::Failed;
        result.error = original.problem;
        result.otherKey = original.otherKey;
        return;
    }
    const QList<Item> items = c.kind == ConflictCopies::Kind::Month ? monthItems(c.month, c.year) : storeItems();
    mergeItems(*original.file, *copy.file, items, options, result);
    if (!options.dryRun)
        original.file->FlushLater(group);
}

// The data files of DATA1/ that open only under the other password's keys,
// rewritten under this device's (on a dry run, only named). Each is one
// atomic replacement: a kill leaves every file whole under one set of keys
// or the other, and a rerun with the password goes on.
void rekeyToThisDevice(const QString &appDir, const Options &options, const DataKeys &otherKeys, Result &result)
{
    // The month files every reader finds, and the store; a link is never
    // followed out of the folder.
    const QString dataDir = MonthFiles::dataDir(appDir);
    QStringList paths;
    for (const DiaryDay &m : MonthFiles::presentMonths(dataDir))
        paths << MonthFiles::fileName(dataDir, m.month(), m.year());
    paths << OrganizerStoreFile::fileName(dataDir);
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink())
            continue;
        const QString name = info.fileName();
        {
            TDataFile file(dataDir + name, TDataFile::OpenMode::ExistingOnly);
            options.keys.applyTo(file);
            if (file.Check() == TDataFile::State::Sound)
                continue;
            otherKeys.applyTo(file);
            if (file.Check() != TDataFile::State::Sound)
                continue; // neither opens it: left as it is, as every reader leaves it
        }
        if (!options.dryRun) {
            DataRekey::rekeyFile(dataDir, name, otherKeys, options.keys);
            if (options.checkpoint)
                options.checkpoint("rekeyed");
        }
        result.rekeyed << name;
    }
}

void mergeSettings(const QString &appDir, const Options &options, FileResult &result, FileSyncGroup &group)
{
    SettingsFile copy(SettingsFile::AtPath{result.copy.path});
    if (const QString problem = problemOf(copy.file()); !problem.isEmpty()) {
        result.status = FileResult::Status::Failed;
        result.error = problem;
        return;
    }
    SettingsFile original(appDir);
    if (const QString problem = problemOf(original.file()); !problem.isEmpty()) {
        result.status = FileResult::Status::Failed;
        result.error = problem;
        return;
    }
    // This device's settings stay: those in place, unless the engine set
    // this device's file aside as the copy (it names this device as the last
    // to save its settings, and the file in place does not).
    const QByteArray device = DeviceIdentity::local();
    if (!device.isEmpty() && copy.read(SettingsKeys::SyncDevice) == device
        && original.read(SettingsKeys::SyncDevice) != device) {
        result.items.append(
            {QCoreApplication::translate("DiaryMerge", "settings of this device"), Outcome::TookTheirs});
        if (!options.dryRun) {
            QList<IDataHdr> records;
            copy.file().GetRecords(records);
            RecordBatch batch(original.file());
            for (const IDataHdr &h : std::as_const(records)) {
                const QString section = LegacyText::decode(h.Section);
                const QString ident = LegacyText::decode(h.Ident);
                // The password stays as it is (the copy's is the same, or
                // nothing was merged); special days are joined below.
                if (section.compare(QLatin1String(SpecialDays::kSection), Qt::CaseInsensitive) == 0
                    || section.compare(QLatin1String(StoredNames::Lock::kSeal), Qt::CaseInsensitive) == 0
                    || (section.compare(QLatin1String(SettingsKeys::Handle.section), Qt::CaseInsensitive) == 0
                        && ident.compare(QLatin1String(SettingsKeys::Handle.ident), Qt::CaseInsensitive) == 0)) {
                    continue;
                }
                QByteArray data;
                copy.file().ReadStream(section, ident, data);
                original.file().WriteStream(section, ident, data);
            }
            batch.commit();
            original.file().FlushLater(group);
        }
    }
    // Special days from either side are kept.
    QList<SpecialDay> days = SpecialDays::load(original);
    int added = 0;
    for (const SpecialDay &d : SpecialDays::load(copy)) {
        if (!days.contains(d)) {
            days.append(d);
            result.items.append({QStringLiteral("%1-%2 %3")
                                     .arg(d.month, 2, 10, QLatin1Char('0'))
                                     .arg(d.day, 2, 10, QLatin1Char('0'))
                                     .arg(d.description),
                                 Outcome::Added});
            ++added;
        }
    }
    if (added > 0 && !options.dryRun) {
        SpecialDays::save(original, days);
        original.file().FlushLater(group);
    }
}

// Moves the copy into appDir/Merged/, under a name not taken there yet.
QString moveToMerged(const QString &appDir, const ConflictCopies::Copy &c)
{
    const QString dir = ConflictCopies::mergedDir(appDir);
    const QByteArray dirPath = QFile::encodeName(dir);
    if (::mkdir(dirPath.constData(), 0700) != 0 && errno != EEXIST) {
        throw EFileError(QCoreApplication::translate("DiaryMerge", "Cannot make the folder \"%1\": %2")
                             .arg(dir, QString::fromLocal8Bit(strerror(errno))));
    }
    struct stat st { };
    if (::lstat(dirPath.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EFileError(QCoreApplication::translate("DiaryMerge", "\"%1\" is not a folder.").arg(dir));
    const QString name = QFileInfo(c.path).fileName();
    QString target = dir + name;
    for (int n = 2; ::access(QFile::encodeName(target).constData(), F_OK) == 0
         || ::lstat(QFile::encodeName(target).constData(), &st) == 0;
         ++n) {
        target = dir + name + QLatin1Char('.') + QString::number(n);
    }
    // Never over an existing name: renameat2 with RENAME_NOREPLACE.
    if (::renameat2(AT_FDCWD, QFile::encodeName(c.path).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                    RENAME_NOREPLACE)
        != 0) {
        throw EFileError(QCoreApplication::translate("DiaryMerge", "Cannot move \"%1\" to \"%2\": %3")
                             .arg(c.path, target, QString::fromLocal8Bit(strerror(errno))));
    }
    return target;
}

QByteArray identityOf(SettingsFile &settings)
{
    return DiaryPassword::storedIdentity(settings);
}

} // namespace

bool Result::unmerged() const
{
    return std::any_of(files.cbegin(), files.cend(),
                       [](const FileResult &f) { return f.status == FileResult::Status::Unmerged; });
}

bool Result::needsOtherPassword() const
{
    return passwordNeeded || std::any_of(files.cbegin(), files.cend(), [](const FileResult &f) { return f.otherKey; });
}

bool Result::failed() const
{
    return !refusal.isEmpty() || std::any_of(files.cbegin(), files.cend(), [](const FileResult &f) {
        return f.status == FileResult::Status::Failed;
    });
}

Result mergeAll(const QString &appDir, const Options &options)
{
    return merge(appDir, ConflictCopies::find(appDir), options);
}

Result merge(const QString &appDir, const QList<ConflictCopies::Copy> &copies, const Options &options)
{
    Result result;
    if (copies.isEmpty())
        return result;
    // A copy of the settings under another password: its data files were
    // written under keys this session does not have. Nothing is merged until
    // that password is given, and it must open that copy.
    std::optional<DataKeys> otherKeys;
    {
        SettingsFile original(appDir);
        const QByteArray identity = identityOf(original);
        for (const ConflictCopies::Copy &c : copies) {
            if (c.kind != ConflictCopies::Kind::Settings)
                continue;
            SettingsFile copy(SettingsFile::AtPath{c.path});
            if (copy.file().Check() != TDataFile::State::Sound || identityOf(copy) == identity)
                continue;
            if (!options.otherPassword) {
                result.passwordNeeded = true;
                result.refusal = QCoreApplication::translate(
                                     "DiaryMerge",
                                     "\"%1\" holds another password: it was changed on the other device. Nothing "
                                     "was merged; give that password to merge.")
                                     .arg(c.path);
                return result;
            }
            otherKeys = DiaryPassword::checkCopy(c.path, *options.otherPassword);
            if (!otherKeys) {
                result.passwordNeeded = true;
                result.refusal = QCoreApplication::translate(
                                     "DiaryMerge", "The password given does not open \"%1\". Nothing was merged.")
                                     .arg(c.path);
                return result;
            }
            break;
        }
    }
    // Without a copy of the settings, the other password can only be the
    // plain form's (a sealed diary's data key is the same on both devices).
    if (!otherKeys && options.otherPassword)
        otherKeys = DataKeys(PasswordTransform(*options.otherPassword, TransformDirection::Forward));
    if (otherKeys && *otherKeys == options.keys)
        otherKeys.reset();
    // A file that cannot be rewritten (a full disk, a folder in the twin's
    // place) stops the merge there: what was rewritten stays rewritten, and a
    // rerun goes on.
    if (otherKeys) {
        try {
            rekeyToThisDevice(appDir, options, *otherKeys, result);
        } catch (const DayvaneError &e) {
            result.refusal = e.message();
            return result;
        }
    }

    auto checkpoint = [&](const char *step) {
        if (options.checkpoint)
            options.checkpoint(step);
    };
    FileSyncGroup group;
    for (const ConflictCopies::Copy &c : copies) {
        FileResult file;
        file.copy = c;
        try {
            if (c.kind == ConflictCopies::Kind::Settings)
                mergeSettings(appDir, options, file, group);
            else
                mergeDataFile(options, otherKeys, file, group);
        } catch (const DayvaneError &e) {
            file.status = FileResult::Status::Failed;
            file.error = e.message();
        }
        result.files.append(std::move(file));
        checkpoint("written");
    }
    if (options.dryRun)
        return result;
    // Every merged original is on the disk before any copy leaves.
    group.syncAll();
    checkpoint("synced");
    bool moved = false;
    for (FileResult &file : result.files) {
        if (file.status != FileResult::Status::Merged)
            continue;
        try {
            file.movedTo = moveToMerged(appDir, file.copy);
            moved = true;
        } catch (const DayvaneError &e) {
            file.status = FileResult::Status::Failed;
            file.error = e.message();
        }
        checkpoint("moved");
    }
    // The moves reach the disk with one sync of each folder. Should they not
    // (a power cut), a copy is back in its place and merges again to nothing.
    if (moved) {
        for (const QString &dir : {ConflictCopies::mergedDir(appDir), appDir + QStringLiteral("DATA1/"), appDir})
            DiskSync::syncPath(QFile::encodeName(dir));
    }
    return result;
}

Result mergeAgain(const QString &appDir, const QList<ConflictCopies::Copy> &copies, const Result &first,
                  const Options &options)
{
    QList<ConflictCopies::Copy> again;
    Result combined;
    if (!first.refusal.isEmpty()) {
        again = copies;
    } else {
        for (const FileResult &file : first.files) {
            if (file.otherKey)
                again.append(file.copy);
            else
                combined.files.append(file);
        }
    }
    Result second = merge(appDir, again, options);
    combined.files.append(second.files);
    combined.refusal = second.refusal;
    combined.passwordNeeded = second.passwordNeeded;
    combined.rekeyed = second.rekeyed;
    return combined;
}

QString separatorText(const QString &copyDate)
{
    return QCoreApplication::translate("DiaryMerge", "──── the other device's version (conflict copy of %1) ────")
        .arg(copyDate);
}

QString describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::KeptOurs: return QCoreApplication::translate("DiaryMerge", "changed on this side only: kept");
    case Outcome::TookTheirs: return QCoreApplication::translate("DiaryMerge", "changed in the copy only: taken");
    case Outcome::Joined: return QCoreApplication::translate("DiaryMerge", "changed on both sides: both kept");
    case Outcome::ChoseOurs:
        return QCoreApplication::translate("DiaryMerge", "changed on both sides: this device's kept");
    case Outcome::ChoseTheirs:
        return QCoreApplication::translate("DiaryMerge", "changed on both sides: the other device's kept");
    case Outcome::Unmerged: return QCoreApplication::translate("DiaryMerge", "changed on both sides: left unmerged");
    case Outcome::Added: return QCoreApplication::translate("DiaryMerge", "special day added from the copy");
    }
    return {};
}

} // namespace DiaryMerge
