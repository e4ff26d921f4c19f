// TRichEditRawRtf: save, load and copy with their arguments, the stream
// errors, and the appending the report builder relies on.

#include "app/editor/RichEditRawRtf.h"
#include "platform/Errors.h"
#include "platform/rtf/RtfCodec.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

namespace {

// A device that refuses every read and write.
class BrokenDevice : public QIODevice {
public:
    // Opened ReadWrite so that failures come from readData and writeData returning -1, not from a
    // closed device.
    BrokenDevice() { open(QIODevice::ReadWrite); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

QTextCharFormat boldFormat()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// A cursor's charFormat is that of the character before it, so the cursor is set to position + 1
// to read the character at position.
int weightAt(const QTextEdit &edit, int position)
{
    QTextCursor c(edit.document());
    c.setPosition(position + 1);
    return c.charFormat().fontWeight();
}

} // namespace

class RichEditRawRtfTest : public QObject {
    Q_OBJECT
private slots:
    void saveWholeSelectionAndText_data();
    void saveWholeSelectionAndText();
    void loadReplacesWholeOrSelection();
    void loadReadsFromTheCurrentPosition();
    void loadsPlainText();
    void saveErrors();
    void loadErrors();
    void copyAppendsWithFormattingAndCaretAfter();
    void copyWithoutDestinationSelectionReplaces();
    void copySelectionOnly();
    void copyIntoPlainTextEdit();
    void reportAssembly();
};

// rtf tells whether the output must be RTF. Text mode writes UTF-8 text whatever noObjects is.
void RichEditRawRtfTest::saveWholeSelectionAndText_data()
{
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("noObjects");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf whole") << false << false << false << "one two\nthree" << true;
    QTest::newRow("rtf whole, no objects") << false << false << true << "one two\nthree" << true;
    QTest::newRow("rtf selection") << true << false << false << "two\nth" << true;
    QTest::newRow("text whole") << false << true << true << "one two\nthree" << false;
    QTest::newRow("textized whole") << false << true << false << "one two\nthree" << false;
    QTest::newRow("text selection") << true << true << true << "two\nth" << false;
}

void RichEditRawRtfTest::saveWholeSelectionAndText()
{
    QFETCH(bool, selectionOnly);
    QFETCH(bool, textMode);
    QFETCH(bool, noObjects);
    QFETCH(QString, expectedText);
    QFETCH(bool, rtf);
    TRichEditRawRtf edit;
    edit.setPlainText(QStringLiteral("one two\nthree"));
    QTextCursor c = edit.textCursor();
    c.setPosition(4);
    // Positions 4 to 10 of "one two\nthree" select "two\nth".
    c.setPosition(10, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // "prefix" is written first to prove the save writes at the current stream position and does
    // not rewind.
    buffer.write("prefix");
    edit.SaveRawRtf(buffer, selectionOnly, textMode, noObjects, false);
    const QByteArray data = buffer.data();
    QVERIFY(data.startsWith("prefix")); // written at the stream's position
    // Skips the 6 bytes of "prefix".
    const QByteArray written = data.mid(6);
    QCOMPARE(isRtf(written), rtf);
    if (rtf)
        QCOMPARE(rtfPlainText(written, RtfBreaks::Newlines), expectedText);
    else
        QCOMPARE(QString::fromUtf8(written), expectedText);
}

void RichEditRawRtfTest::loadReplacesWholeOrSelection()
{
    TRichEditRawRtf edit;
    edit.setPlainText(QStringLiteral("old text here"));
    QBuffer in;
    in.setData("{\\rtf1\\ansi \\b new\\b0\\par}");
    in.open(QIODevice::ReadOnly);
    // Both flags false: the whole text is replaced and the caret goes to 0.
    edit.LoadRawRtf(in, false, false);
    QCOMPARE(edit.toPlainText(), QStringLiteral("new"));
    QCOMPARE(weightAt(edit, 0), int(QFont::Bold));
    QCOMPARE(edit.textCursor().position(), 0);

    edit.setPlainText(QStringLiteral("old text here"));
    QTextCursor c = edit.textCursor();
    c.setPosition(4);
    // Selects "text", positions 4 to 8.
    c.setPosition(8, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    in.seek(0);
    edit.LoadRawRtf(in, true, true);
    // The selection is replaced by "new" plus the paragraph from \par, giving "old new\n here".
    // The caret lands after "old new\n", at position 8.
    QCOMPARE(edit.toPlainText(), QStringLiteral("old new\n here"));
    QCOMPARE(edit.textCursor().position(), 8);
    QVERIFY(!edit.textCursor().hasSelection());
}

void RichEditRawRtfTest::loadReadsFromTheCurrentPosition()
{
    TRichEditRawRtf edit;
    QBuffer in;
    in.setData("HEADER{\\rtf1\\ansi body}");
    in.open(QIODevice::ReadOnly);
    // Seeks past the 6 bytes of "HEADER"; the load must start there and consume the stream to its
    // end.
    in.seek(6);
    edit.LoadRawRtf(in, false, false);
    QCOMPARE(edit.toPlainText(), QStringLiteral("body"));
    QVERIFY(in.atEnd());
}

void RichEditRawRtfTest::loadsPlainText()
{
    TRichEditRawRtf edit;
    QBuffer in;
    in.setData("\xa4\xa4\xa4\xe5\r\nline"); // Big5 text, not RTF
    in.open(QIODevice::ReadOnly);
    edit.LoadRawRtf(in, false, false);
    // The \r\n pair becomes a single line break.
    QCOMPARE(edit.toPlainText(), QStringLiteral("中文\nline"));
}

void RichEditRawRtfTest::saveErrors()
{
    TRichEditRawRtf edit;
    edit.setPlainText(QStringLiteral("text"));
    QBuffer closed;
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    BrokenDevice broken;
    // Covers a closed device, a device opened for the wrong direction, and one whose writes fail.
    // Each must raise EOutOfResources with the same message.
    for (QIODevice *device :
         {static_cast<QIODevice *>(&closed), static_cast<QIODevice *>(&readOnly), static_cast<QIODevice *>(&broken)}) {
        try {
            edit.SaveRawRtf(*device, false, false, false, false);
            QFAIL("no error raised");
        } catch (const EOutOfResources &e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to save stream."));
        }
    }
}

void RichEditRawRtfTest::loadErrors()
{
    TRichEditRawRtf edit;
    edit.setPlainText(QStringLiteral("kept"));
    QBuffer closed;
    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    BrokenDevice broken;
    for (QIODevice *device :
         {static_cast<QIODevice *>(&closed), static_cast<QIODevice *>(&writeOnly), static_cast<QIODevice *>(&broken)}) {
        try {
            edit.LoadRawRtf(*device, false, false);
            QFAIL("no error raised");
        } catch (const EOutOfResources &e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to load stream."));
        }
        // After each failed load the text is unchanged.
        QCOMPARE(edit.toPlainText(), QStringLiteral("kept"));
    }
}

void RichEditRawRtfTest::copyAppendsWithFormattingAndCaretAfter()
{
    TRichEditRawRtf source;
    QTextCursor s(source.document());
    s.insertText(QStringLiteral("plain "));
    s.insertText(QStringLiteral("bold"), boldFormat());
    s.insertBlock();
    // The source is "plain " in normal weight, "bold" in bold, then a second paragraph "second".
    s.insertText(QStringLiteral("second"));

    TRichEditRawRtf destination;
    destination.setPlainText(QStringLiteral("start"));
    // Caret at the end with the third argument true: the copy goes in at the caret after "start".
    destination.moveCursor(QTextCursor::End);
    source.CopyRawRtf(destination, false, true);
    // A trailing line break follows the copy. "plain " starts at 5 and "bold" at 11, which the
    // weight checks below use.
    QCOMPARE(destination.toPlainText(), QStringLiteral("startplain bold\nsecond\n"));
    QCOMPARE(destination.textCursor().position(), destination.document()->characterCount() - 1);
    QCOMPARE(weightAt(destination, 11), int(QFont::Bold));
    QCOMPARE(weightAt(destination, 5), int(QFont::Normal));

    // A second copy is added after the first, because the caret was left at the end.
    source.CopyRawRtf(destination, false, true);
    QCOMPARE(destination.toPlainText(), QStringLiteral("startplain bold\nsecond\nplain bold\nsecond\n"));
    QCOMPARE(destination.textCursor().position(), destination.document()->characterCount() - 1);
}

void RichEditRawRtfTest::copyWithoutDestinationSelectionReplaces()
{
    TRichEditRawRtf source;
    source.setPlainText(QStringLiteral("new content"));
    TRichEditRawRtf destination;
    destination.setPlainText(QStringLiteral("old"));
    destination.selectAll();
    // With false as the third argument, the destination's whole text is replaced.
    source.CopyRawRtf(destination, false, false);
    QCOMPARE(destination.toPlainText(), QStringLiteral("new content"));
}

void RichEditRawRtfTest::copySelectionOnly()
{
    TRichEditRawRtf source;
    source.setPlainText(QStringLiteral("abc def ghi"));
    QTextCursor c = source.textCursor();
    c.setPosition(4);
    // Selects "def", positions 4 to 7.
    c.setPosition(7, QTextCursor::KeepAnchor);
    source.setTextCursor(c);
    TRichEditRawRtf destination;
    destination.setPlainText(QStringLiteral("[]"));
    QTextCursor d = destination.textCursor();
    d.setPosition(1);
    destination.setTextCursor(d);
    source.CopyRawRtf(destination, true, true);
    QCOMPARE(destination.toPlainText(), QStringLiteral("[def]"));
    // The caret sits after the inserted text, 1 + 3 = 4. A selection copy adds no trailing break.
    QCOMPARE(destination.textCursor().position(), 4);
}

void RichEditRawRtfTest::copyIntoPlainTextEdit()
{
    TRichEditRawRtf source;
    QTextCursor s(source.document());
    s.insertText(QStringLiteral("x"), boldFormat());
    QTextEdit plain;
    // A plain QTextEdit destination still receives the bold formatting.
    source.CopyRawRtf(plain, false, false);
    QCOMPARE(plain.toPlainText(), QStringLiteral("x"));
    QCOMPARE(weightAt(plain, 0), int(QFont::Bold));
}

// Headers and entries copied one after the other into the report: each header
// line, an empty line, the entry, the empty lines added after it.
void RichEditRawRtfTest::reportAssembly()
{
    TRichEditRawRtf report;
    TRichEditRawRtf header;
    TRichEditRawRtf entry;
    // One entry declares a code page and font charset; the other is a list paragraph whose item
    // must arrive as a text list.
    const QByteArray entries[] = {
        "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}\\f0 \\'a4\\'b5\\'a4\\'d1\\par}",
        "{\\rtf1\\ansi{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 item\\par}",
    };
    int day = 5;
    for (const QByteArray &rtf : entries) {
        header.setPlainText(QStringLiteral("一月 %1, 2000").arg(day++));
        // Appending an empty string adds one empty paragraph after the header line.
        header.append(QString()); // one empty line
        header.CopyRawRtf(report, false, true);

        QBuffer buffer;
        buffer.setData(rtf);
        buffer.open(QIODevice::ReadOnly);
        entry.LoadRawRtf(buffer, false, false);
        entry.append(QString());
        entry.append(QString());
        QTextCursor end = report.textCursor();
        end.movePosition(QTextCursor::End);
        // The caret is moved to the report's end explicitly before the entry is copied in.
        report.setTextCursor(end);
        entry.CopyRawRtf(report, false, true);
    }
    // Each round adds the header, an empty line, the entry's text, and two empty lines.
    QCOMPARE(report.toPlainText(), QStringLiteral("一月 5, 2000\n\n今天\n\n\n一月 6, 2000\n\nitem\n\n\n"));
    QCOMPARE(entryTextLength(*report.document()), report.toPlainText().size());
    // Blocks 0 to 6 are header, empty, entry, empty, empty, header, empty, so block 7 is "item".
    const QTextBlock item = report.document()->findBlockByNumber(7);
    QCOMPARE(item.text(), QStringLiteral("item"));
    // The list formatting survived the load and both copies.
    QVERIFY(item.textList());
}

QTEST_MAIN(RichEditRawRtfTest)
#include "richedit_test.moc"
