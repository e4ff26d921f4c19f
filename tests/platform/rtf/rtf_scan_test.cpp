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
