/*
 * Wraps libsodium for sealed diaries. lock wraps a random data key under a key-encryption key
 * derived from the password with Argon2id, and unlock recovers it. sealBytes and openBytes encrypt
 * and decrypt whole files with XChaCha20-Poly1305 under that data key, bound to an associated
 * name. Calls into the library go through init, which starts libsodium once per process and throws
 * if it cannot. SealKey bytes live in sodium_malloc memory that is made read-only once filled.
 */
#include "recordstore/Seal.h"

#include <cstring>
#include <mutex>
#include <new>

#include <sodium.h>

#include <QCoreApplication>

#include "platform/Errors.h"

// The sizes declared for Seal must equal the cipher's and the password hash's constants, or the
// offsets used in sealBytes, openBytes and unlock would not match.
static_assert(Seal::kNonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(Seal::kTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(Seal::kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(Seal::kSaltSize == crypto_pwhash_SALTBYTES);
static_assert(sizeof(Seal::kMagic) - 1 == Seal::kMagicSize);

namespace {

// A buffer for key bytes on their way into a SealKey, wiped when it goes.
struct WipedBuffer {
    unsigned char bytes[Seal::kKeySize];
    WipedBuffer() { sodium_memzero(bytes, sizeof bytes); }
    ~WipedBuffer() { sodium_memzero(bytes, sizeof bytes); }
};

QString tr(const char *text)
{
    return QCoreApplication::translate("Seal", text);
}

} // namespace

void Seal::init()
{
    static std::once_flag once;
    static bool ok = false;
    // call_once runs sodium_init a single time even across threads; a failure is remembered and
    // reported to every later caller.
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    if (!ok)
        throw DayvaneError(tr("The encryption library cannot be started."));
}

SealKey::SealKey()
{
    Seal::init();
    m_bytes = static_cast<unsigned char *>(sodium_malloc(Seal::kKeySize));
    if (!m_bytes)
        throw std::bad_alloc();
}

SealKey::~SealKey()
{
    sodium_free(m_bytes); // wipes the bytes first
}

std::shared_ptr<const SealKey> SealKey::random()
{
    std::shared_ptr<SealKey> key(new SealKey);
    crypto_aead_xchacha20poly1305_ietf_keygen(key->m_bytes);
    // Once filled, the key's page is read-only, so a stray write to it faults instead of altering
    // the key.
    sodium_mprotect_readonly(key->m_bytes);
    return key;
}

std::shared_ptr<const SealKey> SealKey::fromBytes(const unsigned char *bytes)
{
    std::shared_ptr<SealKey> key(new SealKey);
    std::memcpy(key->m_bytes, bytes, Seal::kKeySize);
    sodium_mprotect_readonly(key->m_bytes);
    return key;
}

bool SealLock::isValid() const
{
    // A lock is accepted only with version 1, a full salt, limits within libsodium's MIN to
    // SENSITIVE range and a wrapped key of exactly the expected size, so crypto_pwhash is never
    // asked for limits above SENSITIVE.
    return version == 1 && salt.size() == Seal::kSaltSize && opsLimit >= qint64(crypto_pwhash_OPSLIMIT_MIN)
        && opsLimit <= qint64(crypto_pwhash_OPSLIMIT_SENSITIVE) && memLimit >= qint64(crypto_pwhash_MEMLIMIT_MIN)
        && memLimit <= qint64(crypto_pwhash_MEMLIMIT_SENSITIVE) && wrappedKey.size() == Seal::kWrappedKeySize;
}

namespace Seal {

// libsodium's INTERACTIVE limits (2 passes over 64 MiB): about 0.35 s on
// the development machine, where MODERATE (3 passes over 256 MiB) takes about
// 1.5 s, too long for a start-up. A lock keeps its own limits, so a later
// build can raise these without touching existing diaries.
qint64 defaultOpsLimit()
{
    return crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

qint64 defaultMemLimit()
{
    return crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

namespace {

// The key-encryption key of a password under the lock's salt and limits.
void deriveKek(const SealLock &lock, const QByteArray &password, WipedBuffer &kek)
{
    init();
    // Uses the lock's own stored limits, so a lock made with other limits still derives its
    // key-encryption key.
    if (crypto_pwhash(kek.bytes, sizeof kek.bytes, password.constData(),
                      static_cast<unsigned long long>(password.size()),
                      reinterpret_cast<const unsigned char *>(lock.salt.constData()),
                      static_cast<unsigned long long>(lock.opsLimit), static_cast<size_t>(lock.memLimit),
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        throw DayvaneError(tr("There is not enough memory to check the password."));
    }
}

// The wrapped key's associated data: the lock's parameters, so that a lock
// whose limits or salt were changed does not open.
QByteArray lockAssociated(const SealLock &lock)
{
    QByteArray ad("dayvane data key v1");
    ad += lock.salt;
    // With opsLimit 2 and memLimit 67108864 the text "2:67108864" follows the salt bytes.
    ad += QByteArray::number(lock.opsLimit) + ':' + QByteArray::number(lock.memLimit);
    return ad;
}

} // namespace

SealLock lock(const QByteArray &password, const SealKey &dataKey, qint64 opsLimit, qint64 memLimit)
{
    init();
    SealLock result;
    // A zero or negative limit selects the default.
    result.opsLimit = opsLimit > 0 ? opsLimit : defaultOpsLimit();
    result.memLimit = memLimit > 0 ? memLimit : defaultMemLimit();
    result.salt.resize(kSaltSize);
    randombytes_buf(result.salt.data(), kSaltSize);
    WipedBuffer kek;
    deriveKek(result, password, kek);

    const QByteArray ad = lockAssociated(result);
    // Wrapped layout: a random nonce, then the encrypted data key and its tag.
    QByteArray wrapped(kWrappedKeySize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(wrapped.data());
    randombytes_buf(out, kNonceSize);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonceSize, &length, dataKey.bytes(), kKeySize,
                                               reinterpret_cast<const unsigned char *>(ad.constData()),
                                               static_cast<unsigned long long>(ad.size()), nullptr, out, kek.bytes);
    result.wrappedKey = wrapped;
    return result;
}

std::shared_ptr<const SealKey> unlock(const SealLock &lock, const QByteArray &password)
{
    // An invalid lock and a wrong password both return null.
    if (!lock.isValid())
        return nullptr;
    WipedBuffer kek;
    deriveKek(lock, password, kek);
    const QByteArray ad = lockAssociated(lock);
    const auto *in = reinterpret_cast<const unsigned char *>(lock.wrappedKey.constData());
    WipedBuffer dataKey;
    unsigned long long length = 0;
    // Fails on a wrong password and also when the salt or limits differ from those the key was
    // wrapped with, since both are part of the associated data.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(dataKey.bytes, &length, nullptr, in + kNonceSize,
                                                   kKeySize + kTagSize,
                                                   reinterpret_cast<const unsigned char *>(ad.constData()),
                                                   static_cast<unsigned long long>(ad.size()), in, kek.bytes)
        != 0) {
        return nullptr;
    }
    // The plain key's buffer is wiped when it leaves scope, after its bytes were copied into the
    // protected SealKey.
    return SealKey::fromBytes(dataKey.bytes);
}

QByteArray associatedName(const QString &fileName)
{
    // Drops any folder part and upper-cases: "/diary/jan.dat" gives "JAN.DAT"; without a slash,
    // lastIndexOf gives -1 and the whole name is kept.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return fileName.mid(slash + 1).toUpper().toUtf8();
}

bool isSealed(const QByteArray &fileBytes)
{
    return fileBytes.startsWith(QByteArrayView(kMagic, kMagicSize));
}

QByteArray sealBytes(const SealKey &key, const QByteArray &plain, const QByteArray &associated)
{
    init();
    // Layout: magic, random nonce, then from kHeaderSize the ciphertext, the size of plain,
    // followed by its tag.
    QByteArray out(kHeaderSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    std::memcpy(p, kMagic, kMagicSize);
    unsigned char *nonce = p + kMagicSize;
    randombytes_buf(nonce, kNonceSize);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        p + kHeaderSize, &length, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()), nullptr, nonce, key.bytes());
    // length is the plain size plus the tag, so this keeps the whole buffer allocated above.
    out.truncate(kHeaderSize + static_cast<qsizetype>(length));
    return out;
}

std::optional<QByteArray> openBytes(const SealKey &key, const QByteArray &fileBytes, const QByteArray &associated)
{
    init();
    // Too-short input is rejected before the size subtraction below could go negative.
    if (!isSealed(fileBytes) || fileBytes.size() < kHeaderSize + kTagSize)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(fileBytes.constData());
    QByteArray plain(fileBytes.size() - kHeaderSize - kTagSize, Qt::Uninitialized);
    unsigned long long length = 0;
    // Ciphertext and tag run from kHeaderSize to the end, and the nonce is read back from just
    // after the magic; a wrong key, a different associated name or any changed byte gives nullopt.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(plain.data()), &length, nullptr, p + kHeaderSize,
            static_cast<unsigned long long>(fileBytes.size() - kHeaderSize),
            reinterpret_cast<const unsigned char *>(associated.constData()),
            static_cast<unsigned long long>(associated.size()), p + kMagicSize, key.bytes())
        != 0) {
        return std::nullopt;
    }
    plain.truncate(static_cast<qsizetype>(length));
    return plain;
}

} // namespace Seal
