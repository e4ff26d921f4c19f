#pragma once
// The spelling part of an editor's context menu: the dictionary's suggestions
// for a misspelt word, then "Add to dictionary", at the top of the menu.

#include <QList>
#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class SpellChecker;

namespace SpellMenu {

// The most suggestions the menu offers.
inline constexpr int kMaxSuggestions = 6;

// Inserts the actions for the word at pos (the editor's viewport
// coordinates) before the menu's first action, with a separator after them;
// nothing when that word is not misspelt, the editor is read-only or the
// checker inactive. A suggestion replaces the word (one undo step); "Add to
// dictionary" puts it on the personal list and calls personalChanged. Returns
// the actions added, children of menu, so a shared menu can take them out
// again before its next use.
QList<QAction *> addActions(QMenu *menu, QTextEdit *editor, const QPoint &pos, SpellChecker &checker,
                            const std::function<void()> &personalChanged);

} // namespace SpellMenu
