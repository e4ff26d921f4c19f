#pragma once
// The keys of a diary's data files (month files, STORE.DAT), as one value
// that travels wherever a data file is opened.
//
// - key: the password's key (PasswordTransform of the password), the
//   scrambling key of the plain form; empty when there is no password.
// - seal: the data key of a sealed diary; null for the plain form. A store
//   with it seals and opens whole files, and the records inside are not
//   scrambled (key is then ignored by the files; the session keeps it to
//   know its password).
//
// A DataKeys made from a QByteArray is the plain form with that key, and
// reads as that QByteArray where one is expected.

#include <memory>
#include <utility>

#include <QByteArray>
#include <QString>

#include "recordstore/DataFile.h"
#include "recordstore/Seal.h"

struct DataKeys {
    QByteArray key;
    std::shared_ptr<const SealKey> seal;

    DataKeys() = default;
    DataKeys(QByteArray scrambleKey) : key(std::move(scrambleKey)) { } // NOLINT: the plain form
    DataKeys(const char *scrambleKey) : key(scrambleKey) { }           // NOLINT
    DataKeys(QByteArray passwordKey, std::shared_ptr<const SealKey> dataKey)
        : key(std::move(passwordKey)), seal(std::move(dataKey))
    { }

    bool sealed() const { return seal != nullptr; }
    operator const QByteArray &() const { return key; } // NOLINT

    // Gives the store these keys. sealName: the name whose seal the file
    // carries when it is not its own (a twin written under a name it is
    // renamed from); empty for the file's own name.
    void applyTo(TDataFile &file, const QString &sealName = {}) const
    {
        file.Key = key;
        file.SetSealKey(seal, sealName);
    }

    friend bool operator==(const DataKeys &a, const DataKeys &b) { return a.key == b.key && a.seal == b.seal; }
    friend bool operator==(const DataKeys &a, const QByteArray &b) { return !a.seal && a.key == b; }
    friend bool operator==(const DataKeys &a, const char *b) { return !a.seal && a.key == QByteArray(b); }
};
