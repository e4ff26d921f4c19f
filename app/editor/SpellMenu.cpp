/*
 * Adds the spelling entries to an editor's context menu. SpellHighlighter::wordAt finds the word
 * under the click, so it covers the same span as the underline. Entries are added only when the
 * checker rejects that word: bold suggestions, or a disabled "no suggestions" line, then "Add to
 * dictionary" and a separator. All are inserted before the menu's first action in one call. Each
 * suggestion keeps the word's document positions and the word itself, and checks them again when
 * chosen.
 */
#include "app/editor/SpellMenu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "app/editor/SpellChecker.h"
#include "app/editor/SpellHighlighter.h"

namespace SpellMenu {

namespace {

// QCoreApplication::translate stands in for QObject::tr here, with "SpellMenu" as the translation
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("SpellMenu", text);
}

} // namespace

QList<QAction *> addActions(QMenu *menu, QTextEdit *editor, const QPoint &pos, SpellChecker &checker,
                            const std::function<void()> &personalChanged)
{
    QList<QAction *> added;
    if (!menu || !editor || editor->isReadOnly() || !checker.isActive())
        return added;
    const QTextCursor at = editor->cursorForPosition(pos);
    const QTextBlock block = at.block();
    // positionInBlock is relative to the block's text, the same base as the offsets wordAt
    // returns.
    const auto [start, end] = SpellHighlighter::wordAt(block.text(), at.positionInBlock());
    if (start == end)
        return added;
    const QString word = block.text().mid(start, end - start);
    // check() answers true for known words and for words it skips, so neither gets entries.
    if (checker.check(word))
        return added;

    // value(0) gives null on an empty menu, and insertActions with a null before appends.
    QAction *before = menu->actions().value(0);
    // Example: a block starting at 120 with the word at [4,9) gives from 124 and to 129.
    const int from = block.position() + start;
    const int to = block.position() + end;
    // The QPointer turns null if the editor is deleted before a suggestion fires.
    QPointer<QTextEdit> target(editor);
    // At most kMaxSuggestions are kept, fewer when the dictionary gives fewer.
    const QStringList suggestions = checker.suggestions(word).mid(0, kMaxSuggestions);
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, menu);
        action->setObjectName(QStringLiteral("SpellSuggestion"));
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
        // The menu is the context object, so the connection goes away with the menu.
        QObject::connect(action, &QAction::triggered, menu, [target, from, to, word, suggestion] {
            if (!target)
                return;
            QTextCursor cursor(target->document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            if (cursor.selectedText() != word)
                return; // the text changed under the menu
            cursor.insertText(suggestion);
        });
        added << action;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(tr("(No suggestions)"), menu);
        none->setEnabled(false);
        added << none;
    }
    auto *add = new QAction(tr("Add to dictionary"), menu);
    add->setObjectName(QStringLiteral("SpellAddToDictionary"));
    // checker is captured by reference and must outlive the menu's actions.
    QObject::connect(add, &QAction::triggered, menu, [&checker, word, personalChanged] {
        checker.addToPersonal(word);
        if (personalChanged)
            personalChanged();
    });
    added << add;
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    added << separator;
    menu->insertActions(before, added);
    return added;
}

} // namespace SpellMenu
