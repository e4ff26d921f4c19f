// The search scanner against the reader's extraction: the same characters at
// the same positions for every fixture, for entries as the writer and the
// data-set generator make them, and for the constructs where the two could
// part (skipped fallbacks, hidden text, destinations, code pages).

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfParser.h"
#include "tests/platform/rtf/RtfTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>

#include "tools/dataset/Dataset.h"

using namespace RtfTest;

namespace {

// Scanner and reader agree; returns whether the scanner took the input.
bool agrees(QByteArrayView data)
{
    QString scanned;
    const bool taken = RtfParse::scanPlainText(data, scanned);
    const QString parsed = rtfPlainText(data);
    if (taken) {
        EXPECT_EQ(scanned.toStdU16String(), parsed.toStdU16String()) << std::string(data.data(), data.size());
    }
    EXPECT_EQ(rtfSearchText(data).toStdU16String(), parsed.toStdU16String());
    // The form that makes the text in a buffer used again: one buffer for
    // every document met here, long after short, given up on after taken.
    static QString reused;
    rtfSearchText(data, reused);
    EXPECT_EQ(reused.toStdU16String(), parsed.toStdU16String());
    return taken;
}

} // namespace

TEST(RtfScan, AgreesOnEveryFixture)
{
    int taken = 0;
    for (const QString &name : fixtures()) {
        SCOPED_TRACE(name.toStdString());
        taken += agrees(readFile(dataDir() + QLatin1Char('/') + name)) ? 1 : 0;
    }
    // Most outside documents are within the scanner's reach.
    EXPECT_GE(taken, fixtures().size() / 2);
}

TEST(RtfScan, AgreesOnGeneratedEntries)
{
    // The data-set generator's entries (formats, lists, CJK as \uN, code page
    // 950), in both shapes, over days enough to meet every paragraph kind.
    for (int day = 1; day <= 28; ++day) {
        EXPECT_TRUE(agrees(Dataset::entryRtf(2003, 2, day, 2048)));
        EXPECT_TRUE(agrees(Dataset::entryRtf(2003, 2, day, 0, 1800)));
    }
}

TEST(RtfScan, AgreesOnConstructsWhereTheyCouldPart)
{
    struct Case {
        const char *rtf;
        bool taken;
    };
    const Case cases[] = {
        {"{\\rtf1 plain\\par second\\par}", true},
        {"{\\rtf1\\uc2 a\\u8364\\'80\\'80b\\u8364 xyc}", true}, // two fallbacks skipped
        {"{\\rtf1 a{\\uc0\\u20013}b\\u20013{?}c}", true},       // a group ends the skipping
        {"{\\rtf1 a\\v hidden\\v0 b{\\v x\\par}c}", true},
        {"{\\rtf1{\\*\\unknown skipped}{\\*\\generator g;}x\\*y z}", true},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Cyr;}{\\f1\\fcharset0 Lat;}}\\f0\\'e0\\f1\\'e0}", true},
        {"{\\rtf1\\ansicpg1253 \\'e1{\\fonttbl\\f3\\cpg1251 X;}\\f3\\'e1}", true},
        {"{\\rtf1 a\\line b\\tab c\\~d\\-e\\_f\\emdash\\bullet}", true},
        {"{\\rtf1 a\\bin3 xyzb\\'0}", true},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}} after}", true},
        {"{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item\\par}", true},
        {"{\\rtf1 \\u-10179?\\u-8704?}", false},    // surrogates: left to the reader
        {"{\\rtf1 a\\'0d\\'0ab}", false},           // line ends inside text
        {"{\\rtf1\\ansicpg950 \\'a4\\'a4}", false}, // a two-byte code page
        {"{\\rtf1 a\\cell b\\row}", false},
        {"{\\rtf1{\\upr{x}{\\*\\ud{y}}}}", false},
        {"not rtf at all", false},
        {"{\\rtf1 a\\u128512?b\\par\\par}", true}, // beyond U+FFFF as one \\u
        {"{\\rtf1 a\\'00\\u0 b}", true},           // NUL is dropped
        {"{\\rtf1 x}trailing ignored", true},
        {"{\\rtf1 {\\fonttbl{\\f0 Arial}}\\f0 unfinished", false}, // a font name without ";"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(agrees(QByteArrayView(c.rtf)), c.taken);
    }
}

// Both extractions share the tokenizer, so agreeing is not enough where it
// takes shortcuts: the escaped fallback bytes after \uN, and plain text taken
// eight bytes at a time. These give the characters stated here.
TEST(RtfScan, FallbacksAndLongRunsGiveTheseCharacters)
{
    struct Case {
        const char *rtf;
        std::u16string text;
    };
    const Case cases[] = {
        {"{\\rtf1\\uc2\\u26085\\'a4\\'e9x}", u"日x"},
        {"{\\rtf1\\uc2\\u26085\\'A4\\'E9\\'41x}", u"日Ax"}, // upper-case hex; a third escape is text
        {"{\\rtf1\\uc3\\u26085\\'a4 xy}", u"日y"},          // a space and a letter end the fallback
        {"{\\rtf1\\uc2\\u26085\\'a4\\'zzq}", u"日zzq"},     // a broken escape still counts as one
        {"{\\rtf1\\uc2\\u26085\\'a4}x}", u"日"},            // the group's end ends the document
        {"{\\rtf1{\\uc2\\u26085\\'a4}\\'41x}", u"日Ax"},    // and the skip
        {"{\\rtf1\\uc1\\u26085\\'a4\\u26412\\'a5z}", u"日本z"},
        {"{\\rtf1{\\colortbl\\uc1\\u65\\'41\\red1;}x}", u"x"}, // the colour table's escapes do not count
        {"{\\rtf1 0123456789abcdef0123456789{b}c\\par d}", u"0123456789abcdef0123456789bc\u2029d"},
        {"{\\rtf1 0123456}", u"0123456"},
        {"{\\rtf1 01234567890123\\'e9456789abcdefgh}", u"01234567890123\u00e9456789abcdefgh"},
        {"{\\rtf1 0123456789\x01"
         "0123456789\\tab x}",
         u"0123456789\u0001"
         "0123456789\tx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(rtfPlainText(QByteArrayView(c.rtf)).toStdU16String(), c.text);
        EXPECT_EQ(rtfSearchText(QByteArrayView(c.rtf)).toStdU16String(), c.text);
    }
}

TEST(RtfScan, AgreesOnWhatTheWriterWrites)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Tab\there, 中文字, café, € and a") + QChar(QChar::LineSeparator)
                      + QStringLiteral("break"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("{braces} \\backslash"));
    for (const int codePage : {1252, 950, 1251}) {
        RtfWriteOptions options;
        options.codePage = codePage;
        EXPECT_TRUE(agrees(saveRtf(doc, options))) << codePage;
    }
}

// The scanner takes the commonest control words (\uN with its fallback, runs
// of them, and the format words) in a shorter way than the reader, when at
// least 32 bytes follow. Each construct here stands once near the end, where
// the shorter way is not taken, and once with a long tail behind it, where it
// is: both must give the reader's characters.
TEST(RtfScan, ShortcutsOfCommonWordsAgreeWithTheReader)
{
    const QByteArray tail(40, 'z');
    const char *const constructs[] = {
        "\\uc2\\u26085\\'a4\\'e9\\u26412\\'a5\\'bb\\u-32694\\'b2\\'e1x",
        "\\uc1\\u26085?\\u26412 ?\\u20013\\'41\\u20013\\'zz",   // plain, spaced and broken fallbacks
        "\\uc2\\u26085\\'a4 x\\u26085\\'a4\\u26412\\'a5\\'bby", // a fallback cut short by text
        "\\uc3\\u26085\\'a4\\tab\\'a5\\'a6q\\u26085\\'a4\\par\\'a5r",
        "\\u1234567\\u12345678\\u123456789 \\u-1234567\\u-",                // long and odd parameters
        "\\u\\ul\\ulnone\\u-0\\u0\\u65533\\u64976\\u64977 a",               // no parameter, NUL, noncharacters
        "\\u128512\\u1114111\\u1114112\\u-65536\\u65536 s",                 // past U+FFFF and out of range
        "\\f1\\fs28\\b\\i0\\cf2\\f-3\\fs123456789\\f99999999 w",            // format words, long parameters
        "\\abcdefgh-12345678 x\\pnlvlblt1234567 y\\f-1234567z",             // parameters reaching past sixteen bytes
        "{\\v hidden\\u26085\\'a4 gone}{\\*\\x\\u26085 gone}\\*\\u26085 y", // hidden, skipped, \\*\\u
        "{\\*\\generator \\u26085\\'a4;}\\uc0\\u26085\\u26412\\'a5k",
        "\\uc2\\u26085\\bin3 \\'a\\u26412\\'a5\\'a6m", // \\bin inside a fallback
        "{\\uc2\\u26085\\'a4}\\'41\\u26085{\\'a4}\\'a5n",
        "\\u26085\\'a4\\'a5\\abcdefghij\\u26085\\'a4\\abcdefgh\\u26085\\'a4\\abcdefgh1 p",
        "\\par\\u26085\\'a4\\par\\par\\u26412\\'a5\\line\\u8364\\'80\\tab\\emdash\\bullet",
        "{\\pict\\pngblip 89504e47}\\u26085\\'a4{\\*\\shppict{\\pict 00}}\\u26412\\'a5",
        "\\plain\\v\\u26085\\'a4\\plain\\u26412\\'a5\\v0\\u20013\\'41",
    };
    for (const char *body : constructs) {
        for (const bool longTail : {false, true}) {
            const QByteArray rtf = QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 C;}}\\f0 ")
                + body + (longTail ? tail : QByteArray()) + "}";
            SCOPED_TRACE(rtf.toStdString());
            EXPECT_TRUE(agrees(rtf));
        }
    }
}

// Documents made of random control words, escapes, groups and text, of every
// length: whatever the scanner takes, it must read as the reader does.
TEST(RtfScan, AgreesOnRandomDocuments)
{
    const char *const tokens[] = {
        "\\u26085",    "\\u-32694", "\\u65",        "\\u1234567",    "\\u",    "\\u0",     "\\u12345678",
        "\\'a4",       "\\'41",     "\\'e9",        "\\'z",          "\\uc0",  "\\uc1",    "\\uc2",
        "\\uc3",       "\\uc17",    "\\f0",         "\\f1",          "\\f2",   "\\fs24",   "\\b",
        "\\b0",        "\\cf1",     "\\i",          "\\par",         "\\line", "\\tab",    "\\pard",
        "\\plain",     "\\v",       "\\v0",         "\\bin2 ",       "{",      "}",        "{\\*",
        "\\*",         "\\emdash",  "\\~",          "\\-",           "\\{",    "\\}",      "\\\\",
        " ",           "text ",     "abc",          "0123456789",    "?",      "\t",       "\r\n",
        "\\\r\n",      "\\fldinst", "\\colortbl",   "\\pntext",      "\\pn",   "\\pntxtb", "\\ud",
        "\\upr",       "\\u8233",   "\\u-10179",    "\\u31",         "\\u13",  "\\pict",   "\\fonttbl",
        "\\fcharset0", "\\f3 X;",   "\\abcdefghij", "\\ansicpg1251", "-",
    };
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> count(1, 120);
    int taken = 0;
    for (int n = 0; n < 3000; ++n) {
        QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 C;}{\\f2\\fcharset2 S;}}");
        for (int k = count(random); k > 0; --k)
            rtf += tokens[pick(random)];
        rtf += "}";
        QString scanned;
        if (!RtfParse::scanPlainText(rtf, scanned))
            continue;
        ++taken;
        ASSERT_EQ(scanned.toStdU16String(), rtfPlainText(rtf).toStdU16String()) << rtf.toStdString();
    }
    EXPECT_GT(taken, 1000);
}

// A buffer large enough and not shared is written in place; a shared one is
// left as it is.
TEST(RtfScan, ReusedBufferIsWrittenInPlaceUnlessShared)
{
    const QByteArray longer = "{\\rtf1 " + QByteArray(4000, 'x') + "}";
    QString buffer;
    rtfSearchText(longer, buffer);
    ASSERT_EQ(buffer.size(), 4000);
    const QChar *const place = buffer.constData();
    rtfSearchText(QByteArrayView("{\\rtf1 short\\par text}"), buffer);
    EXPECT_EQ(buffer, QStringLiteral("short\u2029text"));
    EXPECT_EQ(buffer.constData(), place);

    const QString kept = buffer;
    rtfSearchText(QByteArrayView("{\\rtf1 other}"), buffer);
    EXPECT_EQ(buffer, QStringLiteral("other"));
    EXPECT_EQ(kept, QStringLiteral("short\u2029text"));
}
