#pragma once
// The diary's password as calstore.dat keeps it, in either form:
// - plain: "System"/"Handle" holds the password's key (PasswordTransform of
//   the password), which also scrambles the data files; missing or empty
//   means no password;
// - sealed: section "Seal" holds the lock of the data key (SealLock: salt,
//   Argon2id limits, wrapped key) and "Handle" is absent, since it would give
//   the password away. See doc/sealed-format.md.
// Every check of a typed password (the start-up gate, the tools) and every
// hand-out of the data files' keys goes through here.

#include <optional>

#include <QByteArray>
#include <QString>

#include "core/Settings.h"
#include "recordstore/DataKeys.h"
#include "recordstore/Seal.h"

namespace DiaryPassword {

// True when calstore.dat of appDir holds a lock (the diary is sealed).
bool isSealed(const QString &appDir);
// True when the diary asks for a password at start-up.
bool isSet(const QString &appDir);

// A data file of DATA1 that is sealed while calstore.dat holds no lock: the
// seal was removed (a deleted section, an emptied or replaced calstore.dat).
// Such a diary must not be written, or new months would go to disk unsealed
// beside the sealed ones. Returns the first such file's name, or empty (the
// diary is sealed, or none of its files is). Reads the first bytes of each
// file only.
QString sealedFileWithoutLock(const QString &appDir);
// Raises DayvaneError, naming the repair, when sealedFileWithoutLock finds a
// file. Every writer of the diary calls it before it writes.
void refuseWritingWithoutLock(const QString &appDir);

// The keys of the data files when password is the diary's, else nothing.
// Sealed: Argon2id runs once (a fraction of a second). Raises DayvaneError
// when calstore.dat cannot be read or Argon2id cannot run.
std::optional<DataKeys> check(const QString &appDir, const QByteArray &password);
// The same check against the settings file at settingsPath (a conflict copy
// of calstore.dat that another device wrote under its password).
std::optional<DataKeys> checkCopy(const QString &settingsPath, const QByteArray &password);

// The lock in calstore.dat, if any (an incomplete one reads as invalid).
std::optional<SealLock> readLock(SettingsFile &settings);
// Stores the sealed form in an open batch of settings: the lock's records,
// and no "Handle".
void storeSealed(SettingsFile &settings, const SealLock &lock);
// Stores the plain form in an open batch of settings: "Handle" := key, and
// no lock.
void storePlain(SettingsFile &settings, const QByteArray &key);

// What identifies the stored form for a journal: "Handle" for the plain form,
// a fixed prefix and the wrapped key for the sealed one. Never a key.
QByteArray storedIdentity(SettingsFile &settings);
QByteArray sealedIdentity(const SealLock &lock);

// The same questions of a settings file opened as it is (a copy out of a
// backup, say): whether it holds a lock, whether it asks for a password in
// either form, and what tells its stored form from another's ("Handle" and
// the lock's records, compared in memory only, never shown or stored).
bool holdsLock(TDataFile &settingsFile);
bool holdsPassword(TDataFile &settingsFile);
QByteArray storedForm(TDataFile &settingsFile);

// The change of password of a sealed diary: the data key is wrapped again
// under the new password (a fresh salt and nonce), in one atomic replacement
// of calstore.dat's records, synced. The data files are not touched. The
// result is the new session keys.
DataKeys rewrap(const QString &appDir, const DataKeys &keys, const QByteArray &newPassword);

} // namespace DiaryPassword
