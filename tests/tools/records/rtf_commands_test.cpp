// dayvane-records' rich-text commands, run as a program: get --as text on a
// "Journal" record, rtf-text and rtf-rewrite on loose files.

#include "platform/rtf/RtfCodec.h"
#include "recordstore/DataFile.h"
#include "tests/platform/rtf/RtfTestSupport.h"
#include "tests/ToolRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RtfTest;

namespace {

// The tool ends non-empty text with a newline, while the expected-text fixtures lack a final one.
// Empty text must print nothing at all.
QByteArray withNewline(const QByteArray &text)
{
    return text.isEmpty() ? text : text + '\n';
}

TEST(RecordsRtfCommands, RtfTextPrintsEveryFixturesText)
{
    for (const QString &name : {QStringLiteral("samples/17-riched20-10-big5-python.rtf"),
                                QStringLiteral("samples/39-pandoc-mixed-unicode-lists.rtf"),
                                QStringLiteral("samples/29-pict-png-bin-raw-bytes.rtf"),
                                QStringLiteral("handwritten/01-big5-split-escapes.rtf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dataDir() + QLatin1Char('/') + name;
        const ToolRun run = runRecordsTool({QStringLiteral("rtf-text"), path});
        EXPECT_EQ(run.status, 0) << run.err.constData();
        // The expected text sits beside the fixture: chopping ".rtf" (4 characters) and adding
        // ".expected.txt" turns "01-big5-split-escapes.rtf" into
        // "01-big5-split-escapes.expected.txt".
        EXPECT_EQ(run.out, withNewline(readFile(path.chopped(4) + QStringLiteral(".expected.txt"))));
    }
}

TEST(RecordsRtfCommands, RtfRewriteWritesOurRtfOfTheSameDocument)
{
    const QString path = dataDir() + QStringLiteral("/samples/07-riched20-10-bullets-numbering.rtf");
    const ToolRun run = runRecordsTool({QStringLiteral("rtf-rewrite"), path});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // The output is the codec's own RTF, with its fixed header and bullets written as pntext
    // groups, not a copy of the input.
    EXPECT_TRUE(run.out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    EXPECT_TRUE(run.out.contains("{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt"));
    // Checks that the rewrite kept the text by comparing plain text, not bytes.
    EXPECT_EQ(rtfPlainText(run.out), rtfPlainText(readFile(path)));
}

TEST(RecordsRtfCommands, MissingFileIsAnError)
{
    const ToolRun run = runRecordsTool({QStringLiteral("rtf-text"), QStringLiteral("/nonexistent/x.rtf")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("Cannot open"));
}

TEST(RecordsRtfCommands, GetAsTextOfAJournalRecord)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("DIARY032001.DAT"));
    // A code page 950 document whose first paragraph is two escaped byte pairs, then a paragraph
    // broken by \line.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}"
                           "\\f0 \\'a4\\'b5\\'a4\\'d1\\par second\\line line\\par}";
    {
        TDataFile store(file);
        store.WriteStream(QStringLiteral("Journal"), QStringLiteral("03052001"), rtf);
        // Flushes explicitly before the tool reads the file.
        store.Flush();
    }
    const ToolRun run = runRecordsTool({QStringLiteral("get"), file, QStringLiteral("Journal"),
                                        QStringLiteral("03052001"), QStringLiteral("--as"), QStringLiteral("text")});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    // The escapes decode to the two characters shown, and both \par and \line become newlines.
    EXPECT_EQ(run.out, QByteArray("今天\nsecond\nline\n"));
}

} // namespace
