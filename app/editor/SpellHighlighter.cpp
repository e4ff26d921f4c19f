/*
 * Underlines misspelt words in each paragraph of a rich edit, using a spell-check underline in
 * red. The words are found by forEachWord, a QTextBoundaryFinder walk. Both highlightBlock and
 * wordAt use it, so the marks and the context menu see the same word spans. highlightBlock asks
 * the checker about each word and applies the mark format to the words it rejects. respell runs
 * every block again while the document's signals are blocked.
 */
#include "app/editor/SpellHighlighter.h"

#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include "app/editor/SpellChecker.h"

namespace {

// Calls use(start, end) for each word of text, as Unicode splits words
// (an apostrophe inside a word keeps it whole: "don't").
template <typename Use>
void forEachWord(const QString &text, Use use)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = -1;
    // toNextBoundary returns -1 after the last boundary, which ends the loop; the first pass looks
    // at position 0.
    for (int at = 0; at >= 0; at = int(finder.toNextBoundary())) {
        const auto reasons = finder.boundaryReasons();
        // Example: in "hi you" the boundaries 0 (start), 2 (end), 3 (start) and 6 (end) give the
        // words [0,2) and [3,6).
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            // A false return from use stops the walk early.
            if (!use(start, at))
                return;
            start = -1;
        }
        // This is tested after the end, so a boundary that ends one word and starts the next opens
        // the new word.
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = at;
    }
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker)
    : QSyntaxHighlighter(document), m_checker(checker), m_mark(markFormat())
{ }

QTextCharFormat SpellHighlighter::markFormat()
{
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.setUnderlineColor(Qt::red);
    return mark;
}

void SpellHighlighter::setEnabled(bool enabled)
{
    m_enabled = enabled;
    respell();
}

void SpellHighlighter::respell()
{
    QTextDocument *marked = document();
    if (!marked)
        return;
    // The layout learns of the new marks by a direct call, not a signal.
    const QSignalBlocker quiet(marked);
    rehighlight();
}

std::pair<int, int> SpellHighlighter::wordAt(const QString &text, int position)
{
    std::pair<int, int> found{position, position};
    forEachWord(text, [&](int start, int end) {
        // position == end counts, so a position just after a word's last letter still finds that
        // word.
        if (start <= position && position <= end) {
            found = {start, end};
            return false;
        }
        // The walk stops once a word starts past position, since every later word lies further
        // right.
        return start <= position;
    });
    return found;
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    // Returning without setFormat leaves the block unmarked, so when it is disabled or inactive, a
    // rehighlight clears the old marks.
    if (!m_enabled || !m_checker || !m_checker->isActive() || text.isEmpty())
        return;
    forEachWord(text, [&](int start, int end) {
        const QString word = text.mid(start, end - start);
        if (!m_checker->check(word))
            setFormat(start, end - start, m_mark);
        return true;
    });
}
