// Behaviour and exact bytes of the record store.

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/recordstore/RecordBytes.h"

namespace {

// Each test gets its own temporary folder, removed with the fixture, so file names can repeat
// across tests.
class DataFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // "store.dat" is the default name, and the folder-listing checks below expect exactly that
    // name.
    QString path(const QString &name = QStringLiteral("store.dat")) const { return dir.filePath(name); }

    // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // Overwrites the file with exactly these bytes; a failed ASSERT here returns only from this
    // helper, not from the calling test.
    static void setBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Hidden entries are listed so that dot-prefixed temporary files left by a writer show up in
    // the comparisons.
    QStringList dirEntries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

// Runs f and returns the message of the EInvalidOperation it raises.
QString invalidOperationOf(const std::function<void()> &f)
{
    // Returns "<no error>" when f does not throw, so an expectation on the message fails with a
    // readable value; exceptions of other types propagate to the test framework.
    try {
        f();
    } catch (const EInvalidOperation &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

} // namespace

// A store on a missing path creates a zero-length file, answers every read with the caller's
// default or an empty result, and treats a delete of nothing as a no-op.
TEST_F(DataFileTest, MissingFileIsCreatedEmptyAndEveryReadGivesItsDefault)
{
    TDataFile store(path());
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    // Private to its owner, whatever the umask allows others.
    EXPECT_EQ(QFileInfo(path()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The write replaces the file, so the owner-only permission is checked again on the
    // replacement.
    store.WriteInteger("A", "b", 1); // the replacement keeps that
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Deleting the only record leaves the file at zero bytes again, which the last line confirms.
    store.Delete("A", "b");

    EXPECT_FALSE(store.SectionExists("A"));
    EXPECT_FALSE(store.ValueExists("A", "b"));
    EXPECT_EQ(store.ReadInteger("A", "b", 42), 42);
    EXPECT_EQ(store.ReadString("A", "b", "def"), QByteArray("def"));
    EXPECT_TRUE(store.ReadBoolean("A", "b", true));
    QByteArray stream("untouched");
    // An absent value gives -1 and leaves the caller's buffer as it was.
    EXPECT_EQ(store.ReadStream("A", "b", stream), -1);
    EXPECT_EQ(stream, QByteArray("untouched"));
    char buffer[4];
    EXPECT_EQ(store.ReadData("A", "b", buffer, 4), -1);
    QStringList list{"stale"};
    // ReadStrings empties the list even when the value is absent, as do the name listings below.
    store.ReadStrings("A", "b", list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(store.GetSectionCount(), 0);
    list = {"stale"};
    store.GetSectionNames(list);
    EXPECT_TRUE(list.isEmpty());
    list = {"stale"};
    store.GetValueNames("A", list);
    EXPECT_TRUE(list.isEmpty());
    store.Delete("A", "b"); // nothing to do, no error
    EXPECT_EQ(QFileInfo(path()).size(), 0);
}

// With ExistingOnly, a missing file reads as empty and deletes do nothing, but writes raise
// EFileError naming the path and never create the file.
TEST_F(DataFileTest, ExistingOnlyNeverCreatesTheFile)
{
    TDataFile store(path(), TDataFile::OpenMode::ExistingOnly);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(store.ReadInteger("A", "b", 7), 7);
    EXPECT_EQ(store.GetSectionCount(), 0);
    store.Delete("A", "b");
    store.DeleteSection("A");
    EXPECT_THROW(store.WriteInteger("A", "b", 1), EFileError);
    EXPECT_FALSE(QFileInfo::exists(path()));
    try {
        store.WriteString("A", "b", "x");
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
    }

    // An existing file opened this way is written as usual.
    setBytes(path(), {});
    TDataFile existing(path(), TDataFile::OpenMode::ExistingOnly);
    existing.WriteInteger("A", "b", 5);
    EXPECT_EQ(TDataFile(path()).ReadInteger("A", "b", 0), 5);
}

// With an empty key nothing is scrambled: each record is le32 0x112, a 36-byte NUL-padded section,
// a 36-byte NUL-padded ident, le32 data size, then the data; for example "Main" takes 4 bytes plus
// 32 of padding, and "ab" is stored with its NUL as 3 data bytes.
TEST_F(DataFileTest, UnscrambledFileHoldsThePlainLayout)
{
    {
        TDataFile store(path());
        store.Key.clear();
        store.WriteInteger("Main", "Top", 0x01020304);
        store.WriteString("Sys", "Handle", "ab");
    }
    QByteArray expected;
    expected += hex("12010000") + "Main" + QByteArray(32, '\0') + "Top" + QByteArray(33, '\0') + hex("04000000");
    expected += hex("04030201");
    expected += hex("12010000") + "Sys" + QByteArray(33, '\0') + "Handle" + QByteArray(30, '\0') + hex("03000000");
    expected += hex("616200");
    EXPECT_EQ(bytesOf(path()).toHex(), expected.toHex());
}

// Header and data are XORed separately with the key, each leaving its byte 0 plain; in the header
// byte i uses key[(i - 1) mod 3], so byte 79 uses key[78 mod 3] = 'X', and data byte 1 (file byte
// 81) uses key[0] = 'X' again.
TEST_F(DataFileTest, ScrambledFileXorsHeaderAndDataAsSeparateBuffers)
{
    {
        TDataFile store(path());
        store.Key = "XYZ";
        store.WriteInteger("Main", "Top", 0x01020304);
    }
    const QByteArray file = bytesOf(path());
    // One 80-byte header plus 4 bytes of integer data.
    ASSERT_EQ(file.size(), 84);
    // Header: byte 0 plain, byte i XOR key[(i - 1) mod 3].
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0x12);
    EXPECT_EQ(static_cast<unsigned char>(file[1]), 0x01 ^ 'X');
    EXPECT_EQ(static_cast<unsigned char>(file[2]), 0x00 ^ 'Y');
    EXPECT_EQ(static_cast<unsigned char>(file[3]), 0x00 ^ 'Z');
    EXPECT_EQ(static_cast<unsigned char>(file[4]), 'M' ^ 'X');
    EXPECT_EQ(static_cast<unsigned char>(file[5]), 'a' ^ 'Y');
    EXPECT_EQ(static_cast<unsigned char>(file[76]), 0x04 ^ 'X'); // (76 - 1) mod 3 = 0
    EXPECT_EQ(static_cast<unsigned char>(file[79]), 0x00 ^ 'X');
    // Data starts its key position anew: byte 0 plain.
    EXPECT_EQ(static_cast<unsigned char>(file[80]), 0x04);
    EXPECT_EQ(static_cast<unsigned char>(file[81]), 0x03 ^ 'X');
    EXPECT_EQ(static_cast<unsigned char>(file[82]), 0x02 ^ 'Y');
    EXPECT_EQ(static_cast<unsigned char>(file[83]), 0x01 ^ 'Z');
    // The shared helper must produce the same scrambled bytes, so the later tests that build files
    // with it are sound.
    EXPECT_EQ(file, recordBytes("Main", "Top", hex("04030201"), "XYZ"));
}

// Whatever the key, byte 0 of every header is stored unscrambled, so each record starts with 0x12;
// pos steps over 80 header bytes plus that record's data to the next header.
TEST_F(DataFileTest, EveryHeaderStartsWithPlain12UnderAnyKey)
{
    // The keys cover the default, one byte, two bytes, bytes including NUL and 0xff, and a key
    // longer than a whole header.
    const QList<QByteArray> keys{QByteArray(RecordFormat::kDefaultKey), "k", "ab", QByteArray("\xff\x00\x12\x80", 4),
                                 QByteArray(100, 'z')};
    for (const QByteArray &key : keys) {
        QFile::remove(path());
        {
            TDataFile store(path());
            store.Key = key;
            store.WriteString("Alpha", "One", "first value");
            store.WriteInteger("Beta", "Two", -1);
            store.WriteStream("Gamma", "", QByteArray(300, '\x5a'));
        }
        const QByteArray file = bytesOf(path());
        QList<PlainRecord> records;
        ASSERT_TRUE(parseAll(file, key, &records)) << key.toHex().toStdString();
        ASSERT_EQ(records.size(), 3);
        qsizetype pos = 0;
        for (const PlainRecord &r : records) {
            EXPECT_EQ(static_cast<unsigned char>(file[pos]), 0x12);
            pos += 80 + r.data.size();
        }
        TDataFile store(path());
        store.Key = key;
        // Reading back with names in other letter cases shows the match ignores case under every
        // key.
        EXPECT_EQ(store.ReadString("alpha", "one"), QByteArray("first value"));
        EXPECT_EQ(store.ReadInteger("BETA", "two", 0), -1);
    }
}

// Each case writes one value into an empty, unscrambled file, compares the whole file with the
// record the helper builds from the expected data bytes, then reads the value back.
TEST_F(DataFileTest, TypedValuesHaveTheirExactEncodings)
{
    struct Case {
        const char *name;
        std::function<void(TDataFile &)> write;
        QByteArray data;
        std::function<void(TDataFile &)> checkRead;
    };
    // Numbers are little-endian; the extended cases are the 10-byte x87 form, where 1.0 is
    // mantissa 0x8000000000000000 with exponent 0x3fff, and -2.5 sets the sign bit in the exponent
    // word. Strings and text end with one NUL, a string is cut at its first NUL, and a list is its
    // items each followed by CR LF.
    const QList<Case> cases{
        {"integer", [](TDataFile &s) { s.WriteInteger("S", "v", -2); }, hex("feffffff"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadInteger("S", "v", 0), -2); }},
        {"double", [](TDataFile &s) { s.WriteDouble("S", "v", 1.5); }, hex("000000000000f83f"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadDouble("S", "v", 0), 1.5); }},
        {"datetime", [](TDataFile &s) { s.WriteDateTime("S", "v", 36526.5); }, hex("00000000d0d5e140"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadDateTime("S", "v", 0), 36526.5); }},
        {"extended one", [](TDataFile &s) { s.WriteExtended("S", "v", 1.0L); }, hex("0000000000000080ff3f"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadExtended("S", "v", 0), 1.0L); }},
        {"extended -2.5", [](TDataFile &s) { s.WriteExtended("S", "v", -2.5L); }, hex("00000000000000a000c0"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadExtended("S", "v", 0), -2.5L); }},
        {"boolean true", [](TDataFile &s) { s.WriteBoolean("S", "v", true); }, hex("01"),
         [](TDataFile &s) { EXPECT_TRUE(s.ReadBoolean("S", "v", false)); }},
        {"boolean false", [](TDataFile &s) { s.WriteBoolean("S", "v", false); }, hex("00"),
         [](TDataFile &s) { EXPECT_FALSE(s.ReadBoolean("S", "v", true)); }},
        {"string", [](TDataFile &s) { s.WriteString("S", "v", "ab"); }, hex("616200"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadString("S", "v", "x"), QByteArray("ab")); }},
        {"empty string", [](TDataFile &s) { s.WriteString("S", "v", ""); }, hex("00"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadString("S", "v", "x"), QByteArray()); }},
        {"string cut at NUL", [](TDataFile &s) { s.WriteString("S", "v", QByteArray("a\0b", 3)); }, hex("6100"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadString("S", "v", "x"), QByteArray("a")); }},
        {"text", [](TDataFile &s) { s.WriteText("S", "v", QString::fromUtf8("日記")); }, hex("e697a5e8a89800"),
         [](TDataFile &s) { EXPECT_EQ(s.ReadText("S", "v"), QString::fromUtf8("日記")); }},
        {"strings",
         [](TDataFile &s) {
             s.WriteStrings("S", "v", {"x", "", "yz"});
         },
         QByteArray("x\r\n\r\nyz\r\n"),
         [](TDataFile &s) {
             QStringList l;
             s.ReadStrings("S", "v", l);
             EXPECT_EQ(l, QStringList({"x", "", "yz"}));
         }},
        {"empty strings", [](TDataFile &s) { s.WriteStrings("S", "v", {}); }, QByteArray(),
         [](TDataFile &s) {
             QStringList l{"stale"};
             s.ReadStrings("S", "v", l);
             EXPECT_TRUE(l.isEmpty());
             EXPECT_TRUE(s.ValueExists("S", "v"));
         }},
        {"raw", [](TDataFile &s) { EXPECT_EQ(s.WriteData("S", "v", "\x00\xff\x10", 3), 3); }, hex("00ff10"),
         [](TDataFile &s) {
             char b[8] = {};
             EXPECT_EQ(s.ReadData("S", "v", b, 8), 3);
             EXPECT_EQ(QByteArray(b, 3), hex("00ff10"));
             // ReadData copies at most the buffer's length: 3 bytes are stored, but a 2-byte
             // buffer gets 2.
             EXPECT_EQ(s.ReadData("S", "v", b, 2), 2); // never more than the buffer holds
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first leaves exactly one record in it, so the whole file can be
        // compared.
        QFile::remove(path());
        TDataFile store(path());
        store.Key.clear();
        c.write(store);
        EXPECT_EQ(bytesOf(path()).toHex(), recordBytes("S", "v", c.data).toHex());
        c.checkRead(store);
        // After the key changes, the same file no longer opens, and even a plain read raises.
        store.Key = "other";
        EXPECT_THROW(store.ReadInteger("S", "v", 0), EInvalidOperation);
    }
}

// CR, LF and CR LF each end a line, and CR LF counts as one break, so "c\r\nd" gives "c" and "d"
// with no empty line between.
TEST_F(DataFileTest, StringsAreSplitAtCrLfOrCrLf)
{
    TDataFile store(path());
    store.WriteStream("S", "v", QByteArray("a\rb\nc\r\nd"));
    QStringList lines;
    store.ReadStrings("S", "v", lines);
    EXPECT_EQ(lines, QStringList({"a", "b", "c", "d"}));
}

// Values include zeros of both signs, the extremes, the smallest subnormal and both infinities.
TEST_F(DataFileTest, ExtendedValuesRoundTrip)
{
    const QList<long double> values{0.0L,
                                    -0.0L,
                                    1.0L / 3.0L,
                                    -123456789.125L,
                                    std::numeric_limits<long double>::max(),
                                    std::numeric_limits<long double>::lowest(),
                                    std::numeric_limits<long double>::min(),
                                    std::numeric_limits<long double>::denorm_min(),
                                    std::numeric_limits<long double>::infinity(),
                                    -std::numeric_limits<long double>::infinity()};
    TDataFile store(path());
    for (const long double v : values) {
        store.WriteExtended("E", "v", v);
        const long double back = store.ReadExtended("E", "v", 99.0L);
        EXPECT_EQ(back, v);
        // EXPECT_EQ holds for 0.0 and -0.0 alike, so the sign is compared separately.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    store.WriteExtended("E", "v", std::numeric_limits<long double>::quiet_NaN());
    // NaN never equals itself, so only its NaN-ness is checked.
    EXPECT_TRUE(std::isnan(store.ReadExtended("E", "v", 0)));
    store.WriteData("E", "v", "123456789", 9);
    // An extended value needs 10 bytes; a 9-byte record gives the default.
    EXPECT_EQ(store.ReadExtended("E", "v", 5.0L), 5.0L); // needs 10 bytes
}

// A record shorter than its type needs gives the default, a longer one is read from its first
// bytes (8 stored bytes give the integer 5), and an empty record exists, so string and stream
// reads give empty results instead of the default.
TEST_F(DataFileTest, ShortRecordsGiveTheDefault)
{
    TDataFile store(path());
    store.WriteData("S", "two", "\x01\x02", 2);
    store.WriteData("S", "eight", "\x05\x00\x00\x00\x09\x09\x09\x09", 8);
    store.WriteData("S", "empty", nullptr, 0);
    store.WriteData("S", "seven", "1234567", 7);

    EXPECT_EQ(store.ReadInteger("S", "two", -7), -7);
    EXPECT_EQ(store.ReadInteger("S", "eight", -7), 5);
    EXPECT_TRUE(store.ReadBoolean("S", "empty", true));
    EXPECT_FALSE(store.ReadBoolean("S", "empty", false));
    EXPECT_EQ(store.ReadDouble("S", "seven", 2.5), 2.5);
    EXPECT_EQ(store.ReadDateTime("S", "seven", 3.5), 3.5);
    EXPECT_EQ(store.ReadString("S", "empty", "def"), QByteArray());
    EXPECT_EQ(store.ReadString("S", "seven", "def"), QByteArray("1234567")); // no NUL: the whole data
    QByteArray data("stale");
    EXPECT_EQ(store.ReadStream("S", "empty", data), 0);
    EXPECT_TRUE(data.isEmpty());
}

// Names match without regard to letter case; a write to an existing record removes it and appends
// the new one at the end, spelled as in the latest write, so the count stays 2.
TEST_F(DataFileTest, ReplacingInOtherLetterCaseMovesTheRecordToTheEndWithTheNewSpelling)
{
    TDataFile store(path());
    store.Key.clear();
    store.WriteInteger("Day", "Icon", 1);
    store.WriteInteger("Other", "x", 2);
    store.WriteInteger("DAY", "icon", 3);

    QList<PlainRecord> records;
    ASSERT_TRUE(parseAll(bytesOf(path()), {}, &records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].section, QByteArray("Other"));
    EXPECT_EQ(records[1].section, QByteArray("DAY"));
    EXPECT_EQ(records[1].ident, QByteArray("icon"));
    EXPECT_EQ(store.ReadInteger("day", "ICON", 0), 3);
    EXPECT_EQ(store.GetSectionCount(), 2);
}

// An empty ident selects the first record of the section in file order; writing with one replaces
// that record, whatever its ident, and the record appended carries the empty ident.
TEST_F(DataFileTest, EmptyIdentMeansTheFirstRecordOfTheSection)
{
    TDataFile store(path());
    store.Key.clear();
    store.WriteInteger("A", "first", 1);
    store.WriteInteger("B", "x", 2);
    store.WriteInteger("A", "second", 3);

    EXPECT_TRUE(store.SectionExists("a"));
    EXPECT_FALSE(store.SectionExists("C"));
    EXPECT_EQ(store.ReadInteger("A", "", 0), 1);

    store.WriteInteger("A", "", 9); // replaces "first", whatever its ident
    QList<PlainRecord> records;
    ASSERT_TRUE(parseAll(bytesOf(path()), {}, &records));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].ident, QByteArray("x"));
    EXPECT_EQ(records[1].ident, QByteArray("second"));
    EXPECT_EQ(records[2].section, QByteArray("A"));
    EXPECT_EQ(records[2].ident, QByteArray());
    EXPECT_FALSE(store.ValueExists("A", "first"));
}

// Each case starts from the same three records and deletes the first record of one section;
// matching ignores case ("c" finds "C"), and an absent section leaves the bytes unchanged.
TEST_F(DataFileTest, DeleteCompactsTheFile)
{
    const QByteArray a = recordBytes("A", "1", "aaaa");
    const QByteArray b = recordBytes("B", "2", QByteArray(100, 'b'));
    const QByteArray c = recordBytes("C", "3", "");
    struct Case {
        const char *section;
        QByteArray expected;
    };
    for (const Case &cs : {Case{"A", b + c}, Case{"B", a + c}, Case{"c", a + b}, Case{"Z", a + b + c}}) {
        SCOPED_TRACE(cs.section);
        setBytes(path(), a + b + c);
        TDataFile store(path());
        store.Key.clear();
        store.Delete(cs.section, "");
        EXPECT_EQ(bytesOf(path()), cs.expected);
    }
}

// All six records are written unscrambled; every record whose section matches "Drop" in any case
// is removed, and the remaining three keep their order and bytes.
TEST_F(DataFileTest, DeleteSectionKeepsTheOtherRecordsInOrder)
{
    TDataFile store(path());
    store.Key.clear();
    store.WriteInteger("Keep", "1", 1);
    store.WriteInteger("Drop", "a", 0);
    store.WriteInteger("Other", "2", 2);
    store.WriteInteger("drop", "b", 0);
    store.WriteInteger("Keep", "3", 3);
    store.WriteInteger("DROP", "c", 0);

    store.DeleteSection("Drop");
    EXPECT_EQ(
        bytesOf(path()),
        fileBytes({{"Keep", "1", hex("01000000")}, {"Other", "2", hex("02000000")}, {"Keep", "3", hex("03000000")}}));
    EXPECT_FALSE(store.SectionExists("drop"));
}

// GetSectionCount counts records, not distinct sections, so six records give 6.
TEST_F(DataFileTest, CountsAndNames)
{
    TDataFile store(path());
    for (const char *section : {"Alpha", "Beta"}) {
        for (const char *ident : {"one", "two", "three"})
            store.WriteString(section, ident, "v");
    }
    // Rewriting in other letter case moves Alpha/one to the end, so the first Alpha record is now
    // "two".
    store.WriteString("ALPHA", "one", "moved"); // stays one record, now after Beta's

    EXPECT_EQ(store.GetSectionCount(), 6);
    QStringList names;
    store.GetSectionNames(names);
    // Distinct section names come in order of first appearance, spelled as that first record is.
    EXPECT_EQ(names, QStringList({"Alpha", "Beta"}));
    // GetValueNames replaces the list's contents and follows file order, so the moved "one" comes
    // last; an unknown section gives an empty list.
    store.GetValueNames("alpha", names);
    EXPECT_EQ(names, QStringList({"two", "three", "one"}));
    store.GetValueNames("Gamma", names);
    EXPECT_TRUE(names.isEmpty());

    QList<IDataHdr> headers;
    store.GetRecords(headers);
    ASSERT_EQ(headers.size(), 6);
    EXPECT_EQ(headers.last().Section, QByteArray("ALPHA"));
    // The moved record keeps its new spelling, and its size is "moved" plus the NUL, 6 bytes.
    EXPECT_EQ(headers.last().DataSize, 6);
}

// Names are encoded as UTF-8 into 36-byte fields; a name of exactly 36 bytes (36 letters, or 12
// CJK characters of 3 bytes each) fills its field with no NUL, and a longer one is refused before
// the file is touched, by writes and reads alike.
TEST_F(DataFileTest, NamesUpTo36BytesAreStoredLongerOnesRefused)
{
    TDataFile store(path());
    store.Key.clear();
    const QString exact(36, QLatin1Char('n'));
    const QString chinese = QString::fromUtf8("一二三四五六七八九十百千"); // 36 bytes in UTF-8
    store.WriteInteger(exact, chinese, 1);
    QByteArray expected = hex("12010000") + exact.toLatin1() + chinese.toUtf8() + hex("04000000") + hex("01000000");
    EXPECT_EQ(bytesOf(path()), expected); // no terminator in full fields
    EXPECT_EQ(store.ReadInteger(exact, chinese, 0), 1);

    const QByteArray before = bytesOf(path());
    const QString tooLong(37, QLatin1Char('n'));
    EXPECT_TRUE(invalidOperationOf([&] { store.WriteInteger(tooLong, "x", 1); }).contains("36 bytes"));
    EXPECT_THROW(store.WriteInteger("S", chinese + QString::fromUtf8("萬"), 1), EInvalidOperation);
    EXPECT_THROW(store.ReadInteger(tooLong, "x", 0), EInvalidOperation);
    EXPECT_EQ(bytesOf(path()), before);
}

// Case-insensitive matching extends beyond ASCII: "Überblick" and "ÜBERBLICK" are one section, and
// the later write's spelling is what GetSectionNames reports.
TEST_F(DataFileTest, NonAsciiNamesMatchWithoutRegardToCase)
{
    TDataFile store(path());
    store.WriteInteger(QString::fromUtf8("Überblick"), QString::fromUtf8("ÉTÉ"), 1);
    EXPECT_EQ(store.ReadInteger(QString::fromUtf8("überBLICK"), QString::fromUtf8("été"), 0), 1);
    store.WriteInteger(QString::fromUtf8("ÜBERBLICK"), QString::fromUtf8("Été"), 2);
    EXPECT_EQ(store.GetSectionCount(), 1);
    QStringList names;
    store.GetSectionNames(names);
    EXPECT_EQ(names, QStringList{QString::fromUtf8("ÜBERBLICK")});

    // A name written by an older build in the legacy code page reads as text.
    const QByteArray big5Name("\xa4\xe9\xb0\x4f", 4); // 日記 in Big5
    // The record is built unscrambled, which is why the store's key is cleared before it reads the
    // file.
    setBytes(path(), recordBytes(big5Name, "x", "v"));
    TDataFile legacy(path());
    legacy.Key.clear();
    legacy.GetSectionNames(names);
    EXPECT_EQ(names, QStringList{QString::fromUtf8("日記")});
    EXPECT_TRUE(legacy.ValueExists(QString::fromUtf8("日記"), "X"));
}

// Three records are written under a seven-byte key, then the same file is opened under wrong keys;
// each must be rejected as WrongKey by Check, by every read, write and delete, and inside a batch,
// and the file must keep its bytes.
TEST_F(DataFileTest, AKeyThatDoesNotOpenTheWholeFileNeitherReadsNorWrites)
{
    const QByteArray key("abcdefg");
    {
        TDataFile store(path());
        store.Key = key;
        store.WriteString("Section", "Ident", "value");
        store.WriteString("Journal", "01052020", "an entry");
        store.WriteInteger("Size", "01052020", 8);
    }
    const QByteArray written = bytesOf(path());

    // The marker test sees header bytes 1 to 3 only, scrambled by key bytes 0
    // to 2; the keys that agree there are caught by the names' padding or by
    // the chain of sizes. The near miss of two passwords sharing their first
    // three letters is the case that once let a write through.
    const QList<QByteArray> wrong{"xbcdefg",    "axcdefg", "abxdefg",
                                  "",           "abcXXXX", "abc",
                                  "abcdefgabc", "abcdefh", PasswordTransform("abcXYZ", TransformDirection::Forward)};
    for (const QByteArray &k : wrong) {
        SCOPED_TRACE(k.toHex().constData());
        TDataFile store(path());
        store.Key = k;
        EXPECT_EQ(store.Check(), TDataFile::State::WrongKey);
        EXPECT_EQ(invalidOperationOf([&] { store.ValueExists("Section", "Ident"); }), "Invalid password.");
        EXPECT_EQ(invalidOperationOf([&] { store.ReadString("Nothing", "here"); }), "Invalid password.");
        // The counting and listing calls report "Invalid file format." where the others report
        // "Invalid password.".
        EXPECT_EQ(invalidOperationOf([&] { store.GetSectionCount(); }), "Invalid file format.");
        EXPECT_EQ(invalidOperationOf([&] { store.WriteInteger("New", "x", 1); }), "Invalid password.");
        EXPECT_EQ(invalidOperationOf([&] { store.Delete("Section", "Ident"); }), "Invalid password.");
        EXPECT_EQ(invalidOperationOf([&] { store.DeleteSection("New"); }), "Invalid password.");
        store.BeginBatch();
        EXPECT_EQ(invalidOperationOf([&] { store.WriteInteger("New", "x", 1); }), "Invalid password.");
        store.CommitBatch();
        EXPECT_EQ(bytesOf(path()), written);
    }

    // The near miss of the passwords themselves, through a whole month.
    const QByteArray right = PasswordTransform("abcdef", TransformDirection::Forward);
    const QByteArray nearMiss = PasswordTransform("abcXYZ", TransformDirection::Forward);
    {
        TDataFile month(path("month.dat"));
        month.Key = right;
        month.BeginBatch();
        for (int day = 1; day <= 31; ++day)
            month.WriteString("Journal", QStringLiteral("0%1").arg(day), QByteArray(300 + day, 'x'));
        month.CommitBatch();
    }
    const QByteArray monthBytes = bytesOf(path("month.dat"));
    TDataFile other(path("month.dat"));
    other.Key = nearMiss;
    EXPECT_EQ(invalidOperationOf([&] { other.WriteString("Journal", "01", "lost"); }), "Invalid password.");
    EXPECT_EQ(bytesOf(path("month.dat")), monthBytes);
}

// Four records are built by hand under one key, with random bytes after the NUL of each name; the
// store must still find the file sound and read the third record.
TEST_F(DataFileTest, ForeignPaddingUnderTheRightKeyIsAccepted)
{
    // Another writer may leave anything after the NUL of a name; under the
    // file's key that reads as no pattern (or one constant byte), never as a
    // key's.
    const QByteArray key("k3y");
    QByteArray file;
    std::mt19937 random(7);
    for (int i = 0; i < 4; ++i) {
        // Section "Sec" occupies bytes 4 to 6 and its NUL byte 7, so bytes 8 to 39 are the rest of
        // the field; the ident "IdN" takes bytes 40 to 42, its NUL byte 43, and bytes 44 to 75 are
        // its padding.
        QByteArray header = le32(274) + QByteArray("Sec").leftJustified(36, '\0')
            + QByteArray("Id").append(char('0' + i)).leftJustified(36, '\0') + le32(1);
        for (int at = 8; at < 40; ++at)
            header[at] = static_cast<char>(random());
        for (int at = 44; at < 76; ++at)
            header[at] = static_cast<char>(random());
        QByteArray data("v");
        scramble(header, key);
        scramble(data, key);
        file += header + data;
    }
    setBytes(path(), file);
    TDataFile store(path());
    store.Key = key;
    EXPECT_EQ(store.Check(), TDataFile::State::Sound);
    EXPECT_EQ(store.ReadString("Sec", "Id2"), QByteArray("v"));
}

// Five thousand random bytes start with 0x13; since byte 0 of a header is never scrambled, no key
// can make it the marker 0x12. Every call must refuse the file, and its bytes must stay as
// written.
TEST_F(DataFileTest, ForeignBytesAreRejectedAndLeftAlone)
{
    std::mt19937 random(20240601);
    QByteArray junk(5000, '\0');
    for (char &c : junk)
        c = static_cast<char>(random());
    junk[0] = 0x13; // whatever the key, not the marker's first byte
    setBytes(path(), junk);

    TDataFile store(path());
    EXPECT_EQ(invalidOperationOf([&] { store.ReadInteger("A", "b", 0); }), "Invalid password.");
    EXPECT_EQ(invalidOperationOf([&] { store.SectionExists("A"); }), "Invalid password.");
    EXPECT_EQ(invalidOperationOf([&] { store.WriteInteger("A", "b", 1); }), "Invalid password.");
    EXPECT_EQ(invalidOperationOf([&] { store.Delete("A", "b"); }), "Invalid password.");
    QStringList names;
    EXPECT_EQ(invalidOperationOf([&] { store.GetSectionNames(names); }), "Invalid file format.");
    EXPECT_EQ(invalidOperationOf([&] { store.GetValueNames("A", names); }), "Invalid file format.");
    EXPECT_EQ(invalidOperationOf([&] { store.GetSectionCount(); }), "Invalid file format.");
    EXPECT_EQ(bytesOf(path()), junk);
}

// Each case appends a damaged tail after two sound unscrambled records; the store must report
// Damaged with the tail's length, refuse reads, writes and deletes with EDamagedFile pointing at
// the tail's offset, and, once SetReadDamaged is on, read the two sound records while still
// refusing writes.
TEST_F(DataFileTest, ADamagedFileIsRefusedWholeAndReadOnlyOnRequest)
{
    const QByteArray a = recordBytes("A", "1", "alpha");
    const QByteArray b = recordBytes("B", "2", QByteArray(50, 'b'));
    struct Case {
        const char *name;
        QByteArray tail;
    };
    // The size field is at bytes 76 to 79 of a header; here it is set to the largest qint32, to
    // -1, and to -80, the last pointing back over the header itself.
    QByteArray huge = recordBytes("C", "3", "");
    huge.replace(76, 4, le32(std::numeric_limits<qint32>::max()));
    QByteArray negative = recordBytes("C", "3", "abc");
    negative.replace(76, 4, le32(-1));
    QByteArray minusHeader = recordBytes("C", "3", QByteArray(200, 'c'));
    minusHeader.replace(76, 4, le32(-80));
    const QList<Case> cases{
        {"cut data", recordBytes("C", "3", QByteArray(40, 'c')).left(100)},
        {"cut header", recordBytes("C", "3", "c").left(79)},
        {"huge size", huge},
        {"negative size", negative},
        {"size pointing back at the header", minusHeader},
        {"a header that is not one", QByteArray(90, '\x55')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setBytes(path(), a + b + c.tail);
        TDataFile store(path());
        store.Key.clear();
        EXPECT_EQ(store.Check(), TDataFile::State::Damaged);
        EXPECT_EQ(store.GetDamagedTailSize(), c.tail.size());
        EXPECT_THROW(store.ReadString("B", "2"), EDamagedFile);
        EXPECT_THROW(store.GetSectionCount(), EDamagedFile);
        try {
            store.WriteString("D", "4", "new");
            ADD_FAILURE() << "a write into a damaged file went through";
        } catch (const EDamagedFile &e) {
            EXPECT_EQ(e.fileName, path());
            EXPECT_EQ(e.offset, a.size() + b.size());
            EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
        }
        EXPECT_THROW(store.Delete("A", "1"), EDamagedFile);

        // Read-only, the records before the damage are there to be shown.
        store.SetReadDamaged(true);
        EXPECT_EQ(store.GetSectionCount(), 2);
        EXPECT_EQ(store.ReadString("B", "2"), QByteArray(50, 'b'));
        EXPECT_THROW(store.WriteString("D", "4", "new"), EDamagedFile);
        EXPECT_EQ(bytesOf(path()), a + b + c.tail);
    }
}

// The second of four records gets a size of 2^30; salvage must keep the three readable records,
// drop the broken one by its offset and length, and keep the original bytes in a backup beside the
// file.
TEST_F(DataFileTest, SalvageKeepsEveryReadableRecordAndTheOriginal)
{
    const QByteArray key("s3cret");
    const QByteArray a = recordBytes("Journal", "01012020", "first day", key);
    QByteArray broken = recordBytes("Journal", "01022020", QByteArray(40, 'x'), key);
    // Its size now claims far more than the file holds.
    QByteArray size = le32(1 << 30);
    // XOR scrambling is its own inverse: the header is unscrambled, its size field replaced, and
    // scrambled again so that only the size is wrong.
    QByteArray hdr = broken.left(80);
    scramble(hdr, key);
    hdr.replace(76, 4, size);
    scramble(hdr, key);
    broken.replace(0, 80, hdr);
    const QByteArray c = recordBytes("Journal", "01032020", "third day", key);
    const QByteArray d = recordBytes("Size", "01032020", le32(9), key);
    setBytes(path(), a + broken + c + d);

    // The dry run only reports: it finds the damage and three records to keep but leaves the
    // file's bytes as they were.
    const TDataFile::SalvageReport dry = TDataFile::Salvage(path(), key, true);
    EXPECT_TRUE(dry.wasDamaged);
    EXPECT_EQ(dry.kept.size(), 3);
    EXPECT_EQ(bytesOf(path()), a + broken + c + d);

    const TDataFile::SalvageReport report = TDataFile::Salvage(path(), key);
    ASSERT_EQ(report.kept.size(), 3);
    // The kept records are a, c and d, so index 1 is c, the record after the broken one.
    EXPECT_EQ(report.kept.at(1).Ident, QByteArray("01032020"));
    ASSERT_EQ(report.dropped.size(), 1);
    EXPECT_EQ(report.dropped.at(0).offset, a.size());
    EXPECT_EQ(report.dropped.at(0).length, broken.size());
    EXPECT_EQ(bytesOf(path()), a + c + d);
    EXPECT_EQ(bytesOf(report.backupPath), a + broken + c + d);
    EXPECT_TRUE(QFileInfo(report.backupPath).fileName().startsWith("store.dat.damaged-"));

    TDataFile store(path());
    store.Key = key;
    EXPECT_EQ(store.Check(), TDataFile::State::Sound);
    EXPECT_EQ(store.ReadString("Journal", "01032020"), QByteArray("third day"));

    // A sound file is left alone; another key is refused.
    EXPECT_TRUE(TDataFile::Salvage(path(), key).backupPath.isEmpty());
    EXPECT_THROW(TDataFile::Salvage(path(), "other"), EInvalidOperation);
}

// Bytes of 0x01 can never start a header, so both calls fail; the language is a setting for all
// stores, put back to English before any expectation can fail so later checks read English
// messages.
TEST_F(DataFileTest, MessagesCanBeTraditionalChinese)
{
    setBytes(path(), QByteArray(100, '\x01'));
    TDataFile store(path());
    TDataFile::SetMessageLanguage(TDataFile::MessageLanguage::TraditionalChinese);
    const QString password = invalidOperationOf([&] { store.ReadInteger("A", "b", 0); });
    const QString format = invalidOperationOf([&] { store.GetSectionCount(); });
    TDataFile::SetMessageLanguage(TDataFile::MessageLanguage::English);
    EXPECT_EQ(password, QString::fromUtf8("無效的密碼。"));
    EXPECT_EQ(format, QString::fromUtf8("無效的檔案格式。"));
    EXPECT_EQ(invalidOperationOf([&] { store.ReadInteger("A", "b", 0); }), "Invalid password.");
}

// Assigning Key makes the next use reread the file under the new key, so the old key opens it
// again.
TEST_F(DataFileTest, ChangingTheKeyRereadsTheFileUnderTheNewKey)
{
    TDataFile store(path());
    store.Key = "one";
    store.WriteInteger("A", "b", 1);
    store.Key = "two";
    EXPECT_THROW(store.ReadInteger("A", "b", 0), EInvalidOperation);
    store.Key = "one";
    EXPECT_EQ(store.ReadInteger("A", "b", 0), 1);
}

// Inside a batch, writes and deletes change only the store's own image, which its reads already
// see; CommitBatch writes them in one go, RollbackBatch and destruction without commit discard
// them, a nested BeginBatch raises, and Commit or Rollback outside a batch does nothing.
TEST_F(DataFileTest, BatchesWriteOnceAtCommit)
{
    TDataFile store(path());
    store.WriteInteger("Keep", "k", 1);
    const QByteArray before = bytesOf(path());

    store.BeginBatch();
    store.WriteInteger("Day", "Icon", 2);
    store.WriteString("Day", "Journal", "text");
    store.Delete("Keep", "k");
    EXPECT_EQ(bytesOf(path()), before);                // nothing on disk yet
    EXPECT_EQ(store.ReadInteger("Day", "Icon", 0), 2); // but visible to this store
    EXPECT_FALSE(store.ValueExists("Keep", "k"));
    EXPECT_THROW(store.BeginBatch(), EInvalidOperation);
    store.CommitBatch();
    {
        TDataFile other(path());
        EXPECT_EQ(other.ReadInteger("Day", "Icon", 0), 2);
        EXPECT_EQ(other.ReadString("Day", "Journal"), QByteArray("text"));
        EXPECT_FALSE(other.ValueExists("Keep", "k"));
    }

    const QByteArray committed = bytesOf(path());
    store.BeginBatch();
    store.WriteInteger("Day", "Icon", 3);
    store.RollbackBatch();
    EXPECT_EQ(bytesOf(path()), committed);
    EXPECT_EQ(store.ReadInteger("Day", "Icon", 0), 2);

    {
        TDataFile dropped(path());
        dropped.BeginBatch();
        dropped.WriteInteger("Day", "Icon", 4);
    } // destroyed without commit
    EXPECT_EQ(bytesOf(path()), committed);
    store.CommitBatch(); // outside a batch: nothing
    store.RollbackBatch();
    // Neither the commit nor the discarded batches leave a temporary file beside the store.
    EXPECT_EQ(dirEntries(), QStringList{"store.dat"}); // no temporary file left behind
}

// A batch changes its image where it lies (a month of photo entries is
// megabytes): the file it commits holds the very bytes the same writes give
// one by one, duplicates of a record included, reads inside the batch see
// each change, and a rollback after such changes leaves the file and the
// store as they were.
TEST_F(DataFileTest, ABatchWritesTheBytesOfTheSameWritesOneByOne)
{
    // The starting file holds two copies of Journal/01 and a 5000-byte entry, so the batch must
    // handle duplicates and large records exactly as single writes do; one.dat gets the changes
    // one by one, batch.dat the same changes in one batch.
    const QByteArray key = "k3y";
    const QByteArray start = recordBytes("Journal", "01", "first", key) + recordBytes("Icon", "01", le32(1), key)
        + recordBytes("Journal", "02", QByteArray(5000, 'p'), key) + recordBytes("Journal", "01", "stale copy", key)
        + recordBytes("Size", "02", le32(5), key) + recordBytes("Stamp", "02", "s", key)
        + recordBytes("Journal", "03", "third", key);
    const auto changes = [](TDataFile &f) {
        f.Delete("Journal", "01"); // both copies
        f.WriteString("Journal", "02", QByteArray(6000, 'q'));
        f.WriteInteger("Icon", "02", 4);
        f.DeleteSection("Size");
        f.WriteString("Journal", "04", "new");
        f.WriteString("Stamp", "02", "t");
        f.Delete("Journal", "03");
    };
    setBytes(path("one.dat"), start);
    setBytes(path("batch.dat"), start);
    {
        TDataFile one(path("one.dat"));
        one.Key = key;
        changes(one);
    }
    TDataFile batch(path("batch.dat"));
    batch.Key = key;
    batch.BeginBatch();
    changes(batch);
    // Until the commit, the file keeps its starting bytes while the store's reads show the
    // changes.
    EXPECT_EQ(bytesOf(path("batch.dat")), start);
    EXPECT_FALSE(batch.ValueExists("Journal", "01"));
    EXPECT_EQ(batch.ReadString("Journal", "02"), QByteArray(6000, 'q'));
    // Icon/01 is not among the changes, so it still reads 1.
    EXPECT_EQ(batch.ReadInteger("Icon", "01", 0), 1);
    EXPECT_EQ(batch.ReadString("Stamp", "02"), QByteArray("t"));
    EXPECT_EQ(batch.Check(), TDataFile::State::Sound);
    batch.CommitBatch();
    // The committed file must match the one written one change at a time, byte for byte.
    EXPECT_EQ(bytesOf(path("batch.dat")), bytesOf(path("one.dat")));

    const QByteArray committed = bytesOf(path("batch.dat"));
    // A rollback after a delete and a shrinking rewrite must leave both the file and the store's
    // reads as committed.
    batch.BeginBatch();
    batch.Delete("Icon", "01");
    batch.WriteString("Journal", "02", "short");
    batch.RollbackBatch();
    EXPECT_EQ(bytesOf(path("batch.dat")), committed);
    EXPECT_EQ(batch.ReadInteger("Icon", "01", 0), 1);
    EXPECT_EQ(batch.ReadString("Journal", "02"), QByteArray(6000, 'q'));
}

// A store kept open notices a replaced file at its next use; a folder moved
// away with the file in it, and a new file put where it was, only through
// NameStillHolds.
TEST_F(DataFileTest, NameStillHoldsTellsAFolderMovedAway)
{
    // The store lives in a subfolder so that the whole folder can later be renamed away from under
    // it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("month")));
    const QString file = dir.filePath(QStringLiteral("month/store.dat"));
    TDataFile kept(file);
    // Before any write the store holds no file, and NameStillHolds counts that as holding.
    EXPECT_TRUE(kept.NameStillHolds()); // nothing named, nothing held
    kept.WriteInteger("A", "x", 1);
    EXPECT_TRUE(kept.NameStillHolds()); // its own replacement
    {
        TDataFile other(file);
        other.WriteInteger("A", "x", 2);
    }
    // Another store's replacement makes the name point to a file this store has not loaded, until
    // a read loads it.
    EXPECT_FALSE(kept.NameStillHolds()); // until its next use loads the new file
    EXPECT_EQ(kept.ReadInteger("A", "x", 0), 2);
    EXPECT_TRUE(kept.NameStillHolds());

    // The folder is moved away with the held file inside and a new file is written at the old
    // path; the store sees the difference only through NameStillHolds, as it does once the new
    // file is removed too.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("month"), QStringLiteral("moved")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("month")));
    {
        TDataFile fresh(file);
        fresh.WriteInteger("A", "x", 3);
    }
    EXPECT_FALSE(kept.NameStillHolds());
    QFile::remove(file);
    EXPECT_FALSE(kept.NameStillHolds());
}

// Each store rereads the file before a use, so a write by one store is seen by the other, and a
// write never drops another store's earlier change.
TEST_F(DataFileTest, TwoStoresOnOneFileSeeEachOthersWrites)
{
    TDataFile first(path());
    TDataFile second(path());
    first.WriteInteger("A", "x", 1);
    EXPECT_EQ(second.ReadInteger("A", "x", 0), 1);
    second.WriteInteger("B", "y", 2);
    first.WriteInteger("C", "z", 3); // must not drop B/y
    TDataFile third(path());
    EXPECT_EQ(third.ReadInteger("B", "y", 0), 2);
    EXPECT_EQ(third.GetSectionCount(), 3);

    // A writer that rewrites the file in place, and one that removes it.
    third.Key.clear();
    setBytes(path(), recordBytes("D", "w", hex("04000000")));
    EXPECT_EQ(third.ReadInteger("D", "w", 0), 4);
    EXPECT_EQ(third.GetSectionCount(), 1);
    // With the file removed the store reads as empty, and its next write creates the file holding
    // just the new record.
    QFile::remove(path());
    EXPECT_EQ(third.GetSectionCount(), 0);
    third.WriteInteger("E", "v", 5); // created anew
    EXPECT_EQ(bytesOf(path()), recordBytes("E", "v", hex("05000000")));
}

// A ReadScope reads the file once and keeps that image for every read until the outermost scope
// ends; writes and batches from a held image raise, since they would replace the file and lose
// another store's changes.
TEST_F(DataFileTest, AReadScopeHoldsTheFileAsItWasWhenItBegan)
{
    TDataFile reader(path());
    TDataFile writer(path());
    writer.WriteInteger("A", "x", 1);
    {
        // The scope begins after the first write, so its image holds A/x = 1 and no B/y.
        const TDataFile::ReadScope held(reader); // the one look at the disk
        EXPECT_EQ(reader.ReadInteger("A", "x", 0), 1);
        writer.WriteInteger("A", "x", 2);
        writer.WriteInteger("B", "y", 3);
        EXPECT_EQ(reader.ReadInteger("A", "x", 0), 1);
        EXPECT_FALSE(reader.ValueExists("B", "y"));
        {
            const TDataFile::ReadScope nested(reader);
            EXPECT_EQ(reader.GetSectionCount(), 1);
        }
        EXPECT_EQ(reader.GetSectionCount(), 1); // still held by the outer scope
        // A write from the held image would drop the other writer's change.
        EXPECT_THROW(reader.WriteInteger("C", "z", 4), EInvalidOperation);
        EXPECT_THROW(reader.BeginBatch(), EInvalidOperation);
    }
    // Once the scope ends, reads see the writer's changes and this store can write again without
    // dropping them.
    EXPECT_EQ(reader.ReadInteger("A", "x", 0), 2);
    EXPECT_EQ(reader.ReadInteger("B", "y", 0), 3);
    reader.WriteInteger("C", "z", 4);
    EXPECT_EQ(writer.ReadInteger("B", "y", 0), 3);
    EXPECT_EQ(writer.ReadInteger("C", "z", 0), 4);
}

// The view a search reads entries through: the value ReadStream gives, in the
// plain and the scrambled form, held as it was while the scope lasts even when
// another store rewrites the file.
TEST_F(DataFileTest, ReadStreamViewGivesWhatReadStreamGives)
{
    for (const QByteArray key : {QByteArray(), QByteArray("XYZ")}) {
        SCOPED_TRACE(key.toStdString());
        const QString file = path(QStringLiteral("view%1.dat").arg(key.size()));
        const QByteArray values[] = {QByteArray(), QByteArray("a"), QByteArray("{\\rtf1 text}"),
                                     QByteArray(3000, '\x9c')};
        TDataFile writer(file);
        writer.Key = key;
        for (int i = 0; i < int(std::size(values)); ++i)
            writer.WriteStream("Journal", QString::number(i), values[i]);
        TDataFile reader(file);
        reader.Key = key;
        // The scope keeps the file's image alive, which the views may point into.
        const TDataFile::ReadScope held(reader);
        QByteArray buffer;
        QByteArrayView views[std::size(values)];
        for (int i = 0; i < int(std::size(values)); ++i) {
            // Each view is compared within its own iteration, before the next call, which is given
            // the same buffer.
            EXPECT_EQ(reader.ReadStreamView("Journal", QString::number(i), buffer, views[i]), values[i].size());
            QByteArray copy;
            EXPECT_EQ(reader.ReadStream("Journal", QString::number(i), copy), values[i].size());
            EXPECT_EQ(views[i].toByteArray(), copy);
            EXPECT_EQ(copy, values[i]);
        }
        // An absent value gives -1 and leaves the view as it was.
        QByteArrayView untouched("kept");
        EXPECT_EQ(reader.ReadStreamView("Journal", "none", buffer, untouched), -1);
        EXPECT_EQ(untouched, QByteArrayView("kept"));
        // Unscrambled, the views are the held file's own bytes, so they keep their values after
        // another store rewrites the file.
        if (key.isEmpty()) {
            // The file's own bytes, which the scope keeps.
            writer.WriteStream("Journal", "2", QByteArray("changed"));
            EXPECT_EQ(views[2], QByteArrayView("{\\rtf1 text}"));
            EXPECT_EQ(views[3].toByteArray(), values[3]);
        }
    }
}

// A file left readable by others (a restored archive, another program, the
// umask) becomes the owner's alone at its next write, and stays so.
TEST_F(DataFileTest, ReplacementKeepsSymlinksAndMakesTheFileTheOwnersOnly)
{
    // Whatever the target's mode before, a write through a symbolic link must replace the target,
    // leave the link a link, and leave the target mode 0600.
    for (const mode_t before : {mode_t(0644), mode_t(0640), mode_t(0666), mode_t(0600)}) {
        SCOPED_TRACE(before);
        QFile::remove(path("target.dat"));
        QFile::remove(path("link.dat"));
        setBytes(path("target.dat"), {});
        ASSERT_EQ(::chmod(QFile::encodeName(path("target.dat")).constData(), before), 0);
        ASSERT_TRUE(QFile::link(path("target.dat"), path("link.dat")));
        {
            TDataFile store(path("link.dat"));
            store.WriteInteger("A", "x", 1);
            // Flush is called before the store is destroyed, so the mode and contents below are
            // checked on the file as flushed.
            store.Flush();
        }
        EXPECT_TRUE(QFileInfo(path("link.dat")).isSymLink());
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path("target.dat")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(TDataFile(path("target.dat")).ReadInteger("A", "x", 0), 1);
    }
}

TEST_F(DataFileTest, FilesThatCannotBeOpenedOrReplacedRaiseFileErrorsNamingThem)
{
    // Opening in a folder that does not exist raises EFileError naming the path, and so does
    // opening a folder itself.
    const QString inMissingDir = dir.filePath("nope/store.dat");
    try {
        TDataFile store(inMissingDir);
        ADD_FAILURE() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(inMissingDir)) << e.message().toStdString();
    }
    EXPECT_THROW(TDataFile store(dir.path()), EFileError);

    // A write the file system refuses (here: over the file size limit, which
    // holds for root as well) raises and leaves file and store as they were.
    TDataFile store(path());
    store.WriteInteger("A", "x", 1);
    const QByteArray before = bytesOf(path());
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Above the one existing record but far below the 5000 bytes of the next write, so the
    // replacement must fail.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QByteArray big(5000, 'b');
    try {
        store.WriteStream("A", "x", big);
        ADD_FAILURE() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
    }
    // The failed write changes nothing: the store still reads the old value.
    EXPECT_EQ(store.ReadInteger("A", "x", 0), 1);
    store.BeginBatch();
    store.WriteInteger("B", "y", 3);
    store.WriteStream("A", "x", big);
    // A batch whose commit fails is dropped whole: B/y, written earlier in the same batch, is gone
    // afterwards.
    EXPECT_THROW(store.CommitBatch(), EFileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(store.ReadInteger("A", "x", 0), 1);
    EXPECT_FALSE(store.ValueExists("B", "y"));
    EXPECT_EQ(bytesOf(path()), before);
    // The failed replacements leave no temporary file behind.
    EXPECT_EQ(dirEntries(), QStringList{"store.dat"});
}

namespace {

// Runs f in a child process and waits at most `seconds` for it: the child's
// exit status, or -1 when it had to be killed (it hung).
int inChildWithin(int seconds, const std::function<int()> &f)
{
    // The child leaves through _exit, so it never runs the parent's exit handlers or the test
    // framework's teardown.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(f());
    // Polls every 10 ms, seconds * 100 times, which totals the given seconds; a child ended by a
    // signal gives 128.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

} // namespace

// Two processes each write 150 integers to the same file at once through their own stores;
// afterwards every acknowledged write must be present.
TEST_F(DataFileTest, TwoWriterProcessesNeverLoseAnAcknowledgedWrite)
{
    // Every write the store returned from is in the file afterwards, however
    // the two processes interleave. Without the folder lock a few of these
    // were overwritten by the other writer's replacement.
    constexpr int kWrites = 150;
    // The file exists before either writer starts, so both begin from the same record.
    TDataFile(path()).WriteInteger("Start", "x", 0);
    auto writer = [&](char who) {
        return [&, who] {
            TDataFile store(path());
            for (int i = 0; i < kWrites; ++i)
                store.WriteInteger(QString(QLatin1Char(who)), QString::number(i), i);
            return 0;
        };
    };
    // One writer is forked here and left running while the other runs in a child with a 120-second
    // limit, so the two overlap.
    const pid_t first = ::fork();
    if (first == 0)
        ::_exit(writer('A')());
    EXPECT_EQ(inChildWithin(120, writer('B')), 0);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TDataFile store(path());
    QStringList a, b;
    store.GetValueNames("A", a);
    store.GetValueNames("B", b);
    EXPECT_EQ(a.size(), kWrites);
    EXPECT_EQ(b.size(), kWrites);
    // 150 values in each of A and B plus the starting record give 301.
    EXPECT_EQ(store.GetSectionCount(), 2 * kWrites + 1);
}

// A FIFO is refused in both open modes; the open runs in a child that is killed after 10 seconds,
// so blocking shows up as -1 instead of hanging the test, 1 as acceptance, 0 as refusal.
TEST_F(DataFileTest, WhatIsNotARegularFileIsRefusedWithoutBlocking)
{
    const QString fifo = path("fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const TDataFile::OpenMode mode : {TDataFile::OpenMode::CreateIfMissing, TDataFile::OpenMode::ExistingOnly}) {
        EXPECT_EQ(inChildWithin(10,
                                [&] {
                                    try {
                                        TDataFile store(fifo, mode);
                                        return 1;
                                    } catch (const EFileError &) {
                                        return 0;
                                    }
                                }),
                  0);
    }
    // A character device is refused as well.
    EXPECT_THROW(TDataFile(QStringLiteral("/dev/null")), EFileError);

    // A dangling link is not followed to create its target.
    const QString outside = dir.filePath("outside/target.dat");
    // The link is made before its target's folder exists and the target is never created, so the
    // link dangles.
    ASSERT_TRUE(QFile::link(outside, path("link.dat")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("outside")));
    QFile::remove(outside);
    EXPECT_THROW(TDataFile(path("link.dat")), EFileError);
    // The refused open must not have created the file the link points to.
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(DataFileTest, LeftoversOfAKilledWriterGoAtTheNextWrite)
{
    TDataFile(path()).WriteInteger("A", "x", 1);
    // What a writer killed between creating and renaming leaves, and files
    // that only look alike.
    const QStringList leftovers{".store.dat.Ab3xYz", ".DIARY012020.DAT.q1W2e3"};
    const QStringList kept{".store.dat.toolongname", ".notes.txt.Ab3xYz", "store.dat.Ab3xYz"};
    for (const QString &name : leftovers + kept)
        setBytes(dir.filePath(name), "x");
    // Another process's first write in this folder clears them.
    EXPECT_EQ(inChildWithin(30,
                            [&] {
                                TDataFile(path()).WriteInteger("A", "x", 2);
                                return 0;
                            }),
              0);
    // Both lists are sorted, since the order of folder entries is not relied on.
    QStringList expected = kept + QStringList{"store.dat"};
    expected.sort();
    QStringList now = dirEntries();
    now.sort();
    EXPECT_EQ(now, expected);
}
