#pragma once
// The red wavy underline under misspelt words of a rich edit.
//
// The marks are formats of the text's layout only (QSyntaxHighlighter), never
// of the document's characters: the RTF writer, the clipboard and the undo
// history do not see them. A change re-checks only the paragraphs it touched;
// the answers per word are kept by the checker, so a word is looked up once.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class SpellChecker;

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // checker (which may be null: nothing is marked) must outlive the
    // highlighter or be replaced first. Marks nothing until enabled.
    SpellHighlighter(QTextDocument *document, SpellChecker *checker);

    // Another checker (a dictionary loaded); used from the next marking
    // (setEnabled(), rehighlight() or a change of the text).
    void setChecker(SpellChecker *checker) { m_checker = checker; }

    // Turns the marks on or off and marks the whole document again.
    void setEnabled(bool enabled);
    // Marks the whole document again (a dictionary or the personal list
    // changed). QSyntaxHighlighter::rehighlight() announces the document's
    // contents as changed, so the editor would report its text changed and
    // the entry would be saved for nothing; here the document says nothing.
    void respell();
    bool isEnabled() const { return m_enabled; }

    // The span [start, end) of the word of text around position, as marks
    // and the context menu split words; start == end when there is none.
    static std::pair<int, int> wordAt(const QString &text, int position);

    // The format of a mark.
    static QTextCharFormat markFormat();

protected:
    void highlightBlock(const QString &text) override;

private:
    SpellChecker *m_checker = nullptr;
    bool m_enabled = false;
    QTextCharFormat m_mark;
};
