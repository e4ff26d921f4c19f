// The import readers, the import rules and the lossless export, driven
// in-process on small sources written by hand.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include "core/diary/MonthFile.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "recordstore/ItemStamp.h"
#include "tests/transfer/TransferFixtures.h"
#include "transfer/DiaryExport.h"
#include "transfer/DiaryImport.h"
#include "transfer/EntryText.h"
#include "transfer/MiniYaml.h"
#include "transfer/SourceReaders.h"

using namespace Transfer;

// Placed in Qt's namespace when Qt is built with one, where gtest finds it by argument-dependent
// lookup. Failed QString comparisons then print the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The formats of the text that holds needle in document.
QTextCharFormat formatOf(const QTextDocument &document, const QString &needle)
{
    // Only the first match counts. No match gives a default format, whose checks all read false or
    // normal.
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return {};
    QTextCursor c(found);
    // A cursor's charFormat is that of the character before it, so one past the match start gives
    // the format of the needle's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// Returns the first entry on that day, or null. The pointer is into data.entries, so data must
// outlive it.
const SourceEntry *entryOn(const SourceData &data, const DiaryDay &day)
{
    for (const SourceEntry &e : data.entries) {
        if (e.day == day)
            return &e;
    }
    return nullptr;
}

// Every record of every month file in dataDir but the version stamps, by file name: section,
// ident and the value's bytes, in the file's order.
QMap<QString, QList<QByteArray>> allRecords(const QString &dataDir)
{
    QMap<QString, QList<QByteArray>> records;
    // Only files matching DIARY*.DAT are read; other files in the folder are not compared.
    for (const QString &name : QDir(dataDir).entryList({QStringLiteral("DIARY*.DAT")}, QDir::Files)) {
        TDataFile file(dataDir + name, TDataFile::OpenMode::ExistingOnly);
        file.Key = QByteArray();
        QList<IDataHdr> headers;
        file.GetRecords(headers);
        for (const IDataHdr &h : headers) {
            // The version stamps tell the sync's merge which side changed a
            // day; they are this device's history, not the entry, and no
            // export carries them.
            if (QByteArray(h.Section) == ItemStamp::kSection)
                continue;
            QByteArray value;
            file.ReadStream(QString::fromLatin1(h.Section), QString::fromLatin1(h.Ident), value);
            // Each record becomes one "Section/Ident=value" byte string.
            records[name].append(h.Section + '/' + h.Ident + '=' + value);
        }
        // Sorting makes the comparison independent of write order, so two imports that wrote the
        // same records in a different order still compare equal.
        std::sort(records[name].begin(), records[name].end());
    }
    return records;
}

// The month file must already exist. Paragraphs end in plain newlines, which the expected strings
// below rely on.
QString entryText(const QString &appDir, const DiaryDay &day, const DataKeys &keys = {})
{
    MonthFile file(MonthFiles::dataDir(appDir), day.month(), day.year(), keys, TDataFile::OpenMode::ExistingOnly);
    return rtfPlainText(file.journal(day.day()), RtfBreaks::Newlines);
}

} // namespace

TEST(MiniYamlTest, ScalarsOfEveryStyle)
{
    // Each key uses one scalar style. Key 1 is a literal block with its end stripped. Key 2 is
    // single-quoted with a doubled quote and a blank line. Key 3 is double-quoted with escapes and
    // a backslash line join. Key 4 is folded, key 5 is plain over two lines, and key 6 has no
    // value.
    const QString text = QStringLiteral("# comment\n"
                                        "1:\n"
                                        "  text: |-\n"
                                        "    line one\n"
                                        "\n"
                                        "    line three\n"
                                        "  Tags: {a: null, 'b c': ~}\n"
                                        "2: {text: 'it''s\n"
                                        "\n"
                                        "    two'}\n"
                                        "3:\n"
                                        "  text: \"tab\\there \\u4e2d\\\n"
                                        "    joined\"\n"
                                        "4:\n"
                                        "  text: >\n"
                                        "    folded\n"
                                        "    lines\n"
                                        "5:\n"
                                        "  text: a plain text\n"
                                        "    over two lines\n"
                                        "6:\n");
    MiniYaml::Node root;
    MiniYaml::Error error;
    ASSERT_TRUE(MiniYaml::parse(text, &root, &error)) << error.line << error.message.toStdString();
    ASSERT_EQ(root.map.size(), 6);
    // The blank line inside the literal block stays, and |- drops the final newline.
    EXPECT_EQ(root.map[0].second.value("text")->scalar, QStringLiteral("line one\n\nline three"));
    const MiniYaml::Node *tags = root.map[0].second.value("Tags");
    ASSERT_EQ(tags->map.size(), 2);
    EXPECT_EQ(tags->map[1].first, QStringLiteral("b c"));
    // A doubled quote is one quote. In the quoted scalar the blank line becomes one newline and
    // the indent before "two" is dropped.
    EXPECT_EQ(root.map[1].second.value("text")->scalar, QStringLiteral("it's\ntwo"));
    EXPECT_EQ(root.map[2].second.value("text")->scalar, QStringLiteral("tab\there 中joined"));
    // The folded block joins its lines with a space and, unlike |-, keeps a final newline.
    EXPECT_EQ(root.map[3].second.value("text")->scalar, QStringLiteral("folded lines\n"));
    EXPECT_EQ(root.map[4].second.value("text")->scalar, QStringLiteral("a plain text over two lines"));
    EXPECT_EQ(root.map[5].second.type, MiniYaml::Node::Type::Null);
    EXPECT_EQ(root.map[4].second.line, 19);
}

TEST(MiniYamlTest, MalformedTextNamesItsLine)
{
    const struct {
        const char *text;
        int line;
    } cases[] = {
        {"1:\n  text: 'never closed\n", 2},
        {"1:\n  text: ok\n   bad: indent\n", 3},
        {"1: {text: a\n2: b\n", 2},
        {"1:\n  text: \"bad \\q escape\"\n", 2},
        {"1: &anchor x\n", 1},
        {"1:\n\ttext: tab\n", 2},
        {"no colon here\n", 1},
    };
    for (const auto &c : cases) {
        MiniYaml::Node root;
        MiniYaml::Error error;
        EXPECT_FALSE(MiniYaml::parse(QString::fromUtf8(c.text), &root, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
    }
    // Deep nesting is refused, not followed down the stack.
    MiniYaml::Node root;
    MiniYaml::Error error;
    // Ten thousand nested brackets must fail rather than be followed down the stack.
    EXPECT_FALSE(MiniYaml::parse(QString(10000, u'[') + QString(10000, u']'), &root, &error));
}

TEST(TransferReadTest, RedNotebookMarksBecomeFormatting)
{
    QTemporaryDir dir;
    Fixture::redNotebook(dir.path());
    const SourceData data = readRedNotebook(dir.path());
    EXPECT_TRUE(data.problems.isEmpty());
    // Days 5, 6 and 7 of March 2024, one entry each.
    ASSERT_EQ(data.entries.size(), 3);

    const SourceEntry *fifth = entryOn(data, DiaryDay(2024, 3, 5));
    ASSERT_TRUE(fifth);
    const QTextDocument &doc = *fifth->document;
    // The marks are gone from the text. The heading keeps its words, the picture that exists
    // becomes one U+FFFC object character, the missing one becomes a line of text, and the tags
    // become a closing Categories line.
    EXPECT_EQ(
        doc.toPlainText(),
        QStringLiteral("Holiday\nWe went out and far away today with friends and no umbrella.\nfirst thing\n"
                       "second thing\nnested thing\nSee the map and \uFFFC and Picture not found: pics/gone.png.\n"
                       "今天很好。粗體字\nCategories: Tags: work, 旅行"));
    EXPECT_EQ(doc.begin().blockFormat().headingLevel(), 1);
    EXPECT_EQ(formatOf(doc, "out and").fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(doc, "out and").fontItalic());
    // The italic run sits inside the bold one, so it carries both.
    EXPECT_EQ(formatOf(doc, "far away").fontWeight(), QFont::Bold); // nested: bold and italic
    EXPECT_TRUE(formatOf(doc, "far away").fontItalic());
    EXPECT_TRUE(formatOf(doc, "friends").fontUnderline());
    EXPECT_TRUE(formatOf(doc, "no").fontStrikeOut());
    EXPECT_EQ(formatOf(doc, "粗體字").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, "the map").anchorHref(), QStringLiteral("http://example.com/map"));
    const QTextBlock first = doc.findBlock(doc.find("first thing").position());
    const QTextBlock nested = doc.findBlock(doc.find("nested thing").position());
    ASSERT_TRUE(first.textList() && nested.textList());
    // The nested item is in a list of its own, indented deeper, while the two outer items share
    // one list.
    EXPECT_NE(first.textList(), nested.textList());
    EXPECT_EQ(first.textList(), doc.findBlock(doc.find("second thing").position()).textList());
    EXPECT_GT(nested.textList()->format().indent(), first.textList()->format().indent());

    // In the flow map's quoted text the blank line becomes a line break and the indent is dropped.
    EXPECT_EQ(entryOn(data, DiaryDay(2024, 3, 6))->document->toPlainText(),
              QStringLiteral("Short day\nwith a second line"));
    EXPECT_EQ(entryOn(data, DiaryDay(2024, 3, 7))->document->toPlainText(),
              QStringLiteral("Quoted \"text\"\nnext line"));
}

TEST(TransferReadTest, TextThatOnlyLooksLikeMarks)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // Each part only looks like a mark: "--" between spaces or between digits, "//" inside a URL,
    // and a "**" never closed. The text must come through unchanged.
    EntryText::insertTxt2Tags(c, QStringLiteral("a -- b, 10--20 and http://x.org//path **open"), {});
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a -- b, 10--20 and http://x.org//path **open"));
    // "20 and" starts right after "10--", so struck-out text there would mean "--" was taken as a
    // mark.
    EXPECT_FALSE(formatOf(doc, "20 and").fontStrikeOut());
    EXPECT_FALSE(formatOf(doc, "path").fontItalic());
}

TEST(TransferReadTest, DayOneDaysInTheirTimeZonesWithPhotos)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("export.zip");
    Fixture::dayOneZip(zip);
    const SourceData data = readDayOne(zip);
    ASSERT_EQ(data.entries.size(), 2);
    // 23:30 UTC on the 5th is the morning of the 6th in Tokyo; 03:00 UTC on
    // the 6th is the evening of the 5th in Los Angeles.
    const SourceEntry *tokyo = entryOn(data, DiaryDay(2024, 3, 6));
    const SourceEntry *la = entryOn(data, DiaryDay(2024, 3, 5));
    ASSERT_TRUE(tokyo && la);
    // 23:30 UTC plus nine hours is 08:30. 03:00 UTC minus eight hours is 19:00 the day before.
    EXPECT_EQ(tokyo->time, QTime(8, 30));
    EXPECT_EQ(la->time, QTime(19, 0));
    // The starred entry gets kStarredIcon; the other gets no icon.
    EXPECT_EQ(tokyo->icon, kStarredIcon);
    EXPECT_EQ(la->icon, 0);
    const QString tokyoText = tokyo->document->toPlainText();
    // The backslash escapes are removed and their characters shown as typed, not read as italics
    // or a list.
    EXPECT_TRUE(tokyoText.startsWith(QStringLiteral("Tokyo morning *not italic* 1. not a list")))
        << tokyoText.toStdString();
    EXPECT_TRUE(tokyoText.contains(QChar::ObjectReplacementCharacter)); // the photo
    EXPECT_TRUE(tokyoText.endsWith(QStringLiteral("Tags: travel, japan")));
    EXPECT_EQ(formatOf(*la->document, "evening").fontWeight(), QFont::Bold);
    // The photo is in the document's resources at its own size.
    const QTextCursor photo = tokyo->document->find(QString(QChar::ObjectReplacementCharacter));
    QTextCursor at(photo);
    at.setPosition(photo.selectionStart() + 1);
    const QImage image =
        tokyo->document->resource(QTextDocument::ImageResource, QUrl(at.charFormat().toImageFormat().name()))
            .value<QImage>();
    // The photo is found through its md5 as photos/0123abcd.png, which the fixture writes 12 by 10
    // pixels.
    EXPECT_EQ(image.size(), QSize(12, 10));
    // The entry without a date is reported by file and line and skipped.
    ASSERT_EQ(data.problems.size(), 1);
    EXPECT_TRUE(data.problems[0].describe().startsWith(QStringLiteral("export.zip:Journal.json:20: entry 3")));
    EXPECT_EQ(data.skipped, 1);
}

TEST(TransferReadTest, BadInputIsReportedByFileAndLineAndSkipped)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // RedNotebook: a broken month, a wrong day, text not in UTF-8, a good month.
    Fixture::write(d + "/rn/2024-01.txt", "1: {text: 'open\n");
    // Day 3 is read. February 2024 has no 30th, so that entry is skipped.
    Fixture::write(d + "/rn/2024-02.txt", "3: {text: fine}\n30: {text: no such day}\n");
    // These bytes are not valid UTF-8, so the whole month is reported, without a line, and
    // skipped.
    Fixture::write(d + "/rn/2024-04.txt", "1: {text: \"\xb0\xda\xa4\xe5\"}\n");
    Fixture::write(d + "/rn/2024-05.txt", "2: {text: kept}\n");
    // Markdown folder: a wrong date, a huge file, a link, text not in UTF-8, good notes.
    Fixture::write(d + "/md/2024-02-30.md", "no such day");
    Fixture::write(d + "/md/2024-03-01.md", "");
    // Resized one byte past kMaxTextFile, so the reader must refuse it by its size.
    QFile::resize(d + "/md/2024-03-01.md", kMaxTextFile + 1);
    // A symbolic link to a good file; it is refused as a link, not followed.
    QFile::link(d + "/rn/2024-05.txt", d + "/md/2024-03-02.md");
    Fixture::write(d + "/md/20240303.txt", "\xff\xfe bad");
    // The date comes from the folder path, notes/2024/03, with 04.md as the day.
    Fixture::write(d + "/md/notes/2024/03/04.md", "*kept*");
    // A name with no date is passed over without a problem and is not counted as skipped.
    Fixture::write(d + "/md/Ideas.md", "not a day");
    // jrnl: a wrong date and a wrong time.
    Fixture::write(d + "/jrnl.json",
                   "{\"entries\": [\n{\"date\": \"2024-13-01\", \"time\": \"10:00\", \"body\": \"x\"},\n"
                   "{\"date\": \"2024-03-01\", \"time\": \"25:99\", \"body\": \"y\"},\n"
                   "{\"date\": \"2024-03-01\", \"time\": \"10:00\", \"body\": \"kept\"}]}");
    Fixture::write(d + "/broken.json", "{\"entries\": [\n{\"date\": }\n]}");
    // Day One zip: a member outside the folder, a link, a broken JSON beside a good one.
    Fixture::writeZip(
        d + "/dayone.zip",
        {{"../escape.json", "{}"},
         {"photos/link.png", "/etc/passwd", true},
         {"Broken.json", "{\n\"entries\": [\n"},
         {"Journal.json",
          R"({"entries": [{"creationDate": "2024-03-05T10:00:00Z", "timeZone": "Mars/Base", "text": "kept"}]})"}});

    // Problems are compared in the order the reader reports them, by the start of each
    // description.
    const struct {
        SourceKind kind;
        QString source;
        int entries;
        int skipped;
        QStringList problems; // the start of each problem's description
    } cases[] = {
        {SourceKind::RedNotebook,
         d + "/rn",
         2,
         3,
         {"2024-01.txt:1: malformed", "2024-02.txt:2: \"30\" is not a day", "2024-04.txt: the text is not UTF-8"}},
        {SourceKind::Markdown,
         d + "/md",
         1,
         4,
         {"2024-02-30.md: the name's date", "2024-03-01.md: cannot be read: larger than",
          "2024-03-02.md: cannot be read: a link", "20240303.txt: the text is not UTF-8"}},
        {SourceKind::Jrnl,
         d + "/jrnl.json",
         1,
         2,
         {"jrnl.json:2: entry 1: \"2024-13-01\" is not a date", "jrnl.json:3: entry 2: \"25:99\" is not a time"}},
        {SourceKind::Jrnl, d + "/broken.json", 0, 1, {"broken.json:2: malformed JSON"}},
        {SourceKind::DayOne,
         d + "/dayone.zip",
         1,
         3,
         {"dayone.zip:../escape.json: a member outside", "dayone.zip:photos/link.png: not a regular file",
          "dayone.zip:Broken.json:3: malformed JSON", "dayone.zip:Journal.json:1: entry 1: unknown time zone"}},
    };
    // The zip gives four problems but three skipped: the entry in an unknown time zone is reported
    // and still read.
    for (const auto &c : cases) {
        const SourceData data = readSource(c.kind, c.source);
        EXPECT_EQ(data.entries.size(), c.entries) << c.source.toStdString();
        EXPECT_EQ(data.skipped, c.skipped) << c.source.toStdString();
        QStringList described;
        for (const Problem &p : data.problems)
            described.append(p.describe());
        ASSERT_EQ(described.size(), c.problems.size()) << described.join("\n").toStdString();
        for (int i = 0; i < described.size(); ++i)
            EXPECT_TRUE(described[i].startsWith(c.problems[i])) << described[i].toStdString();
    }
    // Sources that cannot be read at all are errors.
    EXPECT_THROW(readRedNotebook(d + "/none"), DayvaneError);
    // A JSON file given as a Day One zip cannot be opened at all, so it throws rather than
    // returning problems.
    EXPECT_THROW(readDayOne(d + "/jrnl.json"), DayvaneError);
}

TEST(TransferImportTest, EntriesOfADayJoinInTimeOrderAndAnImportRunTwiceAddsNothing)
{
    QTemporaryDir dir;
    const QString appDir = Fixture::emptyDiary(dir.path());
    Fixture::write(dir.filePath("jrnl.json"), Fixture::jrnlJson());
    // The 5th already has an entry and an icon; the 6th has none.
    {
        MonthFile file(MonthFiles::dataDir(appDir), 3, 2024, DataKeys());
        QTextDocument mine;
        mine.setPlainText(QStringLiteral("My own words."));
        // Saved with icon 0, so an icon from the import may be set on this day.
        file.saveEntry(5, mine, 0);
    }
    const SourceData data = readJrnl(dir.filePath("jrnl.json"));
    ASSERT_EQ(data.entries.size(), 3);

    // The preview counts the 6th as new and the 5th as appended, and the check below shows it
    // wrote nothing.
    const ImportSummary preview = importInto(data, MonthFiles::dataDir(appDir), DataKeys(), ImportOptions{false, {}});
    EXPECT_EQ(preview.daysNew, 1);
    EXPECT_EQ(preview.daysAppended, 1);
    EXPECT_EQ(entryText(appDir, DiaryDay(2024, 3, 5)), QStringLiteral("My own words.")); // nothing written

    const ImportSummary first = importDiary(data, appDir, DataKeys());
    EXPECT_EQ(first.entriesAdded, 3);
    // A run that writes makes a backup first, and the summary names the file.
    EXPECT_FALSE(first.backup.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(first.backup));
    const QString fifth = entryText(appDir, DiaryDay(2024, 3, 5));
    // The jrnl entries are joined by time, 07:45 before 18:15, though the source lists the evening
    // first. After one separator line, each gives its time, title, body and tags.
    EXPECT_EQ(fifth,
              QStringLiteral("My own words.\n--- Imported from jrnl ---\n07:45\nMorning\nCoffee first.\nThen @work.\n"
                             "Tags: @work\n18:15\nEvening walk\nCold but clear."));
    // The 6th was empty, so it gets no separator, and the empty body adds no line.
    EXPECT_EQ(entryText(appDir, DiaryDay(2024, 3, 6)), QStringLiteral("12:00\nNext day"));
    {
        MonthFile file(MonthFiles::dataDir(appDir), 3, 2024, DataKeys());
        // The morning entry is starred and the day had icon 0, so the day takes kStarredIcon.
        EXPECT_EQ(file.ReadDayIcon(5), kStarredIcon); // the starred morning, on a day without an icon
        // The stored size equals the length of the newline-joined plain text, here fifth.size().
        EXPECT_EQ(file.entrySize(5), fifth.size());
    }

    const QMap<QString, QList<QByteArray>> before = allRecords(MonthFiles::dataDir(appDir));
    // All three entries are found present, so nothing is written, no backup is made and the
    // records stay the same byte for byte.
    const ImportSummary again = importDiary(data, appDir, DataKeys());
    EXPECT_EQ(again.entriesAdded, 0);
    EXPECT_EQ(again.entriesPresent, 3);
    EXPECT_TRUE(again.backup.isEmpty());
    EXPECT_EQ(allRecords(MonthFiles::dataDir(appDir)), before);

    // A source that gained an entry adds only that one, under a new separator.
    Fixture::write(dir.filePath("more.json"),
                   QByteArray(Fixture::jrnlJson())
                       .replace("\"entries\": [",
                                "\"entries\": [\n{\"title\": \"Late\", \"body\": \"Tea.\", \"date\": \"2024-03-05\", "
                                "\"time\": \"22:00\"},"));
    // The new entry is dated 22:00 on the 5th and listed first in the source. It still goes after
    // everything already there, under a separator of its own, and the three known entries are not
    // added again.
    const ImportSummary more = importDiary(readJrnl(dir.filePath("more.json")), appDir, DataKeys());
    EXPECT_EQ(more.entriesAdded, 1);
    EXPECT_EQ(entryText(appDir, DiaryDay(2024, 3, 5)),
              fifth + QStringLiteral("\n--- Imported from jrnl ---\n22:00\nLate\nTea."));
}

TEST(TransferImportTest, AShortEntryIsNotTakenForAWordOfAnother)
{
    QTemporaryDir dir;
    const QString appDir = Fixture::emptyDiary(dir.filePath("diary"));
    {
        MonthFile file(MonthFiles::dataDir(appDir), 3, 2024, DataKeys());
        QTextDocument mine;
        mine.setPlainText(QStringLiteral("It went okay, all in all."));
        file.saveEntry(5, mine, 0);
    }
    Fixture::write(dir.filePath("notes/2024-03-05.md"), "ok");
    const SourceData notes = readMarkdownFolder(dir.filePath("notes"));
    // "ok" occurs inside "okay", yet the import must not count the note as present there, so it is
    // appended.
    EXPECT_EQ(importDiary(notes, appDir, DataKeys()).daysAppended, 1);
    EXPECT_EQ(entryText(appDir, DiaryDay(2024, 3, 5)),
              QStringLiteral("It went okay, all in all.\n--- Imported from Markdown files ---\nok"));
    // A second run finds the note it appended.
    EXPECT_EQ(importDiary(notes, appDir, DataKeys()).entriesPresent, 1);
}

TEST(TransferImportTest, RedNotebookAndDayOneImportOnceEach)
{
    QTemporaryDir dir;
    const QString appDir = Fixture::emptyDiary(dir.filePath("diary"));
    Fixture::redNotebook(dir.filePath("rn"));
    Fixture::dayOneZip(dir.filePath("dayone.zip"));
    for (int run = 0; run < 2; ++run) {
        // The second pass adds nothing from either source.
        const ImportSummary rn = importDiary(readRedNotebook(dir.filePath("rn")), appDir, DataKeys());
        const ImportSummary d1 = importDiary(readDayOne(dir.filePath("dayone.zip")), appDir, DataKeys());
        EXPECT_EQ(rn.entriesAdded, run == 0 ? 3 : 0);
        // The Los Angeles evening goes after RedNotebook's 5th; Tokyo's
        // morning after its 6th.
        EXPECT_EQ(d1.entriesAdded, run == 0 ? 2 : 0);
        EXPECT_EQ(d1.daysAppended, run == 0 ? 2 : 0);
    }
    const QString sixth = entryText(appDir, DiaryDay(2024, 3, 6));
    EXPECT_TRUE(sixth.startsWith(
        QStringLiteral("Short day\nwith a second line\n--- Imported from Day One ---\n08:30\nTokyo morning")))
        << sixth.toStdString();
    EXPECT_EQ(sixth.count(QStringLiteral("Tokyo morning")), 1);
    MonthFile file(MonthFiles::dataDir(appDir), 3, 2024, DataKeys());
    // Tokyo's starred entry sets the icon of the 6th, which the RedNotebook import left without
    // one.
    EXPECT_EQ(file.ReadDayIcon(6), kStarredIcon);
    EXPECT_TRUE(entryText(appDir, DiaryDay(2024, 3, 5)).contains(QStringLiteral("今天很好。粗體字")));
}

TEST(TransferRoundTripTest, JsonIntoAnEmptyDiaryGivesTheSameRecords)
{
    QTemporaryDir dir;
    const QString source = Fixture::emptyDiary(dir.filePath("source"));
    {
        MonthFile march(MonthFiles::dataDir(source), 3, 2024, DataKeys());
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Bold text with CJK characters, saved below with icon 4.
        c.insertText(QStringLiteral("Bold 中文"), bold);
        march.saveEntry(5, doc, 4);
        march.saveEntry(6, QTextDocument(), 2); // an icon alone
        // An older entry in a code page, with no "Size" record.
        march.file().WriteStream("Journal", "03072024", QByteArray("{\\rtf1\\ansi\\ansicpg950 \xa4\xa4\xa4\xe5\\par}"));
        MonthFile y1999(MonthFiles::dataDir(source), 12, 1999, DataKeys());
        y1999.writeEntry(31, "plain text entry", -1, 16);
    }
    // Without options the export leaves out "organizer"; ExportOptions with true as its first
    // value puts it in.
    const QByteArray json = diaryJson(source, DataKeys());
    Fixture::write(dir.filePath("diary.json"), json);
    EXPECT_FALSE(json.contains("\"organizer\""));
    EXPECT_TRUE(diaryJson(source, DataKeys(), ExportOptions{true, {}}).contains("\"organizer\""));

    const QString target = Fixture::emptyDiary(dir.filePath("target"));
    const SourceData data = readDayvaneJson(dir.filePath("diary.json"));
    EXPECT_TRUE(data.problems.isEmpty());
    // The four days are the 5th, 6th and 7th of March 2024 and 31 December 1999, the icon-only day
    // included.
    EXPECT_EQ(data.entries.size(), 4);
    importDiary(data, target, DataKeys());
    // Every record but the version stamps, which allRecords leaves out, must match the source.
    EXPECT_EQ(allRecords(MonthFiles::dataDir(target)), allRecords(MonthFiles::dataDir(source)));
    // And once more changes nothing.
    EXPECT_EQ(importDiary(data, target, DataKeys()).entriesAdded, 0);
    EXPECT_EQ(allRecords(MonthFiles::dataDir(target)), allRecords(MonthFiles::dataDir(source)));
}

TEST(TransferRoundTripTest, MarkdownFolderKeepsTextBoldItalicAndLists)
{
    QTemporaryDir dir;
    const QString source = Fixture::emptyDiary(dir.filePath("source"));
    Fixture::redNotebook(dir.filePath("rn"));
    importDiary(readRedNotebook(dir.filePath("rn")), source, DataKeys());
    {
        MonthFile jan(MonthFiles::dataDir(source), 1, 2023, DataKeys());
        QTextDocument doc;
        doc.setMarkdown(QStringLiteral("Stars \\* and _under\\_scores_ and `code`\n\n1. first\n2. second\n"));
        jan.saveEntry(2, doc, 0);
    }
    const QString out = dir.filePath("md");
    // Four files: the three RedNotebook days and 2 January 2023, each under its year and month
    // folders.
    EXPECT_EQ(exportMarkdownFolder(source, DataKeys(), out), 4);
    EXPECT_TRUE(QFileInfo::exists(out + "/2024/03/2024-03-05.md"));
    EXPECT_TRUE(QFileInfo::exists(out + "/2023/01/2023-01-02.md"));
    // The exported files are not readable by group or others.
    EXPECT_EQ(QFileInfo(out + "/2024/03/2024-03-05.md").permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const QString target = Fixture::emptyDiary(dir.filePath("target"));
    const SourceData data = readMarkdownFolder(out);
    EXPECT_TRUE(data.problems.isEmpty());
    importDiary(data, target, DataKeys());
    // For each day the plain text must match. For each listed word found in the source, its
    // weight, italics, whether it is in a list and that list's style must match too.
    for (const DiaryDay &day :
         {DiaryDay(2024, 3, 5), DiaryDay(2024, 3, 6), DiaryDay(2024, 3, 7), DiaryDay(2023, 1, 2)}) {
        QTextDocument before;
        QTextDocument after;
        MonthFile(MonthFiles::dataDir(source), day.month(), day.year(), DataKeys()).loadEntry(day.day(), before);
        MonthFile(MonthFiles::dataDir(target), day.month(), day.year(), DataKeys()).loadEntry(day.day(), after);
        EXPECT_EQ(after.toPlainText(), before.toPlainText()) << day.dateKey().toStdString();
        for (const char *word :
             {"far away", "out and", "粗體字", "second thing", "nested thing", "under_scores", "second"}) {
            // Words absent from this day's source are passed over.
            if (before.find(QString::fromUtf8(word)).isNull())
                continue;
            const QTextCharFormat b = formatOf(before, QString::fromUtf8(word));
            const QTextCharFormat a = formatOf(after, QString::fromUtf8(word));
            EXPECT_EQ(a.fontWeight(), b.fontWeight()) << word;
            EXPECT_EQ(a.fontItalic(), b.fontItalic()) << word;
            const QTextBlock bb = before.findBlock(before.find(QString::fromUtf8(word)).position());
            const QTextBlock ab = after.findBlock(after.find(QString::fromUtf8(word)).position());
            EXPECT_EQ(ab.textList() != nullptr, bb.textList() != nullptr) << word;
            if (ab.textList() && bb.textList())
                EXPECT_EQ(ab.textList()->format().style(), bb.textList()->format().style()) << word;
        }
    }
}

int main(int argc, char **argv)
{
    // A QGuiApplication, as the tests build text documents, images and fonts in this process.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
