#pragma once
// What every rich edit of the main window shares: the link to the formatting
// toolbar, the copy-and-paste menu DiaryMenu, rich text on the clipboard, and
// the dialog of the default editor font.
//
// The main window owns one EditorSupport beside its toolbar. Pages attach
// their editors through PageHost::attachEditor() (the main window forwards
// here), so a page never needs the toolbar itself.
//
// Clipboard: a copy puts the selection on the clipboard as RTF ("text/rtf"
// and "application/rtf", written by the RTF writer), as HTML and as plain
// text; a paste takes RTF when the clipboard has it and otherwise what the
// editor itself accepts (HTML, plain text). The keyboard's copy, cut and
// paste keys of an attached editor take the same way as the menu.

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

#include "app/page/PageHost.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMimeData;
class QPoint;
class QTextCursor;
class QTextEdit;
class QThread;
class SetupGroup;
class SpellChecker;
class SpellHighlighter;
class TEntryToolbar;
struct AppState;

namespace EditorClipboard {

// The selection of cursor as clipboard data: RTF, HTML and plain text. The
// caller owns the result. nullptr when nothing is selected.
QMimeData *mimeDataOf(const QTextCursor &cursor);
// Copies the editor's selection to the clipboard; nothing without one.
void copy(const QTextEdit &editor);
// Pastes the clipboard at the editor's caret, replacing its selection.
// Nothing happens in a read-only editor.
void paste(QTextEdit &editor);
// Inserts clipboard-style data at the editor's caret: RTF when data has it,
// else pictures (EditorPictures.h), else HTML or plain text as the editor
// accepts them.
void insert(QTextEdit &editor, const QMimeData &data);
// Only the first two: RTF or pictures. False, with nothing inserted, when
// data holds neither (or the editor is read-only).
bool insertRich(QTextEdit &editor, const QMimeData &data);

} // namespace EditorClipboard

class EditorSupport : public QObject {
    Q_OBJECT
public:
    // state and toolbar must outlive this object.
    EditorSupport(AppState &state, TEntryToolbar &toolbar, QObject *parent = nullptr);
    ~EditorSupport() override;

    // Joins a rich edit to the window, as its role asks (PageHost.h):
    // every role gets DiaryMenu as its context menu, the clipboard keys and
    // a vertical scroll bar that is always shown; Editor editors get spell
    // checking (marks, and the suggestions on top of the menu); Editor and Report editors
    // run syncWithSelection on every change of selection or caret; an
    // Editor becomes ActiveEditor when it receives the focus (Memo1Enter,
    // Memo3Enter, Memo4Enter). Attaching an editor twice changes nothing.
    void attach(QTextEdit *editor, EditorRole role);

    // The editor receives the focus: it becomes ActiveEditor when it is not
    // already, and the toolbar shows its format.
    void editorEntered(QTextEdit *editor);
    // ActiveEditor := editor (page switching); the toolbar shows its format.
    void setActiveEditor(QTextEdit *editor);

    // DiaryMenu, shared by the attached editors: Undo, Redo, Cut, "複製"
    // (copy), "貼上" (paste), Delete and Select All, each with its standard
    // key. The actions belong to this object; the menu is filled anew each
    // time it opens (buildContextMenu).
    QMenu *DiaryMenu = nullptr;
    QAction *DiaryMenuUndo = nullptr;
    QAction *DiaryMenuRedo = nullptr;
    QAction *DiaryMenuCut = nullptr;
    QAction *DiaryMenuCopy = nullptr;
    QAction *DiaryMenuPaste = nullptr;
    QAction *DiaryMenuDelete = nullptr;
    QAction *DiaryMenuSelectAll = nullptr;

    // The context menu of editor for a click at pos (viewport coordinates),
    // ready to be shown: DiaryMenu emptied and filled with the actions
    // above, each enabled as DiaryMenuPopup says. Code that offers more at
    // that place (a word's suggestions) adds its actions to the returned
    // menu, made children of it, before it shows; they go at the next build.
    QMenu *buildContextMenu(QTextEdit *editor, const QPoint &pos);

    // The menu is about to open on editor: each action is enabled when it
    // can act there (undo and redo when the editor has such a step, cut and
    // delete with a selection in an editable editor, copy with a selection,
    // paste in an editable editor, select all with text).
    void DiaryMenuPopup(QTextEdit *editor);
    // Copies the selection of the editor the menu was opened on.
    void DiaryMenuCopyClick();
    // Pastes the clipboard into the editor the menu was opened on.
    void DiaryMenuPasteClick();
    // Moves the focus from editor to the next (forward) or previous control
    // that takes the focus by Tab: Ctrl+Tab and Ctrl+Shift+Tab in an editor,
    // where Tab itself types a tab.
    static void focusOutOf(QTextEdit *editor, bool forward);

    // The setup page's "預設字型" button: the font dialog on DefaultAttributes;
    // a confirmed choice replaces its face, size and styles (the colour stays),
    // Cancel changes nothing. Nothing is written to the settings file here.
    void DefFontClick();

    // Spell checking of the Editor editors (SpellChecker.h). The settings
    // ("Spell"/"Check", "Spell"/"Language") are read at the first attached
    // Editor and again by loadSpelling(), which the setup page's group calls
    // after it stored a change; every editor is marked again then.
    //
    // A dictionary takes a quarter of a second and more to load, so it is
    // loaded on a thread of its own: the window starts and the user types
    // meanwhile, and the marks come when it is ready (spellingOn()).
    void loadSpelling();
    // The setup page's spelling group, for the main window to place.
    SetupGroup *createSpellGroup();
    // The checker shared by the editors; null until the first is loaded.
    SpellChecker *spellChecker() const { return m_spell.get(); }
    // Marks are on: the setting says so and a dictionary is in use.
    bool spellingOn() const { return m_spellOn; }
    // Marks every Editor again (after the personal list changed).
    void respell();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A bold, italic or underline key in an attached editor: on the
    // shortcut override it is claimed, on the press it clicks the toolbar's
    // button for editor. Returns true when the key was used.
    bool styleKey(QTextEdit *editor, QKeyEvent &key, bool press);

    AppState &m_state;
    TEntryToolbar &m_toolbar;
    QPointer<QTextEdit> m_menuEditor; // the editor the menu was last opened on
    // The checker's dictionary loaded on m_spellThread, then given to the
    // highlighters; a change asked meanwhile is loaded after it.
    void startSpellLoad(const QString &language);
    void applySpelling();

    std::unique_ptr<SpellChecker> m_spell;
    QThread *m_spellThread = nullptr;
    bool m_spellLoaded = false;  // the settings were read
    bool m_spellReload = false;  // read again when the running load ends
    bool m_spellSetting = false; // "Spell"/"Check"
    QString m_spellChoice;       // "Spell"/"Language" of m_spell
    bool m_spellOn = false;
    QList<QPointer<SpellHighlighter>> m_highlighters;
};
