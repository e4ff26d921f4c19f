/*
 * Reads, checks and writes the diary password in calstore.dat in one of two forms: a plain Handle
 * value, or a Seal section that holds the lock of the data key. readLock and the hold* queries
 * inspect a settings file. check and checkCopy turn a typed password into DataKeys through
 * checkAgainst. storeSealed and storePlain each replace one form with the other, and expect the
 * caller to have a batch open. rewrap opens, commits and flushes its own batch.
 */
#include "password/DiaryPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include "password/StoredNames.h"
#include "platform/RegularFile.h"

#include "recordstore/PasswordTransform.h"
#include "recordstore/RecordBatch.h"

namespace {

using namespace StoredNames;
using namespace StoredNames::Lock;

QLatin1String name(const char *text)
{
    return QLatin1String(text);
}

// 8-byte little-endian, so that limits above 2 GiB fit should a later build
// choose them.
QByteArray int64Bytes(qint64 value)
{
    // Writes the lowest byte first: 300 gives 0x2C, 0x01 and six zero bytes. The unsigned cast
    // keeps shifts of negative values defined.
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

qint64 int64Of(const QByteArray &bytes)
{
    // Anything other than exactly eight bytes reads as -1, including a value that is absent, and
    // readLock passes that on as the limit.
    if (bytes.size() != 8)
        return -1;
    quint64 value = 0;
    // Walks from the last byte down, so the first byte ends up lowest, undoing int64Bytes: 0x2C,
    // 0x01 and six zeros give 300.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(i));
    return static_cast<qint64>(value);
}

} // namespace

namespace DiaryPassword {

std::optional<SealLock> readLock(SettingsFile &settings)
{
    TDataFile &file = settings.file();
    // The section alone decides that a lock exists; values missing inside it still give a lock,
    // with version 0, limits of -1 or empty byte arrays.
    if (!file.SectionExists(name(kSeal)))
        return std::nullopt;
    SealLock lock;
    lock.version = file.ReadInteger(name(kSeal), name(kVersion), 0);
    file.ReadStream(name(kSeal), name(kSalt), lock.salt);
    QByteArray bytes;
    file.ReadStream(name(kSeal), name(kOpsLimit), bytes);
    lock.opsLimit = int64Of(bytes);
    // The same buffer is reused for the second limit, so it starts empty again.
    bytes.clear();
    file.ReadStream(name(kSeal), name(kMemLimit), bytes);
    lock.memLimit = int64Of(bytes);
    file.ReadStream(name(kSeal), name(kWrappedKey), lock.wrappedKey);
    return lock;
}

bool isSealed(const QString &appDir)
{
    SettingsFile settings(appDir);
    return holdsLock(settings.file());
}

bool isSet(const QString &appDir)
{
    SettingsFile settings(appDir);
    return holdsPassword(settings.file());
}

QString sealedFileWithoutLock(const QString &appDir)
{
    const QString dataDir = appDir + QStringLiteral("DATA1/");
    // With no DATA1 folder there are no data files to inspect, and with a lock present sealed
    // files are expected; both cases give empty.
    if (!QFileInfo(dataDir).isDir() || isSealed(appDir))
        return {};
    // Hidden files are included as well; only the first kMagicSize bytes of each file are read.
    for (const QString &entry : QDir(dataDir).entryList(QDir::Files | QDir::Hidden)) {
        RegularFile::Opened opened = RegularFile::openForReading(dataDir + entry);
        // A file that cannot be opened is skipped rather than failing the whole check.
        if (opened.fd < 0)
            continue;
        char head[Seal::kMagicSize];
        const ssize_t n = ::read(opened.fd, head, sizeof head);
        ::close(opened.fd);
        // A file shorter than the magic is never counted as sealed.
        if (n == Seal::kMagicSize && Seal::isSealed(QByteArray(head, Seal::kMagicSize)))
            return entry;
    }
    return {};
}

void refuseWritingWithoutLock(const QString &appDir)
{
    const QString sealedFile = sealedFileWithoutLock(appDir);
    if (sealedFile.isEmpty())
        return;
    // EInvalidOperation derives from DayvaneError, so callers that catch DayvaneError see it; the
    // message names the folder in native separators and the first sealed file found.
    throw EInvalidOperation(
        QCoreApplication::translate(
            "DiaryPassword",
            "The diary in %1 is sealed (DATA1/%2 is), but its calstore.dat has lost the seal that opens it: "
            "it was removed or the file was replaced. Nothing is written to this diary until the seal is "
            "back. Restore a backup made after sealing (setup page, or \"dayvane-records restore\"); the "
            "restore keeps the present state as a backup first.")
            .arg(QDir::toNativeSeparators(appDir), sealedFile));
}

namespace {

std::optional<DataKeys> checkAgainst(SettingsFile &&settings, const QByteArray &password)
{
    std::optional<SealLock> lock = readLock(settings);
    // Handle is read only when there is no lock, since the sealed form keeps none.
    const QByteArray stored = lock ? QByteArray() : settings.read(SettingsKeys::Handle);
    // The forward key is computed in both forms, because DataKeys carries it beside the sealed
    // data key too.
    const QByteArray key = PasswordTransform(password, TransformDirection::Forward);
    if (lock) {
        // Unlocking runs Argon2id with the lock's salt and limits; a wrong password yields no key
        // and so no DataKeys.
        std::shared_ptr<const SealKey> dataKey = Seal::unlock(*lock, password);
        if (!dataKey)
            return std::nullopt;
        return DataKeys(key, std::move(dataKey));
    }
    // The plain form stores the forward transform, so the typed password is compared with the
    // stored value turned back.
    if (password != PasswordTransform(stored, TransformDirection::Reverse))
        return std::nullopt;
    return DataKeys(key);
}

} // namespace

std::optional<DataKeys> check(const QString &appDir, const QByteArray &password)
{
    // A temporary SettingsFile is moved into checkAgainst and lives only for this one check.
    return checkAgainst(SettingsFile(appDir), password);
}

std::optional<DataKeys> checkCopy(const QString &settingsPath, const QByteArray &password)
{
    return checkAgainst(SettingsFile(SettingsFile::AtPath{settingsPath}), password);
}

void storeSealed(SettingsFile &settings, const SealLock &lock)
{
    TDataFile &file = settings.file();
    // Handle is removed first, so the sealed form never keeps a value that would give the password
    // away.
    file.Delete(QLatin1String(SettingsKeys::Handle.section), QLatin1String(SettingsKeys::Handle.ident));
    // Dropping the whole section before writing leaves no value name over from an earlier lock.
    file.DeleteSection(name(kSeal));
    file.WriteInteger(name(kSeal), name(kVersion), lock.version);
    file.WriteStream(name(kSeal), name(kSalt), lock.salt);
    file.WriteStream(name(kSeal), name(kOpsLimit), int64Bytes(lock.opsLimit));
    file.WriteStream(name(kSeal), name(kMemLimit), int64Bytes(lock.memLimit));
    file.WriteStream(name(kSeal), name(kWrappedKey), lock.wrappedKey);
}

void storePlain(SettingsFile &settings, const QByteArray &key)
{
    // Without the section holdsLock is false, so check falls back to Handle.
    settings.file().DeleteSection(name(kSeal));
    settings.write(SettingsKeys::Handle, key);
}

bool holdsLock(TDataFile &settingsFile)
{
    return settingsFile.SectionExists(name(kSeal));
}

bool holdsPassword(TDataFile &settingsFile)
{
    // A lock counts even when Handle is empty; without a lock, a non-empty Handle means a password
    // is set.
    return holdsLock(settingsFile)
        || !settingsFile
                .ReadString(QString::fromLatin1(SettingsKeys::Handle.section),
                            QString::fromLatin1(SettingsKeys::Handle.ident))
                .isEmpty();
}

QByteArray storedForm(TDataFile &settingsFile)
{
    // Handle comes first, ended by a newline, then one name=hex line per Seal value in the order
    // GetValueNames gives, so files with the same records give equal bytes.
    QByteArray form = settingsFile.ReadString(QString::fromLatin1(SettingsKeys::Handle.section),
                                              QString::fromLatin1(SettingsKeys::Handle.ident))
        + '\n';
    QStringList names;
    settingsFile.GetValueNames(name(kSeal), names);
    for (const QString &value : names) {
        QByteArray bytes;
        settingsFile.ReadStream(name(kSeal), value, bytes);
        form += value.toUtf8() + '=' + bytes.toHex() + '\n';
    }
    return form;
}

QByteArray sealedIdentity(const SealLock &lock)
{
    // A fixed 8-byte prefix goes before the wrapped key; rewrap makes a new wrapped key, so the
    // identity changes with each change of password.
    return QByteArray("\x01sealed:", 8) + lock.wrappedKey;
}

QByteArray storedIdentity(SettingsFile &settings)
{
    if (const std::optional<SealLock> lock = readLock(settings))
        return sealedIdentity(*lock);
    return settings.read(SettingsKeys::Handle);
}

DataKeys rewrap(const QString &appDir, const DataKeys &keys, const QByteArray &newPassword)
{
    // Only a sealed session holds a data key that can be wrapped again.
    if (!keys.sealed())
        throw DayvaneError(QCoreApplication::translate("DiaryPassword", "The diary is not sealed."));
    // The new lock is built before calstore.dat is opened, so the Argon2id work runs outside the
    // batch.
    const SealLock lock = Seal::lock(newPassword, *keys.seal);
    SettingsFile settings(appDir);
    {
        // The batch is scoped so that it ends after commit and before Flush is called.
        RecordBatch batch(settings.file());
        storeSealed(settings, lock);
        batch.commit();
    }
    settings.file().Flush();
    // The data key stays the same; only the forward key of the new password changes.
    return DataKeys(PasswordTransform(newPassword, TransformDirection::Forward), keys.seal);
}

} // namespace DiaryPassword
