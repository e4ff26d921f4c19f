// The INI reader answers as GetPrivateProfileString and TIniFile.ReadInteger
// answered the old program.

#include <optional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"

// gtest prints QString values in failure messages through this overload, as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Percent-encodes every byte except letters, digits, the unreserved marks and the listed
// punctuation, so Big5 and control bytes show as %XX.
void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toPercentEncoding(" !#$&'()*+,/:;=?@[]{}<>|^~`\\\"").toStdString() << '"';
}

namespace {

// Each case looks up one key in a file built from bytes; an empty value and a missing key differ
// only in whether expected holds a value.
struct LookupCase {
    const char *what;
    QByteArray file;
    const char *section;
    const char *key;
    std::optional<QByteArray> expected; // nullopt: not found
};

TEST(IniFile, LookupRules)
{
    // Only the first occurrence of a section or key counts, with names compared without case and
    // trimmed of blanks; a later section of the same name adds nothing, and quotes are removed
    // only when the same kind opens and closes the value.
    const LookupCase cases[] = {
        {"plain", "[Sayings]\nCount=3\n", "Sayings", "Count", "3"},
        {"section name case", "[SAYINGS]\nCount=3\n", "sayings", "Count", "3"},
        {"key name case", "[Sayings]\ncOUNT=3\n", "Sayings", "Count", "3"},
        {"blanks around names and value", "  [ Sayings ]  \n \t Count \t=  3 \t\n", "Sayings", "Count", "3"},
        {"blanks inside a value stay", "[S]\nT1= a  b \n", "S", "T1", "a  b"},
        {"first key wins", "[S]\nK=first\nk=second\n", "S", "K", "first"},
        {"first section wins", "[S]\nA=1\n[s]\nA=2\nB=3\n", "S", "A", "1"},
        {"keys of a repeated section are not seen", "[S]\nA=1\n[T]\n[S]\nB=2\n", "S", "B", std::nullopt},
        {"comment line", "[S]\n;K=commented\nK=real\n", "S", "K", "real"},
        {"indented comment", "[S]\n   ; K=commented\n", "S", "K", std::nullopt},
        {"semicolon inside a value stays", "[S]\nK=a;b\n", "S", "K", "a;b"},
        {"'#' is not a comment", "[S]\n#K=x\n", "S", "#K", "x"},
        {"line without '='", "[S]\nK\nK=after\n", "S", "K", "after"},
        {"first '=' splits", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"empty value is found", "[S]\nK=\n", "S", "K", ""},
        {"key before any section", "K=x\n[S]\n", "S", "K", std::nullopt},
        {"missing section", "[S]\nK=x\n", "T", "K", std::nullopt},
        {"missing key", "[S]\nK=x\n", "S", "L", std::nullopt},
        {"double quotes removed", "[S]\nK=\"  quoted  \"\n", "S", "K", "  quoted  "},
        {"single quotes removed", "[S]\nK='quoted'\n", "S", "K", "quoted"},
        {"mismatched quotes stay", "[S]\nK=\"quoted'\n", "S", "K", "\"quoted'"},
        {"quote inside stays", "[S]\nK=say \"hi\"\n", "S", "K", "say \"hi\""},
        {"lone quote stays", "[S]\nK=\"\n", "S", "K", "\""},
        {"empty quotes", "[S]\nK=\"\"\n", "S", "K", ""},
        {"no escapes", "[S]\nK=a\\nb\\\\\n", "S", "K", "a\\nb\\\\"},
        {"CR LF line ends", "[S]\r\nK=v\r\nL=w\r\n", "S", "L", "w"},
        {"no line end at the end", "[S]\nK=v", "S", "K", "v"},
        {"UTF-8 byte-order mark", "\xef\xbb\xbf[S]\nK=v\n", "S", "K", "v"},
        {"text after ']' ignored", "[S] trailing\nK=v\n", "S", "K", "v"},
        {"'[' without ']' is not a section", "[S]\n[T\nK=v\n", "S", "K", "v"},
        {"unicode names fold", "[Ärger]\nSchlüssel=v\n", "ärger", "SCHLÜSSEL", "v"},
        {"Big5 value bytes", "[03051999]\nLine00=\xa4\xe9\xb0\x4f\n", "03051999", "Line00", "\xa4\xe9\xb0\x4f"},
        {"Big5 trail byte '[' or ']' in a value", "[S]\nK=\xa5\x5d\xa4\x5b\n", "S", "K", "\xa5\x5d\xa4\x5b"},
        {"empty file", "", "S", "K", std::nullopt},
    };
    for (const LookupCase &c : cases) {
        const IniFile ini = IniFile::fromBytes(c.file);
        const auto got = ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
        // value() returns an optional, so a found empty value never equals a missing one.
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(IniFile, DefaultsAndListing)
{
    // The second [ONE] and the key B repeat names already seen, so sections() lists One and two in
    // file order, and keys(one) gives only b then a, with c unseen.
    const IniFile ini = IniFile::fromBytes("[One]\nb=1\na=2\nB=3\n[two]\n[ONE]\nc=4\n");
    // Missing keys and missing sections give the supplied default in each reader.
    EXPECT_EQ(ini.readBytes(QStringLiteral("One"), QStringLiteral("zz"), "dflt"), QByteArray("dflt"));
    EXPECT_EQ(ini.readString(QStringLiteral("Nope"), QStringLiteral("a"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("One"), QStringLiteral("zz"), -1), -1);
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("One"), QStringLiteral("two")}));
    EXPECT_EQ(ini.keys(QStringLiteral("one")), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("TWO")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("three")));
}

TEST(IniFile, IntegersFollowTIniFileReadInteger)
{
    struct Case {
        const char *value;
        int expected; // with default 77
    };
    // The value must be a whole 32-bit integer: decimal with an optional sign, or hex with $ or
    // 0x, where $FFFFFFFF wraps to -1 and a minus before hex is taken only with $; anything else,
    // overflow included, gives the default 77.
    const Case cases[] = {
        {"0", 0},
        {"3", 3},
        {"-1", -1},
        {"+12", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", int(-2147483648LL)},
        {"2147483648", 77},
        {"-2147483649", 77},
        {"99999999999999999999", 77},
        {"$1F", 31},
        {"$ff", 255},
        {"0x10", 16},
        {"0X7fffffff", 2147483647},
        {"$FFFFFFFF", -1},
        {"$100000000", 77},
        {"-$10", -16},
        {"0x", 77},
        {"-0x10", 77},
        {"$", 77},
        {"12abc", 77},
        {"1 2", 77},
        {"abc", 77},
        {"", 77},
        {"-", 77},
        {"+", 77},
        {"1.5", 77},
        {"\" 12\"", 12}, // quotes go first; leading spaces are skipped
        {"\"12 \"", 77}, // trailing ones are not
        {"'5'", 5},
    };
    for (const Case &c : cases) {
        // Each value is placed alone in section S, so only the integer parsing is tested.
        const IniFile ini = IniFile::fromBytes(QByteArray("[S]\nK=") + c.value + '\n');
        EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 77), c.expected) << c.value;
    }
}

TEST(IniFile, TextIsUtf8OrBig5ForTheWholeFile)
{
    // "纂" in Big5 (C4 A1) is by itself valid UTF-8 ("ġ"); the other value
    // shows that the file is Big5, so both are read as Big5.
    const IniFile big5 = IniFile::fromBytes("[Sayings]\nT1=\xc4\xa1\nT2=\xa4\xe9\xb0\x4f|\xa5\xcd\xac\xa1\n");
    EXPECT_EQ(big5.readString(QStringLiteral("Sayings"), QStringLiteral("T1")), QStringLiteral("纂"));
    EXPECT_EQ(big5.readString(QStringLiteral("Sayings"), QStringLiteral("T2")), QStringLiteral("日記|生活"));
    // readBytes gives the stored bytes undecoded, while readString decodes them with the one
    // encoding chosen for the whole file.
    EXPECT_EQ(big5.readBytes(QStringLiteral("Sayings"), QStringLiteral("T2")),
              QByteArray("\xa4\xe9\xb0\x4f|\xa5\xcd\xac\xa1"));

    // The byte-order mark settles UTF-8, so the T1 bytes that read as Big5 above now read as ġ.
    const IniFile utf8 = IniFile::fromBytes("\xef\xbb\xbf[Sayings]\nT1=ġ\nT2=日記\n");
    EXPECT_EQ(utf8.readString(QStringLiteral("Sayings"), QStringLiteral("T1")), QStringLiteral("ġ"));
    EXPECT_EQ(utf8.readString(QStringLiteral("Sayings"), QStringLiteral("T2")), QStringLiteral("日記"));

    // Notepad's "Unicode": UTF-16LE with its mark.
    const QString text = QStringLiteral("[Sayings]\r\nCount=2\r\nT1=日記\r\n");
    // The file bytes are the FF FE mark followed by the QString's UTF-16 code units, two bytes
    // each.
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const IniFile wide = IniFile::fromBytes(utf16);
    // Integer and text reads both work after UTF-16 decoding, with CR LF line ends.
    EXPECT_EQ(wide.readInteger(QStringLiteral("Sayings"), QStringLiteral("Count"), 0), 2);
    EXPECT_EQ(wide.readString(QStringLiteral("Sayings"), QStringLiteral("T1")), QStringLiteral("日記"));
}

// Every section and key the file lists is found again by the name it lists.
// Names that decode with blanks QString::trimmed knows but the file format
// does not (an ideographic space, NBSP, U+0085), or with a CR left inside by
// the Big5 decoder, were listed and then not found: a converter walking the
// list silently skipped them. The first case is the input the INI fuzz target
// stopped on.
TEST(IniFile, ListedNamesAreFoundAgain)
{
    const std::vector<std::pair<const char *, QByteArray>> files = {
        {"Big5 lead byte before a CR", QByteArray("[TsgF\xbf\r\xf1];\nk\xbf\r\xf1=1\n")},
        {"Big5 ideographic space last", QByteArray("[\xa4\xe9\xa1\x40]\n\xb0\x4f\xa1\x40=1\n")},
        {"UTF-8 ideographic space last", QByteArray("[\xe6\x97\xa5\xe3\x80\x80]\nk\xe3\x80\x80=1\n")},
        {"UTF-8 NBSP and NEL at the ends", QByteArray("[\xc2\xa0s\xc2\x85]\n\xc2\x85k\xc2\xa0=1\n")},
    };
    for (const auto &[label, bytes] : files) {
        SCOPED_TRACE(label);
        const IniFile ini = IniFile::fromBytes(bytes);
        // Each listed name is fed back into sectionExists, keys and readInteger, so a name altered
        // between listing and lookup fails here.
        ASSERT_EQ(ini.sections().size(), 1);
        const QString section = ini.sections().first();
        EXPECT_TRUE(ini.sectionExists(section));
        ASSERT_EQ(ini.keys(section).size(), 1);
        EXPECT_EQ(ini.readInteger(section, ini.keys(section).first(), 0), 1);
    }
}

TEST(IniFile, ReadsFilesFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A missing file is read as empty: no sections, and every default is returned without
    // throwing.
    const IniFile missing(dir.filePath(QStringLiteral("CAL31999.DAT")));
    EXPECT_TRUE(missing.sections().isEmpty());
    EXPECT_EQ(missing.readInteger(QStringLiteral("03051999"), QStringLiteral("Cnt"), 0), 0);
    EXPECT_EQ(missing.readInteger(QStringLiteral("03051999"), QStringLiteral("Icon"), -1), -1);

    const QString path = dir.filePath(QStringLiteral("CAL31999.DAT"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CR LF line ends, with Line01 and Line02 left empty.
        f.write("[03051999]\r\nCnt=3\r\nLine00=Hello\r\nLine01=\r\nLine02=\r\n[03061999]\r\nCnt=0\r\nIcon=2\r\n");
    }
    const IniFile month(path);
    EXPECT_EQ(month.readInteger(QStringLiteral("03051999"), QStringLiteral("Cnt"), 0), 3);
    // Icon exists only in the second section, so the first section gives the default.
    EXPECT_EQ(month.readInteger(QStringLiteral("03051999"), QStringLiteral("Icon"), -1), -1);
    EXPECT_EQ(month.readBytes(QStringLiteral("03051999"), QStringLiteral("Line00")), QByteArray("Hello"));
    // An existing empty key compares equal to an empty array, so it is found rather than nullopt.
    EXPECT_EQ(month.value(QStringLiteral("03051999"), QStringLiteral("Line02")), QByteArray());
    EXPECT_EQ(month.readInteger(QStringLiteral("03061999"), QStringLiteral("Icon"), -1), 2);

    // Something there that cannot be read is not taken for an empty file.
    QDir(dir.path()).mkdir(QStringLiteral("CAL41999.DAT"));
    // A directory at the path throws EFileError instead of reading as an empty file.
    EXPECT_THROW(IniFile(dir.filePath(QStringLiteral("CAL41999.DAT"))), EFileError);
}

// A FIFO or a device in place of TAGS.DAT is an error naming the file, not a
// read that waits for a writer (or never ends). The alarm kills the test
// instead of letting a regression hang it.
TEST(IniFile, SomethingOtherThanAFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("TAGS.DAT"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("CAL31999.DAT"));
    // A link to /dev/zero stands for a device whose read never ends.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    // SIGALRM from alarm(20), left at its default action, ends the process if the constructor
    // blocks; alarm(0) cancels it once each path has been checked.
    for (const QString &path : {fifo, device}) {
        ::alarm(20);
        try {
            IniFile ini(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EFileError &e) {
            // The message names the path with native separators.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
        }
        ::alarm(0);
    }
}

} // namespace
