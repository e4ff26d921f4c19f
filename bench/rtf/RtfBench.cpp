// Rich-text codec timings on a typical 2 KB diary entry: a few formatted
// paragraphs, a bullet list and some Chinese, written by our own writer; and
// the same for an entry as an older Windows build stored it (Big5 escapes).
//
// Loading must stay well under a millisecond; the plain-text extraction, used
// to search 7,000+ entries in under 0.3 s, must be faster still.

#include "platform/rtf/RtfCodec.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Builds the typical entry through a cursor and saves it with saveRtf, so its bytes are whatever
// the codec's own writer produces. The bold, italic and separate-family Chinese runs, plus a disc
// list, give the loader several character formats and a list to rebuild.
QByteArray typicalEntry()
{
    QTextDocument doc;
    QFont base(QStringLiteral("PMingLiU"));
    base.setPointSize(12);
    doc.setDefaultFont(base);
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, italic, chinese;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    chinese.setFontFamilies({QStringLiteral("新細明體")});
    c.insertText(QStringLiteral("Saturday, 5 March"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("Woke early and walked along the river before breakfast. The air was "), plain);
    c.insertText(QStringLiteral("cold"), italic);
    c.insertText(QStringLiteral(" but clear, and the first blossoms were out on the trees by the bridge. "
                                "Met Anna at the market; we talked about the trip in May and the "),
                 plain);
    c.insertText(QStringLiteral("tickets"), bold);
    c.insertText(QStringLiteral(" that still need booking."), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("今天天氣很好，我們去公園散步，看到很多花開了。晚上和家人一起吃飯，聊了很久。"),
                 chinese);
    c.insertBlock();
    c.insertText(QStringLiteral("To do:"), bold);
    c.insertBlock();
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("book the train tickets"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("call the dentist about Thursday"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("buy 茶葉 and rice"), plain);
    // The empty block format takes the new block out of the list. A plain insertBlock() would copy
    // the current format, so the paragraphs that follow would stay bullet items.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Afternoon spent reading; finished the second part of the novel. "
                                "The ending was not what I expected, and I kept thinking about it "
                                "during the evening. "),
                 plain);
    c.insertText(QStringLiteral("Must remember"), italic);
    c.insertText(QStringLiteral(" to lend it to Anna next week."), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("晚上寫日記，明天要早起。下星期要去台北看朋友，順便買一些書。"), chinese);
    c.insertBlock();
    c.insertText(QStringLiteral("Evening: "), bold);
    c.insertText(QStringLiteral("a long phone call with my sister about the garden, the new neighbours "
                                "and the plans for the summer holiday by the sea. She sends her love."),
                 plain);
    c.insertBlock();
    c.insertText(QStringLiteral("Weather: sunny, 14 degrees, light wind from the west. "
                                "Slept at eleven after a cup of tea and a few pages of poetry."),
                 italic);
    return saveRtf(doc);
}

// Builds an older-style entry. The header declares code page 950, and each text byte is written as
// a \' hex escape. Every round appends the escaped run, a short bold run and a paragraph end. The
// size is checked before each round, so the body stops a little past 2000 bytes and then gets its
// closing "}\r\n".
QByteArray legacyBig5Entry()
{
    static const char big5[] = "\xa4\xb5\xa4\xd1\xa4\xd1\xae\xf0\xab\xdc\xa6\x6e\xa1\x41"; // 今天天氣很好，
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg950\\deff0\\deflang1033\\deflangfe1028{\\fonttbl{\\f0\\fnil\\fcharset136 "
                     "\\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}}\r\n\\viewkind4\\uc1\\pard\\lang1028\\f0\\fs20 ";
    while (rtf.size() < 2000) {
        for (const char *p = big5; *p; ++p) {
            static const char hex[] = "0123456789abcdef";
            rtf += "\\'";
            // Each byte becomes two lowercase hex digits, high nibble first; the uchar cast keeps
            // bytes of 0x80 and above from shifting as negative values. For example, 0xa4 gives
            // hex[10] and hex[4], that is "a4".
            rtf += hex[uchar(*p) >> 4];
            rtf += hex[uchar(*p) & 15];
        }
        rtf += " Walk \\b 5 km\\b0 .\\par\r\n";
    }
    return rtf + "}\r\n";
}

// The function-local static is built on the first call and shared afterwards, so the timed loops
// never include building the entry. That first call is main's size line, which runs after the
// QGuiApplication exists.
const QByteArray &entry()
{
    static const QByteArray e = typicalEntry();
    return e;
}

const QByteArray &legacy()
{
    static const QByteArray e = legacyBig5Entry();
    return e;
}

// One document is reused, so each loadRtf replaces the previous content and the document's own
// construction is left out. Reading characterCount keeps the load from being optimised away. The
// bytes-processed figure turns the time into RTF throughput.
void BM_LoadDocument(benchmark::State &state, const QByteArray &rtf)
{
    QTextDocument doc;
    for (auto _ : state) {
        loadRtf(doc, rtf);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

// Unlike BM_LoadDocument, the document is made and destroyed in every iteration, so the gap
// between the two runs is the cost of a fresh document.
void BM_LoadIntoNewDocument(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument doc;
        loadRtf(doc, entry());
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

// Extraction without any QTextDocument, on the same two entries, for comparison with the full
// load.
void BM_PlainText(benchmark::State &state, const QByteArray &rtf)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rtfPlainText(rtf));
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

// The text Find searches: the byte scanner, or the parser where the scanner
// gives way (the Big5 entry).
void BM_SearchText(benchmark::State &state, const QByteArray &rtf)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rtfSearchText(rtf));
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_EntryLength(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(entryTextLength(entry()));
}

// The document is loaded once outside the loop, so only the writer is timed.
void BM_Write(benchmark::State &state)
{
    QTextDocument doc;
    loadRtf(doc, entry());
    for (auto _ : state)
        benchmark::DoNotOptimize(saveRtf(doc));
}

// Find over a range of 7,000 entries: extraction and a case-insensitive search.
void BM_Search7000Entries(benchmark::State &state)
{
    const QByteArray a = entry();
    const QByteArray b = legacy();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < 7000; ++i) {
            // i % 3 is zero for one index in three. Of the 7000 iterations, 2334 (0, 3, …, 6999)
            // use the legacy entry and 4666 use the typical one.
            const QString text = rtfPlainText(i % 3 ? a : b);
            // Neither entry contains the phrase, so found stays zero and every extracted text is
            // scanned to its end, as in a Find that matches nothing.
            found += text.indexOf(QStringLiteral("nothing like this"), 0, Qt::CaseInsensitive) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

// Each capture runs one function on both entries, reported under the names typical and
// legacy_big5.
BENCHMARK_CAPTURE(BM_LoadDocument, typical, entry())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadDocument, legacy_big5, legacy())->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadIntoNewDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainText, typical, entry())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainText, legacy_big5, legacy())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchText, typical, entry())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchText, legacy_big5, legacy())->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntryLength)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Search7000Entries)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The offscreen platform must be set before the QGuiApplication is made, so the program runs
    // without a display. The application itself must exist before any QTextDocument or font is
    // used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Printed before benchmark::Initialize, so the entry sizes appear once, ahead of the results
    // table.
    std::printf("typical entry: %lld bytes of RTF, %d characters; legacy Big5 entry: %lld bytes, %d characters\n",
                (long long)entry().size(), entryTextLength(entry()), (long long)legacy().size(),
                entryTextLength(legacy()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
