// The RTF reader: fixtures from outside programs and by hand, code pages,
// Unicode, formats, lists, insertion, and damaged or hostile input.

#include "platform/rtf/RtfCodec.h"
#include "tests/platform/rtf/RtfTestSupport.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace RtfTest;

namespace {

QString newlines(QString s)
{
    // toRawText separates blocks with U+2029 and \line with U+2028; both become '\n' so expected
    // text can be written plainly.
    s.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    s.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return s;
}

QString loadedText(QByteArrayView rtf)
{
    QTextDocument doc;
    loadRtf(doc, rtf);
    return newlines(doc.toRawText());
}

// The text a document shows, for a fixture: reader and extraction must agree
// character by character, and both must give the expected text when a
// fixture has one.
class Fixtures : public testing::TestWithParam<QString> { };

TEST_P(Fixtures, TextAndPositionsAgreeWithTheLoadedDocument)
{
    const QString path = dataDir() + QLatin1Char('/') + GetParam();
    const QByteArray data = readFile(path);
    // Fails only when a non-empty file reads back empty; an empty fixture is allowed.
    ASSERT_FALSE(data.isEmpty() && QFileInfo(path).size() > 0);

    QTextDocument doc;
    loadRtf(doc, data);
    const QString raw = rtfPlainText(data, RtfBreaks::Raw);
    ASSERT_EQ(doc.toRawText(), raw);
    // characterCount includes the last block's closing separator, hence the minus one.
    ASSERT_EQ(doc.characterCount() - 1, raw.size());
    for (int i = 0; i < raw.size(); ++i)
        ASSERT_EQ(doc.characterAt(i), raw.at(i)) << "position " << i;
    // The entry length must agree whether it is counted from the RTF or from the loaded document.
    EXPECT_EQ(entryTextLength(doc), entryTextLength(data));
    EXPECT_EQ(entryTextLength(data), raw.size());

    // A phrase found in the extracted text selects the same characters in an
    // editor that loaded the same RTF.
    if (raw.size() > 6) {
        // Takes three characters from the middle of the text; indexOf may find an earlier copy,
        // and that copy must select the same text too.
        const QString phrase = raw.mid(raw.size() / 2, 3);
        const qsizetype at = raw.indexOf(phrase);
        QTextCursor c(&doc);
        c.setPosition(int(at));
        c.setPosition(int(at + phrase.size()), QTextCursor::KeepAnchor);
        EXPECT_EQ(c.selectedText(), phrase);
    }

    // chopped(4) drops ".rtf", so "a.rtf" looks for "a.expected.txt" beside it.
    const QString expectedPath = path.chopped(4) + QStringLiteral(".expected.txt");
    if (QFile::exists(expectedPath)) {
        QString expected = QString::fromUtf8(readFile(expectedPath));
        QString got = rtfPlainText(data, RtfBreaks::Newlines);
        // The expected files hold no picture characters, so both sides remove them before
        // comparing.
        got.remove(QChar(QChar::ObjectReplacementCharacter));
        EXPECT_EQ(got.toStdString(), expected.toStdString());
        EXPECT_EQ(newlines(doc.toRawText().remove(QChar(QChar::ObjectReplacementCharacter))).toStdString(),
                  expected.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, Fixtures, testing::ValuesIn(fixtures().toVector()),
                         [](const testing::TestParamInfo<QString> &info) {
                             QString name = info.param;
                             // Test names must be identifiers, so each non-alphanumeric character
                             // becomes '_': "samples/05-x.rtf" gives "samples_05_x_rtf".
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(Fixtures, AreAllThere)
{
    // Samples from outside programs, pandoc output, hand-written ones.
    EXPECT_GE(fixtures().size(), 25);
}

// ---- code pages

struct CodePageCase {
    const char *name;
    const char *header; // \ansicpgN and the font table
    const char *body;
    const char *expected; // UTF-8
};

class CodePages : public testing::TestWithParam<CodePageCase> { };

TEST_P(CodePages, DecodeEscapesInTheFontsOrDocumentsCodePage)
{
    const CodePageCase &c = GetParam();
    // Every case selects font 0 before its body, so the font's charset or cpg, else \ansicpgN,
    // decides how the \' bytes decode.
    const QByteArray rtf = QByteArray("{\\rtf1\\ansi") + c.header + "\\f0 " + c.body + "}";
    // Extraction and loading must both give the expected UTF-8; the row's name states the rule it
    // checks.
    EXPECT_EQ(rtfPlainText(rtf).toStdString(), std::string(c.expected)) << c.name;
    EXPECT_EQ(loadedText(rtf).toStdString(), std::string(c.expected)) << c.name;
}

const CodePageCase kCodePages[] = {
    {"big5_by_charset", "{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}", "\\'a4\\'a4\\'a4\\'e5", "中文"},
    {"big5_by_ansicpg", "\\ansicpg950{\\fonttbl{\\f0 PMingLiU;}}", "\\'a4\\'e9\\'b0O", "日記"},
    {"big5_trail_backslash", "\\ansicpg950{\\fonttbl{\\f0\\fcharset136 X;}}", "\\'b3\\\\\\'a5\\'5c", "許功"},
    {"big5_lead_alone_at_end", "\\ansicpg950{\\fonttbl{\\f0\\fcharset136 X;}}", "ab\\'a4", "ab"},
    {"gbk", "{\\fonttbl{\\f0\\fcharset134 SimSun;}}", "\\'d6\\'d0\\'ce\\'c4", "中文"},
    {"shift_jis", "{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}", "\\'93\\'fa\\'96\\'7b\\'87\\'6f", "日本㎜"},
    {"hangul", "{\\fonttbl{\\f0\\fcharset129 Gulim;}}", "\\'c7\\'d1\\'b1\\'db", "한글"},
    {"cp1250", "{\\fonttbl{\\f0\\fcharset238 Arial CE;}}", "\\'9c\\'e6\\'bf", "śćż"},
    {"cp1251", "{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}", "\\'cf\\'f0\\'e8", "При"},
    {"cp1253", "{\\fonttbl{\\f0\\fcharset161 Arial Greek;}}", "\\'e1\\'e2\\'e3", "αβγ"},
    {"cp1254", "{\\fonttbl{\\f0\\fcharset162 Arial Tur;}}", "\\'fe\\'f0\\'fd", "şğı"},
    {"cp1255", "{\\fonttbl{\\f0\\fcharset177 David;}}", "\\'f9\\'ec", "של"},
    {"cp1256", "{\\fonttbl{\\f0\\fcharset178 Arial;}}", "\\'c7\\'e1", "ال"},
    {"cp1257", "{\\fonttbl{\\f0\\fcharset186 Arial Baltic;}}", "\\'e0\\'e8", "ąč"},
    {"cp1258", "{\\fonttbl{\\f0\\fcharset163 Arial;}}", "\\'f0\\'e3", "đă"},
    {"cp874", "{\\fonttbl{\\f0\\fcharset222 Tahoma;}}", "\\'b9\\'e9\\'d3", "น้ำ"},
    {"cpg_overrides_charset", "{\\fonttbl{\\f0\\fcharset0\\cpg1251 X;}}", "\\'cf", "П"},
    {"fcharset0_overrides_ansicpg", "\\ansicpg950{\\fonttbl{\\f0\\fcharset0 Arial;}}", "\\'a9", "©"},
    {"fcharset1_uses_ansicpg", "\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}", "\\'cf", "П"},
    {"no_font_table", "\\ansicpg1253", "\\'e1", "α"},
    {"unknown_ansicpg_is_1252", "\\ansicpg4711{\\fonttbl{\\f0 X;}}", "\\'e9", "é"},
    {"mac_roman", "{\\fonttbl{\\f0\\fcharset77 Geneva;}}", "\\'8e", "é"},
    {"font_switch_mid_line", "{\\fonttbl{\\f0\\fcharset136 A;}{\\f1\\fcharset128 B;}}",
     "\\'a4\\'a4\\f1\\'93\\'fa\\f0\\'a4\\'e5", "中日文"},
    {"font_name_in_code_page", "{\\fonttbl{\\f0\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}}", "x", "x"},
};

// Each row's name is used as its test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, CodePages, testing::ValuesIn(kCodePages),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CodePages, FontNamesAreDecodedInTheirCharset)
{
    QTextDocument doc;
    // Font 0's name is made of \' escapes in its charset; font 1 wraps its name in ignorable
    // panose and falt groups.
    loadRtf(doc,
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}"
            "{\\f1{\\*\\panose 02020603050405020304}Times New Roman{\\*\\falt Times};}}"
            "\\f0 a\\f1 b}");
    const QTextBlock b = doc.begin();
    // The first fragment uses font 0; the iterator's next fragment, after the \f1 switch, uses
    // font 1.
    EXPECT_EQ(b.begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("新細明體")});
    auto it = b.begin();
    ++it;
    // The panose and falt groups add nothing to the family name.
    EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
}

// ---- Unicode

struct TextCase {
    const char *name;
    const char *rtf;
    const char *expected;
};

class Texts : public testing::TestWithParam<TextCase> { };

TEST_P(Texts, ReadAsExpected)
{
    const TextCase &c = GetParam();
    // The plain text leaves pictures out; the document holds a character each.
    EXPECT_EQ(rtfPlainText(c.rtf, RtfBreaks::Newlines),
              QString::fromUtf8(c.expected).remove(QChar(QChar::ObjectReplacementCharacter)));
    EXPECT_EQ(loadedText(c.rtf).toStdString(), std::string(c.expected));
}

const TextCase kTexts[] = {
    {"u_with_fallback", "{\\rtf1\\ansi \\u20013?\\u25991?}", "中文"},
    {"u_negative", "{\\rtf1\\ansi \\u-3913?}", "\xef\x82\xb7"},
    {"surrogate_pair", "{\\rtf1\\ansi \\u-10179?\\u-8704?}", "😀"},
    {"lone_surrogate_replaced", "{\\rtf1\\ansi a\\u-10179?b}",
     "a\xef\xbf\xbd"
     "b"},
    {"uc2_skips_two_escapes", "{\\rtf1\\ansi\\uc2\\u20013\\'a4\\'a4x}", "中x"},
    {"uc0_skips_nothing", "{\\rtf1\\ansi\\uc0\\u20013 x}", "中x"},
    {"uc_is_scoped_to_group", "{\\rtf1\\ansi{\\uc2\\u945ab}\\u946cd}", "αβd"},
    {"skip_ends_with_group", "{\\rtf1\\ansi\\uc3{\\u945}xyz}", "αxyz"},
    {"skip_counts_control_word", "{\\rtf1\\ansi\\u8220\\ldblquote x}", "\xe2\x80\x9cx"},
    {"code_point_beyond_bmp", "{\\rtf1\\ansi\\u128512?}", "😀"},
    {"escaped_specials", "{\\rtf1\\ansi a\\{b\\}c\\\\d}", "a{b}c\\d"},
    {"symbols", "{\\rtf1\\ansi\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
     "\xe2\x80\x94\xe2\x80\x93\xe2\x80\xa2\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d"},
    {"control_symbols", "{\\rtf1\\ansi a\\~b\\-c\\_d}",
     "a\xc2\xa0"
     "b\xc2\xad"
     "c\xe2\x80\x91"
     "d"},
    {"tab_and_literal_tab", "{\\rtf1\\ansi a\\tab b\tc}", "a\tb\tc"},
    {"line_break", "{\\rtf1\\ansi a\\line b}", "a\nb"},
    {"raw_line_ends_ignored", "{\\rtf1\\ansi a\r\nb\nc\rd}", "abcd"},
    {"backslash_newline_is_par", "{\\rtf1\\ansi a\\\nb}", "a\nb"},
    {"final_par_adds_nothing", "{\\rtf1\\ansi a\\par}", "a"},
    {"two_final_pars", "{\\rtf1\\ansi a\\par\\par}", "a\n"},
    {"space_after_word_is_delimiter", "{\\rtf1\\ansi\\b  two}", " two"},
    {"text_between_header_groups", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}} x{\\colortbl;}y}", " xy"},
    {"ignorable_destination", "{\\rtf1\\ansi a{\\*\\unknown b}c}", "ac"},
    {"unknown_plain_word_keeps_text", "{\\rtf1\\ansi a{\\unknownword b}c}", "abc"},
    {"skipped_destinations",
     "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\header h}{\\footer f}"
     "{\\object{\\result x}}a{\\footnote n}b}",
     "ab"},
    {"field_keeps_result", "{\\rtf1\\ansi{\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 7}}}", "7"},
    {"upr_uses_ud", "{\\rtf1\\ansi\\ansicpg932{\\upr{\\'82\\'a0}{\\*\\ud{\\u12354?}}}x}", "あx"},
    // A picture is one character, its data never text.
    {"picture_is_one_character",
     "{\\rtf1\\ansi a{\\pict\\bin4 }{\\}b}c{\\*\\shppict{\\pict\\pngblip 89504e47}}"
     "{\\nonshppict{\\pict\\wmetafile8 0100}}d}",
     "a\uFFFCc\uFFFCd"},
    {"bin_in_body_is_not_text", "{\\rtf1\\ansi a\\bin3 xyzb}", "ab"},
    {"hidden_text", "{\\rtf1\\ansi a\\v hidden\\v0 b}", "ab"},
    {"pntext_and_listtext_skipped", "{\\rtf1\\ansi{\\pntext 1.\\tab}a\\par{\\listtext 2.\\tab}b}", "a\nb"},
    {"after_root_ignored", "{\\rtf1\\ansi a}b}c", "a"},
    {"page_and_sect_end_paragraphs", "{\\rtf1\\ansi a\\page b\\sect c}", "a\nb\nc"},
};

INSTANTIATE_TEST_SUITE_P(Table, Texts, testing::ValuesIn(kTexts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Texts, NulBytesInsideTheDataAreSkipped)
{
    static const char bytes[] = "{\\rtf1\\ansi a\0b\0\\b c}\0";
    // sizeof counts the literal's terminating NUL, so minus one keeps the three NULs inside the
    // data and drops only the last.
    const QByteArray rtf(bytes, sizeof bytes - 1);
    EXPECT_EQ(rtfPlainText(rtf), QStringLiteral("abc"));
}

TEST(Texts, DataThatIsNotRtfIsPlainText)
{
    EXPECT_EQ(loadedText("first line\r\nsecond line\n"), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(rtfPlainText("caf\xc3\xa9"), QStringLiteral("café"));
    // Not UTF-8: the Big5 of an older Windows build.
    EXPECT_EQ(rtfPlainText("\xa4\xa4\xa4\xe5"), QStringLiteral("中文"));
    // isRtf needs "{\rtf" at the very first byte, so a leading space makes the whole input plain
    // text.
    EXPECT_EQ(rtfPlainText(" {\\rtf1 x}"), QStringLiteral(" {\\rtf1 x}"));
    EXPECT_FALSE(isRtf(" {\\rtf1"));
    EXPECT_TRUE(isRtf("{\\rtf1"));
}

TEST(Texts, EmptyInputIsAnEmptyDocument)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    // Loading empty data replaces the old text, leaving only the final separator.
    loadRtf(doc, QByteArray());
    EXPECT_EQ(doc.characterCount(), 1);
    EXPECT_EQ(entryTextLength(doc), 0);
    EXPECT_EQ(entryTextLength(QByteArray()), 0);
    EXPECT_EQ(entryTextLength("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\par}"), 0);
}

TEST(Texts, EntryLengthCountsParagraphBreaksOnce)
{
    // "ab", "", "c": 4 characters and two breaks.
    const QByteArray rtf = "{\\rtf1\\ansi ab\\par\\par c\\line d\\par}";
    // Traced: a, b, break, break, c, line break, d gives 7; the final \par adds nothing.
    EXPECT_EQ(entryTextLength(rtf), 7);
    QTextDocument doc;
    loadRtf(doc, rtf);
    EXPECT_EQ(entryTextLength(doc), 7);
    // The three blocks are "ab", "" and "c" then "d" joined by a line separator.
    EXPECT_EQ(doc.blockCount(), 3);
}

// ---- formats

const QTextCharFormat formatAt(const QTextDocument &doc, int position)
{
    // QTextCursor needs a non-const document; the cursor only reads.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // A cursor reports the format of the character before it, so position + 1 gives the format of
    // position itself.
    c.setPosition(position + 1);
    return c.charFormat();
}

TEST(Formats, CharacterFormatsSwitchOnAndOff)
{
    // Each letter follows only control words, so 'A' to 'Z' sit at positions 0 to 25.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                           "\\pard\\f0\\fs20 A\\b B\\b0 C\\i D\\i0 E\\ul F\\ulnone G\\ul H\\ul0 I\\strike J\\strike0 K"
                           "\\f1\\fs36 L\\f0\\fs20\\cf1 M\\cf0 N\\highlight2 O\\highlight0 P\\cb1 Q\\cb0 R"
                           "\\super S\\nosupersub T\\sub U\\sub0 V\\b\\i\\ul W\\plain X\\uldb Y\\ulnone Z}";
    QTextDocument doc;
    loadRtf(doc, rtf);
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    auto f = [&](char letter) { return formatAt(doc, letter - 'A'); };
    EXPECT_EQ(f('A').fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(f('A').fontPointSize(), 10);
    EXPECT_EQ(f('A').fontWeight(), QFont::Normal);
    EXPECT_EQ(f('B').fontWeight(), QFont::Bold);
    EXPECT_EQ(f('C').fontWeight(), QFont::Normal);
    EXPECT_TRUE(f('D').fontItalic());
    EXPECT_FALSE(f('E').fontItalic());
    EXPECT_TRUE(f('F').fontUnderline());
    EXPECT_FALSE(f('G').fontUnderline());
    EXPECT_TRUE(f('H').fontUnderline());
    EXPECT_FALSE(f('I').fontUnderline());
    EXPECT_TRUE(f('J').fontStrikeOut());
    EXPECT_FALSE(f('K').fontStrikeOut());
    EXPECT_EQ(f('L').fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    // \fs36 is half-points, so 18 points.
    EXPECT_EQ(f('L').fontPointSize(), 18);
    EXPECT_EQ(f('M').foreground().color(), QColor(255, 0, 0));
    // \cf0 picks the table's empty entry, which leaves no foreground brush instead of a colour.
    EXPECT_EQ(f('N').foreground().style(), Qt::NoBrush);
    EXPECT_EQ(f('O').background().color(), QColor(0, 0, 255));
    EXPECT_EQ(f('P').background().style(), Qt::NoBrush);
    EXPECT_EQ(f('Q').background().color(), QColor(255, 0, 0));
    EXPECT_EQ(f('R').background().style(), Qt::NoBrush);
    EXPECT_EQ(f('S').verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(f('T').verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_EQ(f('U').verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(f('V').verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_TRUE(f('W').fontItalic() && f('W').fontUnderline() && f('W').fontWeight() == QFont::Bold);
    // \plain: every character format back to RTF's defaults, 12 points.
    EXPECT_FALSE(f('X').fontItalic() || f('X').fontUnderline() || f('X').fontWeight() == QFont::Bold);
    EXPECT_EQ(f('X').fontPointSize(), 12);
    EXPECT_EQ(f('X').fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")}); // \deff0
    EXPECT_TRUE(f('Y').fontUnderline());
    EXPECT_FALSE(f('Z').fontUnderline());
}

TEST(Formats, GroupsRestoreTheFormat)
{
    QTextDocument doc;
    loadRtf(doc, "{\\rtf1\\ansi a{\\b b{\\i c}d}e}");
    // Positions 1 to 4 are b, c, d and e; each closing brace brings back the format that held
    // before its group.
    EXPECT_EQ(formatAt(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(doc, 2).fontItalic());
    EXPECT_FALSE(formatAt(doc, 3).fontItalic());
    EXPECT_EQ(formatAt(doc, 3).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(doc, 4).fontWeight(), QFont::Normal);
}

TEST(Formats, ParagraphFormats)
{
    QTextDocument doc;
    loadRtf(doc,
            "{\\rtf1\\ansi\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par"
            "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 i\\par"
            "\\pard\\sl276\\slmult1 m\\par\\pard\\sl-300\\slmult0 x\\par\\pard\\ql l\\par}");
    QStringList sig;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        sig << blockSignature(b);
    // Twips become pixels at 96 dpi: \li720 is 36 pt, or 48 px; \fi-360 is -24; \sb120 is 8.
    // \sl276\slmult1 is 276/240 lines, proportional type 1 at 115 %. \sl-300 is an exact 300
    // twips, fixed type 2 at 20 px.
    EXPECT_EQ(sig,
              (QStringList{"centre", "right", "justify", "left left=48 right=24 first=-24 before=8 after=16",
                           "left line=1/115", "left line=2/20", "left"}));
}

TEST(Formats, ParagraphPropertiesApplyAtTheirParAndLastParagraphKeepsItsOwn)
{
    QTextDocument doc;
    // \qc given before \par belongs to that paragraph. The last paragraph, closed by no \par,
    // still takes the \pard\qr that follows its text.
    loadRtf(doc, "{\\rtf1\\ansi a\\qc\\par b\\pard\\qr}");
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(Formats, HyperlinkFieldBecomesAnAnchor)
{
    const QByteArray rtf = readFile(dataDir() + "/samples/05-wordpad-msftedit-hyperlink.rtf");
    QTextDocument doc;
    loadRtf(doc, rtf);
    const int at = int(doc.toPlainText().indexOf(QStringLiteral("this project")));
    ASSERT_GE(at, 0);
    const QTextCharFormat f = formatAt(doc, at);
    EXPECT_TRUE(f.isAnchor());
    EXPECT_EQ(f.anchorHref(), QStringLiteral("https://github.com/tbluemel/rtf.js"));
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
    // at + 5 is the 'p' of "this project".
    EXPECT_EQ(formatAt(doc, at + 5).fontWeight(), QFont::Bold); // "pro" inside the link
    // "this project" has 12 characters, so at + 12 is the character right after the link.
    EXPECT_FALSE(formatAt(doc, at + 12).isAnchor());            // the "." after it
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// ---- lists

QStringList listSignature(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString s = b.text();
        if (const QTextList *l = b.textList()) {
            // Styles print as their negative enum values, such as -1 for disc bullets and -4 for
            // decimal; item numbers count from 0.
            s += QStringLiteral(" list%1/%2").arg(l->format().style()).arg(l->format().indent());
            s += QStringLiteral(" item%1").arg(l->itemNumber(b));
        }
        out << s;
    }
    return out;
}

TEST(Lists, RichEditBulletsAndNumbering)
{
    QTextDocument doc;
    loadRtf(doc, readFile(dataDir() + "/samples/07-riched20-10-bullets-numbering.rtf"));
    EXPECT_EQ(listSignature(doc),
              (QStringList{"Paragraph", "Bullet list-1/1 item0", "Bullet 2 list-1/1 item1", "Paragraph 2",
                           "List 1 list-4/1 item0", "List 2 list-4/1 item1"}));
    // The two lists are distinct.
    EXPECT_NE(doc.findBlockByNumber(1).textList(), doc.findBlockByNumber(4).textList());
    EXPECT_EQ(doc.findBlockByNumber(4).textList()->format().numberSuffix(), QStringLiteral("."));
}

TEST(Lists, RichEditOneBulletInAParagraphRun)
{
    QTextDocument doc;
    loadRtf(doc, readFile(dataDir() + "/samples/09-richedit1-style-bullets-helpscribble.rtf"));
    EXPECT_EQ(doc.findBlockByNumber(3).text(), QStringLiteral("Actualiza"));
    ASSERT_TRUE(doc.findBlockByNumber(3).textList());
    EXPECT_EQ(doc.findBlockByNumber(3).textList()->format().style(), QTextListFormat::ListDisc);
    // The list ends at \pard, so the next paragraph has none even with no list-ending word in
    // between.
    EXPECT_FALSE(doc.findBlockByNumber(4).textList()); // \pard ends the list
    // A position one past the block's start reads the format of the block's first character.
    EXPECT_EQ(formatAt(doc, doc.findBlockByNumber(3).position()).fontWeight(), QFont::Bold);
}

TEST(Lists, WordListTableWithLevelsAndNumbering)
{
    QTextDocument doc;
    loadRtf(doc, readFile(dataDir() + "/handwritten/03-word-list-table.rtf"));
    EXPECT_EQ(listSignature(doc),
              (QStringList{"Shopping", "Bread list-1/1 item0", "Rye list-2/2 item0", "Milk list-1/1 item0", "Steps",
                           "Wake list-4/1 item0", "Write list-4/1 item1"}));
    const QTextList *numbered = doc.findBlockByNumber(5).textList();
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->format().numberSuffix(), QStringLiteral(")"));
    // Numbering counts from 1 with the ')' suffix, so the second item reads "2)".
    EXPECT_EQ(numbered->itemText(doc.findBlockByNumber(6)), QStringLiteral("2)"));
}

// ---- insertion

TEST(Insertion, AppendingAWholeDocumentAtTheEnd)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("start"));
    c.movePosition(QTextCursor::End);
    insertRtf(c, "{\\rtf1\\ansi header\\par\\par}");
    // Inserting moves the caret to the end of what it inserted, here the end of the document.
    EXPECT_EQ(c.position(), doc.characterCount() - 1);
    insertRtf(c, "{\\rtf1\\ansi \\b entry\\b0\\par second\\par}");
    // When inserting, every \par, the last one too, becomes a paragraph break; loadRtf instead
    // drops a document's final \par.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("startheader\n\nentry\nsecond\n"));
    EXPECT_EQ(c.position(), doc.characterCount() - 1); // the caret follows the copy
    EXPECT_EQ(formatAt(doc, int(doc.toPlainText().indexOf(QStringLiteral("entry")))).fontWeight(), QFont::Bold);
}

TEST(Insertion, ReplacesTheSelectionAndKeepsTheTailsParagraph)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one two three"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    all.setBlockFormat(centred);

    QTextCursor c(&doc);
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    insertRtf(c, "{\\rtf1\\ansi\\pard\\qr A\\par B}");
    // The selection "two" (positions 4 to 7) is replaced.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one A\nB three"));
    EXPECT_FALSE(c.hasSelection());
    // "one A" plus a break plus "B" makes seven characters, so the caret ends right after "B".
    EXPECT_EQ(c.position(), 7); // after "B"
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The first block takes the inserted right alignment, while the block that holds the old tail
    // keeps its centring.
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(Insertion, IsOneUndoStep)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    insertRtf(c, "{\\rtf1\\ansi a\\par b\\par c}");
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("xa\nb\nc"));
    doc.undo();
    // A single undo removes the whole insertion, including its paragraph breaks.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
}

TEST(Insertion, PlainTextDataIsInserted)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    insertRtf(c, "line 1\nline 2");
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("line 1\nline 2"));
}

// ---- damaged and hostile input: never a crash, a hang or unbounded memory;
// the reader keeps what it can.

struct Damaged {
    const char *name;
    QByteArray data;
    const char *expected; // nullptr: only that reading survives
};

class DamagedInput : public testing::TestWithParam<Damaged> { };

TEST_P(DamagedInput, LoadsWhatItCan)
{
    const Damaged &d = GetParam();
    QTextDocument doc;
    loadRtf(doc, d.data);
    const QString text = rtfPlainText(d.data);
    // Loading and extraction must agree even on damaged data.
    EXPECT_EQ(doc.toRawText(), text);
    if (d.expected)
        EXPECT_EQ(newlines(text).toStdString(), std::string(d.expected));
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    insertRtf(c, d.data); // inserting survives too
    // The counted text can never be longer than the input in bytes, which limits how much any
    // input can grow into.
    EXPECT_LE(entryTextLength(d.data), d.data.size());
}

QByteArray repeat(const QByteArray &s, int n)
{
    return s.repeated(n);
}

// Numbers too large for any integer type, 100000 levels of nesting and control words or numbers of
// 1 << 20 characters must all load within bounded time and memory.
const Damaged kDamaged[] = {
    {"empty", QByteArray(), ""},
    {"only_open_brace", "{", "{"},
    {"only_header", "{\\rtf", ""},
    {"missing_final_brace", "{\\rtf1\\ansi abc\\par def", "abc\ndef"},
    {"open_groups_at_end", "{\\rtf1\\ansi a{\\b b{\\i c", "abc"},
    {"extra_closing_braces", "{\\rtf1\\ansi a}}}}b", "a"},
    {"truncated_hex_escape", "{\\rtf1\\ansi ab\\'4", "ab"},
    {"truncated_hex_escape_mid", "{\\rtf1\\ansi a\\'4zb}", "azb"},
    {"bad_hex_escape", "{\\rtf1\\ansi a\\'zzb}", "azzb"},
    {"escape_at_end", "{\\rtf1\\ansi ab\\", "ab"},
    {"truncated_unicode", "{\\rtf1\\ansi ab\\u", "ab"},
    {"truncated_unicode_minus", "{\\rtf1\\ansi ab\\u-", "ab-"},
    {"truncated_control_word", "{\\rtf1\\ansi ab\\fonttb", "ab"},
    {"unicode_skip_past_end", "{\\rtf1\\ansi\\uc9\\u945", "α"},
    {"huge_numbers",
     "{\\rtf1\\ansi\\ansicpg99999999999999999999\\deff-99999999999999999999"
     "\\fs99999999999999999999\\li-99999999999999999999\\sl99999999999999999999"
     "\\cf99999999999999999\\f99999999999999999 x\\u99999999999999999999?y"
     "\\uc99999999999999 \\u945 abc}",
     "x\xef\xbf\xbdyα"},
    {"huge_fs_clamped", "{\\rtf1\\ansi\\fs9999999 x}", "x"},
    {"bin_with_huge_n", "{\\rtf1\\ansi a\\bin999999999999 bcd}", "a"},
    {"bin_negative", "{\\rtf1\\ansi a\\bin-5 bc}", "abc"},
    {"bin_at_end", "{\\rtf1\\ansi a\\bin", "a"},
    {"deep_nesting_closed", "{\\rtf1\\ansi " + repeat("{", 100000) + "x" + repeat("}", 100000) + "y}", "xy"},
    {"deep_nesting_unclosed", "{\\rtf1\\ansi " + repeat("{\\b ", 100000) + "x", "x"},
    {"deep_nesting_destinations",
     "{\\rtf1\\ansi " + repeat("{\\*\\x ", 1000) + "a" + repeat("}", 1000) + "b" + repeat("{\\fonttbl ", 100000) + "c",
     "b"},
    {"long_control_word", "{\\rtf1\\ansi a\\" + repeat("x", 1 << 20) + " b}", "ab"},
    {"long_number", "{\\rtf1\\ansi a\\fs" + repeat("9", 1 << 20) + " b}", "ab"},
    {"many_fonts", "{\\rtf1\\ansi{\\fonttbl" + repeat("{\\f1 A;}", 10000) + "}x}", "x"},
    {"many_colours", "{\\rtf1\\ansi{\\colortbl" + repeat("\\red1;", 100000) + "}\\cf99999 x}", "x"},
    {"font_table_never_closed", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Ti", ""},
    {"list_table_junk",
     "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc999{\\leveltext\\'05\\'00;}}"
     "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl99 a\\par"
     "\\ls5 b}",
     "a\nb"},
    {"pn_without_body", "{\\rtf1\\ansi{\\*\\pn\\pnlvlblt{\\pntxtb}}a\\par}", "a"},
    {"upr_without_ud", "{\\rtf1\\ansi{\\upr{a}{b}}c}", "c"},
    {"ud_outside_upr", "{\\rtf1\\ansi{\\*\\ud a}b}", "ab"},
    {"fldinst_never_closed", "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"x", ""},
    {"cells_without_rows", "{\\rtf1\\ansi a\\cell b\\cell\\cell\\cell c}", "a\tb\t\t\tc"},
    {"binary_garbage", QByteArray("{\\rtf1\\ansi ") + QByteArray::fromHex("00ff7b5c27fe7d5c75fffe0d0a5c") + "x",
     nullptr},
    {"nul_in_control_word", QByteArray("{\\rtf1\\ansi\\b\0old x}", 20), "old x"},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedInput, testing::ValuesIn(kDamaged),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
