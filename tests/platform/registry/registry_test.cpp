// The registry layer against the scratch DAYVANE_REGISTRY_DIR of the test.
//
// The binary doubles as its own helper process: started with --child-writer
// or --child-hold-lock it acts as a second program using the same files.

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringDecoder>

#include "platform/Errors.h"
#include "platform/registry/Registry.h"

// Readable failure messages for Qt's string types.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Bytes are printed percent-encoded, leaving space and the listed punctuation as they are, so a
// failing comparison of binary values shows control and high bytes as %XX and not as raw bytes on
// the terminal.
void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toPercentEncoding(" !#$&'()*+,/:;=?@[]{}<>|^~`").toStdString() << '"';
}

namespace {

// Returns the permission bits of path, including setuid, setgid and sticky (the 07777 mask), so
// tests compare against octal modes such as 0700. A path that stat cannot reach gives -1, which
// never equals an expected mode.
int modeOf(const QString &path)
{
    struct stat st { };
    // encodeName gives the file-system byte form of the path, so folders with non-ASCII names are
    // found too.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Backslashes separate key names, so this path is four nested keys below the LocalMachine root.
const QString kJobKey = QStringLiteral("Software\\Brellin\\Skivern\\Job000");

// The variable is read on every call, so after UnwritableDirectoryRaises changes it with qputenv,
// these helpers follow the new folder.
QString registryDir()
{
    return qEnvironmentVariable("DAYVANE_REGISTRY_DIR");
}

// A file that cannot be opened reads as empty bytes, so callers see a missing file and an empty
// file alike.
QByteArray fileBytes(RegistryRoot root)
{
    QFile f(Registry::filePath(root));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The folder is created first because SetUp removed it. The ASSERTs here only leave this helper on
// failure, not the calling test.
void writeFileBytes(RegistryRoot root, const QByteArray &bytes)
{
    QDir().mkpath(registryDir());
    QFile f(Registry::filePath(root));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every test starts with no registry folder and an empty cache: dropping the cache after the
// removal keeps values parsed in an earlier test from being served.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before the removal: an unset variable gives an empty path, and QDir with an
        // empty path names the current directory, which removeRecursively would then empty.
        ASSERT_FALSE(registryDir().isEmpty());
        QDir(registryDir()).removeRecursively();
        Registry::dropCache();
    }
};

// The 256 byte values 0x00 to 0xFF in ascending order.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b;
}

// Values that have broken text formats before: every byte, malformed UTF-8 of
// each kind, the characters of the file's own syntax, and blanks at the ends.
const std::vector<std::pair<QString, QByteArray>> &trickyValues()
{
    // Built once. Each pair is a value name and its bytes; the first entries vary the bytes, the
    // last ones vary the name, so both sides of a value line get escaped and parsed.
    static const std::vector<std::pair<QString, QByteArray>> values = {
        {QStringLiteral("all bytes"), allBytes()},
        {QStringLiteral("all bytes reversed"),
         [] {
             QByteArray b = allBytes();
             std::reverse(b.begin(), b.end());
             return b;
         }()},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("Big5"), QByteArray("\xa4\xe9\xb0\x4f")},
        {QStringLiteral("cut UTF-8"), QByteArray("abc\xe6\x97")},
        {QStringLiteral("overlong"), QByteArray("\xc0\xaf\xe0\x80\xaf")},
        {QStringLiteral("surrogate"), QByteArray("\xed\xa0\x80")},
        {QStringLiteral("beyond U+10FFFF"), QByteArray("\xf4\x90\x80\x80")},
        {QStringLiteral("C1 control"), QByteArray("a\xc2\x85z")},
        {QStringLiteral("UTF-8 text"), QByteArray("日記 – ünïcode 🙂")},
        {QStringLiteral("syntax"), QByteArray("\"=\"[x]\\\\x41\\n;#%25")},
        {QStringLiteral("line ends"), QByteArray("one\r\ntwo\nthree\rfour\n")},
        {QStringLiteral("NUL inside"), QByteArray("a\0b\0", 4)},
        {QStringLiteral("blanks"), QByteArray("  padded\t ")},
        {QStringLiteral("=\"name\" = \"with\nnewline\"\\"), QByteArray("v")},
        {QStringLiteral(""), QByteArray("default value")},
        {QStringLiteral("  spaced name  "), QByteArray("x")},
        {QStringLiteral("名稱"), QByteArray("值")},
        {QStringLiteral("back\\slash"), QByteArray("names may hold backslashes")},
    };
    return values;
}

// The file is text an editor shows as it is: valid UTF-8 with no control
// characters but line feeds.
void expectReadableText(const QByteArray &bytes)
{
    // The decoder is stateful: hasError after the conversion tells whether any byte sequence in
    // the whole file was invalid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    EXPECT_FALSE(utf8.hasError());
    for (QChar c : text) {
        // Anything below 0x20 except line feed fails, so tab and carriage return inside names or
        // values must be written as escapes.
        EXPECT_TRUE(c == QLatin1Char('\n') || c.unicode() >= 0x20) << "control character " << int(c.unicode());
        // DEL and the C1 range 0x7F to 0x9F fail as well, although they are valid UTF-8. The loop
        // walks UTF-16 units, so surrogate halves of astral characters are above this range and
        // pass.
        EXPECT_FALSE(c.unicode() >= 0x7f && c.unicode() <= 0x9f) << "control character " << int(c.unicode());
    }
}

TEST_F(RegistryTest, ValuesAndNamesRoundTripByteForByte)
{
    // CreateIfMissing makes the key; without it a missing key opens closed, as
    // MissingKeysAndValuesReadAsNothing shows.
    RegistryKey key =
        RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), RegistryKey::CreateIfMissing);
    ASSERT_TRUE(key.isOpen());
    // All tricky pairs go into one key, in list order, so the order check below has something to
    // compare.
    for (const auto &[name, value] : trickyValues())
        key.writeValue(name, value);

    // Through the cache, then from the file alone.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass reads what the writes left in the cache; the dropCache at the end of it
        // makes the second pass parse the file.
        for (const auto &[name, value] : trickyValues()) {
            const auto got = Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), name);
            ASSERT_TRUE(got.has_value()) << name.toStdString();
            EXPECT_EQ(*got, value) << name.toStdString();
        }
        Registry::dropCache();
    }

    QStringList expectedNames;
    for (const auto &[name, value] : trickyValues())
        expectedNames << name;
    // Value names keep their first-write order, unlike sub-key names, which come back sorted.
    EXPECT_EQ(key.valueNames(), expectedNames); // in the order first written

    const QByteArray file = fileBytes(RegistryRoot::CurrentUser);
    // Every value above, binary ones included, must come out as readable UTF-8 text in the file.
    expectReadableText(file);
    // Valid UTF-8 text is written as it is, not escaped.
    EXPECT_TRUE(file.contains("\"名稱\"=\"值\"\n"));
    // Bytes that are not valid UTF-8 are spelled as \x escapes with lowercase hex, while the ASCII
    // byte among them stays a plain character.
    EXPECT_TRUE(file.contains("\"Big5\"=\"\\xa4\\xe9\\xb0O\"\n"));
    // A C1 control is escaped byte by byte even though it is valid UTF-8, which keeps the file
    // free of control characters.
    EXPECT_TRUE(file.contains("\"C1 control\"=\"a\\xc2\\x85z\"\n"));
}

TEST_F(RegistryTest, KeyNamesRoundTrip)
{
    // Key names with characters that mean something in a header line: percent, line ends,
    // brackets, quotes, comment characters, blanks at the ends and a C1 control.
    const QStringList names = {
        QStringLiteral("100%"),
        QStringLiteral("%41"),
        QStringLiteral("line\nbreak\r"),
        QStringLiteral("tab\there"),
        QStringLiteral("[brackets]"),
        QStringLiteral("x]"),
        QStringLiteral("\"quoted\"=1"),
        QStringLiteral(" spaced "),
        QStringLiteral("日記"),
        QStringLiteral("c1\u0085"),
        QStringLiteral("; not a comment"),
        QStringLiteral("#"),
    };
    // Each name becomes a key between Top and Inner, so it must survive in the middle of a header
    // path; its value holds the name's own UTF-8 bytes for the check below.
    for (const QString &name : names)
        Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Top\\") + name + QStringLiteral("\\Inner"),
                             QStringLiteral("v"), name.toUtf8());
    Registry::dropCache();

    QStringList expected = names;
    // Sub-key names come back sorted by their case-folded form, so the expected list is sorted the
    // same way.
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return a.toCaseFolded() < b.toCaseFolded(); });
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Top")).subKeyNames(), expected);
    for (const QString &name : names) {
        EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser,
                                      QStringLiteral("Top\\") + name + QStringLiteral("\\Inner"), QStringLiteral("v")),
                  name.toUtf8());
    }
    const QByteArray file = fileBytes(RegistryRoot::CurrentUser);
    expectReadableText(file);
    // In header lines a percent sign becomes %25, and line feed and carriage return become %0a and
    // %0d, with lowercase hex.
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\Top\\100%25\\Inner]\n"));
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\Top\\line%0abreak%0d\\Inner]\n"));
}

// Names whose bytes the file format or Qt's decoding has treated specially:
// the byte-order mark (a leading U+FEFF was dropped when read back, and a key
// named by it alone came back empty, leaving a file no reader accepted), NUL,
// line ends, the format's own punctuation, blanks at the ends, characters
// that editors hide, and lone surrogates, which have no UTF-8 form and must
// be refused before anything is written.
struct NameCase {
    // Shown by SCOPED_TRACE so a failure names its case.
    const char *label;
    QString name;
    // False where the name has no UTF-8 form: every write that uses it must throw
    // EInvalidOperation and leave the file untouched.
    bool storable = true;
    // False for names with a backslash, which would split a key path; such names are tested only
    // as value names.
    bool keyName = true; // backslashes separate key names
};

const std::vector<NameCase> &trickyNames()
{
    static const std::vector<NameCase> names = {
        {"BOM alone", QStringLiteral("\uFEFF")},
        {"BOM first", QStringLiteral("\uFEFFJob")},
        {"two BOMs", QStringLiteral("\uFEFF\uFEFF")},
        {"BOM inside and last", QStringLiteral("a\uFEFFb\uFEFF")},
        {"BOM bytes spelled", QStringLiteral("%ef%bb%bf")},
        {"NUL alone", QString(QChar(0))},
        {"NUL inside", QString::fromUtf16(u"a\0b", 3)},
        {"line ends", QStringLiteral("\r\n\n\r")},
        {"brackets", QStringLiteral("[x]")},
        {"closing bracket", QStringLiteral("]")},
        {"quotes and equals", QStringLiteral("\"=\"")},
        {"comment characters", QStringLiteral(";#")},
        {"percent", QStringLiteral("%")},
        {"blanks at the ends", QStringLiteral(" \t padded \t ")},
        {"blank alone", QStringLiteral(" ")},
        {"line and paragraph separators", QStringLiteral("\u2028\u2029")},
        {"C1 next line", QStringLiteral("\u0085")},
        {"noncharacters", QStringLiteral("\uFFFE\uFFFF")},
        {"replacement character", QStringLiteral("\uFFFD")},
        {"astral", QStringLiteral("🙂𝄞")},
        {"backslash", QStringLiteral("a\\b"), true, false},
        {"lone high surrogate", QString(QChar(0xD800)), false},
        {"lone low surrogate", QStringLiteral("x") + QChar(0xDC00), false},
        {"reversed pair", QString(QChar(0xDC00)) + QChar(0xD800), false},
    };
    return names;
}

TEST_F(RegistryTest, TrickyNamesRoundTripOrAreRefusedBeforeAnyWrite)
{
    // Each case starts from an empty folder with a single value "before", so the file exists and
    // can be compared byte for byte.
    for (const NameCase &c : trickyNames()) {
        SCOPED_TRACE(c.label);
        QDir(registryDir()).removeRecursively();
        Registry::dropCache();
        Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Top"), QStringLiteral("before"), "1");
        const QByteArray before = fileBytes(RegistryRoot::CurrentUser);
        // The name sits between Top and Inner, so it is checked both as a key and as a key's
        // parent.
        const QString keyPath = QStringLiteral("Top\\") + c.name + QStringLiteral("\\Inner");

        // Both the value write and the key write must be refused; the unchanged file and the
        // single value name after a reload show that nothing was half written.
        if (!c.storable) {
            EXPECT_THROW(Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Top"), c.name, "v"),
                         EInvalidOperation);
            EXPECT_THROW(Registry::writeValue(RegistryRoot::CurrentUser, keyPath, QStringLiteral("v"), "v"),
                         EInvalidOperation);
            EXPECT_EQ(fileBytes(RegistryRoot::CurrentUser), before);
            Registry::dropCache();
            EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Top")).valueNames(),
                      QStringList{QStringLiteral("before")});
            continue;
        }

        // The name is used as a value name under Top and, where it can be, as a key name.
        Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Top"), c.name, "value");
        if (c.keyName)
            Registry::writeValue(RegistryRoot::CurrentUser, keyPath, QStringLiteral("v"), "in key");
        // The next write reads the file back and rewrites it: that is where
        // a name that did not survive broke the file.
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass drops the cache and writes again, so the file is parsed and rewritten
            // twice from what the previous write left.
            Registry::dropCache();
            Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Top"), QStringLiteral("after"),
                                 QByteArray::number(pass));
        }
        Registry::dropCache();
        const RegistryKey top = RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Top"));
        ASSERT_TRUE(top.isOpen());
        // The name must keep its place between "before" and "after", and after two rewrites it
        // must still be one name, not merged with or split into another.
        EXPECT_EQ(top.valueNames(), (QStringList{QStringLiteral("before"), c.name, QStringLiteral("after")}));
        EXPECT_EQ(top.readValue(c.name), QByteArray("value"));
        if (c.keyName) {
            // Top holds only this one sub-key, so the name neither vanished nor came back altered.
            EXPECT_EQ(top.subKeyNames(), QStringList{c.name});
            EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, keyPath, QStringLiteral("v")),
                      QByteArray("in key"));
        }
        // Whatever the name holds, the file stays readable text.
        expectReadableText(fileBytes(RegistryRoot::CurrentUser));
    }
}

// The input the registry parser's fuzz target first stopped on: a key named
// by a byte-order mark alone, which was read as an empty name.
TEST_F(RegistryTest, KeyNamedByAByteOrderMarkSurvivesARewrite)
{
    // DAYVANE_TEST_DATA is the folder with the test fixtures; the file is installed as the
    // LocalMachine root.
    QFile fixture(QStringLiteral(DAYVANE_TEST_DATA "/registry/fuzz-bom-key-name.reg"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeFileBytes(RegistryRoot::LocalMachine, fixture.readAll());
    // The first key name is a byte-order mark alone, and the "\n" in the third is a real line feed
    // inside a key name.
    const QString sys = QStringLiteral("\uFEFF\\Software\\%odd\nname\\Sys");
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, sys, QStringLiteral("Day")), QByteArray("5"));
    // The write parses the fixture, changes the value and rewrites the whole file, which is the
    // step that used to break.
    Registry::writeValue(RegistryRoot::LocalMachine, sys, QStringLiteral("Day"), "6");
    Registry::dropCache();
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, sys, QStringLiteral("Day")), QByteArray("6"));
    // The byte-order mark stays as its raw UTF-8 bytes at the start of the key path in the header,
    // not percent-escaped.
    EXPECT_TRUE(fileBytes(RegistryRoot::LocalMachine).contains("[HKEY_LOCAL_MACHINE\\\xef\xbb\xbf\\Software\\"));
}

// The registry folder and its files hold reminder texts: only their owner
// may read them, whatever the umask.
TEST_F(RegistryTest, FolderAndFilesArePrivate)
{
    // With umask 0, nothing narrows the default creation modes, so the 0700 and 0600 checked below
    // must come from the registry itself. The old mask is restored straight after the write so
    // later tests are not affected.
    const mode_t oldMask = ::umask(0);
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop"), "1");
    ::umask(oldMask);
    // The folder the registry creates is owner-only.
    EXPECT_EQ(modeOf(registryDir()), 0700);
    EXPECT_EQ(modeOf(Registry::filePath(RegistryRoot::CurrentUser)), 0600);

    // A file written earlier with a looser mode keeps its content and is
    // private from its next write on; a folder that was there keeps its mode.
    QDir(registryDir()).removeRecursively();
    Registry::dropCache();
    // This file comes from writeFileBytes, not from the registry, so its mode is whatever the
    // helper's creation gave it; the chmods below make both looser on purpose.
    writeFileBytes(RegistryRoot::LocalMachine, "Dayvane Registry 1\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n");
    ASSERT_EQ(::chmod(QFile::encodeName(registryDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Registry::filePath(RegistryRoot::LocalMachine)).constData(), 0644), 0);
    // A loose mode does not stop a read.
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, QStringLiteral("A"), QStringLiteral("x")),
              QByteArray("1"));
    // The next write makes the file 0600 but leaves the mode of a folder that already existed
    // alone.
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("A"), QStringLiteral("y"), "2");
    EXPECT_EQ(modeOf(Registry::filePath(RegistryRoot::LocalMachine)), 0600);
    EXPECT_EQ(modeOf(registryDir()), 0755);
    Registry::dropCache();
    // The rewrite kept the value that was in the file before.
    EXPECT_EQ(Registry::readValue(RegistryRoot::LocalMachine, QStringLiteral("A"), QStringLiteral("x")),
              QByteArray("1"));
}

// What is not a regular file in place of the root file (or its lock file) is
// an error that names the file, never a read that waits for a writer. The
// alarm kills the test instead of letting a regression hang it.
TEST_F(RegistryTest, SomethingOtherThanAFileIsRefusedWithoutWaiting)
{
    // The same root file path serves every case; each case puts something other than a regular
    // file there.
    const QString path = Registry::filePath(RegistryRoot::CurrentUser);
    struct Case {
        const char *label;
        // Creates the object in place and reports whether that worked.
        std::function<bool()> make;
        // With only the lock file replaced, a read finds no root file and returns nothing, so only
        // the write, which needs the lock, is checked.
        bool lockOnly = false; // the root file itself is missing and reads as empty
    };
    const std::vector<Case> cases = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"directory", [&] { return QDir().mkdir(path); }},
        {"endless device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"FIFO as the lock file",
         [&] { return ::mkfifo(QFile::encodeName(path + QStringLiteral(".lock")).constData(), 0600) == 0; }, true},
    };
    // Each case starts from an empty folder and an empty cache.
    for (const auto &[label, make, lockOnly] : cases) {
        SCOPED_TRACE(label);
        QDir(registryDir()).removeRecursively();
        Registry::dropCache();
        ASSERT_TRUE(QDir().mkpath(registryDir()));
        ASSERT_TRUE(make());
        ::alarm(20);
        // The alarm set above ends the process if a read or write here blocks; alarm(0) below
        // cancels it once both have returned.
        if (!lockOnly) {
            try {
                Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop"));
                ADD_FAILURE() << "no error";
            } catch (const EFileError &e) {
                // The error names the file, so a user can find what is in the way.
                EXPECT_TRUE(e.message().contains(path)) << e.what();
            }
        }
        // A write must fail the same way, also for the lock-file case.
        EXPECT_THROW(Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"),
                                          QStringLiteral("OnTop"), "1"),
                     EFileError);
        ::alarm(0);
    }
}

TEST_F(RegistryTest, FileReadsLikeARegistryExport)
{
    // Two values under one key and one value under another, written in this order.
    Registry::writeValue(RegistryRoot::LocalMachine, kJobKey, QStringLiteral("Desc"), "DayvaneEvent - 352001");
    Registry::writeValue(RegistryRoot::LocalMachine, kJobKey, QStringLiteral("Cmd"), "!call home");
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Sys"),
                         QStringLiteral("Day"), "5");
    // section from 2 skips the signature line and the line after it, so only the key blocks are
    // compared: each block follows a blank line, starts with its full header, and keeps its values
    // in write order.
    EXPECT_EQ(QString::fromUtf8(fileBytes(RegistryRoot::LocalMachine)).section(QLatin1Char('\n'), 2),
              QStringLiteral("\n[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000]\n"
                             "\"Desc\"=\"DayvaneEvent - 352001\"\n"
                             "\"Cmd\"=\"!call home\"\n"
                             "\n[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Sys]\n"
                             "\"Day\"=\"5\"\n"));
    // The signature line starts the file; HandEditedFileIsAccepted and
    // DamagedFileRaisesAndIsNeverOverwritten show files without it are refused.
    EXPECT_TRUE(fileBytes(RegistryRoot::LocalMachine).startsWith("Dayvane Registry 1\n"));
    // Each root has its own file, and writing to one does not create the other.
    EXPECT_FALSE(QFile::exists(Registry::filePath(RegistryRoot::CurrentUser)));
}

// Key and value names match without regard to case, also for non-ASCII letters, and the stored
// spelling stays the one first written.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    Registry::writeValue(RegistryRoot::LocalMachine, kJobKey, QStringLiteral("Desc"), "first");
    // The same key and value in other case: the value is replaced, not added.
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\brellin\\SKIVERN\\job000"),
                         QStringLiteral("DESC"), "second");
    Registry::writeValue(RegistryRoot::LocalMachine, kJobKey, QStringLiteral("Ärger"), "umlaut");
    Registry::writeValue(RegistryRoot::LocalMachine, kJobKey, QStringLiteral("äRGER"), "umlaut 2");

    const RegistryKey skivern =
        RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("software\\BRELLIN\\skivern"));
    ASSERT_TRUE(skivern.isOpen());
    // Opening and sub-key lookup ignore case too, and the names come back in their first spelling.
    EXPECT_EQ(skivern.subKeyNames(), QStringList{QStringLiteral("Job000")});
    const RegistryKey job = skivern.subKey(QStringLiteral("JOB000"));
    EXPECT_EQ(job.valueNames(), (QStringList{QStringLiteral("Desc"), QStringLiteral("Ärger")}));
    // The later write won, read through a third spelling.
    EXPECT_EQ(job.readValue(QStringLiteral("dEsC")), QByteArray("second"));
    EXPECT_EQ(job.readValue(QStringLiteral("ärger")), QByteArray("umlaut 2"));

    Registry::dropCache();
    const QByteArray file = fileBytes(RegistryRoot::LocalMachine);
    // The file keeps the first spelling of the key path and value name; no upper-case spelling
    // from the later write reaches it.
    EXPECT_TRUE(file.contains("[HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000]\n\"Desc\"=\"second\"\n"));
    EXPECT_FALSE(file.contains("SOFTWARE"));
}

TEST_F(RegistryTest, MissingKeysAndValuesReadAsNothing)
{
    // A value in a key that was never written is an empty optional, not an error.
    EXPECT_FALSE(
        Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"), QStringLiteral("OnTop")));
    const RegistryKey missing = RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Dayvane"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.readValue(QStringLiteral("x"), "dflt"), QByteArray("dflt"));
    EXPECT_TRUE(missing.subKeyNames().isEmpty());
    // Writing through a closed key throws; the copy is needed because missing is const.
    EXPECT_THROW(RegistryKey(missing).writeValue(QStringLiteral("x"), "y"), EInvalidOperation);
    // None of the reads above created the root file.
    EXPECT_FALSE(QFile::exists(Registry::filePath(RegistryRoot::CurrentUser))) << "reading must not create the file";

    // Opening with creation makes an empty key that lasts.
    RegistryKey created = RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("\\Dayvane\\\\Sys\\"),
                                            RegistryKey::CreateIfMissing);
    // A key opened with creation is open even though it has no values yet.
    ASSERT_TRUE(created.isOpen());
    // Leading, trailing and doubled separators are dropped from the path.
    EXPECT_EQ(created.path(), QStringLiteral("Dayvane\\Sys"));
    EXPECT_FALSE(created.value(QStringLiteral("OnTop")).has_value());
    EXPECT_EQ(created.readString(QStringLiteral("OnTop"), QStringLiteral("none")), QStringLiteral("none"));
    Registry::dropCache();
    // The empty key is still there after the cache is dropped, so an empty key is written to the
    // file.
    EXPECT_TRUE(Registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys")));

    // An empty value is a value.
    created.writeValue(QStringLiteral("mn"), QByteArray());
    // An empty value written is present with no bytes, unlike a missing value, which has no value
    // at all.
    const auto empty = created.value(QStringLiteral("mn"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(RegistryTest, TextValuesDecodeUtf8AndBig5)
{
    RegistryKey key =
        RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Dayvane"), RegistryKey::CreateIfMissing);
    key.writeValue(QStringLiteral("utf8"), QStringLiteral("日記").toUtf8());
    key.writeValue(QStringLiteral("big5"), QByteArray("\xa4\xe9\xb0\x4f"));
    // readValue hands back the stored bytes untouched.
    EXPECT_EQ(key.readValue(QStringLiteral("utf8")), QByteArray("日記"));
    EXPECT_EQ(key.readString(QStringLiteral("utf8")), QStringLiteral("日記"));
    // readString turns the UTF-8 bytes and the Big5 bytes into the same text; the raw bytes
    // differ, the decoded strings do not.
    EXPECT_EQ(key.readString(QStringLiteral("big5")), QStringLiteral("日記"));
}

TEST_F(RegistryTest, DeletingValuesAndKeys)
{
    // arg(i, 3, 10, '0') pads to three digits: i = 1 gives Job001, so these are Job000 to Job002.
    for (int i = 0; i < 3; ++i)
        Registry::writeValue(RegistryRoot::LocalMachine,
                             QStringLiteral("Software\\Brellin\\Skivern\\Job%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("Desc"), "d");
    // A key below Job001, to check that deleting a key takes its sub-keys with it.
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job001\\Deeper"),
                         QStringLiteral("x"), "y");
    // A sibling of Brellin that must survive deleting Brellin.
    Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Other"), QStringLiteral("keep"), "k");

    RegistryKey job0 = RegistryKey::open(RegistryRoot::LocalMachine, kJobKey);
    // Deletion ignores case and returns true only when something was removed: the second call
    // finds nothing and returns false.
    EXPECT_TRUE(job0.deleteValue(QStringLiteral("DESC")));
    EXPECT_FALSE(job0.deleteValue(QStringLiteral("Desc")));
    // Removing the last value does not remove the key.
    EXPECT_TRUE(Registry::keyExists(RegistryRoot::LocalMachine, kJobKey)) << "a key outlives its last value";

    RegistryKey skivern = RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern"));
    // Removes Job001 and the Deeper key below it.
    EXPECT_TRUE(skivern.deleteSubKey(QStringLiteral("job001")));
    EXPECT_FALSE(skivern.deleteSubKey(QStringLiteral("Job001")));
    EXPECT_EQ(skivern.subKeyNames(), (QStringList{QStringLiteral("Job000"), QStringLiteral("Job002")}));
    EXPECT_FALSE(
        Registry::keyExists(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin\\Skivern\\Job001\\Deeper")));

    // Deleting an ancestor removes the whole subtree; a second delete finds nothing.
    EXPECT_TRUE(Registry::deleteKey(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin")));
    EXPECT_FALSE(Registry::deleteKey(RegistryRoot::LocalMachine, QStringLiteral("Software\\Brellin")));
    // "\\" normalizes to the root itself, which cannot be deleted.
    EXPECT_THROW(Registry::deleteKey(RegistryRoot::LocalMachine, QStringLiteral("\\")), EInvalidOperation);

    Registry::dropCache();
    // After a reload only the sibling remains below Software, so the deletions reached the file.
    EXPECT_EQ(RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("Software")).subKeyNames(),
              QStringList{QStringLiteral("Other")});
    EXPECT_EQ(
        Registry::readValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Other"), QStringLiteral("keep")),
        QByteArray("k"));
    // No header line below the deleted key is left in the file.
    EXPECT_FALSE(fileBytes(RegistryRoot::LocalMachine).contains("Skivern"));
}

// The root may be spelled in full or short form, in any case; the rest of the path is normalized.
// Any other root, a prefix followed by more letters, or no root at all gives an empty optional.
TEST(RegistryPaths, SplitKeyPath)
{
    struct Case {
        const char *text;
        std::optional<RegistryRoot> root;
        const char *path;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Brellin\\Skivern\\Job000", RegistryRoot::LocalMachine,
         "Software\\Brellin\\Skivern\\Job000"},
        {"hkey_current_user\\Dayvane", RegistryRoot::CurrentUser, "Dayvane"},
        {"HKLM\\A\\\\B\\", RegistryRoot::LocalMachine, "A\\B"},
        {"hkcu", RegistryRoot::CurrentUser, ""},
        {"HKCU\\", RegistryRoot::CurrentUser, ""},
        {"HKEY_CLASSES_ROOT\\x", std::nullopt, ""},
        {"HKLMX\\Software", std::nullopt, ""},
        {"Software\\Brellin", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        const auto got = Registry::splitKeyPath(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.root.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->root, *c.root) << c.text;
            EXPECT_EQ(got->path, QString::fromUtf8(c.path)) << c.text;
        }
    }
    // rootName gives the full spelling, which also names the root's file: HKEY_CURRENT_USER.reg.
    EXPECT_EQ(Registry::rootName(RegistryRoot::LocalMachine), QStringLiteral("HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(Registry::filePath(RegistryRoot::CurrentUser).endsWith(QStringLiteral("/HKEY_CURRENT_USER.reg")));
}

TEST_F(RegistryTest, HandEditedFileIsAccepted)
{
    // A file edited by hand: a leading byte-order mark, CRLF line ends, comment lines starting
    // with ; or #, a blank line, blanks around a header and around =, a lower-case root, raw
    // non-UTF-8 bytes in a value, upper-case hex escapes, a repeated header for the same key and a
    // percent-escaped key name.
    writeFileBytes(RegistryRoot::CurrentUser,
                   "\xef\xbb\xbf"
                   "Dayvane Registry 1\r\n"
                   "; old password, copied over by hand\r\n"
                   "# another comment\r\n"
                   "\r\n"
                   "  [hkey_current_user\\Dayvane\\Sys]  \r\n"
                   "\t\"OnTop\" = \"\xa4\xe9\xb0\x4f raw Big5\"\r\n"
                   "\"Hex\"=\"\\x41\\x42\\x4A\"\r\n"
                   "[HKEY_CURRENT_USER\\Dayvane\\Sys]\r\n"
                   "\"onTop\"=\"replaced by the later line\"\r\n"
                   "[HKEY_CURRENT_USER\\Odd%25%5dName]\n");
    const RegistryKey sys = RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("Dayvane\\Sys"));
    ASSERT_TRUE(sys.isOpen());
    // The repeated header adds to the same key, and the later line for the same name, spelled in
    // other case, replaces the earlier value.
    EXPECT_EQ(sys.readValue(QStringLiteral("OnTop")), QByteArray("replaced by the later line"));
    // \x41\x42\x4A decodes to the bytes ABJ; upper-case hex is accepted as well.
    EXPECT_EQ(sys.readValue(QStringLiteral("Hex")), QByteArray("ABJ"));
    // %25 and %5d decode to % and ] in the key name.
    EXPECT_TRUE(Registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("Odd%]Name")));

    // The file is rewritten behind the key opened above; the next read through sys sees the new
    // content.
    writeFileBytes(RegistryRoot::CurrentUser,
                   "Dayvane Registry 1\n[HKEY_CURRENT_USER\\Dayvane\\Sys]\n\"OnTop\"=\"\xa4\xe9\xb0\x4f\"\n");
    EXPECT_EQ(sys.readString(QStringLiteral("OnTop")), QStringLiteral("日記"));

    // An empty file is an empty root.
    writeFileBytes(RegistryRoot::CurrentUser, " \n\n");
    // A file of only blanks and line feeds needs no signature and holds no keys.
    EXPECT_FALSE(Registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("Dayvane")));
}

TEST_F(RegistryTest, DamagedFileRaisesAndIsNeverOverwritten)
{
    // A valid start that the cases below add one broken line to.
    const QByteArray good = "Dayvane Registry 1\n[HKEY_CURRENT_USER\\K]\n";
    const std::pair<const char *, QByteArray> cases[] = {
        {"no signature", "[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\"\n"},
        {"other signature", "Windows Registry Editor Version 5.00\n"},
        {"bad escape", good + "\"a\"=\"\\q\"\n"},
        {"cut hex escape", good + "\"a\"=\"\\x4\"\n"},
        {"unterminated value", good + "\"a\"=\"abc\n"},
        {"text after value", good + "\"a\"=\"abc\" junk\n"},
        {"missing =", good + "\"a\" \"abc\"\n"},
        {"bare value", good + "a=b\n"},
        {"value before any key", "Dayvane Registry 1\n\"a\"=\"b\"\n"},
        {"other root", "Dayvane Registry 1\n[HKEY_LOCAL_MACHINE\\K]\n"},
        {"empty key name", "Dayvane Registry 1\n[HKEY_CURRENT_USER\\\\K]\n"},
        {"bad percent escape", "Dayvane Registry 1\n[HKEY_CURRENT_USER\\%zz]\n"},
        {"unclosed key", "Dayvane Registry 1\n[HKEY_CURRENT_USER\\K\n"},
    };
    // Each damaged file must fail on read, naming the file and the word damaged, fail on write as
    // well, and remain byte for byte as it was.
    for (const auto &[what, bytes] : cases) {
        writeFileBytes(RegistryRoot::CurrentUser, bytes);
        // Dropped so each case is parsed from its own bytes, not from the cache of the previous
        // one.
        Registry::dropCache();
        try {
            (void)Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a"));
            ADD_FAILURE() << what << ": read did not fail";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("HKEY_CURRENT_USER.reg"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
        }
        EXPECT_THROW(Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a"), "x"),
                     EFileError)
            << what;
        // A failed write never replaces a file it could not parse.
        EXPECT_EQ(fileBytes(RegistryRoot::CurrentUser), bytes) << what;
    }
}

TEST_F(RegistryTest, UnwritableDirectoryRaises)
{
    // A regular file where the folder should be: nothing can be created below it.
    const QString original = registryDir();
    QDir().mkpath(original);
    // A regular file where a folder should be, so nothing can be created below it.
    const QString blocker = original + QStringLiteral("/blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The registry folder now lies below that file.
    qputenv("DAYVANE_REGISTRY_DIR", (blocker + QStringLiteral("/registry")).toUtf8());
    // A folder that cannot exist reads as empty, without an error.
    EXPECT_FALSE(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a")).has_value());
    // Only the write, which must create the folder, fails; the variable is restored afterwards for
    // later tests.
    EXPECT_THROW(Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a"), "x"),
                 EFileError);
    qputenv("DAYVANE_REGISTRY_DIR", original.toUtf8());
}

// A writer that changes the file in place, within the same tick of the file
// system clock and without changing its size, must still be seen.
TEST_F(RegistryTest, ChangesBehindTheCacheAreSeen)
{
    // The read after the write fills the cache with "one".
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a"), "one");
    EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a")),
              QByteArray("one"));

    QByteArray bytes = fileBytes(RegistryRoot::CurrentUser);
    // "one" and "two" have the same length, so the file keeps its size.
    bytes.replace("\"one\"", "\"two\"");
    {
        QFile f(Registry::filePath(RegistryRoot::CurrentUser));
        // ReadWrite without Truncate overwrites the same file in place, with no change of inode or
        // size.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)); // same inode, same size
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The read must see "two" although the change may fall in the same file-system clock tick.
    EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a")),
              QByteArray("two"));

    // Replaced by another file, and removed.
    bytes.replace("\"two\"", "\"three\"");
    {
        // A new file renamed over the old path gives a different inode with the old name.
        QFile f(Registry::filePath(RegistryRoot::CurrentUser) + QStringLiteral(".new"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(QFile::remove(Registry::filePath(RegistryRoot::CurrentUser)));
    ASSERT_TRUE(QFile::rename(Registry::filePath(RegistryRoot::CurrentUser) + QStringLiteral(".new"),
                              Registry::filePath(RegistryRoot::CurrentUser)));
    EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a")),
              QByteArray("three"));
    // A removed file reads as no keys.
    ASSERT_TRUE(QFile::remove(Registry::filePath(RegistryRoot::CurrentUser)));
    EXPECT_FALSE(Registry::keyExists(RegistryRoot::CurrentUser, QStringLiteral("K")));

    // A write keeps what another program wrote in the meantime.
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("mine"), "1");
    // The appended line falls under the last header, K, as if another program had added a value.
    bytes = fileBytes(RegistryRoot::CurrentUser) + "\"theirs\"=\"2\"\n";
    writeFileBytes(RegistryRoot::CurrentUser, bytes);
    // The write parses the file as it now is and adds to it, keeping "theirs".
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("mine 2"), "3");
    Registry::dropCache();
    // The other program's value keeps its place between the two writes of this process.
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, QStringLiteral("K")).valueNames(),
              (QStringList{QStringLiteral("mine"), QStringLiteral("theirs"), QStringLiteral("mine 2")}));
}

// Runs this same test binary again with the given arguments; main sends them to the matching child
// mode. The child's error output goes to the test's own, and the caller owns the returned process.
QProcess *startChild(const QStringList &args)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}

// Two children each write kWrites distinct values to one key at once; if both rewrite the whole
// file, losing one's additions would show as a missing name.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kWrites = 40;
    std::vector<std::unique_ptr<QProcess>> children;
    // Both are started before either is waited for, so their writes overlap.
    for (const char *id : {"a", "b"})
        children.emplace_back(
            startChild({QStringLiteral("--child-writer"), QLatin1String(id), QString::number(kWrites)}));
    for (auto &c : children)
        ASSERT_TRUE(c->waitForStarted(10000));

    // Meanwhile, every read must find a whole file.
    int reads = 0;
    bool running = true;
    // This process reads for as long as a child runs; a file read half written would fail to parse
    // and throw, failing the test.
    while (running) {
        const RegistryKey key = RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("Software\\Race"));
        if (key.isOpen())
            (void)key.valueNames();
        ++reads;
        // waitForFinished also lets QProcess notice that a child ended.
        running = false;
        for (auto &c : children)
            running = (c->state() != QProcess::NotRunning && !c->waitForFinished(1)) || running;
    }
    for (auto &c : children) {
        ASSERT_EQ(c->state(), QProcess::NotRunning);
        EXPECT_EQ(c->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(c->exitCode(), 0);
    }

    Registry::dropCache();
    const RegistryKey key = RegistryKey::open(RegistryRoot::LocalMachine, QStringLiteral("Software\\Race"));
    ASSERT_TRUE(key.isOpen());
    // All 80 values are there: neither writer lost the other's additions.
    EXPECT_EQ(key.valueNames().size(), 2 * kWrites);
    for (const char *id : {"a", "b"}) {
        for (int i = 0; i < kWrites; ++i) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(id)).arg(i);
            // The value is the name, a space and the single byte 0xFF from toLatin1, a byte that
            // is not valid UTF-8 alone, so the escaping path is exercised under the race.
            EXPECT_EQ(key.readValue(name), (name + QStringLiteral(" \xff")).toLatin1()) << name.toStdString();
        }
    }
    // The lock file is removed once writing ends.
    EXPECT_FALSE(QFile::exists(Registry::filePath(RegistryRoot::LocalMachine) + QStringLiteral(".lock")));
    // At least one read ran while the children were writing.
    EXPECT_GT(reads, 0);
}

TEST_F(RegistryTest, LockLeftByADeadProcessIsTakenOver)
{
    // The child takes the root file's lock and prints "locked" once it holds it.
    std::unique_ptr<QProcess> holder(startChild({QStringLiteral("--child-hold-lock")}));
    ASSERT_TRUE(holder->waitForReadyRead(10000));
    ASSERT_TRUE(holder->readAll().startsWith("locked"));
    // kill sends SIGKILL, so no destructor in the child runs and the lock file stays, as the next
    // check confirms.
    holder->kill(); // dies holding the lock
    ASSERT_TRUE(holder->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(Registry::filePath(RegistryRoot::CurrentUser) + QStringLiteral(".lock")));

    // The write must succeed although the lock file is still there, since its holder is dead.
    Registry::writeValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a"), "after");
    EXPECT_EQ(Registry::readValue(RegistryRoot::CurrentUser, QStringLiteral("K"), QStringLiteral("a")),
              QByteArray("after"));
}

// Writes count values named id followed by the index; any DayvaneError is printed and turned into
// exit code 1, which the parent checks.
int childWriter(const QString &id, int count)
{
    try {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1%2").arg(id).arg(i);
            Registry::writeValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Race"), name,
                                 (name + QStringLiteral(" \xff")).toLatin1());
        }
    } catch (const DayvaneError &e) {
        std::fprintf(stderr, "child %s: %s\n", qPrintable(id), e.what());
        return 1;
    }
    return 0;
}

// Makes the folder, since nothing else in this process does, then takes the lock with QLockFile,
// waiting up to 10 seconds.
int childHoldLock()
{
    QDir().mkpath(registryDir());
    QLockFile lock(Registry::filePath(RegistryRoot::CurrentUser) + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return 1;
    // Flushed so the parent, waiting for output, sees the line while the lock is held.
    std::printf("locked\n");
    std::fflush(stdout);
    // Sleeps far longer than the parent needs, so the lock is still held when the parent kills it.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}

} // namespace

// The application object comes first: startChild relies on QCoreApplication::applicationFilePath,
// and the arguments are read from it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes are chosen before gtest starts, so a child never runs tests. The size counts
    // the program name; toInt gives 0 for a non-number, which means no writes.
    if (args.size() == 4 && args[1] == QLatin1String("--child-writer"))
        return childWriter(args[2], args[3].toInt());
    if (args.size() == 2 && args[1] == QLatin1String("--child-hold-lock"))
        return childHoldLock();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
