#pragma once
// SpeedBar, the formatting toolbar of the main window. It acts on whichever rich
// edit is current (AppState::ActiveEditor), never on the widget that happened
// to raise an event, and shows that editor's format at the caret or selection.
//
// Nine 25 x 25 buttons, left to right: FontButton, BoldButton, ItalicButton,
// UnderlineButton, StrikeoutButton, LeftAlign, CenterAlign, RightAlign,
// BulletsButton. Buttons that share a group number behave as one group of
// which at most one is down, and all of them may be up:
//   group 1: FontButton, BoldButton     group 4: ItalicButton (single toggle)
//   group 5: UnderlineButton, StrikeoutButton
//   group 2: LeftAlign, CenterAlign, RightAlign
//   group 3: BulletsButton (single toggle)
// Pressing a button releases the others of its group; pressing a down button
// releases it. Setting a button from code (syncWithSelection) follows the
// same rule and runs no handler.
//
// Beside the font button, ColorButton sets the colour of the selection
// through a colour dialog; it belongs to no group and is never down. After
// the bullets, PictureButton ("Insert picture…") puts a picture at the caret.
//
// The buttons take no focus, so a click leaves the editor's selection alone.
// Bold, italic and underline also have the platform's standard keys
// (QKeySequence::Bold, Italic, Underline), which every rich edit of the window
// hands to their buttons (EditorSupport); the buttons' hints name the keys.

#include <optional>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QKeySequence>

class QFontDialog;
class QKeyEvent;
class QTextEdit;
class QToolButton;
struct AppState;

class TEntryToolbar : public QFrame {
    Q_OBJECT
public:
    // state must outlive the toolbar; its ActiveEditor may be null or change
    // at any time.
    explicit TEntryToolbar(AppState &state, QWidget *parent = nullptr);
    ~TEntryToolbar() override;

    static constexpr int kButtonSize = 25;
    static constexpr int kButtonCount = 9;
    // The toolbar's width in buttons: the nine, ColorButton and PictureButton.
    static constexpr int kWidthInButtons = kButtonCount + 2;

    // The paragraph alignment each alignment button sets, in the numbering of
    // its tag: 0 left, 1 right, 2 centre.
    enum AlignmentTag { TagLeft = 0, TagRight = 1, TagCenter = 2 };

    QToolButton *FontButton = nullptr;
    QToolButton *BoldButton = nullptr;
    QToolButton *ItalicButton = nullptr;
    QToolButton *UnderlineButton = nullptr;
    QToolButton *StrikeoutButton = nullptr;
    QToolButton *LeftAlign = nullptr;
    QToolButton *CenterAlign = nullptr;
    QToolButton *RightAlign = nullptr;
    QToolButton *BulletsButton = nullptr;
    QToolButton *ColorButton = nullptr;
    QToolButton *PictureButton = nullptr;

    // The font dialog shared by the font button and the setup page's default
    // font button. Created with the toolbar; non-modal use is not supported.
    QFontDialog *FontDialog1 = nullptr;

    // Set while syncWithSelection moves the buttons, so that moving them
    // writes nothing back into the selection. Every handler does nothing
    // while it is set.
    bool UpdatingToolbar = false;

    // The button a key stands for: BoldButton, ItalicButton or
    // UnderlineButton for their standard keys, nullptr for any other key.
    QToolButton *buttonForKey(const QKeyEvent &key) const;

    // The nine buttons in their left-to-right order.
    QList<QToolButton *> buttons() const;
    // Group number and tag of a button, as listed above (group 0 for a widget
    // that is not one of the nine).
    int groupOf(const QToolButton *button) const;

    // Enables or disables the nine buttons, ColorButton and PictureButton together (the
    // Find page shows no editor the toolbar could act on).
    void setFormattingEnabled(bool enabled);

    // Sets a button down or up from code, releasing the rest of its group when
    // it goes down; runs no handler.
    void setButtonDown(QToolButton *button, bool down);

    // Runs the font dialog on a font: the dialog starts at font, and the
    // result is the chosen font, or nothing when the user cancels.
    // FontDialog1 starts at 13-pixel "新細明體" with the CJK fallbacks.
    std::optional<QFont> chooseFont(const QFont &font);
    // Runs a colour dialog starting at colour; the chosen colour, or nothing
    // when the user cancels.
    std::optional<QColor> chooseColour(const QColor &colour);

public slots:
    // Makes the buttons show the format of ActiveEditor: the four style
    // buttons down exactly when the selection (or, without one, the typing
    // format) has the style, taken in the order bold, italic, underline,
    // strike-out, so that the group rule leaves only strike-out down for
    // underlined struck-out text; BulletsButton down when the caret's
    // paragraph is in a list; the alignment button of the paragraph's
    // alignment down (none for justified text). Does nothing without an
    // ActiveEditor. UpdatingToolbar is set meanwhile and cleared on every
    // exit, errors included.
    void syncWithSelection();

    // Style buttons: add the button's style to the selection of ActiveEditor
    // (or to its typing format when nothing is selected) when the button is
    // down, remove it when it is up. Only that style changes.
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void StrikeoutButtonClick();
    // Sets the alignment of the selected paragraphs of ActiveEditor to the
    // sender's tag, also when the click released the button. sender is one of
    // the three alignment buttons.
    void LeftAlignClick(QToolButton *sender);
    // Bullet list on (button down) or off (button up) for the selected
    // paragraphs of ActiveEditor.
    void BulletsButtonClick();
    // Font dialog on the selection's font; a confirmed choice becomes the
    // selection's font (colour untouched), Cancel changes nothing. Afterwards
    // FontButton is up, the selection is where it was and ActiveEditor has
    // the focus, in every case.
    void SelectFont();
    // Colour dialog on the colour of the selection (the window's text colour
    // where it has none); a confirmed colour becomes the selection's (or the
    // typing format's) text colour, Cancel changes nothing. The selection
    // stays and ActiveEditor gets the focus back, in every case.
    void SelectColour();
    // "Insert picture…" (PictureButton, Ctrl+Shift+I in an editor): a file
    // dialog, and the chosen picture at the caret of ActiveEditor
    // (EditorPictures.h). Nothing in a read-only editor.
    void InsertPicture();

protected:
    // What the buttons show; read from an editor by readSelection().
    struct SelectionState {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        bool bullets = false;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    virtual SelectionState readSelection(const QTextEdit &editor) const;

private:
    QToolButton *makeButton(const char *name, const QString &hint, int group, int tag,
                            QKeySequence::StandardKey key = QKeySequence::UnknownKey);
    void buttonClicked(QToolButton *button);
    QTextEdit *activeEditor() const;

    AppState &m_state;
};
