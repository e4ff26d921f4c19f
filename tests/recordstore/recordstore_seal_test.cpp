// The sealed form: the key lock and sealed record files.

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sodium.h>

#include "recordstore/DataFile.h"
#include "recordstore/DataKeys.h"
#include "recordstore/Seal.h"

namespace {

// The smallest Argon2id limits libsodium allows: the lock's logic without
// its cost. The limits of real locks are measured in bench/.
SealLock cheapLock(const QByteArray &password, const SealKey &key)
{
    return Seal::lock(password, key, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file
// compares as empty instead of stopping the test.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fatal ASSERT inside a void helper only returns from the helper; the failure is recorded, but
// the calling test goes on running.
void setBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The message of the error f raises, with the error's kind.
struct Raised {
    // The kind stays None by default, so a call that throws nothing yields None with an empty
    // message and file.
    enum Kind { None, Damaged, InvalidOperation, Other } kind = None;
    QString message;
    QString file;
};
// Runs f and turns what it throws into a Raised value. Only the damaged-file case keeps the file
// name; the other kinds leave it empty. An exception of any other type is not caught here and
// reaches the test.
Raised raisedBy(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDamagedFile &e) {
        return {Raised::Damaged, e.message(), e.fileName};
    } catch (const EInvalidOperation &e) {
        return {Raised::InvalidOperation, e.message(), {}};
    } catch (const DayvaneError &e) {
        return {Raised::Other, e.message(), {}};
    }
    return {};
}

} // namespace

TEST(SealLockTest, OpensUnderItsPasswordOnlyAndHoldsNoKeyInTheClear)
{
    const auto key = SealKey::random();
    const SealLock lock = cheapLock("密碼 password", *key);
    ASSERT_TRUE(lock.isValid());
    EXPECT_EQ(lock.wrappedKey.size(), Seal::kWrappedKeySize);
    // Searches for the 32 raw key bytes as one run inside the wrapped key; finding them would mean
    // the lock stores the key unencrypted.
    EXPECT_FALSE(lock.wrappedKey.contains(QByteArray(reinterpret_cast<const char *>(key->bytes()), 32)));

    const auto opened = Seal::unlock(lock, "密碼 password");
    ASSERT_TRUE(opened);
    EXPECT_EQ(sodium_memcmp(opened->bytes(), key->bytes(), 32), 0);

    // A one-character change to the password and the empty password must both fail.
    EXPECT_FALSE(Seal::unlock(lock, "密碼 passwore"));
    EXPECT_FALSE(Seal::unlock(lock, ""));
    // A lock whose parameters were changed does not open, even under the
    // right password; neither does one with a changed byte.
    SealLock changed = lock;
    changed.opsLimit += 1;
    EXPECT_FALSE(Seal::unlock(changed, "密碼 password"));
    changed = lock;
    changed.wrappedKey[40] = static_cast<char>(changed.wrappedKey[40] ^ 1);
    EXPECT_FALSE(Seal::unlock(changed, "密碼 password"));
    changed = lock;
    changed.salt[0] = static_cast<char>(changed.salt[0] ^ 1);
    EXPECT_FALSE(Seal::unlock(changed, "密碼 password"));

    // Two locks of one key and password share neither salt nor nonce.
    const SealLock again = cheapLock("密碼 password", *key);
    // Each lock draws a new salt, and the wrapped bytes differ too, even though the key and
    // password are the same.
    EXPECT_NE(again.salt, lock.salt);
    EXPECT_NE(again.wrappedKey, lock.wrappedKey);
}

TEST(SealBytesTest, EveryWriteHasAFreshNonceAndOpensOnlyUnderItsKeyAndName)
{
    const auto key = SealKey::random();
    const QByteArray plain("a record file's bytes");
    // The name is reduced to the file name in upper case, so "/x/DATA1/diary012024.dat" gives
    // "DIARY012024.DAT", and the seal binds neither the folder nor the letter case.
    const QByteArray name = Seal::associatedName(QStringLiteral("/x/DATA1/diary012024.dat"));
    EXPECT_EQ(name, "DIARY012024.DAT");
    const QByteArray a = Seal::sealBytes(*key, plain, name);
    const QByteArray b = Seal::sealBytes(*key, plain, name);
    EXPECT_TRUE(Seal::isSealed(a));
    // The size is the header (magic, then nonce, as the slice below shows) plus one byte per plain
    // byte plus the tag. The plain text here is 21 bytes, so the result is kHeaderSize + 21 +
    // kTagSize.
    EXPECT_EQ(a.size(), Seal::kHeaderSize + plain.size() + Seal::kTagSize);
    EXPECT_NE(a.mid(Seal::kMagicSize, Seal::kNonceSize), b.mid(Seal::kMagicSize, Seal::kNonceSize));
    EXPECT_FALSE(a.contains("record"));
    EXPECT_EQ(Seal::openBytes(*key, a, name).value_or("<none>"), plain);
    // The right key under another month's name still fails, so a file copied to another name is
    // refused.
    EXPECT_FALSE(Seal::openBytes(*key, a, "DIARY022024.DAT"));
    EXPECT_FALSE(Seal::openBytes(*SealKey::random(), a, name));
    // Flips a bit at offset 8, at the first byte after the header, and at the last byte, which the
    // layout above places in the tag.
    for (const qsizetype at : {qsizetype(8), qsizetype(Seal::kHeaderSize), a.size() - 1}) {
        QByteArray flipped = a;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        EXPECT_FALSE(Seal::openBytes(*key, flipped, name)) << at;
    }
    // Dropping one byte, or everything after the header, must fail rather than yield a shorter
    // plain text.
    EXPECT_FALSE(Seal::openBytes(*key, a.left(a.size() - 1), name));
    EXPECT_FALSE(Seal::openBytes(*key, a.left(Seal::kHeaderSize), name));
}

// Each test gets its own temporary folder and a fresh random key, shared by every TDataFile the
// test opens.
class SealedFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<const SealKey> key = SealKey::random();

    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes one batch holding a string and an integer under "01012024". sealName, when given, is
    // passed to SetSealKey; the twin case uses it to seal a file under a name other than its own.
    void write(const QString &name, const QByteArray &text, const QString &sealName = {})
    {
        TDataFile file(path(name));
        file.SetSealKey(key, sealName);
        file.BeginBatch();
        file.WriteString(QStringLiteral("Journal"), QStringLiteral("01012024"), text);
        file.WriteInteger(QStringLiteral("Icon"), QStringLiteral("01012024"), 7);
        file.CommitBatch();
    }
};

TEST_F(SealedFileTest, RoundTripsWithNothingInTheClearOnDiskOrInTemporaryFiles)
{
    write(QStringLiteral("DIARY012024.DAT"), "secret diary text");
    const QByteArray onDisk = bytesOf(path(QStringLiteral("DIARY012024.DAT")));
    EXPECT_TRUE(Seal::isSealed(onDisk));
    EXPECT_FALSE(onDisk.contains("secret"));
    EXPECT_FALSE(onDisk.contains("Journal"));
    // Exactly one entry, hidden files included, means the write left no temporary copy beside the
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Another store, with the key and the name in another letter case.
    TDataFile again(path(QStringLiteral("DIARY012024.DAT")));
    DataKeys{QByteArray("ignored inside a seal"), key}.applyTo(again);
    // Reading "journal" returns the text written under "Journal", so the section lookup ignores
    // letter case.
    EXPECT_EQ(again.ReadString(QStringLiteral("journal"), QStringLiteral("01012024")), "secret diary text");
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Icon"), QStringLiteral("01012024"), 0), 7);
    EXPECT_EQ(again.Check(), TDataFile::State::Sound);

    // Each write: a new nonce, so the file never shows which writes put the
    // same content back. A write that changes nothing writes nothing.
    again.WriteInteger(QStringLiteral("Icon"), QStringLiteral("01012024"), 7);
    // Writing the value already stored leaves the file byte for byte as it was.
    EXPECT_EQ(bytesOf(path(QStringLiteral("DIARY012024.DAT"))), onDisk);
    again.WriteInteger(QStringLiteral("Icon"), QStringLiteral("01012024"), 8);
    const QByteArray eight = bytesOf(path(QStringLiteral("DIARY012024.DAT")));
    again.WriteInteger(QStringLiteral("Icon"), QStringLiteral("01012024"), 7);
    // Writing 7 back restores the content but not the bytes: the fresh nonce makes the file differ
    // from onDisk.
    EXPECT_NE(bytesOf(path(QStringLiteral("DIARY012024.DAT"))), onDisk);
    EXPECT_NE(eight, onDisk);

    // A twin sealed for its final name opens once renamed to it, not before.
    write(QStringLiteral("TDIARY022024.DAT"), "twin", QStringLiteral("DIARY022024.DAT"));
    TDataFile twin(path(QStringLiteral("TDIARY022024.DAT")));
    twin.SetSealKey(key);
    // The twin was sealed for "DIARY022024.DAT" but lies at "TDIARY022024.DAT", so the name check
    // fails and it reads as Damaged.
    EXPECT_EQ(twin.Check(), TDataFile::State::Damaged);
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("TDIARY022024.DAT")), path(QStringLiteral("DIARY022024.DAT"))));
    TDataFile renamed(path(QStringLiteral("DIARY022024.DAT")));
    renamed.SetSealKey(key);
    EXPECT_EQ(renamed.ReadString(QStringLiteral("Journal"), QStringLiteral("01012024")), "twin");
}

// Every way a file can fail to open under a seal key, or without one: which
// error each operation raises, and that nothing on disk changes.
TEST_F(SealedFileTest, FilesThatDoNotOpenAreRefusedNamingThemAndLeftAlone)
{
    const QString month = path(QStringLiteral("DIARY012024.DAT"));
    write(QStringLiteral("DIARY012024.DAT"), "January");
    write(QStringLiteral("DIARY022024.DAT"), "February");
    const QByteArray sealed = bytesOf(month);

    struct Case {
        const char *what;
        std::function<QByteArray()> bytes; // the file's bytes
        bool withKey;
        Raised::Kind expected;
    };
    const QList<Case> cases{
        {"a flipped bit in the text",
         [&] {
             QByteArray b = sealed;
             // Flips a bit just past the header, inside the encrypted text.
             b[Seal::kHeaderSize + 3] ^= 1;
             return b;
         },
         true, Raised::Damaged},
        {"a flipped bit in the nonce",
         [&] {
             QByteArray b = sealed;
             // The byte right after the magic is the first byte of the nonce.
             b[Seal::kMagicSize] ^= 1;
             return b;
         },
         true, Raised::Damaged},
        {"a cut file", [&] { return sealed.left(sealed.size() - 5); }, true, Raised::Damaged},
        {"another month copied over it", [&] { return bytesOf(path(QStringLiteral("DIARY022024.DAT"))); }, true,
         Raised::Damaged},
        {"another diary's file", [&] { return Seal::sealBytes(*SealKey::random(), QByteArray(), "DIARY012024.DAT"); },
         true, Raised::Damaged},
        {"a plain record file under a seal key", [] { return QByteArray(80, '\x01'); }, true, Raised::InvalidOperation},
        {"a sealed file without the seal key", [&] { return sealed; }, false, Raised::InvalidOperation},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = c.bytes();
        setBytes(month, bytes);
        TDataFile file(month);
        if (c.withKey)
            file.SetSealKey(key);
        // Read, write and delete must each raise the same kind, so none of them gets past the
        // check.
        for (const auto &op : QList<std::function<void()>>{
                 [&] { file.ReadString(QStringLiteral("Journal"), QStringLiteral("01012024")); },
                 [&] { file.WriteInteger(QStringLiteral("Icon"), QStringLiteral("02012024"), 1); },
                 [&] { file.Delete(QStringLiteral("Journal"), QStringLiteral("01012024")); },
             }) {
            const Raised r = raisedBy(op);
            EXPECT_EQ(r.kind, c.expected) << r.message.toStdString();
            if (c.expected == Raised::Damaged) {
                EXPECT_EQ(r.file, month);
                EXPECT_TRUE(r.message.contains(QStringLiteral("DIARY012024.DAT"))) << r.message.toStdString();
                // A damage message must name the file and say it was changed.
                EXPECT_TRUE(r.message.contains(QStringLiteral("changed"))) << r.message.toStdString();
            } else {
                // Both invalid-operation cases give the same message that a wrong password gives.
                EXPECT_EQ(r.message, TDataFile::InvalidPasswordMessage());
            }
        }
        // After all three operations the bytes are unchanged: no failing operation rewrote or
        // truncated the file.
        EXPECT_EQ(bytesOf(month), bytes);
    }
    // A damaged sealed file is not offered to the repair.
    setBytes(month, sealed.left(sealed.size() - 1));
    // Salvage on a cut sealed file raises InvalidOperation instead of attempting a repair.
    EXPECT_EQ(raisedBy([&] { TDataFile::Salvage(month, {}); }).kind, Raised::InvalidOperation);
}

TEST_F(SealedFileTest, ABatchThatIsRolledBackLeavesTheSealedFileAsItWas)
{
    write(QStringLiteral("STORE.DAT"), "notes");
    const QByteArray before = bytesOf(path(QStringLiteral("STORE.DAT")));
    TDataFile file(path(QStringLiteral("STORE.DAT")));
    file.SetSealKey(key);
    file.BeginBatch();
    file.WriteString(QStringLiteral("Notes"), QStringLiteral("Text"), "draft");
    // Rolling back drops the draft. The file keeps its earlier bytes, and the record written
    // before the batch still reads.
    file.RollbackBatch();
    EXPECT_EQ(bytesOf(path(QStringLiteral("STORE.DAT"))), before);
    EXPECT_FALSE(file.ValueExists(QStringLiteral("Notes"), QStringLiteral("Text")));
    EXPECT_EQ(file.ReadString(QStringLiteral("Journal"), QStringLiteral("01012024")), "notes");
}
