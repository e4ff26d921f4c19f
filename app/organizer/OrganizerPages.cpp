/*
 * Builds two organizer pages. One holds a password grid and the to-do rich edit; the other holds
 * the notes edit. Both share the first page's StoreTexts. StoreTexts loads and saves texts by
 * ident through OrganizerStore, keeping a content hash per ident in m_seen. From that hash a save
 * or reload can tell the stored text changed on disk, and then joins the texts or reloads. Grid
 * cells are written one at a time as the delegate reports edits, with a fallback to writing the
 * whole grid. An edit stays read-only until its text is loaded; save and reload treat read-only as
 * "never loaded".
 */
#include "app/organizer/OrganizerPages.h"

#include <functional>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QVBoxLayout>

#include <QDateTime>
#include <QFileInfo>

#include "core/organizer/OrganizerStore.h"
#include "recordstore/ItemStamp.h"
#include "sync/DiaryMerge.h"
#include "app/page/PlainMessage.h"
#include "platform/rtf/RtfCodec.h"

using namespace OrganizerStoreFile;

namespace {

// The notes and the to-do list are written with Big5 as the declared code
// page, as the diary entries are: every character is stored as \uN, and
// readers that know only the code page see Big5 text.
constexpr int kTextCodePage = 950;

// The third grid column, the one masked by the delegate.
constexpr int kPasswordColumn = 2;
constexpr int kCaptionHeight = 20;

QLabel *captionBar(const QString &text, QWidget *parent)
{
    auto *bar = new QLabel(text, parent);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setFixedHeight(kCaptionHeight);
    return bar;
}

} // namespace

// Masks the password column unless shown, and hands every edited value that
// differs from the cell's text to the page.
class PasswordCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool shown = false;
    std::function<void(int column, int row)> onHandedOver;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The text before the edit is compared with the text after, so an edit that changes
        // nothing writes nothing.
        const QString before = index.data(Qt::EditRole).toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        // The row is passed 1-based, matching cellText and setCellText.
        if (onHandedOver && index.data(Qt::EditRole).toString() != before)
            onHandedOver(index.column(), index.row() + 1);
    }

    // What the cell shows.
    QString shownText(const QModelIndex &index) const
    {
        // Runs the same initStyleOption as painting, so the result is masked whenever the cell
        // shows a mask.
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A fixed mask, so the length does not show either; an empty cell
        // stays empty, so the user sees which rows hold a password.
        if (index.column() == kPasswordColumn && !shown && !option->text.isEmpty())
            option->text = QString(6, QChar(0x2022));
    }
};

// ------------------------------------------------------------------ texts

void StoreTexts::LoadStore(const QString &ident, QTextEdit *edit)
{
    // Read-only until the text is in: an edit whose load fails holds nothing
    // that may be saved over the stored text.
    edit->setReadOnly(true);
    // The edit is cleared before loading, so a failed load leaves it empty as well as read-only.
    edit->clear();
    edit->setAlignment(Qt::AlignLeft);
    const AppState &state = m_host.state();
    try {
        OrganizerStore store(state.dataDir(), state.DataKey);
        // The stored content's hash is recorded before loading, even when no text exists. It is
        // the baseline that SaveStore and reloadIfChanged compare against.
        m_seen.insert(ident, ItemStamp::hashContent(OrganizerStoreFile::textContent(store.file(), ident)));
        if (store.hasText(ident)) {
            loadRtf(*edit->document(), store.text(ident));
            edit->moveCursor(QTextCursor::End);
            // Loading fires textChanged, and noteChange may set the flags; both are reset once the
            // text is in.
            edit->document()->setModified(false);
            StoreModified = false;
        } else {
            // the edit stays empty, and counts as changed
            StoreModified = true;
        }
    } catch (...) {
        // After a failed load StoreModified is false and the edit stays read-only, so SaveStore
        // does nothing for it.
        StoreModified = false;
        throw;
    }
    edit->setReadOnly(false);
}

void StoreTexts::noteChange(const QTextEdit *edit)
{
    // Emptied counts too: QTextEdit::clear() starts a new document, which
    // holds no history of the text that went.
    if (edit->document()->isModified() || edit->document()->isEmpty())
        StoreModified = true;
}

void StoreTexts::SaveStore(const QString &ident, QTextEdit *edit, bool force)
{
    if (edit->isReadOnly())
        return; // its text was never loaded
    if (!force && !StoreModified)
        return;
    // The flags are cleared before writing, and the catch sets both again, so a failed write
    // leaves the text unsaved.
    StoreModified = false;
    edit->document()->setModified(false);
    try {
        const AppState &state = m_host.state();
        OrganizerStore store(state.dataDir(), state.DataKey);
        const int length = entryTextLength(*edit->document());
        const ItemStamp::Content onDisk = OrganizerStoreFile::textContent(store.file(), ident);
        // A change counts only when onDisk converts to true, the ident was seen at load, and the
        // hash differs from the one seen.
        const bool changedMeanwhile =
            onDisk && m_seen.contains(ident) && ItemStamp::hashContent(onDisk) != m_seen.value(ident);
        RtfWriteOptions options;
        options.codePage = kTextCodePage;
        if (changedMeanwhile) {
            // Another device's text came in meanwhile: it stays, with this
            // one before it.
            if (length != 0) {
                const QString when =
                    QFileInfo(store.file().FileName).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                qint32 size = 0;
                const QByteArray joined =
                    DiaryMerge::joinEntries(saveRtf(*edit->document(), options), store.text(ident), when, &size);
                store.writeText(ident, joined, size);
            }
        } else if (length != 0) {
            // The RTF is stored with the plain length from entryTextLength.
            store.writeText(ident, saveRtf(*edit->document(), options), length);
        } else {
            // An empty text removes the entry instead of storing empty RTF.
            store.removeText(ident);
        }
        // The hash is taken again after the write; otherwise the next save would take its own
        // write for another device's change.
        m_seen.insert(ident, ItemStamp::hashContent(OrganizerStoreFile::textContent(store.file(), ident)));
        // Safe from a crash of the program already (the file is replaced
        // atomically); the wait for the disk happens off the user's path.
        store.flushInBackground();
        // After a join the edit reloads to show the joined text. LoadStore also resets
        // StoreModified.
        if (changedMeanwhile)
            LoadStore(ident, edit);
    } catch (...) {
        StoreModified = true; // still unsaved: the next leave tries again
        edit->document()->setModified(true);
        throw;
    }
}

// ------------------------------------------------------------------- grid

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(kRows, kColumns, parent)
{
    setObjectName(QStringLiteral("StringGrid1"));
    // The title row.
    setHorizontalHeaderLabels({tr("描述"), tr("名稱"), tr("密碼")});
    verticalHeader()->hide(); // no fixed column
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(TOrganizerPage::kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < kColumns; ++column)
        setColumnWidth(column, TOrganizerPage::kColumnWidths[column]);
    setShowGrid(true);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every cell gets an item up front, so cellText and setCellText find one for each row
    // 1..kRows.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            setItem(row, column, new QTableWidgetItem());
}

QString TStringGrid::cellText(int column, int row) const
{
    // Rows are 1-based here: row 1 is the widget's row 0. A row out of range gives a null item and
    // empty text.
    const QTableWidgetItem *cell = item(row - 1, column);
    return cell ? cell->text() : QString();
}

void TStringGrid::setCellText(int column, int row, const QString &text)
{
    if (QTableWidgetItem *cell = item(row - 1, column))
        cell->setText(text);
}

void TStringGrid::commitOpenEditor()
{
    // commitData goes through the delegate's setModelData, so a changed open cell is reported
    // through onHandedOver before the editor closes.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// ---------------------------------------------------------- organizer page

TOrganizerPage::TOrganizerPage(PageHost &host, QWidget *parent)
    : Page(host, QStringLiteral("PagePasswords"), parent), m_texts(std::make_unique<StoreTexts>(host))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(kLeftPanelWidth);
    auto *left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    StringGrid1 = new TStringGrid(LeftPanel);
    m_delegate = new PasswordCellDelegate(StringGrid1);
    m_delegate->onHandedOver = [this](int column, int row) {
        // The grid's own event handling calls here; an error is shown and
        // must not unwind through it.
        try {
            // The value is read back from the grid, which setModelData has already updated.
            StringGrid1SetEditText(column, row, StringGrid1->cellText(column, row));
        } catch (const std::exception &error) {
            ErrorBox::show(QString::fromUtf8(error.what()));
        }
    };
    StringGrid1->setItemDelegate(m_delegate);
    left->addWidget(StringGrid1, 1);

    auto *gridBar = new QWidget(LeftPanel);
    auto *gridBarLayout = new QHBoxLayout(gridBar);
    gridBarLayout->setContentsMargins(0, 0, 0, 0);
    gridBarLayout->setSpacing(0);
    GridCaption = captionBar(tr("密碼"), gridBar);
    GridCaption->setObjectName(QStringLiteral("GridCaption"));
    gridBarLayout->addWidget(GridCaption, 1);
    ShowPasswords = new QCheckBox(tr("顯示密碼"), gridBar);
    ShowPasswords->setObjectName(QStringLiteral("ShowPasswords"));
    ShowPasswords->setToolTip(tr("顯示密碼欄的內容"));
    gridBarLayout->addWidget(ShowPasswords);
    connect(ShowPasswords, &QCheckBox::toggled, this, &TOrganizerPage::setPasswordsShown);
    left->addWidget(gridBar);
    layout->addWidget(LeftPanel);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    Memo4 = new QTextEdit(right);
    Memo4->setObjectName(QStringLiteral("Memo4"));
    Memo4->setReadOnly(true); // until the to-do list is loaded
    rightLayout->addWidget(Memo4, 1);
    ToDoCaption = captionBar(tr("檢視清單"), right);
    ToDoCaption->setObjectName(QStringLiteral("ToDoCaption"));
    rightLayout->addWidget(ToDoCaption);
    layout->addWidget(right, 1);

    m_host.attachEditor(Memo4, EditorRole::Editor);
    connect(Memo4, &QTextEdit::textChanged, this, &TOrganizerPage::Memo4Change);
}

TOrganizerPage::~TOrganizerPage() = default;

void TOrganizerPage::Memo4Change()
{
    m_texts->noteChange(Memo4);
}

void TOrganizerPage::enterPage()
{
    // The active editor is set before LoadStore; LoadStore can throw and leave the rest of this
    // sequence undone.
    m_host.setActiveEditor(Memo4);
    LoadPasswordGrid();
    m_texts->LoadStore(QLatin1String(kToDo), Memo4);
    m_host.showEditorFormat();
    Memo4->setFocus();
}

void TOrganizerPage::saveOpenStore()
{
    // The open cell is committed first, so a failed write of it sets m_gridUnsaved before the test
    // below.
    StringGrid1->commitOpenEditor();
    if (m_gridUnsaved)
        SavePasswordGrid();
    m_texts->SaveStore(QLatin1String(kToDo), Memo4, false);
}

void TOrganizerPage::leavePage()
{
    // Unchecking calls setPasswordsShown(false), so each visit starts with the passwords masked.
    ShowPasswords->setChecked(false);
}

void StoreTexts::reloadIfChanged(const QString &ident, QTextEdit *edit)
{
    if (edit->isReadOnly() || !m_seen.contains(ident))
        return; // never loaded
    const AppState &state = m_host.state();
    ItemStamp::Content onDisk;
    {
        OrganizerStore store(state.dataDir(), state.DataKey);
        onDisk = OrganizerStoreFile::textContent(store.file(), ident);
    }
    if (ItemStamp::hashContent(onDisk) == m_seen.value(ident))
        return;
    // Unsaved local edits go through SaveStore, whose changed-meanwhile path joins the two texts;
    // otherwise the edit simply reloads.
    if (StoreModified)
        SaveStore(ident, edit, false);
    else
        LoadStore(ident, edit);
}

void TOrganizerPage::reloadFromDisk()
{
    // The grid is reread only when nothing local is pending. Clearing GridLoaded makes
    // LoadPasswordGrid read again.
    if (GridLoaded && !StringGrid1->editing() && !m_gridUnsaved) {
        GridLoaded = false;
        LoadPasswordGrid();
    }
    m_texts->reloadIfChanged(QLatin1String(kToDo), Memo4);
}

void TNotesPage::reloadFromDisk()
{
    m_texts.reloadIfChanged(QLatin1String(kNotes), Memo3);
}

void TOrganizerPage::LoadPasswordGrid()
{
    // Reads only once, until reloadFromDisk clears GridLoaded.
    if (GridLoaded)
        return;
    const AppState &state = m_host.state();
    OrganizerStore store(state.dataDir(), state.DataKey);
    for (int row = 1; row <= kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            StringGrid1->setCellText(column, row, store.cell(column, row));
    GridLoaded = true;
}

void TOrganizerPage::SavePasswordGrid()
{
    const AppState &state = m_host.state();
    OrganizerStore store(state.dataDir(), state.DataKey);
    // writeGrid takes each cell's text from the grid through this callback.
    store.writeGrid([this](int column, int row) { return StringGrid1->cellText(column, row); });
    store.flushInBackground();
    // Cleared only after writeGrid and the flush call return; a throw leaves it set for another
    // full write.
    m_gridUnsaved = false;
}

void TOrganizerPage::StringGrid1SetEditText(int column, int row, const QString &value)
{
    // After a cell that could not be written, the whole grid goes, so that
    // cell is written too.
    if (m_gridUnsaved) {
        SavePasswordGrid();
        return;
    }
    try {
        const AppState &state = m_host.state();
        OrganizerStore store(state.dataDir(), state.DataKey);
        store.writeCell(column, row, value);
        store.flushInBackground();
    } catch (...) {
        // Only a grid that was read whole may be written whole.
        m_gridUnsaved = GridLoaded;
        throw;
    }
}

void TOrganizerPage::setPasswordsShown(bool shown)
{
    if (ShowPasswords->isChecked() != shown)
        ShowPasswords->setChecked(shown); // comes back here through toggled
    m_delegate->shown = shown;
    // Repaints so the delegate's new mask state shows at once.
    StringGrid1->viewport()->update();
}

QString TOrganizerPage::shownText(int column, int row) const
{
    // The model's row is the 1-based row minus one.
    return m_delegate->shownText(StringGrid1->model()->index(row - 1, column));
}

// -------------------------------------------------------------- notes page

TNotesPage::TNotesPage(PageHost &host, StoreTexts &texts, QWidget *parent)
    : Page(host, QStringLiteral("PageNotes"), parent), m_texts(texts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo3 = new QTextEdit(this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true); // until the notes are loaded
    layout->addWidget(Memo3);
    m_host.attachEditor(Memo3, EditorRole::Editor);
    connect(Memo3, &QTextEdit::textChanged, this, &TNotesPage::Memo3Change);
}

void TNotesPage::Memo3Change()
{
    m_texts.noteChange(Memo3);
}

void TNotesPage::enterPage()
{
    m_host.setActiveEditor(Memo3);
    m_texts.LoadStore(QLatin1String(kNotes), Memo3);
    m_host.showEditorFormat();
    Memo3->setFocus();
}

void TOrganizerPage::saveOpenText()
{
    m_texts->SaveStore(QLatin1String(kToDo), Memo4, false);
}

void TNotesPage::saveOpenStore()
{
    m_texts.SaveStore(QLatin1String(kNotes), Memo3, false);
}

OrganizerPages createOrganizerPages(PageHost &host)
{
    auto *passwords = new TOrganizerPage(host);
    // The notes page holds a reference to the password page's StoreTexts, so the password page
    // must outlive it.
    auto *notes = new TNotesPage(host, passwords->texts());
    return {passwords, notes};
}
