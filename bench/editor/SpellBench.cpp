// Marking the misspelt words of a 2,000-word entry as it is loaded into an
// editor's document: the load alone, the load with the marks from a fresh
// checker (every word looked up) and with a checker that has seen the words
// before (the next day's entry, a day switch back). The marks' cost is the
// difference to the load alone.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

#include "app/editor/SpellChecker.h"
#include "app/editor/SpellHighlighter.h"
#include "platform/rtf/RtfCodec.h"

namespace {

const QString kLanguage = QStringLiteral("en_US");

// 2,000 words in paragraphs of about 60: words of the installed en_US word
// list (a vocabulary of 900), one in 25 misspelt, a Chinese sentence in every
// paragraph, as an RTF entry written by our writer.
QByteArray entryRtf()
{
    QFile dic(QStringLiteral("/usr/share/hunspell/en_US.dic"));
    QStringList vocabulary;
    if (dic.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = dic.readAll().split('\n');
        QRandomGenerator pick(7);
        while (vocabulary.size() < 900 && lines.size() > 2) {
            const QString word =
                QString::fromUtf8(lines.at(1 + pick.bounded(int(lines.size()) - 2)).split('/').first());
            if (word.size() > 2 && word.at(0).isLower())
                vocabulary << word;
        }
    }
    if (vocabulary.isEmpty())
        vocabulary << QStringLiteral("morning") << QStringLiteral("walk");
    QRandomGenerator random(11);
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int word = 0; word < 2000; ++word) {
        QString text = vocabulary.at(random.bounded(int(vocabulary.size())));
        if (random.bounded(25) == 0 && text.size() > 3)
            std::swap(text[1], text[2]);
        cursor.insertText(text + QLatin1Char(' '));
        if (word % 60 == 59) {
            cursor.insertText(QStringLiteral("今天天氣很好，我們去公園散步。"));
            cursor.insertBlock();
        }
    }
    return saveRtf(document);
}

const QByteArray &entry()
{
    static const QByteArray rtf = entryRtf();
    return rtf;
}

void BM_LoadEntry(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        document.documentLayout();
        loadRtf(document, entry());
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_LoadEntry)->Unit(benchmark::kMillisecond);

// Every word looked up: the first entry after start or a language change.
void BM_LoadEntryMarkedFreshChecker(benchmark::State &state)
{
    QTemporaryDir personal;
    std::unique_ptr<SpellChecker> checker;
    std::unique_ptr<QTextDocument> document;
    for (auto _ : state) {
        state.PauseTiming();
        // The last round's document and dictionary go outside the timing.
        document.reset();
        checker = std::make_unique<SpellChecker>(personal.path());
        checker->setLanguage(kLanguage);
        document = std::make_unique<QTextDocument>();
        document->documentLayout();
        auto *highlighter = new SpellHighlighter(document.get(), checker.get());
        highlighter->setEnabled(true);
        state.ResumeTiming();
        loadRtf(*document, entry());
        benchmark::DoNotOptimize(document->blockCount());
    }
    document.reset(); // before its checker
}
BENCHMARK(BM_LoadEntryMarkedFreshChecker)->Unit(benchmark::kMillisecond);

// The words' answers kept from before.
void BM_LoadEntryMarkedWarmChecker(benchmark::State &state)
{
    QTemporaryDir personal;
    SpellChecker checker(personal.path());
    checker.setLanguage(kLanguage);
    for (auto _ : state) {
        QTextDocument document;
        document.documentLayout();
        SpellHighlighter highlighter(&document, &checker);
        highlighter.setEnabled(true);
        loadRtf(document, entry());
        benchmark::DoNotOptimize(document.blockCount());
    }
}
BENCHMARK(BM_LoadEntryMarkedWarmChecker)->Unit(benchmark::kMillisecond);

// One keystroke in a paragraph of the marked entry: that paragraph marked again.
void BM_Keystroke(benchmark::State &state)
{
    QTemporaryDir personal;
    SpellChecker checker(personal.path());
    checker.setLanguage(kLanguage);
    QTextDocument document;
    document.documentLayout();
    SpellHighlighter highlighter(&document, &checker);
    highlighter.setEnabled(true);
    loadRtf(document, entry());
    QTextCursor cursor(document.findBlockByNumber(document.blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir probe;
    SpellChecker checker(probe.path());
    if (!checker.setLanguage(kLanguage)) {
        fprintf(stderr, "spell_bench: no en_US dictionary (hunspell-en-us)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
