/*
 * Carries rich text between attached editors and the clipboard, and joins those editors to the
 * toolbar, the shared context menu and spell checking. A copy stores the selection as HTML, as
 * plain text and as the same RTF bytes under both RTF names. An insert tries RTF, then pictures,
 * then the editor's own paste, HTML or text. attach() tags each editor with its role in a dynamic
 * property, which eventFilter and styleKey read back to decide what the editor's keys do. The
 * dictionary is loaded on a QThread and handed to the highlighters in the thread's finished slot;
 * a settings change that arrives during a load waits for it through m_spellReload.
 */
#include "app/editor/EditorSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QThread>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include "core/Settings.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorPictures.h"
#include "app/editor/EntryToolbar.h"
#include "app/editor/SpellChecker.h"
#include "app/editor/SpellGroup.h"
#include "app/editor/SpellHighlighter.h"
#include "app/editor/SpellMenu.h"
#include "app/page/AppState.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// The clipboard names of RTF: the first is what Linux programs offer, the
// second what some others (and browsers) use.
const QString kRtfTypes[] = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};

// The dynamic property that attach() sets on an editor: its EditorRole as an int. Its presence
// also marks the editor as attached.
const char kRoleProperty[] = "dayvaneEditorRole";

} // namespace

namespace EditorClipboard {

// Each name of kRtfTypes gets the same RTF bytes, so a reader that looks for either name finds
// them. The HTML and plain text serve readers without RTF.
QMimeData *mimeDataOf(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return nullptr;
    auto *data = new QMimeData;
    const QTextDocumentFragment fragment(cursor);
    data->setHtml(fragment.toHtml());
    data->setText(fragment.toPlainText());
    // The RTF is written once from the selection and reused for every name.
    const QByteArray rtf = saveRtf(cursor);
    for (const QString &type : kRtfTypes)
        data->setData(type, rtf);
    return data;
}

void copy(const QTextEdit &editor)
{
    // Without a selection mimeDataOf gives null, and the clipboard keeps what it had; otherwise
    // the clipboard takes ownership of the new data.
    if (QMimeData *data = mimeDataOf(editor.textCursor()))
        QGuiApplication::clipboard()->setMimeData(data);
}

// The RTF names are tried in the order of kRtfTypes. A name that is present but whose bytes fail
// isRtf is passed over for the next, so data with an unreadable "text/rtf" and a good
// "application/rtf" still goes in as RTF. Pictures are tried only when no RTF went in, and only in
// an editor that accepts rich text.
bool insertRich(QTextEdit &editor, const QMimeData &data)
{
    if (editor.isReadOnly())
        return false;
    for (const QString &type : kRtfTypes) {
        if (!data.hasFormat(type))
            continue;
        const QByteArray rtf = data.data(type);
        if (!isRtf(rtf))
            continue;
        // insertRtf works on a copy of the caret and moves it past what it inserted; setting the
        // copy back leaves the editor's caret after the pasted text.
        QTextCursor cursor = editor.textCursor();
        insertRtf(cursor, rtf);
        editor.setTextCursor(cursor);
        editor.ensureCursorVisible();
        return true;
    }
    return editor.acceptRichText() && EditorPictures::insert(editor, data);
}

void insert(QTextEdit &editor, const QMimeData &data)
{
    // When insertRich returns true, RTF or pictures went in and nothing more is done.
    if (editor.isReadOnly() || insertRich(editor, data))
        return;
    // No RTF: the editor's own paste of HTML or plain text, which reads the
    // clipboard. Data that is not on the clipboard goes in as text.
    if (&data == QGuiApplication::clipboard()->mimeData()) {
        editor.paste();
    } else if (data.hasHtml() && editor.acceptRichText()) {
        // The HTML of data is parsed into a fragment with the editor's document as its resource
        // provider, and the fragment replaces the selection.
        editor.textCursor().insertFragment(QTextDocumentFragment::fromHtml(data.html(), editor.document()));
        editor.ensureCursorVisible();
    } else if (data.hasText()) {
        editor.textCursor().insertText(data.text());
        editor.ensureCursorVisible();
    }
}

void paste(QTextEdit &editor)
{
    if (editor.isReadOnly())
        return;
    // The clipboard can hold no data at all; then nothing is inserted.
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        insert(editor, *data);
}

} // namespace EditorClipboard

EditorSupport::EditorSupport(AppState &state, TEntryToolbar &toolbar, QObject *parent)
    : QObject(parent), m_state(state), m_toolbar(toolbar)
{
    // The menu is a child of the toolbar, which deletes it. The actions are children of this
    // object, so clearing the menu leaves them alive.
    DiaryMenu = new QMenu(&toolbar);
    DiaryMenu->setObjectName(QStringLiteral("DiaryMenu"));
    // The keys are shown beside the actions; the editors take the keys
    // themselves (the clipboard keys through eventFilter).
    auto action = [this](const char *name, const QString &text, QKeySequence::StandardKey key, auto step) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(key));
        // With Qt::WidgetShortcut a key counts only while a widget holding the action has the
        // focus, here only the menu, so these shortcuts do not compete with the editors' own key
        // handling.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, step);
        return a;
    };
    // The returned slot runs step on the editor the menu was last opened on. Once that editor is
    // destroyed, the QPointer is null and the action does nothing.
    auto onEditor = [this](auto step) {
        return [this, step] {
            if (QTextEdit *editor = m_menuEditor.data())
                step(*editor);
        };
    };
    DiaryMenuUndo = action("DiaryMenuUndo", tr("Undo"), QKeySequence::Undo, onEditor([](QTextEdit &e) { e.undo(); }));
    DiaryMenuRedo = action("DiaryMenuRedo", tr("Redo"), QKeySequence::Redo, onEditor([](QTextEdit &e) { e.redo(); }));
    DiaryMenuCut = action("DiaryMenuCut", tr("Cut"), QKeySequence::Cut, onEditor([](QTextEdit &e) {
                              // Cut copies first and only then removes, so the text is on the
                              // clipboard before it leaves the editor. In a read-only editor or
                              // without a selection nothing happens.
                              if (e.isReadOnly() || !e.textCursor().hasSelection())
                                  return;
                              EditorClipboard::copy(e);
                              e.textCursor().removeSelectedText();
                          }));
    // Copy and Paste run member slots, which make the same check on m_menuEditor.
    DiaryMenuCopy = action("DiaryMenuCopy", tr("複製"), QKeySequence::Copy, &EditorSupport::DiaryMenuCopyClick);
    DiaryMenuPaste = action("DiaryMenuPaste", tr("貼上"), QKeySequence::Paste, &EditorSupport::DiaryMenuPasteClick);
    DiaryMenuDelete = action("DiaryMenuDelete", tr("Delete"), QKeySequence::Delete, onEditor([](QTextEdit &e) {
                                 if (!e.isReadOnly())
                                     e.textCursor().removeSelectedText();
                             }));
    DiaryMenuSelectAll = action("DiaryMenuSelectAll", tr("Select All"), QKeySequence::SelectAll,
                                onEditor([](QTextEdit &e) { e.selectAll(); }));
}

QMenu *EditorSupport::buildContextMenu(QTextEdit *editor, const QPoint &pos)
{
    Q_UNUSED(pos);      // the place of the click: for what others add at that word
    DiaryMenu->clear(); // our actions stay (they are ours); what others added goes
    DiaryMenu->addAction(DiaryMenuUndo);
    DiaryMenu->addAction(DiaryMenuRedo);
    DiaryMenu->addSeparator();
    DiaryMenu->addAction(DiaryMenuCut);
    DiaryMenu->addAction(DiaryMenuCopy);
    DiaryMenu->addAction(DiaryMenuPaste);
    DiaryMenu->addAction(DiaryMenuDelete);
    DiaryMenu->addSeparator();
    DiaryMenu->addAction(DiaryMenuSelectAll);
    // DiaryMenuPopup comes last: it records editor as m_menuEditor and sets each action's enabled
    // state for this opening, before the menu can be shown.
    DiaryMenuPopup(editor);
    return DiaryMenu;
}

void EditorSupport::focusOutOf(QTextEdit *editor, bool forward)
{
    // The next control in the window's tab order that Tab would reach.
    QWidget *window = editor->window();
    // Walks the focus chain from editor in the asked direction. The walk ends without moving the
    // focus when it comes back to editor, runs off the chain, or passes 10000 steps.
    QWidget *w = editor;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == editor)
            return;
        // Skipped: widgets of other windows, the editor's own children (such as its viewport and
        // scroll bars), hidden or disabled widgets, widgets that Tab does not reach, and widgets
        // with a focus proxy.
        if (w->window() == window && !editor->isAncestorOf(w) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

EditorSupport::~EditorSupport()
{
    // A QThread must not be destroyed while it runs, so a dictionary load still in progress is
    // waited for first.
    if (m_spellThread) {
        m_spellThread->wait();
        delete m_spellThread;
    }
}

void EditorSupport::attach(QTextEdit *editor, EditorRole role)
{
    // Because the role property also marks an editor as attached, a second attach of the same
    // editor returns here and no signal is connected twice.
    if (!editor || editor->property(kRoleProperty).isValid())
        return;
    // Stored as an int and read back by eventFilter and styleKey.
    editor->setProperty(kRoleProperty, int(role));
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor, role](const QPoint &pos) {
        // The menu is built anew for each opening: its clear() takes away the
        // spelling and picture actions of the last one (the menu owns them).
        QMenu *menu = buildContextMenu(editor, pos);
        // Suggestions appear only in Editor editors, and only while marks are on and a checker is
        // loaded.
        if (role == EditorRole::Editor && m_spellOn && m_spell)
            SpellMenu::addActions(menu, editor, pos, *m_spell, [this] { respell(); });
        // The picture sizes, for a picture under the pointer.
        EditorPictures::addPictureActions(menu, editor, pos);
        // pos is in viewport coordinates, so it is mapped from the viewport to place the menu at
        // the click.
        menu->popup(editor->viewport()->mapToGlobal(pos));
    });
    editor->installEventFilter(this);

    if (role == EditorRole::Editor) {
        // The first attached Editor reads the settings and starts the dictionary load; later ones
        // share the result.
        if (!m_spellLoaded)
            loadSpelling();
        // The highlighter belongs to the document, which the editor keeps
        // for its life (an entry is loaded into the same document).
        auto *highlighter = new SpellHighlighter(editor->document(), m_spell.get());
        // m_spell can still be null here while the load runs; the finished slot later gives the
        // new checker to every highlighter in m_highlighters.
        highlighter->setEnabled(m_spellOn);
        // Held as QPointer, so a highlighter deleted with its document is skipped by the loops
        // over the list.
        m_highlighters << highlighter;
    }

    if (role == EditorRole::Editor || role == EditorRole::Report) {
        connect(editor, &QTextEdit::selectionChanged, &m_toolbar, &TEntryToolbar::syncWithSelection);
        connect(editor, &QTextEdit::cursorPositionChanged, &m_toolbar, &TEntryToolbar::syncWithSelection);
    }
}

bool EditorSupport::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QTextEdit *>(watched);
    if (!editor)
        return QObject::eventFilter(watched, event);
    const auto role = EditorRole(editor->property(kRoleProperty).toInt());

    switch (event->type()) {
    case QEvent::FocusIn:
        if (role == EditorRole::Editor)
            editorEntered(editor);
        break;
    // ShortcutOverride and KeyPress are handled together. Accepting the override makes Qt send the
    // key on to the editor as a KeyPress instead of firing a window shortcut, and only the
    // KeyPress acts. Ctrl+C, for example, is claimed at the override and copies at the press.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab types a tab, as in a word processor; Ctrl+Tab and
        // Ctrl+Shift+Tab take the focus on to the next or previous control.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            if (event->type() == QEvent::KeyPress) {
                // Shift+Tab may arrive as Key_Backtab, so either that key or a held Shift counts
                // as backward: Ctrl+Shift+Tab calls focusOutOf(editor, false).
                const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
                focusOutOf(editor, !back);
            }
            event->accept();
            return true;
        }
        // View editors get no style keys. For the other roles, a key that styleKey used ends here
        // at both the override and the press.
        if (role != EditorRole::View && styleKey(editor, *key, event->type() == QEvent::KeyPress))
            return true;
        // The picture key works only in an editable Editor. It is claimed at the override and
        // opens the dialog at the press.
        if (role == EditorRole::Editor && !editor->isReadOnly()
            && QKeySequence(key->keyCombination()) == EditorPictures::insertKey()) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                EditorPictures::chooseAndInsert(*editor);
            return true;
        }
        // Copy, cut and paste keys take the rich clipboard path; the override
        // keeps window shortcuts from taking the keys first.
        const bool copyKey = key->matches(QKeySequence::Copy);
        const bool cutKey = key->matches(QKeySequence::Cut);
        const bool pasteKey = key->matches(QKeySequence::Paste);
        // Keys other than copy, cut and paste go on to the editor as usual.
        if (!copyKey && !cutKey && !pasteKey)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (copyKey) {
            EditorClipboard::copy(*editor);
        } else if (cutKey) {
            // Like the menu's Cut, this does nothing in a read-only editor or without a selection.
            if (!editor->isReadOnly() && editor->textCursor().hasSelection()) {
                EditorClipboard::copy(*editor);
                editor->textCursor().removeSelectedText();
            }
        } else {
            EditorClipboard::paste(*editor);
        }
        // Returning true keeps the editor's own copy, cut and paste from also running.
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool EditorSupport::styleKey(QTextEdit *editor, QKeyEvent &key, bool press)
{
    // The key is the toolbar button's click, so the buttons stay in step and
    // nothing else (the editor's own binding of the key: Ctrl+U deletes the
    // line on some platforms) sees it.
    QToolButton *button = m_toolbar.buttonForKey(key);
    // A key without a toolbar button, or whose button is disabled, is left unused, so the editor
    // handles it.
    if (!button || !button->isEnabled())
        return false;
    // The override only claims the key, so that it arrives as a press; the click waits for the
    // press.
    if (!press) {
        key.accept();
        return true;
    }
    const EditorRole role = EditorRole(editor->property(kRoleProperty).toInt());
    // An Editor is made active first, so the click formats this editor rather than the one that
    // was active before.
    if (role == EditorRole::Editor)
        editorEntered(editor);
    // An editor of another role that is not ActiveEditor leaves the key unused, because the
    // buttons act only on ActiveEditor.
    if (m_state.ActiveEditor != editor)
        return false;
    button->click();
    return true;
}

void EditorSupport::editorEntered(QTextEdit *editor)
{
    // Nothing changes when the editor is already active, so focusing the same editor again does
    // not make the toolbar reread it.
    if (m_state.ActiveEditor != editor)
        setActiveEditor(editor);
}

void EditorSupport::setActiveEditor(QTextEdit *editor)
{
    m_state.ActiveEditor = editor;
    // The editor is assigned first, because syncWithSelection reads the selection of ActiveEditor.
    m_toolbar.syncWithSelection();
}

void EditorSupport::DiaryMenuPopup(QTextEdit *editor)
{
    m_menuEditor = editor;
    // With a null editor, every action but Paste is disabled. In a read-only editor with a
    // selection, Copy is enabled while Cut and Delete are not.
    const bool editable = editor && !editor->isReadOnly();
    const bool selection = editor && editor->textCursor().hasSelection();
    DiaryMenuUndo->setEnabled(editable && editor->document()->isUndoAvailable());
    DiaryMenuRedo->setEnabled(editable && editor->document()->isRedoAvailable());
    DiaryMenuCut->setEnabled(editable && selection);
    DiaryMenuCopy->setEnabled(selection);
    DiaryMenuPaste->setEnabled(true);
    DiaryMenuDelete->setEnabled(editable && selection);
    DiaryMenuSelectAll->setEnabled(editor && !editor->document()->isEmpty());
}

void EditorSupport::DiaryMenuCopyClick()
{
    if (QTextEdit *editor = m_menuEditor.data())
        EditorClipboard::copy(*editor);
}

void EditorSupport::DiaryMenuPasteClick()
{
    if (QTextEdit *editor = m_menuEditor.data())
        EditorClipboard::paste(*editor);
}

void EditorSupport::loadSpelling()
{
    // Set before anything else, so later attaches do not read the settings again.
    m_spellLoaded = true;
    // Without AppDir or a settings file, the default of SpellCheck applies and the language stays
    // empty.
    bool on = SettingsKeys::SpellCheck.def != 0;
    QString language;
    // A diary without a settings file yet has the defaults; none is made here.
    if (!m_state.AppDir.isEmpty() && QFile::exists(SettingsFile::path(m_state.AppDir))) {
        SettingsFile settings(m_state.AppDir);
        on = settings.read(SettingsKeys::SpellCheck) != 0;
        language = settings.readText(SettingsKeys::SpellLanguage);
    }
    m_spellSetting = on;
    // Turning spelling off keeps the loaded checker, so turning it on again with the same language
    // needs no new load.
    if (!on) {
        // The marks go at once; a dictionary is loaded when turned on again.
        applySpelling();
        return;
    }
    // During a load the change is only noted; the finished slot calls this method again, which
    // then reads the newest settings.
    if (m_spellThread) {
        m_spellReload = true;
        return;
    }
    // m_spellChoice is the language that was asked for, not the one the checker fell back to. The
    // same request with a checker already at hand needs no new load.
    if (m_spell && language == m_spellChoice) {
        applySpelling();
        return;
    }
    // Example: a change to language B while A is loading is only noted above; when A is done, this
    // method runs again, reads B and reaches this line.
    startSpellLoad(language);
}

void EditorSupport::startSpellLoad(const QString &language)
{
    // The thread writes the checker into this shared slot, and the finished slot takes it out.
    // finished comes after the thread's work has ended, so the two never touch the slot at once.
    auto loaded = std::make_shared<std::unique_ptr<SpellChecker>>();
    m_spellThread = QThread::create([loaded, language] {
        auto checker = std::make_unique<SpellChecker>();
        // An empty or uninstalled language falls back to the checker's default.
        const bool installed = !language.isEmpty() && checker->dictionaries().contains(language);
        checker->setLanguage(installed ? language : checker->defaultLanguage());
        *loaded = std::move(checker);
    });
    // The slot has this object as its context, so it runs on this object's thread after the load.
    connect(m_spellThread, &QThread::finished, this, [this, loaded, language] {
        // deleteLater is used rather than deleting the thread object inside a slot of its own
        // signal.
        m_spellThread->deleteLater();
        m_spellThread = nullptr;
        // The highlighters take the new checker before the old one goes.
        const std::unique_ptr<SpellChecker> old = std::move(m_spell);
        m_spell = std::move(*loaded);
        m_spellChoice = language;
        for (const QPointer<SpellHighlighter> &highlighter : std::as_const(m_highlighters))
            if (highlighter)
                highlighter->setChecker(m_spell.get());
        // A change noted during the load is read now. When that change starts another load,
        // applying waits for that load's slot.
        if (m_spellReload) {
            m_spellReload = false;
            loadSpelling();
            if (m_spellThread)
                return;
        }
        applySpelling();
    });
    // Low priority keeps the load from competing with the interface thread.
    m_spellThread->start(QThread::LowPriority);
}

void EditorSupport::applySpelling()
{
    // Marks need all three: the setting on, a checker, and that checker active.
    m_spellOn = m_spellSetting && m_spell && m_spell->isActive();
    for (const QPointer<SpellHighlighter> &highlighter : std::as_const(m_highlighters))
        if (highlighter)
            highlighter->setEnabled(m_spellOn);
}

void EditorSupport::respell()
{
    for (const QPointer<SpellHighlighter> &highlighter : std::as_const(m_highlighters))
        if (highlighter)
            highlighter->respell();
}

SetupGroup *EditorSupport::createSpellGroup()
{
    // Before a checker is loaded, the list of dictionaries comes from a temporary SpellChecker.
    // The second callback rereads the settings after the group has stored a change.
    return new SpellGroup(
        m_state, [this] { return m_spell ? m_spell->dictionaries() : SpellChecker().dictionaries(); },
        [this] { loadSpelling(); });
}

void EditorSupport::DefFontClick()
{
    QTextCharFormat &attributes = m_state.DefaultAttributes;
    // The current default font is built from DefaultAttributes, with the application font as the
    // base.
    const QFont current = EditorFormat::fontOfFormat(attributes, QApplication::font());
    const std::optional<QFont> chosen = m_toolbar.chooseFont(current);
    if (!chosen)
        return;
    QTextCharFormat result = EditorFormat::formatOfFont(*chosen);
    // Only the colour is carried over from the old attributes. Example: blue 12-point attributes
    // and a chosen 14-point bold face give that 14-point bold face, still blue.
    if (attributes.hasProperty(QTextFormat::ForegroundBrush))
        result.setForeground(attributes.foreground());
    attributes = result;
}
