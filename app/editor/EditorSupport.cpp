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

#include "app/core/Settings.h"
#include "app/editor/EditorFormat.h"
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

const char kRoleProperty[] = "dayvaneEditorRole";

} // namespace

namespace EditorClipboard {

QMimeData *mimeDataOf(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return nullptr;
    auto *data = new QMimeData;
    const QTextDocumentFragment fragment(cursor);
    data->setHtml(fragment.toHtml());
    data->setText(fragment.toPlainText());
    const QByteArray rtf = saveRtf(cursor);
    for (const QString &type : kRtfTypes)
        data->setData(type, rtf);
    return data;
}

void copy(const QTextEdit &editor)
{
    if (QMimeData *data = mimeDataOf(editor.textCursor()))
        QGuiApplication::clipboard()->setMimeData(data);
}

void insert(QTextEdit &editor, const QMimeData &data)
{
    if (editor.isReadOnly())
        return;
    for (const QString &type : kRtfTypes) {
        if (!data.hasFormat(type))
            continue;
        const QByteArray rtf = data.data(type);
        if (!isRtf(rtf))
            continue;
        QTextCursor cursor = editor.textCursor();
        insertRtf(cursor, rtf);
        editor.setTextCursor(cursor);
        editor.ensureCursorVisible();
        return;
    }
    // No RTF: the editor's own paste of HTML or plain text, which reads the
    // clipboard. Data that is not on the clipboard goes in as text.
    if (&data == QGuiApplication::clipboard()->mimeData()) {
        editor.paste();
    } else if (data.hasHtml() && editor.acceptRichText()) {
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
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        insert(editor, *data);
}

} // namespace EditorClipboard

EditorSupport::EditorSupport(AppState &state, TEntryToolbar &toolbar, QObject *parent)
    : QObject(parent), m_state(state), m_toolbar(toolbar)
{
    DiaryMenu = new QMenu(&toolbar);
    DiaryMenu->setObjectName(QStringLiteral("DiaryMenu"));
    DiaryMenuCopy = DiaryMenu->addAction(tr("複製"));
    DiaryMenuCopy->setObjectName(QStringLiteral("DiaryMenuCopy"));
    DiaryMenuPaste = DiaryMenu->addAction(tr("貼上"));
    DiaryMenuPaste->setObjectName(QStringLiteral("DiaryMenuPaste"));
    connect(DiaryMenuCopy, &QAction::triggered, this, &EditorSupport::DiaryMenuCopyClick);
    connect(DiaryMenuPaste, &QAction::triggered, this, &EditorSupport::DiaryMenuPasteClick);
}

EditorSupport::~EditorSupport()
{
    if (m_spellThread) {
        m_spellThread->wait();
        delete m_spellThread;
    }
}

void EditorSupport::attach(QTextEdit *editor, EditorRole role)
{
    if (!editor || editor->property(kRoleProperty).isValid())
        return;
    editor->setProperty(kRoleProperty, int(role));
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor, role](const QPoint &pos) {
        DiaryMenuPopup(editor);
        // The spelling actions of the last opening go; this word's come on top.
        for (const QPointer<QAction> &action : std::as_const(m_spellActions))
            delete action.data();
        m_spellActions.clear();
        if (role == EditorRole::Editor && m_spellOn && m_spell) {
            for (QAction *action : SpellMenu::addActions(DiaryMenu, editor, pos, *m_spell, [this] { respell(); }))
                m_spellActions << action;
        }
        DiaryMenu->popup(editor->viewport()->mapToGlobal(pos));
    });
    editor->installEventFilter(this);

    if (role == EditorRole::Editor) {
        if (!m_spellLoaded)
            loadSpelling();
        // The highlighter belongs to the document, which the editor keeps
        // for its life (an entry is loaded into the same document).
        auto *highlighter = new SpellHighlighter(editor->document(), m_spell.get());
        highlighter->setEnabled(m_spellOn);
        m_highlighters << highlighter;
    }

    if (role == EditorRole::Editor || role == EditorRole::Report) {
        connect(editor, &QTextEdit::selectionChanged, &m_toolbar, &TEntryToolbar::Memo1SelectionChange);
        connect(editor, &QTextEdit::cursorPositionChanged, &m_toolbar, &TEntryToolbar::Memo1SelectionChange);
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
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (role != EditorRole::View && styleKey(editor, *key, event->type() == QEvent::KeyPress))
            return true;
        // Copy, cut and paste keys take the rich clipboard path; the override
        // keeps window shortcuts from taking the keys first.
        const bool copyKey = key->matches(QKeySequence::Copy);
        const bool cutKey = key->matches(QKeySequence::Cut);
        const bool pasteKey = key->matches(QKeySequence::Paste);
        if (!copyKey && !cutKey && !pasteKey)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (copyKey) {
            EditorClipboard::copy(*editor);
        } else if (cutKey) {
            if (!editor->isReadOnly() && editor->textCursor().hasSelection()) {
                EditorClipboard::copy(*editor);
                editor->textCursor().removeSelectedText();
            }
        } else {
            EditorClipboard::paste(*editor);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool EditorSupport::styleKey(QTextEdit *editor, QKeyEvent &key, bool press)
{
    // The key is the toolbar button's click, so the buttons stay in step and
    // nothing else (the editor's own binding of the key: Ctrl+U deletes the
    // line on some platforms) sees it.
    QToolButton *button = m_toolbar.buttonForKey(key);
    if (!button || !button->isEnabled())
        return false;
    if (!press) {
        key.accept();
        return true;
    }
    const EditorRole role = EditorRole(editor->property(kRoleProperty).toInt());
    if (role == EditorRole::Editor)
        editorEntered(editor);
    if (m_state.ActiveEditor != editor)
        return false;
    button->click();
    return true;
}

void EditorSupport::editorEntered(QTextEdit *editor)
{
    if (m_state.ActiveEditor != editor)
        setActiveEditor(editor);
}

void EditorSupport::setActiveEditor(QTextEdit *editor)
{
    m_state.ActiveEditor = editor;
    m_toolbar.Memo1SelectionChange();
}

void EditorSupport::DiaryMenuPopup(QTextEdit *editor)
{
    m_menuEditor = editor;
    DiaryMenuCopy->setEnabled(editor && editor->textCursor().hasSelection());
    DiaryMenuPaste->setEnabled(true);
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
    m_spellLoaded = true;
    bool on = SettingsKeys::SpellCheck.def != 0;
    QString language;
    // A diary without a settings file yet has the defaults; none is made here.
    if (!m_state.AppDir.isEmpty() && QFile::exists(SettingsFile::path(m_state.AppDir))) {
        SettingsFile settings(m_state.AppDir);
        on = settings.read(SettingsKeys::SpellCheck) != 0;
        language = settings.readText(SettingsKeys::SpellLanguage);
    }
    m_spellSetting = on;
    if (!on) {
        // The marks go at once; a dictionary is loaded when turned on again.
        applySpelling();
        return;
    }
    if (m_spellThread) {
        m_spellReload = true;
        return;
    }
    if (m_spell && language == m_spellChoice) {
        applySpelling();
        return;
    }
    startSpellLoad(language);
}

void EditorSupport::startSpellLoad(const QString &language)
{
    auto loaded = std::make_shared<std::unique_ptr<SpellChecker>>();
    m_spellThread = QThread::create([loaded, language] {
        auto checker = std::make_unique<SpellChecker>();
        const bool installed = !language.isEmpty() && checker->dictionaries().contains(language);
        checker->setLanguage(installed ? language : checker->defaultLanguage());
        *loaded = std::move(checker);
    });
    connect(m_spellThread, &QThread::finished, this, [this, loaded, language] {
        m_spellThread->deleteLater();
        m_spellThread = nullptr;
        // The highlighters take the new checker before the old one goes.
        const std::unique_ptr<SpellChecker> old = std::move(m_spell);
        m_spell = std::move(*loaded);
        m_spellChoice = language;
        for (const QPointer<SpellHighlighter> &highlighter : std::as_const(m_highlighters))
            if (highlighter)
                highlighter->setChecker(m_spell.get());
        if (m_spellReload) {
            m_spellReload = false;
            loadSpelling();
            if (m_spellThread)
                return;
        }
        applySpelling();
    });
    m_spellThread->start(QThread::LowPriority);
}

void EditorSupport::applySpelling()
{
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
    return new SpellGroup(
        m_state,
        [this] { return m_spell ? m_spell->dictionaries() : SpellChecker().dictionaries(); },
        [this] { loadSpelling(); });
}

void EditorSupport::DefFontClick()
{
    QTextCharFormat &attributes = m_state.DefaultAttributes;
    const QFont current = EditorFormat::fontOfFormat(attributes, QApplication::font());
    const std::optional<QFont> chosen = m_toolbar.chooseFont(current);
    if (!chosen)
        return;
    QTextCharFormat result = EditorFormat::formatOfFont(*chosen);
    if (attributes.hasProperty(QTextFormat::ForegroundBrush))
        result.setForeground(attributes.foreground());
    attributes = result;
}
