#pragma once
// The sealed form of a diary: real encryption of the data files, through
// libsodium. See doc/sealed-format.md for the layouts and the threat model.
//
// - The password goes through Argon2id (crypto_pwhash) with a random salt and
//   stored limits, giving a key-encryption key.
// - A random 32-byte data key, wrapped by the key-encryption key with
//   XChaCha20-Poly1305, is the key of every data file.
// - A sealed file is kSealMagic, a fresh random 24-byte nonce, then the
//   XChaCha20-Poly1305 ciphertext of the whole record file, with the file's
//   name (upper-cased) as associated data: a file copied over another does
//   not open.
//
// Keys live in sodium_malloc memory (guard pages, locked against swapping
// where the system allows, read-only once made) and are wiped when the last
// holder lets go.

#include <cstddef>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace Seal {

// "DVSEALD" and the format version 1.
inline constexpr char kMagic[] = "DVSEALD\x01";
inline constexpr int kMagicSize = 8;
inline constexpr int kNonceSize = 24; // crypto_aead_xchacha20poly1305_ietf_NPUBBYTES
inline constexpr int kTagSize = 16;   // crypto_aead_xchacha20poly1305_ietf_ABYTES
inline constexpr int kKeySize = 32;
inline constexpr int kSaltSize = 16; // crypto_pwhash_SALTBYTES
inline constexpr int kHeaderSize = kMagicSize + kNonceSize;
inline constexpr int kWrappedKeySize = kNonceSize + kKeySize + kTagSize; // 72

// Initialises libsodium once; raises DayvaneError when it cannot.
void init();

} // namespace Seal

// 32 secret bytes in sodium_malloc memory, wiped on destruction. Shared as
// std::shared_ptr<const SealKey>: every store of a sealed diary holds the same
// data key, and it goes when the last one does.
class SealKey {
public:
    ~SealKey();
    SealKey(const SealKey &) = delete;
    SealKey &operator=(const SealKey &) = delete;

    static std::shared_ptr<const SealKey> random();
    // A copy of 32 bytes (the caller wipes its own).
    static std::shared_ptr<const SealKey> fromBytes(const unsigned char *bytes);

    // Read-only memory: any write to it faults.
    const unsigned char *bytes() const { return m_bytes; }

private:
    SealKey();
    unsigned char *m_bytes = nullptr;
};

// What calstore.dat keeps of a sealed diary: enough to check a password and
// unwrap the data key, and nothing that gives the password away except by
// guessing through Argon2id.
struct SealLock {
    qint32 version = 1;
    QByteArray salt; // kSaltSize random bytes
    qint64 opsLimit = 0;
    qint64 memLimit = 0;   // bytes
    QByteArray wrappedKey; // nonce + ciphertext of the data key + tag

    bool isValid() const;
};

namespace Seal {

// The Argon2id limits new locks get (libsodium's INTERACTIVE; see
// doc/sealed-format.md for the choice).
qint64 defaultOpsLimit();
qint64 defaultMemLimit();

// A lock of dataKey under password, with a fresh salt and nonce and the given
// limits (0: the defaults). Raises DayvaneError when Argon2id cannot run
// (out of memory).
SealLock lock(const QByteArray &password, const SealKey &dataKey, qint64 opsLimit = 0, qint64 memLimit = 0);
// The data key of a lock, or null when the password is not the lock's (or
// the lock was changed). Raises DayvaneError when Argon2id cannot run.
std::shared_ptr<const SealKey> unlock(const SealLock &lock, const QByteArray &password);

// The associated data of a file: its base name, upper-cased (the program's
// file names match without regard to case).
QByteArray associatedName(const QString &fileName);

bool isSealed(const QByteArray &fileBytes);
// magic + fresh nonce + ciphertext of plain, bound to associated.
QByteArray sealBytes(const SealKey &key, const QByteArray &plain, const QByteArray &associated);
// The plain bytes, or nothing when the file does not authenticate under the
// key and name (changed, cut, another file's, another key's).
std::optional<QByteArray> openBytes(const SealKey &key, const QByteArray &fileBytes, const QByteArray &associated);

} // namespace Seal
