/*
 * Builds the formatting toolbar and keeps it and the active editor in step. Nine checkable buttons
 * made by makeButton carry a group number and an alignment tag; the colour and picture buttons
 * stand outside any group, and every icon is painted in code. A user click goes through
 * buttonClicked, which releases the rest of the button's group and runs the handler on
 * m_state.ActiveEditor. syncWithSelection goes the other way: it reads the selection's format into
 * the buttons with UpdatingToolbar set, so the handlers do nothing meanwhile. The font and colour
 * dialogs hold the selection as positions, put it back afterwards, and apply nothing when the
 * active editor changed while they were open.
 */
#include "app/editor/EntryToolbar.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include "app/editor/EditorFormat.h"
#include "app/editor/EditorPictures.h"
#include "app/page/AppState.h"
#include "app/page/UiFont.h"

namespace {

// Buttons that share this number are exclusive: when one goes down, setButtonDown releases the
// others with the same number.
const char kGroupProperty[] = "dayvaneGroup";

// Declared in the order of buttons(), which the constructor's glyph table follows.
enum class Glyph { Font, Bold, Italic, Underline, Strikeout, Left, Center, Right, Bullets };

// The button pictures are drawn here rather than shipped: simple shapes and
// letters that stay sharp at any device pixel ratio.
QIcon drawGlyph(Glyph glyph)
{
    // Drawn at 18 by 18 pixels, the icon size the buttons are given.
    constexpr int kSide = 18;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(32, 32, 32);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));

    // Draws text centred in box, in a serif face at the given pixel size.
    auto letter = [&](const QString &text, bool bold, bool italic, const QRectF &box, int pixels) {
        QFont font(QStringLiteral("Serif"));
        font.setStyleHint(QFont::Serif);
        font.setPixelSize(pixels);
        font.setBold(bold);
        font.setItalic(italic);
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, text);
    };
    // Four lines of text set left, centred or right.
    auto lines = [&](Qt::Alignment alignment) {
        // Long and short lines alternate. A line starts at x 2 when left aligned, at (18 − width)
        // / 2 when centred, and at 16 − width when right aligned: a 9-pixel line begins at 2, 4.5
        // or 7. The four lines sit at y 3.5, 7.2, 10.9 and 14.6.
        const int widths[4] = {14, 9, 14, 9};
        for (int i = 0; i < 4; ++i) {
            const qreal y = 3.5 + i * 3.7;
            qreal x = 2;
            if (alignment == Qt::AlignHCenter)
                x = (kSide - widths[i]) / 2.0;
            else if (alignment == Qt::AlignRight)
                x = kSide - 2 - widths[i];
            p.drawLine(QPointF(x, y), QPointF(x + widths[i], y));
        }
    };

    const QRectF box(0, 0, kSide, kSide);
    switch (glyph) {
    case Glyph::Font:
        // A large bold A beside a small a, over a red line.
        letter(QStringLiteral("A"), true, false, QRectF(0, -1, 12, 16), 15);
        letter(QStringLiteral("a"), false, false, QRectF(9, 4, 9, 13), 11);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(QPointF(2, 16.5), QPointF(16, 16.5));
        break;
    case Glyph::Bold: letter(QStringLiteral("B"), true, false, box, 15); break;
    case Glyph::Italic: letter(QStringLiteral("I"), false, true, box, 15); break;
    case Glyph::Underline:
        letter(QStringLiteral("U"), false, false, QRectF(0, -2, kSide, kSide), 14);
        p.drawLine(QPointF(4, 16), QPointF(14, 16));
        break;
    case Glyph::Strikeout:
        letter(QStringLiteral("S"), false, false, box, 15);
        p.setPen(QPen(QColor(200, 40, 40), 1.6));
        p.drawLine(QPointF(2, 9.5), QPointF(16, 9.5));
        break;
    case Glyph::Left: lines(Qt::AlignLeft); break;
    case Glyph::Center: lines(Qt::AlignHCenter); break;
    case Glyph::Right: lines(Qt::AlignRight); break;
    case Glyph::Bullets:
        // Three dots at y 4, 9 and 14, each followed by a line. The pen is off while a dot is
        // drawn, so the dot is only filled, and back on for the line.
        for (int i = 0; i < 3; ++i) {
            const qreal y = 4 + i * 5;
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(3.5, y), 1.8, 1.8);
            p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(7.5, y), QPointF(16, y));
        }
        break;
    }
    return QIcon(pixmap);
}

// The colour button: a letter over bars of colour.
QIcon drawColourGlyph()
{
    constexpr int kSide = 18;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(32, 32, 32));
    p.drawText(QRectF(0, -2, kSide, 15), Qt::AlignCenter, QStringLiteral("A"));
    const QColor bars[3] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 80, 200)};
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(2 + i * 14.0 / 3, 14, 14.0 / 3, 3), bars[i]);
    return QIcon(pixmap);
}

// The picture button: a framed landscape.
QIcon drawPictureGlyph()
{
    constexpr int kSide = 18;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(32, 32, 32), 1.4));
    p.setBrush(QColor(220, 235, 250));
    // A light frame, a green hill polygon inside it and a yellow sun.
    p.drawRect(QRectF(1.5, 3.5, 15, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 60));
    p.drawPolygon(
        QPolygonF({QPointF(2.5, 13.5), QPointF(7.5, 7.5), QPointF(11, 11), QPointF(13, 9), QPointF(15.5, 13.5)}));
    p.setBrush(QColor(230, 170, 30));
    p.drawEllipse(QPointF(12.5, 6.8), 1.6, 1.6);
    return QIcon(pixmap);
}

// True when every character of the selection has the style; the styles of
// text without a format of its own come from the document's default font.
template <typename Test>
bool wholeSelectionHas(const QTextCursor &cursor, const QFont &base, Test test)
{
    // Tests the fragments that overlap [start, end), from the block holding start to the last
    // block that begins before end. The first fragment without the style ends the walk with false.
    // resolve(base) fills what a fragment leaves unset from the document's default font. Example:
    // a selection from 5 to 12 over a bold fragment 0–8 and a plain fragment 8–15 gives false.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *document = cursor.document();
    bool seen = false;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that lie wholly before start, or begin at end or later, are outside the
            // selection.
            if (!fragment.isValid() || fragment.position() >= end || fragment.position() + fragment.length() <= start)
                continue;
            seen = true;
            if (!test(fragment.charFormat().font().resolve(base)))
                return false;
        }
    }
    if (!seen) // only paragraph ends selected: the format at the caret
        return test(cursor.charFormat().font().resolve(base));
    return true;
}

} // namespace

TEntryToolbar::TEntryToolbar(AppState &state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("SpeedBar"));
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Group numbers: 1 for font and bold, 4 for italic, 5 for underline and strike-out, 2 for the
    // alignments and 3 for bullets. Only the alignment buttons carry a tag.
    FontButton = makeButton("FontButton", tr("選擇字型"), 1, 0);
    BoldButton = makeButton("BoldButton", tr("粗體"), 1, 0, QKeySequence::Bold);
    ItalicButton = makeButton("ItalicButton", tr("斜體"), 4, 0, QKeySequence::Italic);
    UnderlineButton = makeButton("UnderlineButton", tr("底線"), 5, 0, QKeySequence::Underline);
    StrikeoutButton = makeButton("StrikeoutButton", tr("刪除線"), 5, 0);
    LeftAlign = makeButton("LeftAlign", tr("向左對齊"), 2, TagLeft);
    CenterAlign = makeButton("CenterAlign", tr("置中"), 2, TagCenter);
    RightAlign = makeButton("RightAlign", tr("向右對齊"), 2, TagRight);
    BulletsButton = makeButton("BulletsButton", tr("題標"), 3, 0);

    // In the same order as buttons(), so glyph i goes to button i.
    const Glyph glyphs[kButtonCount] = {Glyph::Font, Glyph::Bold,   Glyph::Italic, Glyph::Underline, Glyph::Strikeout,
                                        Glyph::Left, Glyph::Center, Glyph::Right,  Glyph::Bullets};
    const QList<QToolButton *> all = buttons();
    for (int i = 0; i < kButtonCount; ++i) {
        all[i]->setIcon(drawGlyph(glyphs[i]));
        layout->addWidget(all[i]);
    }
    // The colour button after the font button: a plain button, no group.
    ColorButton = new QToolButton(this);
    ColorButton->setObjectName(QStringLiteral("ColorButton"));
    ColorButton->setToolTip(tr("Text colour"));
    ColorButton->setAutoRaise(true);
    ColorButton->setFocusPolicy(Qt::NoFocus);
    ColorButton->setFixedSize(kButtonSize, kButtonSize);
    ColorButton->setIconSize(QSize(18, 18));
    ColorButton->setIcon(drawColourGlyph());
    // Inserted at layout index 1, right after the font button.
    layout->insertWidget(1, ColorButton);
    connect(ColorButton, &QToolButton::clicked, this, &TEntryToolbar::SelectColour);
    // "Insert picture…" after the bullets: a plain button, no group.
    PictureButton = new QToolButton(this);
    PictureButton->setObjectName(QStringLiteral("PictureButton"));
    PictureButton->setToolTip(
        tr("%1 (%2)").arg(tr("Insert picture…"), EditorPictures::insertKey().toString(QKeySequence::NativeText)));
    PictureButton->setAutoRaise(true);
    PictureButton->setFocusPolicy(Qt::NoFocus);
    PictureButton->setFixedSize(kButtonSize, kButtonSize);
    PictureButton->setIconSize(QSize(18, 18));
    PictureButton->setIcon(drawPictureGlyph());
    layout->addWidget(PictureButton);
    connect(PictureButton, &QToolButton::clicked, this, &TEntryToolbar::InsertPicture);
    // The toolbar is fixed at kWidthInButtons buttons wide and one button high.
    setFixedSize(kWidthInButtons * kButtonSize, kButtonSize);

    // A single dialog, made once here and reused by chooseFont.
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    FontDialog1->setCurrentFont(uiFont(13));
}

TEntryToolbar::~TEntryToolbar() = default;

QToolButton *TEntryToolbar::makeButton(const char *name, const QString &hint, int group, int tag,
                                       QKeySequence::StandardKey key)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    const QString keyText = QKeySequence(key).toString(QKeySequence::NativeText);
    // When the key gives no text, the tooltip is the hint alone; otherwise the key follows in
    // parentheses.
    button->setToolTip(keyText.isEmpty() ? hint : tr("%1 (%2)").arg(hint, keyText));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(18, 18));
    button->setProperty(kGroupProperty, group);
    button->setProperty("tag", tag);
    // Connected to clicked, not toggled: setChecked from syncWithSelection emits no clicked, so
    // only a user's click or click() reaches buttonClicked.
    connect(button, &QToolButton::clicked, this, [this, button] { buttonClicked(button); });
    return button;
}

// Only bold, italic and underline have keys here. Any other key gives null, and styleKey leaves
// that key to the editor.
QToolButton *TEntryToolbar::buttonForKey(const QKeyEvent &key) const
{
    if (key.matches(QKeySequence::Bold))
        return BoldButton;
    if (key.matches(QKeySequence::Italic))
        return ItalicButton;
    if (key.matches(QKeySequence::Underline))
        return UnderlineButton;
    return nullptr;
}

QList<QToolButton *> TEntryToolbar::buttons() const
{
    // This order is the icon order of the constructor and the order in which setButtonDown scans a
    // group.
    return {FontButton, BoldButton,  ItalicButton, UnderlineButton, StrikeoutButton,
            LeftAlign,  CenterAlign, RightAlign,   BulletsButton};
}

int TEntryToolbar::groupOf(const QToolButton *button) const
{
    // Gives 0 for null and for the colour and picture buttons, which are not in buttons().
    return button && buttons().contains(const_cast<QToolButton *>(button)) ? button->property(kGroupProperty).toInt()
                                                                           : 0;
}

void TEntryToolbar::setFormattingEnabled(bool enabled)
{
    for (QToolButton *button : buttons())
        button->setEnabled(enabled);
    // The colour and picture buttons are not in buttons(), so they are switched here separately.
    ColorButton->setEnabled(enabled);
    PictureButton->setEnabled(enabled);
}

void TEntryToolbar::setButtonDown(QToolButton *button, bool down)
{
    // Only a button going down affects its group; a button going up changes alone. Example:
    // Strikeout going down releases Underline, since both are in group 5.
    if (down) {
        const int group = groupOf(button);
        for (QToolButton *other : buttons())
            if (other != button && groupOf(other) == group)
                other->setChecked(false);
    }
    button->setChecked(down);
}

void TEntryToolbar::buttonClicked(QToolButton *button)
{
    // The click has already toggled the button; a button that went down
    // releases the rest of its group before its handler runs.
    if (button->isChecked())
        setButtonDown(button, true);
    // Any other button is one of the three alignment buttons, whose tag LeftAlignClick reads.
    if (button == FontButton)
        SelectFont();
    else if (button == BoldButton)
        BoldButtonClick();
    else if (button == ItalicButton)
        ItalicButtonClick();
    else if (button == UnderlineButton)
        UnderlineButtonClick();
    else if (button == StrikeoutButton)
        StrikeoutButtonClick();
    else if (button == BulletsButton)
        BulletsButtonClick();
    else
        LeftAlignClick(button);
}

QTextEdit *TEntryToolbar::activeEditor() const
{
    return m_state.ActiveEditor.data();
}

TEntryToolbar::SelectionState TEntryToolbar::readSelection(const QTextEdit &editor) const
{
    SelectionState state;
    const QTextCursor cursor = editor.textCursor();
    const QFont base = editor.document()->defaultFont();
    // With a selection, a style counts as on only when every selected character has it; without
    // one, the typing format decides.
    if (cursor.hasSelection()) {
        state.bold = wholeSelectionHas(cursor, base, [](const QFont &f) { return f.bold(); });
        state.italic = wholeSelectionHas(cursor, base, [](const QFont &f) { return f.italic(); });
        state.underline = wholeSelectionHas(cursor, base, [](const QFont &f) { return f.underline(); });
        state.strikeOut = wholeSelectionHas(cursor, base, [](const QFont &f) { return f.strikeOut(); });
    } else {
        // The typing format: what the next typed character would get.
        const QFont font = editor.currentCharFormat().font().resolve(base);
        state.bold = font.bold();
        state.italic = font.italic();
        state.underline = font.underline();
        state.strikeOut = font.strikeOut();
    }
    // The paragraph of the selection's start (the caret's without one).
    QTextCursor start(editor.document());
    // A separate cursor at the selection start is used because the editor's cursor answers
    // currentList and blockFormat for its own position, which is the selection's end after a
    // left-to-right selection.
    start.setPosition(cursor.selectionStart());
    state.bullets = start.currentList() != nullptr;
    state.alignment = start.blockFormat().alignment();
    return state;
}

void TEntryToolbar::syncWithSelection()
{
    QTextEdit *editor = activeEditor();
    if (!editor)
        return;
    // Set for the whole update and cleared by the scope guard on any return, so the handlers
    // return early meanwhile.
    UpdatingToolbar = true;
    const auto clear = qScopeGuard([this] { UpdatingToolbar = false; });

    const SelectionState state = readSelection(*editor);
    // In this order, so that the group of underline and strike-out leaves
    // only strike-out down when the text has both.
    setButtonDown(BoldButton, state.bold);
    setButtonDown(ItalicButton, state.italic);
    setButtonDown(UnderlineButton, state.underline);
    setButtonDown(StrikeoutButton, state.strikeOut);
    setButtonDown(BulletsButton, state.bullets);

    // Vertical bits and AlignAbsolute are masked off, so AlignRight | AlignAbsolute lights Right.
    // Anything not centred, right or justified lights Left.
    const Qt::Alignment horizontal = state.alignment & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
    if (horizontal == Qt::AlignHCenter)
        setButtonDown(CenterAlign, true);
    else if (horizontal == Qt::AlignRight)
        setButtonDown(RightAlign, true);
    else if (horizontal == Qt::AlignJustify) {
        // No button stands for justified text.
        for (QToolButton *button : {LeftAlign, CenterAlign, RightAlign})
            button->setChecked(false);
    } else
        setButtonDown(LeftAlign, true);
}

namespace {

// Puts a selection taken before a dialog back, within the text the editor
// now holds.
void restoreSelection(QTextEdit &editor, int anchor, int position)
{
    // characterCount includes the final paragraph separator, so the last caret position is one
    // less. Example: a document holding "abc" has 4 characters, and a held anchor of 10 becomes 3,
    // the end.
    const int end = editor.document()->characterCount() - 1;
    QTextCursor back(editor.document());
    back.setPosition(qBound(0, anchor, end));
    back.setPosition(qBound(0, position, end), QTextCursor::KeepAnchor);
    editor.setTextCursor(back);
}

// Applies one character property to the selection of an editor, or to its
// typing format when nothing is selected; the other properties stay.
void mergeIntoSelection(QTextEdit *editor, const QTextCharFormat &change)
{
    editor->mergeCurrentCharFormat(change);
}

} // namespace

void TEntryToolbar::BoldButtonClick()
{
    QTextEdit *editor = activeEditor();
    // The handler returns while syncWithSelection is setting the buttons, and does nothing without
    // an active editor.
    if (UpdatingToolbar || !editor)
        return;
    QTextCharFormat change;
    // The click has already toggled the button, so checked means bold. change sets only the
    // weight, so merging it leaves every other property alone.
    change.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    mergeIntoSelection(editor, change);
}

void TEntryToolbar::ItalicButtonClick()
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    QTextCharFormat change;
    // As with bold, the button's new state becomes the property; the same holds for underline and
    // strike-out below.
    change.setFontItalic(ItalicButton->isChecked());
    mergeIntoSelection(editor, change);
}

void TEntryToolbar::UnderlineButtonClick()
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    QTextCharFormat change;
    change.setFontUnderline(UnderlineButton->isChecked());
    mergeIntoSelection(editor, change);
}

void TEntryToolbar::StrikeoutButtonClick()
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    QTextCharFormat change;
    change.setFontStrikeOut(StrikeoutButton->isChecked());
    mergeIntoSelection(editor, change);
}

void TEntryToolbar::LeftAlignClick(QToolButton *sender)
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor || !sender)
        return;
    // The tag picks the alignment; TagLeft, or any other value, means left.
    switch (sender->property("tag").toInt()) {
    case TagRight: editor->setAlignment(Qt::AlignRight); break;
    case TagCenter: editor->setAlignment(Qt::AlignHCenter); break;
    default: editor->setAlignment(Qt::AlignLeft); break;
    }
}

void TEntryToolbar::BulletsButtonClick()
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    QTextCursor cursor = editor->textCursor();
    // One edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    if (BulletsButton->isChecked()) {
        // A first-level bullet list, which the RTF writer stores as a
        // rich-edit bullet paragraph (\pnlvlblt).
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        // createList puts the selected paragraphs, or the caret's paragraph, into one new list.
        cursor.createList(list);
    } else {
        // Each selected paragraph leaves its list and keeps its own indent.
        QTextDocument *document = editor->document();
        // The loop's bound of <= end also takes in a paragraph that starts exactly at the
        // selection's end, the one the caret stands in.
        const int end = cursor.selectionEnd();
        for (QTextBlock block = document->findBlock(cursor.selectionStart());
             block.isValid() && block.position() <= end; block = block.next()) {
            if (!block.textList())
                continue;
            QTextBlockFormat format = block.blockFormat();
            // Clearing ObjectIndex takes the paragraph out of its list; the block format's indent
            // stays as it was.
            format.clearProperty(QTextFormat::ObjectIndex);
            QTextCursor at(block);
            at.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
}

std::optional<QFont> TEntryToolbar::chooseFont(const QFont &font)
{
    // The dialog lists installed faces only: it starts at the first face of
    // the font's fallback list that is installed ("新細明體" rarely is).
    QFont start = font;
    // Example: a font whose families are A then B, with only B installed, opens the dialog at B.
    // When none is installed, start keeps the whole list.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : font.families()) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            start.setFamilies({family});
            break;
        }
    }
    FontDialog1->setCurrentFont(start);
    // exec runs a nested event loop, so the window keeps handling events while the dialog is open.
    // This is why callers check the active editor afterwards.
    if (FontDialog1->exec() != QDialog::Accepted)
        return std::nullopt;
    return FontDialog1->selectedFont();
}

void TEntryToolbar::SelectFont()
{
    // Whatever happens, the font button comes up again and the editor gets
    // the focus back.
    const auto finish = qScopeGuard([this] {
        FontButton->setChecked(false);
        if (QTextEdit *editor = activeEditor())
            editor->setFocus();
    });
    // The scope guard also runs on this early return, so the font button still comes up.
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    const QFont current = EditorFormat::fontOfFormat(editor->currentCharFormat(), editor->document()->defaultFont(),
                                                     editor->logicalDpiY());
    // Held as positions rather than as a cursor, so restoreSelection can fit them to whatever text
    // the editor holds after the dialog.
    const int heldAnchor = editor->textCursor().anchor();
    const int heldPosition = editor->textCursor().position();
    const std::optional<QFont> chosen = chooseFont(current);
    // The dialog may have outlived the editor it was opened for.
    if (activeEditor() != editor)
        return;
    // Put back even after Cancel, so the selection shown is the one from before the dialog.
    restoreSelection(*editor, heldAnchor, heldPosition);
    // The chosen font, turned into a character format by formatOfFont, is merged into the
    // selection or the typing format.
    if (chosen)
        editor->mergeCurrentCharFormat(EditorFormat::formatOfFont(*chosen, editor->logicalDpiY()));
}

std::optional<QColor> TEntryToolbar::chooseColour(const QColor &colour)
{
    // A new dialog is made for each call, starting at colour.
    QColorDialog dialog(colour, this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

void TEntryToolbar::InsertPicture()
{
    QTextEdit *editor = activeEditor();
    // Only editable editors that accept rich text take pictures.
    if (UpdatingToolbar || !editor || editor->isReadOnly() || !editor->acceptRichText())
        return;
    EditorPictures::chooseAndInsert(*editor);
}

void TEntryToolbar::SelectColour()
{
    QTextEdit *editor = activeEditor();
    if (UpdatingToolbar || !editor)
        return;
    // The selection is held as positions and put back after the dialog:
    // whatever the window does meanwhile (a cursor would follow a reload's
    // clearing), the colour goes to what was selected and typing goes on
    // where it was.
    const int heldAnchor = editor->textCursor().anchor();
    const int heldPosition = editor->textCursor().position();
    const QBrush current = editor->currentCharFormat().foreground();
    // Example: text with no colour of its own has no foreground brush, so the dialog starts at the
    // palette's text colour.
    const QColor start = current.style() != Qt::NoBrush ? current.color() : editor->palette().text().color();
    const std::optional<QColor> chosen = chooseColour(start);
    if (activeEditor() != editor)
        return; // the dialog outlived the editor it was opened for
    restoreSelection(*editor, heldAnchor, heldPosition);
    // Cancel or an invalid colour changes nothing, but the selection has still been put back and
    // the focus returns to the editor.
    if (chosen && chosen->isValid()) {
        QTextCharFormat change;
        change.setForeground(*chosen);
        editor->mergeCurrentCharFormat(change);
    }
    editor->setFocus();
}
