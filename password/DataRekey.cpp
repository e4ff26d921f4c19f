#include "password/DataRekey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/DiagLog.h"
#include "password/DiaryPassword.h"
#include "password/StoredNames.h"
#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "core/organizer/OrganizerStore.h"
#include "platform/LegacyText.h"
#include "recordstore/DataFile.h"
#include "recordstore/DiskSync.h"
#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordBatch.h"

namespace {

using namespace StoredNames;
using namespace StoredNames::Rekey;

constexpr qint32 kJournalVersion = 1;

// Phase 1: twins are being written; phase 2: every twin is written and the
// file states below are final.
constexpr qint32 kPhaseWriting = 1;
constexpr qint32 kPhaseWritten = 2;

// State of a file in the journal.
constexpr qint32 kListed = 0; // to be rewritten
constexpr qint32 kTwin = 1;   // its twin holds it under the new key
constexpr qint32 kEmpty = 2;  // a month without entries: removed at the switch

QByteArray fingerprint(const QByteArray &salt, const QByteArray &key)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("dayvane data key"));
    hash.addData(salt);
    hash.addData(key);
    return hash.result();
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A data file that does not read completely under the old key: another
// key's, or damaged (then the message says so, with where).
class EUnreadable : public DayvaneError {
public:
    explicit EUnreadable(const QString &name)
        : DayvaneError(QStringLiteral("The file \"%1\" does not open with the current password.").arg(name)), name(name)
    { }
    EUnreadable(const QString &name, const QString &damage)
        : DayvaneError(QCoreApplication::translate("DataRekey",
                                                   "The file \"%1\" is damaged (%2); repair it with "
                                                   "\"dayvane-records salvage\" first.")
                           .arg(name, damage)),
          name(name)
    { }
    // A sealed file that does not open: nothing in it can be salvaged.
    struct Sealed { };
    EUnreadable(const QString &name, Sealed)
        : DayvaneError(QCoreApplication::translate("DataRekey",
                                                   "The file \"%1\" is damaged or was changed: its seal does not "
                                                   "open. Put back a copy of it from a backup first.")
                           .arg(name)),
          name(name)
    { }
    QString name;
};

// Every record of the file must read under its key, up to the file's end: a
// wrong key is refused by the store, and a damaged file would lose what
// follows the damage in the rewrite.
void verifyReadable(TDataFile &file, const QString &name)
{
    switch (file.Check()) {
    case TDataFile::State::Sound: return;
    case TDataFile::State::WrongKey: throw EUnreadable(name);
    case TDataFile::State::Damaged:
        if (file.IsSealed())
            throw EUnreadable(name, EUnreadable::Sealed{});
        throw EUnreadable(name, file.DamageDescription());
    }
}

// A written file, or the folder whose entries changed, made durable.
void syncPath(const QString &path)
{
    const DiskSync::PathResult result = DiskSync::syncPath(QFile::encodeName(path));
    if (result.error == 0)
        return;
    if (result.opening)
        throw EFileError(QStringLiteral("Cannot open \"%1\": %2").arg(path, systemError(result.error)));
    throw EFileError(QStringLiteral("Cannot write \"%1\" to disk: %2").arg(path, systemError(result.error)));
}

void renameFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw EFileError(QStringLiteral("Cannot rename \"%1\" to \"%2\": %3")
                             .arg(from, QFileInfo(to).fileName(), systemError(errno)));
    }
}

void removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw EFileError(QStringLiteral("Cannot remove \"%1\": %2").arg(path, systemError(errno)));
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool isSealedIdentity(const QByteArray &identity)
{
    return identity.startsWith(DiaryPassword::sealedIdentity(SealLock()));
}

bool isSealedFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && Seal::isSealed(file.read(Seal::kMagicSize));
}

// True when the file holds a diary entry readable under the stored form
// (identity). A month the pass found empty and that was written again after
// the switch keeps its entries. Under the sealed form only a sealed file can
// have been written after it (the pass started from the plain form), and
// is kept without being opened (recovery has no data key).
bool hasEntries(const QString &path, const QByteArray &identity)
{
    if (isSealedIdentity(identity))
        return isSealedFile(path);
    try {
        TDataFile file(path, TDataFile::OpenMode::ExistingOnly);
        file.Key = identity;
        QList<IDataHdr> headers;
        file.GetRecords(headers);
        return std::any_of(headers.cbegin(), headers.cend(), [](const IDataHdr &h) {
            return h.Section.compare(MonthFiles::kJournal, Qt::CaseInsensitive) == 0;
        });
    } catch (const EInvalidOperation &) {
        return false; // not under this key: the original, which had none
    } catch (const EDamagedFile &) {
        return true; // cannot tell: a damaged file is kept rather than removed
    }
}

struct Journal {
    qint32 phase = 0;
    QByteArray salt;
    QByteArray oldPrint;
    QByteArray newPrint;
    QList<QPair<QString, qint32>> files; // name in DATA1, state
};

// An unreadable or incomplete journal reads as phase 0, which decides nothing.
Journal readJournal(const QString &path)
{
    Journal j;
    try {
        TDataFile file(path, TDataFile::OpenMode::ExistingOnly);
        if (file.ReadInteger(QLatin1String(kRekey), QLatin1String(kVersion), 0) != kJournalVersion)
            return j;
        j.salt = file.ReadString(QLatin1String(kRekey), QLatin1String(kSalt)); // stored without NUL bytes
        file.ReadStream(QLatin1String(kRekey), QLatin1String(kOldPrint), j.oldPrint);
        file.ReadStream(QLatin1String(kRekey), QLatin1String(kNewPrint), j.newPrint);
        QStringList names;
        file.GetValueNames(QLatin1String(kFile), names);
        for (const QString &name : std::as_const(names))
            j.files.append({name, file.ReadInteger(QLatin1String(kFile), name, kListed)});
        j.phase = file.ReadInteger(QLatin1String(kRekey), QLatin1String(kPhase), 0);
    } catch (const DayvaneError &error) {
        LogMessage("Rekey - journal unreadable: %s", error.what());
        return {};
    }
    if (j.salt.isEmpty() || j.oldPrint.size() != 32 || j.newPrint.size() != 32)
        j.phase = 0;
    return j;
}

// A salt without NUL bytes, so it is stored as a plain string record.
QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    for (char &c : salt)
        c = static_cast<char>(1 + QRandomGenerator::system()->bounded(255));
    return salt;
}

// What the journal's fingerprints are taken of: "Handle" for the plain form,
// the wrapped data key for the sealed one.
QByteArray storedIdentity(const QString &appDir)
{
    SettingsFile settings(appDir);
    return DiaryPassword::storedIdentity(settings);
}

struct PassFile {
    QString name; // in DATA1
    bool store = false;
    int month = 0;
    int year = 0;
    qint32 state = kListed;
};

QString notChangedText()
{
    return QCoreApplication::translate("DataRekey", "The password was not changed.");
}

// The store's twin: every record as it is, byte for byte.
qint32 writeStoreTwin(TDataFile &source, const QString &twinPath, const DataKeys &newKeys, const QString &name)
{
    QList<IDataHdr> headers;
    source.GetRecords(headers);
    TDataFile twin(twinPath);
    newKeys.applyTo(twin, name); // sealed for the name it is renamed to
    RecordBatch batch(twin);
    for (const IDataHdr &h : std::as_const(headers)) {
        const QString section = LegacyText::decode(h.Section);
        const QString ident = LegacyText::decode(h.Ident);
        QByteArray data;
        source.ReadStream(section, ident, data);
        twin.WriteStream(section, ident, data);
    }
    batch.commit();
    return kTwin;
}

// A month's twin: the days with an entry, each with its "Icon" and "Size"
// (0 when missing). A month without one gets no twin and is removed at the
// switch.
qint32 writeMonthTwin(TDataFile &source, const PassFile &f, const QString &twinPath, const DataKeys &newKeys)
{
    struct Day {
        QString key;
        QByteArray journal;
        qint32 icon;
        qint32 size;
    };
    QList<Day> days;
    for (int day = 1; day <= 31; ++day) {
        const QString key = DiaryDay(f.year, f.month, day).dateKey();
        Day d{key, {}, 0, 0};
        if (source.ReadStream(QLatin1String(MonthFiles::kJournal), key, d.journal) < 0)
            continue;
        d.icon = source.ReadInteger(QLatin1String(MonthFiles::kIcon), key, 0);
        d.size = source.ReadInteger(QLatin1String(MonthFiles::kSize), key, 0);
        days.append(std::move(d));
    }
    if (days.isEmpty())
        return kEmpty;
    // The days' version stamps go along unchanged: re-keying changes no
    // entry (doc/sync.md).
    QStringList stamped;
    source.GetValueNames(QLatin1String(ItemStamp::kSection), stamped);
    TDataFile twin(twinPath);
    newKeys.applyTo(twin, f.name);
    RecordBatch batch(twin);
    for (const Day &d : std::as_const(days)) {
        MonthFiles::writeDay(twin, d.key, d.journal, d.icon, d.size);
    }
    for (const QString &item : std::as_const(stamped)) {
        QByteArray stamp;
        source.ReadStream(QLatin1String(ItemStamp::kSection), item, stamp);
        twin.WriteStream(QLatin1String(ItemStamp::kSection), item, stamp);
    }
    batch.commit();
    return kTwin;
}

} // namespace

QString rekeyStatusText(RekeyOutcome outcome)
{
    switch (outcome) {
    case RekeyOutcome::Completed: return QCoreApplication::translate("DataRekey", "  密碼變更已完成");
    case RekeyOutcome::RolledBack: return QCoreApplication::translate("DataRekey", "  密碼變更已取消");
    case RekeyOutcome::Undecided: return QCoreApplication::translate("DataRekey", "  密碼變更無法完成");
    case RekeyOutcome::NothingPending: break;
    }
    return {};
}

DataRekey::DataRekey(const QString &appDir) : m_appDir(appDir), m_dataDir(MonthFiles::dataDir(appDir)) { }

void DataRekey::rekeyFile(const QString &dataDir, const QString &name, const DataKeys &from, const DataKeys &to)
{
    const QString path = dataDir + name;
    const QString twinPath = twinFileName(dataDir, name);
    removeFile(twinPath);
    {
        TDataFile source(path, TDataFile::OpenMode::ExistingOnly);
        from.applyTo(source);
        verifyReadable(source, name);
        writeStoreTwin(source, twinPath, to, name);
    }
    syncPath(twinPath);
    renameFile(twinPath, path);
    syncPath(dataDir);
}

QString DataRekey::journalFileName(const QString &dataDir)
{
    return dataDir + QLatin1String(kJournalName);
}

QString DataRekey::twinFileName(const QString &dataDir, const QString &name)
{
    return dataDir + QLatin1Char('T') + name;
}

bool DataRekey::pending() const
{
    return exists(journalFileName(m_dataDir));
}

void DataRekey::removeTemporaryFiles()
{
    // The record store writes every file under a hidden temporary name and
    // renames it; a kill in between leaves that name behind. Those of the
    // twins and of the journal belong to the pass alone.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(T(DIARY(0[1-9]|1[0-2])\\d{1,9}|STORE)|REKEY)\\.DAT\\.[A-Za-z0-9]{6}$"));
    for (const QString &entry : QDir(m_dataDir).entryList(QDir::Files | QDir::Hidden)) {
        if (pattern.match(entry).hasMatch())
            removeFile(m_dataDir + entry);
    }
}

void DataRekey::checkpoint()
{
    ++m_checkpoints;
    if (onCheckpoint)
        onCheckpoint(m_checkpoints);
}

void DataRekey::progress(int done, int total)
{
    if (onProgress)
        onProgress(done, total);
}

void DataRekey::recoverFirst()
{
    if (pending() && recover() == RekeyOutcome::Undecided) {
        throw DayvaneError(QCoreApplication::translate("DataRekey",
                                                       "An earlier change of the password was not finished, and \"%1\" "
                                                       "does not say how to finish it.")
                               .arg(journalFileName(m_dataDir)));
    }
}

// What the steps of one pass share.
struct DataRekey::Pass {
    Pass(const DataKeys &oldKeys, const DataKeys &newKeys, const std::optional<SealLock> &newLock)
        : oldKeys(oldKeys), newKeys(newKeys), newLock(newLock)
    { }

    const DataKeys &oldKeys;
    const DataKeys &newKeys;
    const std::optional<SealLock> &newLock;
    QByteArray handle;      // what identifies the stored form before the pass
    QByteArray newIdentity; // and after it
    QList<PassFile> files;  // every month file in date order, then the store
    QString journalPath;
    QStringList written; // the twins
    int done = 0;        // progress: one step per file, the switch of the form, the renames
    int total = 0;
};

void DataRekey::run(const DataKeys &oldKeys, const DataKeys &newKeys, const std::optional<SealLock> &newLock)
{
    if (oldKeys == newKeys)
        return;
    Pass pass(oldKeys, newKeys, newLock);
    checkStart(pass);
    try {
        listFiles(pass);
        removeEarlierTwins();
        refuseStrayFiles(pass);
        writeJournal(pass);     // 1.
        writeTwins(pass);       // 2.
        markTwinsWritten(pass); // 3.
        storeNewForm(pass);     // 4.
        switchToTwins(pass);    // 5.
    } catch (const std::exception &error) {
        stop(pass, error);
    }
}

void DataRekey::checkStart(Pass &pass)
{
    if (pass.newKeys.sealed() && !(pass.newLock && pass.newLock->isValid()))
        throw ERekeyFailed(
            QCoreApplication::translate("DataRekey", "A sealed form needs its lock.\nThe password was not changed."),
            false);
    pass.newIdentity = pass.newKeys.sealed() ? DiaryPassword::sealedIdentity(*pass.newLock) : pass.newKeys.key;

    try {
        recoverFirst();
    } catch (const std::exception &error) {
        throw ERekeyFailed(QString::fromUtf8(error.what()) + QLatin1Char('\n') + notChangedText(), false);
    }
    // The journal decides by the stored form alone, so it must be the one
    // in use: "Handle" = the old key, or a lock for a sealed diary (whose
    // data key is checked by every file opening under it).
    pass.handle = storedIdentity(m_appDir);
    if (pass.oldKeys.sealed() ? !isSealedIdentity(pass.handle) : pass.handle != pass.oldKeys.key)
        throw ERekeyFailed(QStringLiteral("The stored password is not the one in use.\n") + notChangedText(), false);
}

void DataRekey::listFiles(Pass &pass)
{
    // The files of the pass: every month file, whatever its year, then
    // the store. Names are matched without regard to case; the program
    // reads only the names it writes itself.
    QList<PassFile> &files = pass.files;
    for (const DiaryDay &m : MonthFiles::presentMonths(m_dataDir)) {
        const QString path = MonthFiles::fileName(m_dataDir, m.month(), m.year());
        const QString name = QFileInfo(path).fileName();
        if (!exists(path)) {
            LogMessage("Rekey - not a name the diary reads, left alone: %d/%d", m.month(), m.year());
            continue;
        }
        if (std::any_of(files.cbegin(), files.cend(), [&](const PassFile &f) { return f.name == name; }))
            continue;
        files.append({name, false, m.month(), m.year(), kListed});
    }
    std::sort(files.begin(), files.end(), [](const PassFile &a, const PassFile &b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
    const QString storeName = QFileInfo(OrganizerStoreFile::fileName(m_dataDir)).fileName();
    if (exists(m_dataDir + storeName))
        files.append({storeName, true, 0, 0, kListed});
}

void DataRekey::removeEarlierTwins()
{
    // Twins left by an older build's pass that failed: a twin beside its
    // original is an unfinished copy; one without is the only copy of
    // its month and is never touched here.
    static const QRegularExpression twinPattern(QStringLiteral("^T(DIARY(0[1-9]|1[0-2])\\d{1,9}\\.DAT|STORE\\.DAT)$"));
    for (const QString &entry : QDir(m_dataDir).entryList(QDir::Files)) {
        if (!twinPattern.match(entry).hasMatch())
            continue;
        const QString original = entry.mid(1);
        if (!exists(m_dataDir + original)) {
            throw DayvaneError(QStringLiteral("\"%1\" holds data of an unfinished earlier change, and \"%2\" "
                                              "is missing. Move one of them away and try again.")
                                   .arg(entry, original));
        }
        removeFile(m_dataDir + entry);
    }
}

void DataRekey::refuseStrayFiles(const Pass &pass)
{
    // A file the pass does not take would keep the old form: a month
    // under a name the diary does not read (DIARY010000.DAT), a copy a
    // sync program left. Scrambled with the old key it gives the
    // password away beside a sealed diary, so the pass refuses to run
    // while one lies in DATA1, and names it.
    for (const QString &entry : QDir(m_dataDir).entryList(QDir::Files | QDir::System)) {
        if (entry == QLatin1String(kJournalName))
            continue;
        if (std::none_of(pass.files.cbegin(), pass.files.cend(), [&](const PassFile &f) { return f.name == entry; })) {
            throw DayvaneError(
                QCoreApplication::translate(
                    "DataRekey",
                    "DATA1 holds \"%1\", which is not one of the diary's files: it would keep its present "
                    "form. Move it out of DATA1 and try again.")
                    .arg(entry));
        }
    }
}

void DataRekey::writeJournal(Pass &pass)
{
    const QByteArray salt = newSalt();
    pass.journalPath = journalFileName(m_dataDir);
    {
        TDataFile journal(pass.journalPath);
        RecordBatch batch(journal);
        journal.WriteInteger(QLatin1String(kRekey), QLatin1String(kVersion), kJournalVersion);
        journal.WriteInteger(QLatin1String(kRekey), QLatin1String(kPhase), kPhaseWriting);
        journal.WriteString(QLatin1String(kRekey), QLatin1String(kSalt), salt);
        journal.WriteStream(QLatin1String(kRekey), QLatin1String(kOldPrint), fingerprint(salt, pass.handle));
        journal.WriteStream(QLatin1String(kRekey), QLatin1String(kNewPrint), fingerprint(salt, pass.newIdentity));
        for (const PassFile &f : std::as_const(pass.files))
            journal.WriteInteger(QLatin1String(kFile), f.name, kListed);
        batch.commit();
        journal.Flush();
    }
    checkpoint();
}

void DataRekey::writeTwins(Pass &pass)
{
    pass.total = static_cast<int>(pass.files.size()) + 2;
    pass.done = 0;
    progress(pass.done, pass.total);
    for (PassFile &f : pass.files) {
        const QString twinPath = twinFileName(m_dataDir, f.name);
        TDataFile source(m_dataDir + f.name, TDataFile::OpenMode::ExistingOnly);
        pass.oldKeys.applyTo(source);
        verifyReadable(source, f.name);
        f.state = f.store ? writeStoreTwin(source, twinPath, pass.newKeys, f.name)
                          : writeMonthTwin(source, f, twinPath, pass.newKeys);
        if (f.state == kTwin)
            pass.written.append(twinPath);
        checkpoint();
        progress(++pass.done, pass.total);
    }
}

void DataRekey::markTwinsWritten(const Pass &pass)
{
    // Every twin is complete: the journal says so, and all of it reaches
    // the disk before "Handle" changes.
    {
        TDataFile journal(pass.journalPath);
        RecordBatch batch(journal);
        for (const PassFile &f : std::as_const(pass.files))
            journal.WriteInteger(QLatin1String(kFile), f.name, f.state);
        journal.WriteInteger(QLatin1String(kRekey), QLatin1String(kPhase), kPhaseWritten);
        batch.commit();
    }
    checkpoint();
    for (const QString &path : std::as_const(pass.written))
        syncPath(path);
    syncPath(pass.journalPath);
    syncPath(m_dataDir);
}

void DataRekey::storeNewForm(Pass &pass)
{
    // The point of no return: the new form's records replace the old ones
    // in one atomic replacement of calstore.dat.
    {
        SettingsFile settings(m_appDir);
        {
            RecordBatch batch(settings.file());
            if (pass.newKeys.sealed())
                DiaryPassword::storeSealed(settings, *pass.newLock);
            else
                DiaryPassword::storePlain(settings, pass.newKeys.key);
            batch.commit();
        }
        settings.file().Flush();
    }
    checkpoint();
    progress(++pass.done, pass.total);
}

void DataRekey::switchToTwins(Pass &pass)
{
    for (const PassFile &f : std::as_const(pass.files)) {
        if (f.state == kTwin)
            renameFile(twinFileName(m_dataDir, f.name), m_dataDir + f.name);
        else
            removeFile(m_dataDir + f.name);
        checkpoint();
    }
    syncPath(m_dataDir);
    removeFile(pass.journalPath);
    syncPath(m_dataDir);
    checkpoint();
    progress(++pass.done, pass.total);
}

void DataRekey::stop(const Pass &pass, const std::exception &error)
{
    QString unreadable;
    if (const auto *e = dynamic_cast<const EUnreadable *>(&error))
        unreadable = e->name;
    QString outcome;
    try {
        if (recover() == RekeyOutcome::Undecided)
            outcome = QStringLiteral("The change is left as it is.");
    } catch (const std::exception &again) {
        outcome = QStringLiteral("%1\nThe change will be finished or undone at the next start.")
                      .arg(QString::fromUtf8(again.what()));
    }
    // What is in force is what the next start's gate asks for.
    bool changed = false;
    try {
        changed = storedIdentity(m_appDir) == pass.newIdentity;
    } catch (const std::exception &) { }
    if (outcome.isEmpty())
        outcome = changed ? QStringLiteral("The new password is in force.") : notChangedText();
    LogMessage("Rekey - stopped: %s", error.what());
    throw ERekeyFailed(QString::fromUtf8(error.what()) + QLatin1Char('\n') + outcome, changed, unreadable);
}

RekeyOutcome DataRekey::recover()
{
    const QString journalPath = journalFileName(m_dataDir);
    if (!exists(journalPath))
        return RekeyOutcome::NothingPending;
    if (QFileInfo(journalPath).size() == 0) {
        // Created, and stopped before its first write, which replaces it
        // whole: nothing of the pass had begun.
        removeTemporaryFiles();
        removeFile(journalPath);
        syncPath(m_dataDir);
        checkpoint();
        return RekeyOutcome::RolledBack;
    }
    const Journal journal = readJournal(journalPath);
    if (journal.phase == 0)
        return RekeyOutcome::Undecided;

    const QByteArray handle = storedIdentity(m_appDir);
    const QByteArray print = fingerprint(journal.salt, handle);
    RekeyOutcome outcome;
    if (print == journal.newPrint && journal.phase == kPhaseWritten) {
        // "Handle" holds the new key: every twin was complete. Finish.
        for (const auto &[name, state] : journal.files) {
            const QString path = m_dataDir + name;
            const QString twin = twinFileName(m_dataDir, name);
            if (state == kTwin && exists(twin)) {
                renameFile(twin, path);
                checkpoint();
            } else if (state == kEmpty && exists(path) && !hasEntries(path, handle)) {
                // A month written again since under the new key keeps its
                // entries; the old empty one goes.
                removeFile(path);
                checkpoint();
            }
        }
        outcome = RekeyOutcome::Completed;
    } else if (print == journal.oldPrint) {
        // "Handle" still holds the old key, and so do the originals: the
        // twins go.
        for (const auto &[name, state] : journal.files) {
            Q_UNUSED(state);
            const QString twin = twinFileName(m_dataDir, name);
            if (exists(twin)) {
                removeFile(twin);
                checkpoint();
            }
        }
        outcome = RekeyOutcome::RolledBack;
    } else {
        LogMessage("Rekey - the stored password matches neither side of the journal; left alone");
        return RekeyOutcome::Undecided;
    }
    removeTemporaryFiles();
    syncPath(m_dataDir);
    removeFile(journalPath);
    syncPath(m_dataDir);
    checkpoint();
    LogMessage("Rekey - %s", outcome == RekeyOutcome::Completed ? "finished" : "undone");
    return outcome;
}

DataKeys DataRekey::changeSealedPassword(const DataKeys &keys, const QByteArray &newPassword)
{
    try {
        recoverFirst();
        if (!isSealedIdentity(storedIdentity(m_appDir)))
            throw DayvaneError(QCoreApplication::translate("DataRekey", "The diary is not sealed."));
        return DiaryPassword::rewrap(m_appDir, keys, newPassword);
    } catch (const ERekeyFailed &) {
        throw;
    } catch (const std::exception &error) {
        throw ERekeyFailed(QString::fromUtf8(error.what()) + QLatin1Char('\n') + notChangedText(), false);
    }
}

DataKeys DataRekey::rotateSealedKey(const DataKeys &keys, const QByteArray &newPassword)
{
    if (!keys.sealed() || newPassword.isEmpty()) {
        throw ERekeyFailed(QCoreApplication::translate("DataRekey", "The diary is not sealed.") + QLatin1Char('\n')
                               + notChangedText(),
                           false);
    }
    const std::shared_ptr<const SealKey> dataKey = SealKey::random();
    const SealLock lock = Seal::lock(newPassword, *dataKey);
    const DataKeys newKeys(PasswordTransform(newPassword, TransformDirection::Forward), dataKey);
    run(keys, newKeys, lock);
    return newKeys;
}
