// The converter's core: the old substitution, how an old day becomes an
// entry, and whole conversions over archives written here in the old format,
// read back with the application's own loading code.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "core/Settings.h"
#include "convert/DataConverter.h"
#include "convert/OldArchive.h"
#include "convert/OldScramble.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "recordstore/PasswordTransform.h"
#include "tests/convert/OldFixture.h"
#include "tests/recordstore/SyncProbe.h"

using namespace OldFixture;
using OldScramble::DescrambleText;
using OldScramble::ScrambleText;

namespace {

// The key a password gives the new files: the forward password transform. The converter stores
// this value as the settings handle.
QByteArray keyOf(const QByteArray &password)
{
    return PasswordTransform(password, TransformDirection::Forward);
}

// Returns the text of each block in order. Unlike toPlainText, this keeps paragraph boundaries as
// separate items, so empty paragraphs can be counted.
QStringList blocks(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

} // namespace

// ------------------------------------------------------------ substitution

TEST(OldScrambleTest, KnownAnswersOfThePreviousWriter)
{
    // Worked out independently of this code from the generator and the table
    // rule; any change of the multiplier, key text or shuffle breaks them.
    EXPECT_EQ(ScrambleText(OldScramble::kPasswordKeyText, "Secret 1"), QByteArray("\x32\x78\x4f\x41\x78\x6e\x2c\x33"));
    // Descrambling with the same fixed key inverts the table and gives back the plain text.
    EXPECT_EQ(DescrambleText(OldScramble::kPasswordKeyText, "\x32\x78\x4f\x41\x78\x6e\x2c\x33"), "Secret 1");
    // A key with bytes above 127: each counts as a negative signed byte in the seed.
    EXPECT_EQ(
        DescrambleText(QStringLiteral("密碼").toUtf8(), "\x4e\x70\x32\x32\x77\x40\x46\x21\x77\x5f\x32\x74\x46\x4c"),
        "Hello, World }");
    // The first ten cipher entries of the table built from the fixed key text.
    const OldScramble::SubstitutionTable table = OldScramble::BuildSubstitutionTable(OldScramble::kPasswordKeyText);
    const unsigned char firstTen[] = {44, 82, 111, 123, 61, 63, 60, 86, 70, 104};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(table.cipher[size_t(i)], firstTen[i]) << i;
}

// Runs for four keys: mixed ASCII, a single letter, bytes above 127, and a long key with spaces.
// For each key, the 94 cipher bytes sorted must equal 33..125 plus 0x81, and the plain alphabet
// 32..125 must survive a round trip.
TEST(OldScrambleTest, EveryPlainByteRoundTripsAndNoSpaceIsStored)
{
    QByteArray alphabet;
    for (int b = 32; b <= 125; ++b)
        alphabet += char(b);
    for (const QByteArray &key : {QByteArray("K7dQ#pLz"), QByteArray("a"), QByteArray("\xff\xfe\x80"),
                                  QByteArray("a much longer password with spaces")}) {
        const OldScramble::SubstitutionTable table = OldScramble::BuildSubstitutionTable(key);
        QByteArray sortedCipher(reinterpret_cast<const char *>(table.cipher.data()), 94);
        std::sort(sortedCipher.begin(), sortedCipher.end(), [](char a, char b) { return uchar(a) < uchar(b); });
        QByteArray expected = alphabet.mid(1) + '\x81';
        EXPECT_EQ(sortedCipher, expected) << "C is a permutation of P with 0x81 for the space";

        // All 94 plain bytes scramble to 94 stored bytes, none of them a space, and descramble
        // back exactly.
        const QByteArray scrambled = ScrambleText(key, alphabet);
        EXPECT_EQ(scrambled.size(), 94);
        EXPECT_FALSE(scrambled.contains(' '));
        EXPECT_EQ(DescrambleText(key, scrambled), alphabet) << key.constData();
    }
}

// Descrambling skips bytes that are not cipher bytes and adds them to the counter; here five such
// bytes are inserted between the two cipher bytes.
TEST(OldScrambleTest, BytesOutsideTheAlphabetAreDroppedAndCounted)
{
    const QByteArray key = "pw";
    const QByteArray scrambled = ScrambleText(key, "ab");
    qint64 dropped = 0;
    // A space, '~', a control byte and bytes from 0x80 up (0x81 is in C).
    EXPECT_EQ(DescrambleText(key, scrambled.left(1) + " ~\t\x80\xa4" + scrambled.mid(1), &dropped), "ab");
    EXPECT_EQ(dropped, 5);
    // Scrambling also drops plain bytes outside 32..125, so '~' and 0xA4 vanish and the stored
    // text equals that of "a@".
    EXPECT_EQ(ScrambleText(key, "a~\xa4\x40"), ScrambleText(key, "a@"));
    // Without a key nothing is touched.
    EXPECT_EQ(DescrambleText({}, "\xa4\xe9 ~\x01"), QByteArray("\xa4\xe9 ~\x01"));
    // With an empty key both directions return the bytes unchanged, including bytes outside the
    // alphabet.
    EXPECT_EQ(ScrambleText({}, "\xa4\xe9 ~\x01"), QByteArray("\xa4\xe9 ~\x01"));
}

// The typed text matches the stored plain bytes only exactly, whether those bytes are Big5 or
// UTF-8. An empty record matches only empty typed text.
TEST(OldScrambleTest, PasswordComparisonIsExactInUtf8OrBig5)
{
    EXPECT_TRUE(DataConverter::passwordMatches("", QString()));
    EXPECT_TRUE(DataConverter::passwordMatches("Secret", QStringLiteral("Secret")));
    EXPECT_FALSE(DataConverter::passwordMatches("Secret", QStringLiteral("secret")));
    EXPECT_FALSE(DataConverter::passwordMatches("Secret", QStringLiteral("Secret ")));
    EXPECT_FALSE(DataConverter::passwordMatches("", QStringLiteral("x")));
    EXPECT_TRUE(DataConverter::passwordMatches(big5(QStringLiteral("密碼")), QStringLiteral("密碼")));
    EXPECT_TRUE(DataConverter::passwordMatches(QStringLiteral("密碼").toUtf8(), QStringLiteral("密碼")));
}

// ------------------------------------------------------------ one old day

struct DayCase {
    // Used as the test name by the name generator of the instantiation.
    const char *name;
    Day day;
    QStringList lines; // the editor's lines; empty: not carried
    // The expected icon of the carried day; it is not checked when lines is empty.
    int icon;
};

// Each case is written as the only section of a March 1999 month file and read back as one old
// day.
class ReadOldDayTest : public ::testing::TestWithParam<DayCase> { };

TEST_P(ReadOldDayTest, GivesTheEditorLines)
{
    const DayCase &c = GetParam();
    const IniFile old = IniFile::fromBytes(monthText(3, 1999, {c.day}));
    // The folder does not exist; this test reads only the IniFile built in memory.
    DataConverter converter(QStringLiteral("/nonexistent/"), converterFont());
    const OldDay found = converter.ReadOldDay(old, 3, c.day.day, 1999, {});
    // A day that is not carried yields count 0, icon -1 and an empty dayText, whatever its Icon
    // key holds.
    if (c.lines.isEmpty()) {
        EXPECT_EQ(found.count, 0);
        EXPECT_EQ(found.icon, -1);
        EXPECT_TRUE(converter.dayText.isEmpty());
        return;
    }
    EXPECT_GT(found.count, 0);
    EXPECT_EQ(found.icon, c.icon);
    EXPECT_EQ(blocks(converter.dayText), c.lines);
}

// Each line is carried with a space after it, and an empty line ends the paragraph: Dear, diary,
// "", Bye become "Dear diary ", "", "Bye ". A Cnt of 3 with only Line00 present gives "Hello " and
// four empty blocks. A Cnt of zero, a negative Cnt or no Cnt at all means the day is not carried,
// even when it has an icon.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOldDayTest,
    ::testing::Values(DayCase{"ParagraphsJoinedBySpaces",
                              {5, 4, std::nullopt, {"Dear", "diary", "", "Bye"}},
                              {"Dear diary ", "", "Bye "},
                              -1},
                      DayCase{"MissingLinesAreEmpty", {5, 3, std::nullopt, {"Hello"}}, {"Hello ", "", "", "", ""}, -1},
                      DayCase{"IconCarried", {5, 1, 4, {"x"}}, {"x "}, 4},
                      DayCase{"EmptyFirstLineStartsWithASpace", {5, 2, std::nullopt, {"", "a"}}, {" a "}, -1},
                      DayCase{"CntZeroWithIconNotCarried", {5, 0, 3, {"ignored"}}, {}, 0},
                      DayCase{"NegativeCntNotCarried", {5, -2, std::nullopt, {"ignored"}}, {}, 0},
                      DayCase{"NoCntNotCarried", {5, std::nullopt, 2, {"ignored"}}, {}, 0}),
    [](const ::testing::TestParamInfo<DayCase> &info) { return info.param.name; });

// Scrambled lines are descrambled with the month's password before they are joined; unscrambled
// Big5 bytes are decoded as Big5.
TEST(ReadOldDayMoreTest, ScrambledLinesAndBig5Text)
{
    DataConverter converter(QStringLiteral("/nonexistent/"), converterFont());
    const QByteArray password = "pw 9";
    const IniFile scrambled = IniFile::fromBytes(monthText(1, 2000, {{7, 3, 1, {"Tea at", "five", "x~y"}}}, password));
    converter.ReadOldDay(scrambled, 1, 7, 2000, password);
    EXPECT_EQ(blocks(converter.dayText), QStringList{"Tea at five xy "}) << "'~' is outside the old alphabet";
    EXPECT_EQ(converter.report().droppedBytes, 0) << "ScrambleText already dropped it";

    const IniFile legacy = IniFile::fromBytes(monthText(
        1, 2000, {{8, 3, std::nullopt, {big5(QStringLiteral("親愛的日記")), "", big5(QStringLiteral("再見"))}}}));
    // The same converter is reused; afterwards dayText holds only this second day, with nothing
    // left over from the first.
    converter.ReadOldDay(legacy, 1, 8, 2000, {});
    EXPECT_EQ(blocks(converter.dayText), (QStringList{"親愛的日記 ", "", "再見 "}));
}

// A Cnt of INT_MAX is kept in the count, but lines are read only as far as the highest line
// present. The shortening is reported once.
TEST(ReadOldDayMoreTest, AnAbsurdCountIsReadOnlyAsFarAsLinesArePresent)
{
    DataConverter converter(QStringLiteral("/nonexistent/"), converterFont());
    Day day{9, 2147483647, std::nullopt, {"first"}};
    QByteArray text = monthText(6, 2001, {day});
    // Appended after the only section, so Line12345 belongs to day 9.
    text += "Line12345=last\r\n";
    const OldDay found = converter.ReadOldDay(IniFile::fromBytes(text), 6, 9, 2001, {});
    EXPECT_EQ(found.count, 2147483647);
    const QStringList lines = blocks(converter.dayText);
    EXPECT_EQ(lines.first(), "first ");
    EXPECT_EQ(lines.last(), "last ") << "no present line is lost";
    // Line01 to Line12344, 12344 lines in all, are missing; with the first and last lines that
    // makes 24689 blocks.
    EXPECT_EQ(lines.size(), 2 * 12344 + 1) << "each missing line after the first ends a paragraph";
    ASSERT_EQ(converter.report().shortened.size(), 1);
}

// ------------------------------------------------------------ conversions

class ConversionTest : public ::testing::Test {
protected:
    // Gives each test a fresh application folder with a trailing slash and no old password record
    // in the registry.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_appDir = m_dir.path() + QLatin1Char('/');
        setOldPassword(std::nullopt);
    }

    // Runs one conversion with a new converter in the test folder and keeps its report in
    // m_report. If the conversion throws, m_report keeps the previous run's report.
    DataConverter::Outcome convert(const QString &typed)
    {
        DataConverter converter(m_appDir, converterFont());
        const DataConverter::Outcome outcome = converter.convert(typed);
        m_report = converter.report();
        return outcome;
    }

    // Checks that the handle exists before reading it, so an empty handle written for no password
    // is told apart from a missing one.
    QByteArray storedHandle()
    {
        SettingsFile settings(m_appDir);
        EXPECT_TRUE(settings.exists(SettingsKeys::Handle));
        return settings.read(SettingsKeys::Handle);
    }

    QTemporaryDir m_dir;
    QString m_appDir;
    ConversionReport m_report;
};

// With no old password record, typing nothing converts: lines are stored unscrambled and Big5 text
// is decoded. Every month of 1995-2004 gets a DIARYmmyyyy.DAT file, 120 in all, sorted from
// January 1995.
TEST_F(ConversionTest, NoPasswordAndAnEmptyFieldCarryBig5AndAsciiUnscrambled)
{
    writeMonth(m_appDir, 3, 1999,
               {{5, 4, std::nullopt, {"Dear", "diary", "", "Bye"}},
                {6, 3, 2, {big5(QStringLiteral("今天天氣很好")), "", big5(QStringLiteral("明天見"))}}});
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);

    EXPECT_EQ(storedHandle(), QByteArray()) << "written, and empty";
    const QStringList files = monthFilesIn(m_appDir);
    ASSERT_EQ(files.size(), 120);
    EXPECT_EQ(files.first(), "DIARY011995.DAT");
    EXPECT_TRUE(files.contains("DIARY122004.DAT"));

    const auto dear = readEntry(m_appDir, 3, 5, 1999, {});
    ASSERT_TRUE(dear);
    EXPECT_EQ(dear->text, "Dear diary \n\nBye ");
    EXPECT_EQ(dear->icon, -1);
    EXPECT_EQ(dear->size, dear->length);
    // 17 is "Dear diary " (11) plus two paragraph breaks plus "Bye " (4).
    EXPECT_EQ(dear->size, 17);
    const auto chinese = readEntry(m_appDir, 3, 6, 1999, {});
    ASSERT_TRUE(chinese);
    EXPECT_EQ(chinese->text, QStringLiteral("今天天氣很好 \n\n明天見 "));
    EXPECT_EQ(chinese->icon, 2);
    EXPECT_EQ(chinese->size, chinese->length);

    // Without a key the records are stored plain: the first header's name
    // bytes are readable in the file.
    QFile raw(m_appDir + "DATA1/DIARY031999.DAT");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(80).mid(4, 7), "Journal");
    // Two days were carried from the one old file, and all 120 months were written.
    EXPECT_EQ(m_report.daysCarried, 2);
    EXPECT_EQ(m_report.monthsWritten, 120);
    EXPECT_EQ(m_report.oldFilesRead, 1);
}

// A carried day is stored as three records in the order Journal, Icon, Size, each under the date
// key mmddyyyy. The journal is RTF with code page 950 in the converter's font.
TEST_F(ConversionTest, EntriesKeepTheRecordOrderSizeAndFontOfTheDiary)
{
    writeMonth(m_appDir, 2, 2001, {{14, 3, std::nullopt, {"Hello"}}});
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);

    TDataFile file(m_appDir + "DATA1/DIARY022001.DAT", TDataFile::OpenMode::ExistingOnly);
    // The file was written without a password, so the records are read with an empty key.
    file.Key.clear();
    QList<IDataHdr> records;
    file.GetRecords(records);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].Section, "Journal");
    EXPECT_EQ(records[1].Section, "Icon");
    EXPECT_EQ(records[2].Section, "Size");
    for (const IDataHdr &h : records)
        EXPECT_EQ(h.Ident, "02142001");
    EXPECT_EQ(file.ReadInteger("Icon", "02142001", 0), -1);
    EXPECT_EQ(file.ReadInteger("Size", "02142001", 0), 10) << "\"Hello \" and four empty lines";

    QByteArray rtf;
    file.ReadStream("Journal", "02142001", rtf);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg950"));
    QTextDocument loaded;
    loadRtf(loaded, rtf);
    EXPECT_EQ(loaded.toPlainText(), "Hello \n\n\n\n");
    // The first fragment of the first block holds the font, which Qt may report through families()
    // or family().
    const QFont font = loaded.begin().begin().fragment().charFormat().font();
    EXPECT_TRUE(font.families().contains(QStringLiteral("新細明體")) || font.family() == QStringLiteral("新細明體"))
        << qPrintable(font.family());
}

// The old password both descrambles the old lines and keys the new files. The stored handle is
// keyOf(password), and the reverse transform turns it back into the password.
TEST_F(ConversionTest, OldPasswordScramblesLinesAndKeysTheNewFiles)
{
    const QByteArray password = "Open Sesame";
    setOldPassword(password);
    writeMonth(m_appDir, 12, 2004, {{31, 2, 6, {"Last day", "of 2004"}}}, password);
    writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"First"}}}, password);

    ASSERT_EQ(convert(QStringLiteral("Open Sesame")), DataConverter::Outcome::Converted);
    EXPECT_EQ(storedHandle(), keyOf(password));
    EXPECT_EQ(PasswordTransform(storedHandle(), TransformDirection::Reverse), password)
        << "the application's gate accepts the same password";

    const auto last = readEntry(m_appDir, 12, 31, 2004, keyOf(password));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, "Last day of 2004 ");
    EXPECT_EQ(last->icon, 6);
    EXPECT_EQ(last->size, last->length);
    const auto first = readEntry(m_appDir, 1, 1, 1995, keyOf(password));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "First ");

    // The files are scrambled: without the key they do not open.
    try {
        // Opening a keyed month with an empty key throws the record store's invalid password
        // error.
        readEntry(m_appDir, 12, 31, 2004, {});
        FAIL() << "read without the key";
    } catch (const EInvalidOperation &error) {
        EXPECT_EQ(error.message(), TDataFile::InvalidPasswordMessage());
    }
}

// A difference in case, an empty string, a trailing space and a prefix all fail against "Secret".
// After each failure no DATA1 folder and no settings file exists.
TEST_F(ConversionTest, WrongPasswordWritesNothing)
{
    setOldPassword("Secret");
    writeMonth(m_appDir, 3, 1999, {{5, 1, std::nullopt, {"x"}}}, "Secret");
    for (const QString &typed :
         {QStringLiteral("secret"), QString(), QStringLiteral("Secret "), QStringLiteral("Secre")}) {
        EXPECT_EQ(convert(typed), DataConverter::Outcome::WrongPassword) << qPrintable(typed);
        EXPECT_FALSE(QFileInfo::exists(m_appDir + "DATA1"));
        EXPECT_FALSE(QFileInfo::exists(m_appDir + "calstore.dat"));
    }
    // No old password: anything typed is wrong.
    setOldPassword(std::nullopt);
    EXPECT_EQ(convert(QStringLiteral("x")), DataConverter::Outcome::WrongPassword);
    // An empty record is treated like no record: a typed x is still wrong.
    setOldPassword("");
    EXPECT_EQ(convert(QStringLiteral("x")), DataConverter::Outcome::WrongPassword);
    // After all the refusals, only the old DATA folder is in the application folder.
    EXPECT_EQ(QDir(m_appDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"DATA"});
}

// April 30 is carried and April 31, which has no section, gets no entry. February 30 is carried
// because the old file has that section, which makes 2 days in all.
TEST_F(ConversionTest, ImpossibleDaysAreLookedUpLikeAnyOther)
{
    writeMonth(m_appDir, 4, 2003, {{30, 1, std::nullopt, {"April 30"}}});
    // 30 February: a section the walk reaches like any day number up to 31.
    writeMonth(m_appDir, 2, 2003, {{30, 1, std::nullopt, {"never a day"}}});
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);
    EXPECT_TRUE(readEntry(m_appDir, 4, 30, 2003, {}));
    EXPECT_FALSE(readEntry(m_appDir, 4, 31, 2003, {}));
    const auto feb30 = readEntry(m_appDir, 2, 30, 2003, {});
    ASSERT_TRUE(feb30);
    EXPECT_EQ(feb30->text, "never a day ");
    EXPECT_EQ(m_report.daysCarried, 2);
}

// Existing entries in DATA1 survive unless the old file carries that day. Day 10 has no old
// section and stays. Day 11 gets the old text and icon 2. Day 12 has Cnt 0 and is left alone.
TEST_F(ConversionTest, DaysWithoutOldLinesKeepTheirEntries)
{
    const QByteArray password = "k";
    setOldPassword(password);
    {
        QDir().mkpath(MonthFiles::dataDir(m_appDir));
        MonthFile existing(MonthFiles::dataDir(m_appDir), 7, 2002, keyOf(password));
        existing.writeEntry(10, "{\\rtf1 kept\\par}", 3, 4);
        existing.writeEntry(11, "{\\rtf1 replaced\\par}", 1, 8);
        existing.writeEntry(12, "{\\rtf1 icon only\\par}", 5, 9);
    }
    writeMonth(m_appDir, 7, 2002, {{11, 1, 2, {"new"}}, {12, 0, 4, {"no lines"}}}, password);
    ASSERT_EQ(convert(QStringLiteral("k")), DataConverter::Outcome::Converted);

    const auto kept = readEntry(m_appDir, 7, 10, 2002, keyOf(password));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "kept");
    EXPECT_EQ(kept->icon, 3);
    const auto replaced = readEntry(m_appDir, 7, 11, 2002, keyOf(password));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->text, "new ");
    EXPECT_EQ(replaced->icon, 2);
    const auto untouched = readEntry(m_appDir, 7, 12, 2002, keyOf(password));
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->text, "icon only") << "Cnt 0 with an Icon is not carried";
    EXPECT_EQ(untouched->icon, 5);
}

// Old months outside 1995-2004 are converted as well, giving 120 plus 3 files. They are listed in
// outsideRange by date: 6/1990, 11/2007, 1/2010.
TEST_F(ConversionTest, OldFilesOutsideTheYearRangeAreConvertedToo)
{
    writeMonth(m_appDir, 6, 1990, {{1, 1, std::nullopt, {"early"}}});
    writeMonth(m_appDir, 1, 2010, {{2, 1, std::nullopt, {"late"}}});
    writeMonth(m_appDir, 11, 2007, {{3, 1, std::nullopt, {"November"}}});
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);

    const QStringList files = monthFilesIn(m_appDir);
    EXPECT_EQ(files.size(), 123);
    EXPECT_EQ(readEntry(m_appDir, 6, 1, 1990, {})->text, "early ");
    EXPECT_EQ(readEntry(m_appDir, 1, 2, 2010, {})->text, "late ");
    EXPECT_EQ(readEntry(m_appDir, 11, 3, 2007, {})->text, "November ");
    ASSERT_EQ(m_report.outsideRange.size(), 3);
    EXPECT_EQ(m_report.outsideRange[0].year(), 1990);
    EXPECT_EQ(m_report.outsideRange[2].month(), 1);
    EXPECT_EQ(m_report.outsideRange[2].year(), 2010);
}

// Folder and file names are matched regardless of case, so data/cal31999.dat and
// data/Cal111999.Dat are both read.
TEST_F(ConversionTest, FolderAndFileNamesAreFoundInAnyCase)
{
    writeMonth(m_appDir, 3, 1999, {{5, 1, std::nullopt, {"lower case"}}}, {}, "data", "cal31999.dat");
    writeMonth(m_appDir, 11, 1999, {{5, 1, std::nullopt, {"mixed"}}}, {}, "data", "Cal111999.Dat");
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);
    EXPECT_EQ(readEntry(m_appDir, 3, 5, 1999, {})->text, "lower case ");
    EXPECT_EQ(readEntry(m_appDir, 11, 5, 1999, {})->text, "mixed ");
    EXPECT_EQ(m_report.oldFilesRead, 2);
}

// When two spellings of a name exist, the upper-case one is used. A year that is not four digits,
// a month over 12 and other files are not months. So months() lists only 3/1999 and 11/1999, in
// order.
TEST(OldArchiveTest, ExactSpellingWinsAndYearsHaveFourDigits)
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    writeFile(appDir + "DATA/CAL31999.DAT", "[x]");
    writeFile(appDir + "DATA/cal31999.dat", "[y]");
    writeFile(appDir + "DATA/CAL111999.DAT", "");
    writeFile(appDir + "DATA/CAL10995.DAT", "");  // no year 0995
    writeFile(appDir + "DATA/CAL131999.DAT", ""); // no month 13
    writeFile(appDir + "DATA/notes.txt", "");
    const OldArchive archive(appDir);
    EXPECT_EQ(archive.monthFile(3, 1999), appDir + "DATA/CAL31999.DAT");
    EXPECT_EQ(archive.monthFile(11, 1999), appDir + "DATA/CAL111999.DAT");
    EXPECT_TRUE(archive.monthFile(1, 1999).isEmpty());
    const QList<DiaryDay> months = archive.months();
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0].month(), 3);
    EXPECT_EQ(months[1].month(), 11);
    EXPECT_EQ(months[1].year(), 1999);
}

// A section dated in another month is not reached by the walk over this file's days. It is named
// in notCarried by file and section.
TEST_F(ConversionTest, SectionsTheWalkCannotReachAreReported)
{
    // A March day filed in the April file: named, not silently lost.
    writeMonth(m_appDir, 3, 1999, {{5, 1, std::nullopt, {"misfiled"}}}, {}, "DATA", "CAL41999.DAT");
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);
    ASSERT_EQ(m_report.notCarried.size(), 1);
    EXPECT_TRUE(m_report.notCarried[0].contains("CAL41999.DAT [03051999]")) << qPrintable(m_report.notCarried[0]);
}

// A folder where February's file should go makes the write throw EFileError. January stays
// written, March is never reached, and no handle is stored.
TEST_F(ConversionTest, ARecordStoreErrorStopsTheRunWithoutThePasswordRecord)
{
    writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"written"}}});
    writeMonth(m_appDir, 3, 1995, {{1, 1, std::nullopt, {"never"}}});
    // February cannot be written: its name is taken by a folder.
    QDir().mkpath(m_appDir + "DATA1/DIARY021995.DAT");
    EXPECT_THROW(convert(QString()), EFileError);
    EXPECT_TRUE(readEntry(m_appDir, 1, 1, 1995, {})) << "months converted so far stay written";
    EXPECT_FALSE(QFileInfo::exists(m_appDir + "DATA1/DIARY031995.DAT"));
    SettingsFile settings(m_appDir);
    EXPECT_FALSE(settings.exists(SettingsKeys::Handle));
}

// A month already keyed with another key makes the run throw the Chinese invalid password error,
// in the message language set in main. That file keeps its exact bytes, and June 1996 is never
// written.
TEST_F(ConversionTest, AMonthFileOfAnotherKeyStopsTheRunInChinese)
{
    {
        QDir().mkpath(MonthFiles::dataDir(m_appDir));
        MonthFile foreign(MonthFiles::dataDir(m_appDir), 5, 1996, "another key");
        foreign.writeEntry(1, "{\\rtf1 x\\par}", 0, 1);
    }
    // The foreign file's bytes before the run, to compare with the bytes afterwards.
    const QByteArray before = [&] {
        QFile f(m_appDir + "DATA1/DIARY051996.DAT");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    writeMonth(m_appDir, 5, 1996, {{2, 1, std::nullopt, {"y"}}});
    try {
        convert(QString());
        FAIL() << "no error";
    } catch (const EInvalidOperation &error) {
        EXPECT_EQ(error.message(), QStringLiteral("無效的密碼。"));
    }
    QFile after(m_appDir + "DATA1/DIARY051996.DAT");
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "the failed month is left as it was";
    EXPECT_FALSE(QFileInfo::exists(m_appDir + "DATA1/DIARY061996.DAT"));
}

// A month keyed with another key that no old file touches is not an error: it is listed in
// otherKey and kept readable with its own key.
TEST_F(ConversionTest, AnUntouchedMonthFileOfAnotherKeyIsNamed)
{
    QDir().mkpath(MonthFiles::dataDir(m_appDir));
    {
        MonthFile foreign(MonthFiles::dataDir(m_appDir), 8, 1998, "another key");
        foreign.writeEntry(1, "{\\rtf1 x\\par}", 0, 1);
    }
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);
    ASSERT_EQ(m_report.otherKey.size(), 1);
    EXPECT_TRUE(m_report.otherKey[0].endsWith("DIARY081998.DAT"));
    EXPECT_TRUE(readEntry(m_appDir, 8, 1, 1998, "another key")) << "kept as it was";
}

// A settings file keyed differently fails when it is read, before any month file is created.
TEST_F(ConversionTest, AForeignSettingsFileStopsTheRunBeforeAnyMonth)
{
    {
        TDataFile settings(m_appDir + "calstore.dat");
        settings.Key = "not the default key";
        settings.WriteString("System", "Handle", "x");
    }
    writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}});
    try {
        convert(QString());
        FAIL() << "no error";
    } catch (const EInvalidOperation &error) {
        EXPECT_EQ(error.message(), QStringLiteral("無效的密碼。"));
    }
    EXPECT_TRUE(monthFilesIn(m_appDir).isEmpty());
}

// The diary already in the folder keeps opening: when its password is not
// the old version's, the run refuses (naming the situation, never a
// password) and writes nothing.
TEST_F(ConversionTest, ADiaryOfAnotherPasswordIsRefusedAndNothingWritten)
{
    struct Case {
        const char *name;
        QByteArray diaryPassword; // of the diary already there
        bool diaryHasMonth;
        QByteArray oldPassword; // of the old version
        bool refused;
    };
    // The run is refused when the diary already there has months under another password, or has a
    // password but no months, while the old version had none. It converts when the passwords are
    // the same, or when the folder holds no password and no months.
    const QList<Case> cases{
        {"another password", "m1ne-pw", true, "0ld-pw", true},
        {"a password over none, months there", "", true, "0ld-pw", true},
        {"no password over one", "m1ne-pw", false, "", true},
        {"the same password", "same", true, "same", false},
        {"a password into an empty folder", "", false, "old", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Each case has its own folder; m_appDir is repointed so that convert() and the helpers
        // use it.
        m_appDir = dir.path() + QLatin1Char('/');
        QDir().mkpath(MonthFiles::dataDir(m_appDir));
        {
            SettingsFile settings(m_appDir);
            // The handle of the diary already there, keyed with that diary's password.
            settings.write(SettingsKeys::Handle, keyOf(c.diaryPassword));
        }
        if (c.diaryHasMonth) {
            MonthFile existing(MonthFiles::dataDir(m_appDir), 7, 2002, keyOf(c.diaryPassword));
            existing.writeEntry(10, "{\\rtf1 kept\\par}", 3, 4);
        }
        setOldPassword(c.oldPassword);
        writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}}, c.oldPassword);
        const QStringList before = monthFilesIn(m_appDir);
        if (!c.refused) {
            EXPECT_EQ(convert(QString::fromUtf8(c.oldPassword)), DataConverter::Outcome::Converted);
            continue;
        }
        try {
            convert(QString::fromUtf8(c.oldPassword));
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation &error) {
            // The message says "another password" but contains neither the old password nor the
            // diary's password.
            EXPECT_TRUE(error.message().contains(QStringLiteral("another password"))) << error.message().toStdString();
            if (!c.oldPassword.isEmpty())
                EXPECT_FALSE(error.message().contains(QString::fromUtf8(c.oldPassword)));
            if (!c.diaryPassword.isEmpty())
                EXPECT_FALSE(error.message().contains(QString::fromUtf8(c.diaryPassword)));
        }
        // The refusal writes nothing: the month files, the handle and the existing entry are all
        // unchanged.
        EXPECT_EQ(monthFilesIn(m_appDir), before);
        SettingsFile settings(m_appDir);
        EXPECT_EQ(settings.read(SettingsKeys::Handle), keyOf(c.diaryPassword));
        if (c.diaryHasMonth) {
            const auto kept = readEntry(m_appDir, 7, 10, 2002, keyOf(c.diaryPassword));
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->text, "kept");
        }
    }
}

// dayStarted is called as each day begins. At 1/3/1995 it tries a nested conversion, which must
// throw EInvalidOperation, and then requests a stop. January still finishes, and the run returns
// Stopped.
TEST_F(ConversionTest, ASecondRunCannotStartWhileOneRunsAndAStopEndsAfterTheMonth)
{
    writeMonth(m_appDir, 1, 1995, {{1, 1, std::nullopt, {"x"}}});
    DataConverter converter(m_appDir, converterFont());
    bool refused = false;
    converter.dayStarted = [&](int month, int day, int year) {
        if (month == 1 && day == 3 && year == 1995) {
            try {
                converter.convert(QString());
            } catch (const EInvalidOperation &) {
                refused = true;
            }
            converter.requestStop();
        }
    };
    EXPECT_EQ(converter.convert(QString()), DataConverter::Outcome::Stopped);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(converter.isRunning());
    EXPECT_EQ(monthFilesIn(m_appDir), QStringList{"DIARY011995.DAT"}) << "the month under way is finished";
    EXPECT_TRUE(readEntry(m_appDir, 1, 1, 1995, {}));
    EXPECT_EQ(storedHandle(), QByteArray()) << "the months written open with the stored password";

    // The next run starts afresh and completes.
    converter.dayStarted = nullptr;
    EXPECT_EQ(converter.convert(QString()), DataConverter::Outcome::Converted);
    EXPECT_EQ(monthFilesIn(m_appDir).size(), 120);
}

// A converted month and the password record reach the disk before the run
// reports success, every month before the password record.
TEST_F(ConversionTest, MonthsAndThePasswordRecordReachTheDiskMonthsFirst)
{
    writeMonth(m_appDir, 3, 1999, {{5, 1, std::nullopt, {"March"}}});
    writeMonth(m_appDir, 4, 2003, {{6, 1, std::nullopt, {"April"}}});
    // Clears the recorded syncs so that only this run's syncs are seen.
    SyncProbe::clear();
    ASSERT_EQ(convert(QString()), DataConverter::Outcome::Converted);

    const QStringList synced = SyncProbe::synced();
    // The last sync index of a path, compared by canonical path; -1 means it was never synced.
    auto lastSync = [&synced](const QString &path) { return synced.lastIndexOf(QFileInfo(path).canonicalFilePath()); };
    const qsizetype march = lastSync(m_appDir + "DATA1/DIARY031999.DAT");
    const qsizetype april = lastSync(m_appDir + "DATA1/DIARY042003.DAT");
    const qsizetype settings = lastSync(SettingsFile::path(m_appDir));
    EXPECT_GE(march, 0);
    EXPECT_GE(april, 0);
    // The handle's last sync comes after each month's last sync.
    EXPECT_GT(settings, march);
    EXPECT_GT(settings, april);
}

// A GUI application object is created for the fonts used by QTextDocument. The record store's
// messages are set to Traditional Chinese, and the tests compare against those messages.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TDataFile::SetMessageLanguage(TDataFile::MessageLanguage::TraditionalChinese);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
