// The RTF writer: the form it writes, round trips through the reader, parts
// of documents, plain text, and what an independent reader (unrtf) makes of
// our output.

#include "platform/rtf/RtfCodec.h"
#include "tests/platform/rtf/RtfTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace RtfTest;

namespace {

// A diary entry with everything the toolbar and the reader know.
void buildEntry(QTextDocument &doc)
{
    // The default font is the one the header names with \deff0, so it becomes entry 0 of the font
    // table.
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(11);
    doc.setDefaultFont(base);
    QTextCursor c(&doc);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat under;
    under.setFontUnderline(true);
    QTextCharFormat strike;
    strike.setFontStrikeOut(true);
    // This face becomes \f1 in the font table, and its runs switch with \f1\fs28 (14 pt × 2
    // half-points).
    QTextCharFormat chinese;
    chinese.setFontFamilies({QStringLiteral("新細明體")});
    chinese.setFontPointSize(14);
    // Entry 0 of the colour table is the empty automatic slot, so this foreground becomes \cf1 and
    // this background \highlight2.
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setBackground(QColor(255, 255, 0));
    QTextCharFormat sup;
    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat sub;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    QTextCharFormat link;
    link.setAnchor(true);
    // The href holds &, { and }. The braces have to be escaped as \{ and \} inside the field
    // instruction, or its RTF groups would not balance.
    link.setAnchorHref(QStringLiteral("https://example.org/?a=b&c={d}"));
    link.setFontUnderline(true);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("Title"), bold);
    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignJustify);
    indented.setLeftMargin(48);
    indented.setRightMargin(24);
    indented.setTextIndent(-16);
    indented.setTopMargin(4);
    indented.setBottomMargin(8);
    indented.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(indented, plain);
    c.insertText(QStringLiteral("plain "), plain);
    c.insertText(QStringLiteral("bold "), bold);
    c.insertText(QStringLiteral("italic "), italic);
    c.insertText(QStringLiteral("under "), under);
    c.insertText(QStringLiteral("strike "), strike);
    c.insertText(QStringLiteral("今天天氣很好 "), chinese);
    c.insertText(QStringLiteral("colour"), red);
    c.insertText(QStringLiteral(" x"), plain);
    c.insertText(QStringLiteral("2"), sup);
    c.insertText(QStringLiteral(" H"), plain);
    c.insertText(QStringLiteral("2"), sub);
    // The braces and the backslash must come out as \{, \} and \\, and the tab must come out as
    // \tab, or a reader would take them for syntax.
    c.insertText(QStringLiteral("O {braces} back\\slash\ttab"), plain);
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("after break ") + QChar(0xa0) + QChar(0xad)
                     + QChar(0x2011) + QStringLiteral("é € 😀 𝄞"),
                 plain);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("see "), plain);
    c.insertText(QStringLiteral("the link"), link);
    c.insertText(QStringLiteral(" here"), plain);

    c.insertBlock(QTextBlockFormat(), plain);
    // createList turns the current, still empty block into the list's first item.
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("bullet one"), plain);
    // insertBlock() with no arguments copies the block format, list membership included, so
    // "bullet 二" joins the same list.
    c.insertBlock();
    c.insertText(QStringLiteral("bullet 二"), bold);
    // An empty QTextBlockFormat ends the list: the new block belongs to no list until createList
    // runs again.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    // The suffix "." appears in the output twice: after the number in \pntext, as "1.", and as the
    // \pntxta text.
    numbered.setNumberSuffix(QStringLiteral("."));
    c.createList(numbered);
    c.insertText(QStringLiteral("first"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("second"), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat circles;
    circles.setStyle(QTextListFormat::ListCircle);
    // Indent 2 puts this list one level deeper than the two before it.
    circles.setIndent(2);
    c.createList(circles);
    c.insertText(QStringLiteral("nested"), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    QTextCharFormat big;
    big.setFontPointSize(20);
    c.setBlockCharFormat(big); // an empty paragraph in a large font
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("last"), plain);
}

TEST(Writer, HeaderTablesAndRichEditForm)
{
    QTextDocument doc;
    buildEntry(doc);
    const QByteArray rtf = saveRtf(doc);
    // \ansicpg1252 declares the code page of every \' fallback byte, and \deff0 makes entry 0 of
    // the font table, the document's default face, the default.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.left(60).constData();
    // The output ends with the outer group's closing brace and a CRLF, the same line end that
    // follows each \par.
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"));
    EXPECT_TRUE(rtf.contains("\\u26032?\\u32048?\\u26126?\\u-25900?;}")); // 新細明體 by name
    // Symbol is font 2, the face that the bullets name with \pnf2 and \f2.
    EXPECT_TRUE(rtf.contains("\\fcharset2 Symbol;}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}"));
    EXPECT_TRUE(rtf.contains("\\fs22")); // 11 pt in half-points
    EXPECT_TRUE(rtf.contains("\\f1\\fs28"));
    EXPECT_TRUE(rtf.contains("\\b bold \\b0"));
    EXPECT_TRUE(rtf.contains("\\i italic \\i0"));
    EXPECT_TRUE(rtf.contains("\\ul under \\ulnone"));
    // The switch that turns strike off comes after the font and size switches for the following
    // Chinese run.
    EXPECT_TRUE(rtf.contains("\\strike strike \\f1\\fs28\\strike0"));
    EXPECT_TRUE(rtf.contains("\\cf1\\highlight2 colour\\cf0\\highlight0"));
    EXPECT_TRUE(rtf.contains("\\super 2\\nosupersub"));
    EXPECT_TRUE(rtf.contains("\\sub 2\\nosupersub"));
    EXPECT_TRUE(rtf.contains("\\u20170?\\u22825?")); // 今天
    // é and € fall back to their 1252 bytes, while the emoji has none and gets '?'. Its units are
    // 0xD83D and 0xDE00: 55357 − 65536 = −10179 and 56832 − 65536 = −8704.
    EXPECT_TRUE(rtf.contains("\\u233\\'e9 \\u8364\\'80 \\u-10179?\\u-8704?"));
    EXPECT_TRUE(rtf.contains("\\{braces\\} back\\\\slash\\tab tab\\line after break \\~\\-\\_"));
    EXPECT_TRUE(rtf.contains("\\pard\\qc"));
    // Each margin unit becomes 15 twips: left 48 → \li720, right 24 → \ri360, indent −16 →
    // \fi-240, top 4 → \sb60, bottom 8 → \sa120. A line height of 115 % gives \sl276\slmult1, that
    // is 240 × 1.15.
    EXPECT_TRUE(rtf.contains("\\pard\\qj\\fi-240\\li720\\ri360\\sb60\\sa120\\sl276\\slmult1"));
    // Bullets as rich-edit controls write them, so older readers show them.
    EXPECT_TRUE(rtf.contains("\\pard{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}"
                             "\\fi-360\\li720 bullet one\\par\r\n{\\pntext\\f2\\'b7\\tab}"))
        << rtf.constData();
    // Numbered items carry a literal \pntext "1." plus a \pn group: \pndec sets decimal numbering,
    // \pnstart1 the first number, and \pntxta the text after the number.
    EXPECT_TRUE(
        rtf.contains("{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta .}}"));
    EXPECT_TRUE(rtf.contains("{\\pntext\\f0 2.\\tab}"));
    // A link becomes a HYPERLINK field. The instruction holds the escaped href, and the result
    // holds the underlined text that readers display.
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/?a=b&c=\\{d\\}\"}}"
                             "{\\fldrslt{\\ul the link}}}"));
    // Every paragraph ends with \par, the last one too.
    EXPECT_EQ(rtf.count("\\par\r\n"), doc.blockCount());
}

TEST(Writer, RoundTripKeepsTextAndFormats)
{
    QTextDocument doc;
    buildEntry(doc);
    const QByteArray rtf = saveRtf(doc);
    QTextDocument back;
    // back gets doc's default font before loading, so a different default cannot show up in the
    // comparisons below.
    back.setDefaultFont(doc.defaultFont());
    loadRtf(back, rtf);
    EXPECT_EQ(back.toRawText(), doc.toRawText());
    // Joining each signature into one std::string makes a failure print both signatures in full as
    // readable text.
    EXPECT_EQ(documentSignature(back).join('\n').toStdString(), documentSignature(doc).join('\n').toStdString());
    // Writing what was read gives the same bytes.
    EXPECT_EQ(saveRtf(back), rtf);
}

TEST(Writer, RoundTripOfEveryFixture)
{
    for (const QString &name : fixtures()) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument first;
        // The fixture bytes are never compared. Only the first write is compared, after it is read
        // and written again, so the writer must reach a fixed point after one pass.
        loadRtf(first, readFile(dataDir() + QLatin1Char('/') + name));
        const QByteArray written = saveRtf(first);
        QTextDocument second;
        loadRtf(second, written);
        EXPECT_EQ(second.toRawText(), first.toRawText());
        EXPECT_EQ(documentSignature(second), documentSignature(first));
        EXPECT_EQ(saveRtf(second), written);
    }
}

TEST(Writer, DeclaredCodePageGivesItsBytesAsFallback)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("中文 é 😀"));
    RtfWriteOptions big5;
    // Code page 950 is declared as \ansicpg950 in the header, and fonts are declared with
    // \fcharset136.
    big5.codePage = 950;
    const QByteArray rtf = saveRtf(doc, big5);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg950\\deff0"));
    EXPECT_TRUE(rtf.contains("\\fcharset136 "));
    EXPECT_TRUE(rtf.contains("\\uc2\\u20013\\'a4\\'a4\\u25991\\'a4\\'e5"));
    EXPECT_TRUE(rtf.contains("\\uc1\\u233? \\u-10179?\\u-8704?"));
    EXPECT_EQ(rtfPlainText(rtf), doc.toRawText());

    // A reader without Unicode support sees the fallback bytes: Big5 here.
    QString stripped = QString::fromLatin1(rtf);
    stripped.remove(QRegularExpression(QStringLiteral("\\\\uc?-?[0-9]+")));
    EXPECT_EQ(rtfPlainText(stripped.toLatin1()), QStringLiteral("中文 ? ??"));
}

TEST(Writer, FontNamesInTheDeclaredCodePage)
{
    // Older readers take face names in the font table as code-page bytes.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("新細明體")});
    cursor.insertText(QStringLiteral("日記"), format);

    RtfWriteOptions big5;
    big5.codePage = 950;
    const QByteArray rtf = saveRtf(doc, big5);
    EXPECT_TRUE(rtf.contains("\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}")) << rtf.constData();

    QTextDocument back;
    loadRtf(back, rtf);
    QTextCursor at(&back);
    // charFormat() returns the format of the character before the cursor, so position 1 gives the
    // first character's format.
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("新細明體"));

    // Under a code page without the characters the name stays Unicode.
    const QByteArray latin = saveRtf(doc);
    EXPECT_TRUE(latin.contains("\\u26032?")) << latin.constData();
    QTextDocument back1252;
    loadRtf(back1252, latin);
    QTextCursor at1252(&back1252);
    at1252.setPosition(1);
    EXPECT_EQ(at1252.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("新細明體"));
}

TEST(Writer, UnknownCodePageFallsBackTo1252)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    RtfWriteOptions odd;
    // 4711 is not a code page the writer knows, so it writes 1252 instead.
    odd.codePage = 4711;
    EXPECT_TRUE(saveRtf(doc, odd).startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
}

TEST(Writer, EmptyDocument)
{
    QTextDocument doc;
    const QByteArray rtf = saveRtf(doc);
    EXPECT_EQ(rtfPlainText(rtf), QString());
    EXPECT_EQ(entryTextLength(rtf), 0);
    QTextDocument back;
    // The text filled in beforehand shows that loading empty RTF replaces existing content.
    back.setPlainText(QStringLiteral("something"));
    loadRtf(back, rtf);
    EXPECT_TRUE(back.isEmpty());
}

TEST(Writer, SelectionOnly)
{
    QTextDocument doc;
    buildEntry(doc);
    const QString text = doc.toRawText();
    struct Range {
        int from, to;
    };
    const int bulletStart = int(text.indexOf(QStringLiteral("bullet one")));
    // "Title" fills positions 0–4 and its paragraph separator sits at 5. So {2, 12} covers "tle",
    // the separator and "plain ", and {bulletStart, +14} covers "bullet one", its separator and
    // "bul". The range {7, 7} selects nothing.
    const Range ranges[] = {
        {0, 5},  // "Title"
        {2, 12}, // across a paragraph end
        {int(text.indexOf(QStringLiteral("bold"))), int(text.indexOf(QStringLiteral("italic")))},
        {bulletStart, bulletStart + 14}, // into the second bullet
        {0, doc.characterCount() - 1},   // everything
        {7, 7},                          // nothing
    };
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.from);
        QTextCursor c(&doc);
        c.setPosition(r.from);
        c.setPosition(r.to, QTextCursor::KeepAnchor);
        const QByteArray rtf = saveRtf(c);
        // The RTF of each selection must read back to exactly the raw-text slice, paragraph
        // separators included.
        EXPECT_EQ(rtfPlainText(rtf), text.mid(r.from, r.to - r.from));
        // Plain text turns paragraph and line separators alike into \n and is encoded as UTF-8.
        EXPECT_EQ(savePlainText(c),
                  c.selectedText()
                      .replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'))
                      .replace(QChar(QChar::LineSeparator), QLatin1Char('\n'))
                      .toUtf8());
    }
    // The selected bold word comes back bold.
    QTextCursor c(&doc);
    c.setPosition(int(text.indexOf(QStringLiteral("bold"))));
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 4);
    QTextDocument back;
    loadRtf(back, saveRtf(c));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("bold"));
    // This is the first fragment of the first block, the only text run that was read back.
    EXPECT_EQ(back.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // A selected list item stays a list item.
    c.setPosition(bulletStart);
    // Moving to the end of the block and then one more character takes in the paragraph separator,
    // so the whole item paragraph is selected.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    loadRtf(back, saveRtf(c));
    ASSERT_TRUE(back.begin().textList());
    EXPECT_EQ(back.begin().textList()->format().style(), QTextListFormat::ListDisc);
}

TEST(Writer, PlainTextMode)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("第一 line") + QChar(QChar::LineSeparator) + QStringLiteral("wrapped"));
    c.insertBlock();
    c.insertBlock();
    c.insertText(QStringLiteral("third\tx") + QChar(0xa0));
    // Two insertBlock calls in a row leave an empty paragraph, hence "\n\n". The no-break space is
    // kept and written as its UTF-8 bytes C2 A0.
    EXPECT_EQ(savePlainText(doc), QByteArray("第一 line\nwrapped\n\nthird\tx\xc2\xa0"));
}

// ---- an independent reader

QString decodeHtml(QString html)
{
    // Tags are removed first and newlines second, so a phrase that unrtf wraps over several lines
    // still matches as one string.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.remove(QLatin1Char('\n'));
    const QHash<QString, QString> named = {{"amp", "&"},  {"lt", "<"},     {"gt", ">"},    {"nbsp", " "},
                                           {"bull", "•"}, {"eacute", "é"}, {"quot", "\""}, {"euro", "€"}};
    QString out;
    // This matches both &#NNN; and &name; entities, and group 1 holds '#' only for the numeric
    // ones.
    QRegularExpression entity(QStringLiteral("&(#?)([0-9A-Za-z]+);"));
    qsizetype last = 0;
    auto it = entity.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        // Each numeric entity is a single UTF-16 unit, so an emoji arrives as two entities whose
        // appended units form its surrogate pair again. An unknown name becomes '?'.
        if (m.captured(1) == QLatin1String("#"))
            out += QChar(char16_t(m.captured(2).toUInt())); // unrtf writes UTF-16 units
        else
            out += named.value(m.captured(2), QStringLiteral("?"));
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

TEST(Writer, UnrtfReadsOurOutput)
{
    const QString unrtf = QStringLiteral("/usr/bin/unrtf");
    // The test is skipped, not failed, on machines without unrtf at this path.
    if (!QFileInfo::exists(unrtf))
        GTEST_SKIP() << "unrtf is not installed";
    QTextDocument doc;
    buildEntry(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("entry.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(saveRtf(doc));
    f.close();

    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    // The wait is capped at 30 s, so a hanging unrtf fails the test instead of blocking it.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QString text = decodeHtml(html);
    // unrtf shows a hyperlink field by a placeholder of its own, not its result.
    for (const QString &expected :
         {QStringLiteral("Title"), QStringLiteral("plain bold italic under strike"), QStringLiteral("今天天氣很好"),
          QStringLiteral("{braces} back\\slash"), QStringLiteral("é € 😀"), QStringLiteral(" here"),
          QStringLiteral("bullet one"), QStringLiteral("bullet 二"), QStringLiteral("last")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // unrtf may put the space after "bold" inside or outside the tag, so either form passes.
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold </b>")) || html.contains(QStringLiteral("<b>bold</b>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>italic")));
    EXPECT_TRUE(html.contains(QStringLiteral("<u>under")));
    // The bullets come out as bullets before their items.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("•\\s*bullet one"))));
}

} // namespace
