#pragma once
// The organizer page "組織" (PagePasswords): the password grid StringGrid1 on
// the left, the to-do list Memo4 on the right; and the notes page "備忘錄"
// (PageNotes) with Memo3. All three live in STORE.DAT (OrganizerStore.h).
//
// The grid is read from the file once, on the first entry into the organizer
// page; from then on it is the live copy, and every cell value the grid hands
// over (an edit that ends) is written to the file at once. The two texts are
// loaded on every entry into their page and written when it is left, only
// when they were changed since.
//
// The password column is shown masked ("••••••", whatever the length); a cell
// shows its text while it is being edited, and the check box "顯示密碼" under
// the grid shows the whole column until it is cleared or the page is left.
// The file holds the cells as they are.

#include <memory>

#include <QHash>
#include <QPointer>
#include <QTableWidget>

#include "app/page/Page.h"

class QCheckBox;
class QLabel;
class QTextEdit;
class PasswordCellDelegate;

// The state both pages share and the loading and saving of the two texts.
class StoreTexts {
public:
    explicit StoreTexts(PageHost &host) : m_host(host) { }

    // Fills edit from the "Store" record ident: cleared and left-aligned
    // first (which counts as a change), then loaded with the caret at the end
    // and StoreModified cleared, when the record exists. The edit is
    // read-only until the load is through; a load that fails leaves it so,
    // with StoreModified cleared.
    void LoadStore(const QString &ident, QTextEdit *edit);
    // Writes edit as the "Store" and "Size" records of ident, or deletes both
    // when the edit is empty; only when StoreModified is set, unless force,
    // and never from a read-only edit (its text was not loaded). A save that
    // fails leaves StoreModified set, so the next leave retries.
    void SaveStore(const QString &ident, QTextEdit *edit, bool force);
    // A change of edit's text counts when the document's undo history
    // records one (QTextDocument::isModified), as for the entry editor: an
    // input method that ends an empty composition changes nothing.
    void noteChange(const QTextEdit *edit);
    // STORE.DAT may have changed on disk: an unchanged edit is loaded again,
    // a changed one saved (both texts kept when ident changed there too).
    void reloadIfChanged(const QString &ident, QTextEdit *edit);

    // Set by any change in Memo3 or Memo4; one flag serves both pages, since
    // only one of them shows at a time.
    bool StoreModified = false;

private:
    PageHost &m_host;
    // The hash of each text as last loaded or saved: a save that finds
    // another text on disk keeps both (nothing replaces a text not seen).
    QHash<QString, QByteArray> m_seen;
};

// The string grid: a title row and 20 data rows of three columns.
class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);
    // The text of cell (column 0..2, row 1..20).
    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString &text);
    // Hands the value of an open cell editor over, as ending the edit would.
    void commitOpenEditor();
    // A cell is being edited.
    bool editing() const { return state() == EditingState; }
};

class TOrganizerPage : public Page {
    Q_OBJECT
public:
    explicit TOrganizerPage(PageHost &host, QWidget *parent = nullptr);
    ~TOrganizerPage() override;

    // The state shared with the notes page, owned here.
    StoreTexts &texts() { return *m_texts; }

    // ActiveEditor := Memo4; the grid (once); the to-do list; focus to Memo4.
    void enterPage() override;
    // An open cell edit is handed over; a grid with a cell that could not be
    // written is saved whole; the to-do list is saved when changed.
    void saveOpenStore() override;
    // The to-do list alone: a cell being edited stays open.
    void saveOpenText() override;
    // The password column is masked again.
    void leavePage() override;
    // The grid (unless a cell is being edited) and the to-do list, again.
    void reloadFromDisk() override;

    // The change handler of the to-do list.
    void Memo4Change();

    void LoadPasswordGrid();
    // Writes every cell of the grid as one atomic change.
    void SavePasswordGrid();
    // The grid hands over an edited cell: its text goes to the file at once.
    // When that fails the cell stays in the grid only; the next cell handed
    // over, or leaving the page, then saves the whole grid.
    void StringGrid1SetEditText(int column, int row, const QString &value);

    // Shows or masks the password column.
    void setPasswordsShown(bool shown);
    // The text cell (column, row) shows: masked in the password column.
    QString shownText(int column, int row) const;

    bool GridLoaded = false;

    QWidget *LeftPanel = nullptr; // 353 pixels wide
    TStringGrid *StringGrid1 = nullptr;
    QLabel *GridCaption = nullptr;      // "密碼"
    QCheckBox *ShowPasswords = nullptr; // "顯示密碼"
    QTextEdit *Memo4 = nullptr;
    QLabel *ToDoCaption = nullptr; // "檢視清單"

    static constexpr int kLeftPanelWidth = 353;
    static constexpr int kRowHeight = 16;
    static constexpr int kColumnWidths[3] = {175, 76, 76};

private:
    std::unique_ptr<StoreTexts> m_texts;
    PasswordCellDelegate *m_delegate = nullptr;
    bool m_gridUnsaved = false; // a cell edit could not be written
};

class TNotesPage : public Page {
    Q_OBJECT
public:
    TNotesPage(PageHost &host, StoreTexts &texts, QWidget *parent = nullptr);

    // ActiveEditor := Memo3; the notes; focus to Memo3.
    void enterPage() override;
    // The notes are saved when changed.
    void saveOpenStore() override;
    void reloadFromDisk() override;
    // The change handler of the notes.
    void Memo3Change();

    QTextEdit *Memo3 = nullptr;

private:
    StoreTexts &m_texts;
};

// The two pages; the notes page shares the organizer page's StoreTexts.
struct OrganizerPages {
    TOrganizerPage *passwords;
    TNotesPage *notes;
};
OrganizerPages createOrganizerPages(PageHost &host);
