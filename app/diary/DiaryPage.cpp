#include "app/diary/DiaryPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/DiagLog.h"
#include "core/Settings.h"
#include "core/SpecialDays.h"
#include "app/diary/DayIcons.h"
#include "app/diary/IconConfigGroup.h"
#include "core/diary/MonthFile.h"
#include "core/diary/DiaryFigures.h"
#include "app/diary/OnThisDayPanel.h"
#include "app/diary/YearView.h"
#include "app/diary/StringsCalendar.h"
#include "core/diary/TextCounts.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorPictures.h"
#include "app/page/ErrorBox.h"
#include "app/page/PlainMessage.h"
#include "app/page/UiFont.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"
#include "recordstore/ItemStamp.h"
#include "sync/DiaryMerge.h"

namespace {

// Runs a step when an error ends the scope, and only then.
class OnError {
public:
    explicit OnError(std::function<void()> step) : m_step(std::move(step)), m_exceptions(std::uncaught_exceptions()) { }
    ~OnError()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_step();
    }
    OnError(const OnError &) = delete;
    OnError &operator=(const OnError &) = delete;

private:
    std::function<void()> m_step;
    int m_exceptions;
};

// Gives a variable a value for one scope and puts the old one back.
template <typename T>
class ScopedValue {
public:
    ScopedValue(T &variable, T value) : m_variable(variable), m_old(variable) { m_variable = value; }
    ~ScopedValue() { m_variable = m_old; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_variable;
    T m_old;
};

constexpr int kIconButtonSize = 28;

} // namespace

DiaryPage::DiaryPage(PageHost &host, QWidget *parent) : Page(host, QStringLiteral("PageDiary"), parent)
{
    // An entry read back shows in the fonts it was typed in.
    EditorFormat::readFacesWithFallbacks();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    createNavigationBar();
    layout->addWidget(Panel1);

    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    Cal = new TStringsCalendar(this);
    Cal->setObjectName(QStringLiteral("Cal"));
    Cal->setFont([] {
        QFont f = uiFont(13);
        f.setBold(true);
        return f;
    }());
    Cal->setStartOfWeek(0);
    body->addWidget(Cal, 3);

    auto *editorPanel = new QWidget(this);
    editorPanel->setObjectName(QStringLiteral("Panel3"));
    auto *editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(2);
    // The entry above, the same day of earlier years below it.
    auto *entrySplit = new QSplitter(Qt::Vertical, editorPanel);
    entrySplit->setChildrenCollapsible(false);
    // Pictures pasted or dropped in are kept in the entry (EditorPictures.h).
    Memo1 = new TPictureEdit(entrySplit);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAcceptRichText(true);
    OnThisDay = new OnThisDayPanel(entrySplit);
    entrySplit->addWidget(Memo1);
    entrySplit->addWidget(OnThisDay);
    entrySplit->setStretchFactor(0, 4);
    entrySplit->setStretchFactor(1, 1);
    editorLayout->addWidget(entrySplit, 1);
    createIconBar(editorPanel);
    editorLayout->addWidget(Panel4);
    body->addWidget(editorPanel, 2);
    layout->addLayout(body, 1);

    // The toolbar, the shared menu and ActiveEditor on focus (Memo1Enter).
    m_host.attachEditor(Memo1, EditorRole::Editor);

    connect(Cal, &TStringsCalendar::OnDateChange, this, &DiaryPage::CalDateChange);
    connect(Cal, &TStringsCalendar::OnMonthChange, this, &DiaryPage::CalMonthChange);
    connect(Cal, &TStringsCalendar::OnYearChange, this, &DiaryPage::CalYearChange);
    connect(Cal, &TStringsCalendar::OnClick, this, &DiaryPage::CalClick);
    connect(Memo1, &QTextEdit::textChanged, this, &DiaryPage::Memo1Change);
    MonthCombo->setCurrentIndex(Cal->day().month() - 1);

    m_onThisDayTimer = new QTimer(this);
    m_onThisDayTimer->setSingleShot(true);
    m_onThisDayTimer->setInterval(0);
    connect(m_onThisDayTimer, &QTimer::timeout, this, &DiaryPage::fillOnThisDay);
    connect(OnThisDay, &OnThisDayPanel::dayChosen, this, [this](const DiaryDay &day) { showDay(day); });
}

void DiaryPage::applyOnThisDaySetting()
{
    bool on = true;
    {
        SettingsFile settings(m_host.state().AppDir);
        on = settings.read(SettingsKeys::OnThisDay) != 0;
    }
    OnThisDay->setVisible(on);
    if (on)
        m_onThisDayTimer->start();
}

void DiaryPage::fillOnThisDay()
{
    const AppState &state = m_host.state();
    if (!state.DiaryReady || OnThisDay->isHidden() || !CurrentDate.isValid())
        return;
    OnThisDay->showFor(CurrentDate, state.dataDir(), state.DataKey, [this](int n) { return Cal->cellImage(n - 1); });
}

void DiaryPage::showYearView()
{
    if (!m_figures)
        m_figures = std::make_shared<FiguresCache>();
    auto *view = new YearView(
        m_host.state(), m_figures, Cal->day().year(), [this](int n) { return Cal->cellImage(n - 1); },
        m_host.hostWindow());
    view->setAttribute(Qt::WA_DeleteOnClose);
    connect(view, &YearView::dayChosen, this, [this](const DiaryDay &day) { showDay(day); });
    view->show();
}

DiaryPage::~DiaryPage() = default;

void DiaryPage::createNavigationBar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);

    auto glyphButton = [this](const char *name, const QString &hint, QStyle::StandardPixmap glyph) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(glyph));
        button->setFixedSize(28, 26);
        return button;
    };
    auto textButton = [this](const char *name, const QString &caption, const QString &hint) {
        auto *button = new QPushButton(caption, Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setFixedHeight(26);
        return button;
    };

    PrevMonth = glyphButton("PrevMonth", tr("上一個月份"), QStyle::SP_ArrowLeft);
    MonthCombo = new QComboBox(Panel1);
    MonthCombo->setObjectName(QStringLiteral("MonthCombo"));
    for (int month = 1; month <= 12; ++month)
        MonthCombo->addItem(DiaryDay::shownMonthName(month));
    MonthCombo->setToolTip(tr("選擇目前的月份"));
    QFont comboFont = uiFont(13);
    comboFont.setBold(true);
    MonthCombo->setFont(comboFont);
    NextMonth = glyphButton("NextMonth", tr("下一個月份"), QStyle::SP_ArrowRight);
    TodayBtn = textButton("TodayBtn", tr("今天"), tr("回復到今天'的日期"));
    AboutBtn = textButton("AboutBtn", tr("關於"), tr("取得關於這項程式的版本資訊。"));
    Button3 = glyphButton("Button3", tr("上一個年份"), QStyle::SP_MediaSeekBackward);
    YearLabel = new QLabel(QStringLiteral("1999"), Panel1);
    YearLabel->setObjectName(QStringLiteral("YearLabel"));
    YearLabel->setToolTip(tr("目前的年份"));
    QFont yearFont = uiFont(16);
    yearFont.setBold(true);
    YearLabel->setFont(yearFont);
    YearLabel->setStyleSheet(QStringLiteral("color: blue;"));
    YearLabel->setAlignment(Qt::AlignCenter);
    YearLabel->setMinimumWidth(48);
    Button4 = glyphButton("Button4", tr("下一個年份"), QStyle::SP_MediaSeekForward);
    NotifyBtn = textButton("NotifyBtn", tr("備忘錄"), tr("按下這裡來為這個日期配置備忘錄"));
    YearViewBtn = textButton("YearViewBtn", tr("Year at a glance"), tr("The whole year on one page, with its figures"));

    bar->addWidget(PrevMonth);
    bar->addWidget(MonthCombo);
    bar->addWidget(NextMonth);
    bar->addWidget(TodayBtn);
    bar->addWidget(AboutBtn);
    bar->addSpacing(12);
    bar->addWidget(Button3);
    bar->addWidget(YearLabel);
    bar->addWidget(Button4);
    bar->addSpacing(12);
    bar->addWidget(NotifyBtn);
    bar->addWidget(YearViewBtn);
    bar->addStretch(1);
    connect(YearViewBtn, &QPushButton::clicked, this, &DiaryPage::showYearView);

    connect(PrevMonth, &QToolButton::clicked, this, &DiaryPage::PrevMonthBtnClick);
    connect(NextMonth, &QToolButton::clicked, this, &DiaryPage::NextMonthBtnClick);
    connect(Button3, &QToolButton::clicked, this, &DiaryPage::Button3Click);
    connect(Button4, &QToolButton::clicked, this, &DiaryPage::Button4Click);
    connect(TodayBtn, &QPushButton::clicked, this, &DiaryPage::TodayBtnClick);
    // Only a choice of the user runs the handler; setting the index from code
    // does not.
    connect(MonthCombo, &QComboBox::activated, this, &DiaryPage::MonthComboChange);
}

void DiaryPage::createIconBar(QWidget *parent)
{
    Panel4 = new QWidget(parent);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *bar = new QHBoxLayout(Panel4);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(4);
    NoneButton = new QPushButton(tr("無"), Panel4);
    NoneButton->setObjectName(QStringLiteral("NoneButton"));
    NoneButton->setToolTip(tr("不'要在這個日期欄內顯示任何圖示"));
    NoneButton->setFixedSize(41, kIconButtonSize);
    bar->addWidget(NoneButton);
    connect(NoneButton, &QPushButton::clicked, this, &DiaryPage::NoneButtonClick);

    QToolButton **buttons[DayIcons::kCount] = {&IconButton1, &IconButton2, &IconButton3,
                                               &IconButton4, &IconButton5, &IconButton6};
    for (int i = 0; i < DayIcons::kCount; ++i) {
        auto *button = new QToolButton(Panel4);
        button->setObjectName(QStringLiteral("IconButton%1").arg(i + 1));
        button->setFixedSize(kIconButtonSize, kIconButtonSize);
        button->setIconSize(QSize(kIconButtonSize - 4, kIconButtonSize - 4));
        button->setCheckable(false);
        bar->addWidget(button);
        const int n = i + 1;
        connect(button, &QToolButton::clicked, this, [this, n] { SetDayIcon(n); });
        *buttons[i] = button;
    }
    bar->addStretch(1);
    Panel4->setFixedHeight(kIconButtonSize + 4);
}

QToolButton *DiaryPage::iconButton(int n) const
{
    QToolButton *const buttons[DayIcons::kCount] = {IconButton1, IconButton2, IconButton3,
                                                    IconButton4, IconButton5, IconButton6};
    return n >= 1 && n <= DayIcons::kCount ? buttons[n - 1] : nullptr;
}

const DiaryDay &DiaryPage::calendar() const
{
    return Cal->day();
}

void DiaryPage::setHiliteCell(bool on)
{
    Cal->setHiliteCell(on);
}

bool DiaryPage::hiliteCell() const
{
    return Cal->HiliteCell();
}

QString DiaryPage::statusDateText() const
{
    QString text = QStringLiteral("  ") + MonthCombo->currentText() + QLatin1Char(' ')
        + QString::number(Cal->day().day()) + QStringLiteral(", ") + YearLabel->text();
    const QString special = Cal->specialDay(Cal->day().day());
    if (!special.isEmpty())
        text = tr("%1    %2", "the date, then the special day's description").arg(text, special);
    // An empty entry says nothing more than its date.
    const TextCounts counts = countText(Memo1->toPlainText());
    if (counts.characters > 0)
        text += tr("      Words: %1   Characters: %2").arg(counts.words).arg(counts.characters);
    return text;
}

void DiaryPage::reloadSpecialDays()
{
    QList<SpecialDay> days;
    {
        SettingsFile settings(m_host.state().AppDir);
        days = SpecialDays::load(settings);
    }
    QMap<int, QString> marks;
    for (const SpecialDay &d : days)
        marks.insert(d.month * 100 + d.day, SpecialDays::describe(days, d.month, d.day));
    Cal->setSpecialDays(marks);
}

// ---------------------------------------------------------------- main window steps

void DiaryPage::applyStartDate(const DiaryDay &date)
{
    Cal->SetDateElement(TStringsCalendar::Year, date.year());
    Cal->SetDateElement(TStringsCalendar::Month, date.month());
    Cal->SetDateElement(TStringsCalendar::Day, date.day());
}

void DiaryPage::startUp()
{
    reloadSpecialDays();
    applyOnThisDaySetting();
    showDay(Cal->day(), Step::Reload);
}

IconConfigGroup *DiaryPage::createIconGroup()
{
    auto *group = new IconConfigGroup(m_host.state().AppDir, [this] { LoadDayIconPictures(); });
    m_iconGroup = group;
    return group;
}

IconConfigGroup *DiaryPage::iconGroup() const
{
    return m_iconGroup.data();
}

void DiaryPage::firstActivation()
{
    LogMessage("IconCfg - Setup");
    if (m_iconGroup) {
        m_iconGroup->createPendingIconFiles();
        m_iconGroup->LoadSetupIconButtons();
        m_iconGroup->setImageDirectory(DayIcons::imagesDir(m_host.state().AppDir));
    }
    LoadDayIconPictures();
}

void DiaryPage::windowActivated()
{
    // The reload replaces the editor's content; an edit made before the
    // window lost the focus is kept by the save at the start of the step.
    showDay(Cal->day(), Step::Reload);
}

void DiaryPage::saveNow()
{
    if (!saveEditor(CurrentDate))
        return;
    // What is now on disk is what later typing is measured against.
    EntryModified = false;
    Memo1->document()->setModified(false);
    RefreshMonthMarks(false);
}

void DiaryPage::enterPage()
{
    applyOnThisDaySetting();
    SaveEntry(Cal->day());
    m_host.setActiveEditor(Memo1);
    Memo1->setFocus();
}

bool DiaryPage::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Left: MoveDay(-1); return true;
    case Qt::Key_Right: MoveDay(1); return true;
    case Qt::Key_Up: NextMonthBtnClick(); return true;
    case Qt::Key_Down: PrevMonthBtnClick(); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- the step

void DiaryPage::showDay(const DiaryDay &day, Step step)
{
    if (step == Step::Change && day == CurrentDate && m_markedMonth.sameMonth(day))
        return; // shown already: the day clicked again, or a step's month event after its date event
    const AppState &state = m_host.state();

    // 1. The entry being left, under the day it was loaded for. A save that
    // fails ends the step with the edit still in the editor, unsaved.
    const DiaryDay saved = saveEditor(CurrentDate) ? CurrentDate : DiaryDay();
    OnError failed([this] { stepFailedAfterSave(); });
    // The window comes back (after a dialog, or from another window) to the
    // day it shows: the reload keeps the selection, the caret and the scroll
    // position, so that typing goes on where it was.
    const bool sameDay = step == Step::Reload && day == CurrentDate && m_editorDate == day;
    // Positions, not a cursor: a cursor would follow the reload's clearing.
    const int heldAnchor = Memo1->textCursor().anchor();
    const int heldPosition = Memo1->textCursor().position();
    const int heldScroll = Memo1->verticalScrollBar()->value();

    // 2. The new day becomes current and the navigation shows it.
    CurrentDate = day;
    {
        const QSignalBlocker hold(Cal);
        Cal->setDay(day);
    }
    calendarMoved();
    MonthCombo->setCurrentIndex(day.month() - 1);
    YearLabel->setText(QString::number(day.year()));

    // 3. Marks and entry from one opening of the month file.
    if (state.DiaryReady) {
        const std::shared_ptr<MonthFile> held = monthFileOf(day);
        MonthFile &file = *held;
        prepareToShow(file);
        const bool marksStale = step == Step::Reload || !m_markedMonth.sameMonth(day) || saved.sameMonth(day);
        if (marksStale && !state.FirstActivation)
            markMonth(file);
        loadInto(&file, day, Memo1);
        if (sameDay) {
            const int end = Memo1->document()->characterCount() - 1;
            QTextCursor back(Memo1->document());
            back.setPosition(qBound(0, heldAnchor, end));
            back.setPosition(qBound(0, heldPosition, end), QTextCursor::KeepAnchor);
            Memo1->setTextCursor(back);
            Memo1->verticalScrollBar()->setValue(heldScroll);
        }
    }

    // 4. The status line names the new date.
    m_host.ShowStatus(QString());
    if (!OnThisDay->isHidden())
        m_onThisDayTimer->start();
}

template <typename Move>
void DiaryPage::stepCalendar(Move move)
{
    {
        const QSignalBlocker hold(Cal);
        move();
    }
    calendarMoved();
    showDay(Cal->day());
}

void DiaryPage::calendarMoved()
{
    // The calendar forgets its marks when it shows another month, also when
    // the step that moved it fails before the new month is marked.
    if (!Cal->day().sameMonth(m_markedMonth))
        m_markedMonth = {};
}

// ---------------------------------------------------------------- month files

std::shared_ptr<MonthFile> DiaryPage::monthFileOf(const DiaryDay &day)
{
    const AppState &state = m_host.state();
    const QString dir = state.dataDir();
    if (!m_openMonth || m_openMonth->file().FileName != MonthFiles::fileName(dir, day.month(), day.year())
        || !(m_openMonthKeys == state.DataKey) || !m_openMonth->file().NameStillHolds()) {
        m_openMonth = std::make_shared<MonthFile>(dir, day.month(), day.year(), state.DataKey);
        m_openMonthKeys = state.DataKey;
    }
    // As a month file opened afresh: a damaged one raises on reads, unless
    // the caller shows it read-only.
    m_openMonth->file().SetReadDamaged(false);
    return m_openMonth;
}

void DiaryPage::prepareToShow(MonthFile &file)
{
    file.showDamagedReadOnly();
    if (file.damaged())
        offerRepair(DiaryDay(file.year(), file.month(), 1), file.file().DamageDescription(), !file.file().IsSealed());
}

void DiaryPage::SaveEntry(const DiaryDay &date)
{
    saveEditor(date);
}

bool DiaryPage::saveEditor(const DiaryDay &date)
{
    const AppState &state = m_host.state();
    if (!state.DiaryReady || date.isNull() || !EntryModified)
        return false;
    // The editor's text belongs to the day it was loaded for; under any
    // other date it would replace that day's entry.
    if (m_editorDate != date)
        return false;
    const std::shared_ptr<MonthFile> held = monthFileOf(date);
    MonthFile &file = *held;
    const ItemStamp::Content onDisk = MonthFiles::dayContent(file.file(), date.dateKey());
    const bool changedMeanwhile = !m_seenDay.isEmpty() && onDisk && ItemStamp::hashContent(onDisk) != m_seenDay;
    if (changedMeanwhile) {
        // Another device's text came in while this one was being edited:
        // neither replaces the other.
        const QString when =
            QFileInfo(file.file().FileName).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        qint32 size = 0;
        const QByteArray joined = DiaryMerge::joinEntries(saveRtf(*Memo1->document(), RtfWriteOptions::storedEntry()),
                                                          file.journal(date.day()), when, &size);
        file.writeEntry(date.day(), joined, CurrentIcon >= 1 ? CurrentIcon : file.ReadDayIcon(date.day()), size);
        LogMessage("Entry - %s changed on disk while edited; both texts kept", qPrintable(date.dateKey()));
    } else {
        file.saveEntry(date.day(), *Memo1->document(), CurrentIcon);
    }
    // The change is already safe from a crash of the program (the file is
    // replaced atomically); the wait for the disk happens off the user's path.
    file.flushInBackground();
    noteSeen(file, date);
    if (changedMeanwhile && m_editorDate == date) {
        loadInto(&file, date, Memo1);
        m_host.ShowStatus(tr("This day was changed on the other device meanwhile; both texts are kept."));
    }
    return true;
}

void DiaryPage::noteSeen(MonthFile &file, const DiaryDay &date)
{
    m_seenDay = ItemStamp::hashContent(MonthFiles::dayContent(file.file(), date.dateKey()));
    m_seenMonth = FileStamp::ofPath(file.file().FileName);
}

void DiaryPage::reloadFromDisk()
{
    const AppState &state = m_host.state();
    if (!state.DiaryReady || state.FirstActivation || m_editorDate.isNull())
        return;
    const QString path = MonthFiles::fileName(state.dataDir(), m_editorDate.month(), m_editorDate.year());
    if (FileStamp::ofPath(path) == m_seenMonth)
        return;
    if (EntryModified) {
        const std::shared_ptr<MonthFile> held = monthFileOf(m_editorDate);
        MonthFile &file = *held;
        const ItemStamp::Content onDisk = MonthFiles::dayContent(file.file(), m_editorDate.dateKey());
        if (!onDisk || ItemStamp::hashContent(onDisk) == m_seenDay) {
            // Other days changed: their marks follow, the edit goes on.
            m_seenMonth = FileStamp::ofPath(path);
            RefreshMonthMarks(false);
            return;
        }
    }
    // The step saves an edit first (both texts kept) and loads marks and day.
    showDay(Cal->day(), Step::Reload);
}

void DiaryPage::LoadEntry(const DiaryDay &date, QTextEdit *target)
{
    if (!m_host.state().DiaryReady || date.isNull() || !target)
        return;
    loadInto(nullptr, date, target);
}

void DiaryPage::loadInto(MonthFile *open, const DiaryDay &date, QTextEdit *target)
{
    const AppState &state = m_host.state();
    const bool intoMemo1 = target == Memo1;
    ScopedValue<bool> loading(m_loadingEntry, m_loadingEntry || intoMemo1);

    target->clear();
    EditorFormat::applyDefaultAttributes(*target, state.DefaultAttributes);
    if (intoMemo1) {
        EntryModified = false;
        m_host.showEditorFormat();
        // Until the load is through the editor holds no day's entry; a load
        // that fails leaves it so (and read-only), so that nothing typed into
        // the emptied editor replaces the entry it could not show.
        m_editorDate = {};
    }
    OnError failed([this, intoMemo1] {
        if (intoMemo1)
            setEditorDate({});
    });

    // Without a file held open by the step, the target is emptied before the
    // file is opened: a file that does not open leaves it so.
    std::optional<MonthFile> own;
    if (!open) {
        open = &own.emplace(state.dataDir(), date.month(), date.year(), state.DataKey);
        prepareToShow(*open);
    }
    // A damaged month is shown as far as it reads, and nothing typed into it
    // is saved over it: its editor stays read-only until it is repaired.
    const bool damaged = open->damaged();
    const bool loaded = open->loadEntry(date.day(), *target->document());
    if (loaded)
        target->moveCursor(QTextCursor::Start);
    if (intoMemo1) {
        if (loaded)
            m_host.showEditorFormat();
        CurrentIcon = loaded ? open->ReadDayIcon(date.day()) : 0;
        setEditorDate(damaged ? DiaryDay() : date);
        // What was loaded is the state "unchanged" is measured against.
        Memo1->document()->setModified(false);
        if (damaged) {
            m_seenDay.clear();
            m_seenMonth = {};
        } else {
            noteSeen(*open, date);
        }
    }
}

void DiaryPage::offerRepair(const DiaryDay &month, const QString &description, bool repairable)
{
    const QString name = month.monthFileName(m_host.state().dataDir());
    if (m_repairOffered.contains(name))
        return;
    m_repairOffered.insert(name);
    // Asked once the current step is over: a modal box in the middle of the
    // calendar's events would run them again underneath it.
    QMetaObject::invokeMethod(
        this,
        [this, month, name, description, repairable] {
            if (!repairable) {
                // A sealed month that does not open was changed or replaced:
                // nothing in it can be told apart, so there is nothing to
                // salvage; only a copy of the genuine file helps.
                PlainMessage::show(QApplication::applicationName(),
                                   tr("The month file \"%1\" is damaged or was changed (%2).\n\n"
                                      "Nothing of it can be read, and nothing of this month is saved while it is "
                                      "so. Put back a copy of the file from a backup.")
                                       .arg(name, description),
                                   PlainMessage::Icon::Warning);
                return;
            }
            QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                            tr("The month file \"%1\" is damaged (%2).\n\n"
                               "The entries that can still be read are shown, read-only: nothing of this month is "
                               "saved until it is repaired.\n\n"
                               "Repair keeps every entry that can still be read and keeps the damaged file beside it "
                               "as a copy.")
                                .arg(name, description),
                            QMessageBox::NoButton, this);
            QPushButton *repair = box.addButton(tr("Repair"), QMessageBox::AcceptRole);
            box.addButton(tr("Not now"), QMessageBox::RejectRole);
            box.setDefaultButton(repair);
            box.exec();
            if (box.clickedButton() != repair)
                return;
            const AppState &state = m_host.state();
            try {
                const TDataFile::SalvageReport report =
                    MonthFiles::repair(state.dataDir(), month.month(), month.year(), state.DataKey);
                m_repairOffered.remove(name);
                PlainMessage::show(QApplication::applicationName(),
                                   tr("The month file \"%1\" is repaired: %2 records kept, %3 bytes could not be "
                                      "read. The damaged file is kept as \"%4\".")
                                       .arg(name)
                                       .arg(report.kept.size())
                                       .arg(report.droppedBytes)
                                       .arg(report.backupPath));
            } catch (const DayvaneError &e) {
                ErrorBox::show(e.message());
                return;
            }
            if (Cal->day().sameMonth(month)) {
                RefreshMonthMarks(false);
                LoadEntry(CurrentDate, Memo1);
            }
        },
        Qt::QueuedConnection);
}

void DiaryPage::setEditorDate(const DiaryDay &date)
{
    m_editorDate = date;
    const bool holdsEntry = !date.isNull();
    if (Memo1->isReadOnly() == holdsEntry)
        Memo1->setReadOnly(!holdsEntry);
}

void DiaryPage::stepFailedAfterSave()
{
    // The edit was stored before the error, so it counts as unchanged. The
    // editor may still hold that entry while CurrentDate already names another
    // day: it then takes no typing until a day is loaded again. The month,
    // year and status line may still show the day before.
    EntryModified = false;
    if (m_editorDate != CurrentDate)
        setEditorDate({});
    showCalendarMonthAndYear();
}

void DiaryPage::showCalendarMonthAndYear()
{
    // The month box, the year label and the status line name the calendar's
    // date, which the month steps compare with, also after a step that
    // stopped half-way.
    MonthCombo->setCurrentIndex(Cal->day().month() - 1);
    YearLabel->setText(QString::number(Cal->day().year()));
    m_host.ShowStatus(QString());
}

QString DiaryPage::DayMarkText(int day)
{
    const std::shared_ptr<MonthFile> held = monthFileOf(Cal->day());
    MonthFile &file = *held;
    file.showDamagedReadOnly();
    return file.DayMarkText(day);
}

qint32 DiaryPage::ReadDayIcon(int day)
{
    const std::shared_ptr<MonthFile> held = monthFileOf(Cal->day());
    MonthFile &file = *held;
    file.showDamagedReadOnly();
    return file.ReadDayIcon(day);
}

void DiaryPage::RefreshMonthMarks(bool reselect)
{
    const AppState &state = m_host.state();
    if (state.FirstActivation)
        return;
    if (reselect) {
        ReselectDay(); // rebuilds the marks on its way
        return;
    }
    const std::shared_ptr<MonthFile> held = monthFileOf(Cal->day());
    MonthFile &file = *held;
    prepareToShow(file);
    markMonth(file);
}

void DiaryPage::markMonth(MonthFile &file)
{
    m_markedMonth = {};
    // The calendar re-lays out on each of these calls; the page is not told.
    const QSignalBlocker hold(Cal);
    Cal->ClearAllDays();
    for (int day = 1; day <= 31; ++day) {
        Cal->SetCellIcon(0, 0, day, file.ReadDayIcon(day));
        const QString marks = file.DayMarkText(day);
        if (!marks.isEmpty())
            Cal->SetCellString(0, 0, day, marks);
    }
    Cal->UpdateCalendar();
    m_markedMonth = DiaryDay(file.year(), file.month(), 1);
}

// ---------------------------------------------------------------- navigation

void DiaryPage::CalDateChange(const QDate &date)
{
    calendarMoved();
    showDay(DiaryDay::fromQDate(date));
}

void DiaryPage::CalMonthChange(int)
{
    showDay(Cal->day());
}

void DiaryPage::CalYearChange(int)
{
    showDay(Cal->day());
}

void DiaryPage::ReselectDay()
{
    // Nothing is saved: no day is current until the calendar's is loaded.
    CurrentDate = {};
    showDay(Cal->day(), Step::Reload);
}

void DiaryPage::CalClick()
{
    Memo1->setFocus();
}

void DiaryPage::MonthComboChange()
{
    // The user's choice is in the box already; when a step fails it shows
    // the calendar's month again. The year stays: from December to "一月"
    // in the box is January of the same year.
    OnError failed([this] { showCalendarMonthAndYear(); });
    showDay(Cal->day().withMonth(MonthCombo->currentIndex() + 1));
    Memo1->setFocus();
}

void DiaryPage::PrevMonthBtnClick()
{
    m_host.ShowDiaryPage();
    stepCalendar([this] { Cal->PrevMonth(); });
}

void DiaryPage::NextMonthBtnClick()
{
    m_host.ShowDiaryPage();
    stepCalendar([this] { Cal->NextMonth(); });
}

void DiaryPage::Button3Click()
{
    m_host.ShowDiaryPage();
    stepCalendar([this] { Cal->PrevYear(); });
}

void DiaryPage::Button4Click()
{
    m_host.ShowDiaryPage();
    stepCalendar([this] { Cal->NextYear(); });
}

void DiaryPage::TodayBtnClick()
{
    m_host.ShowDiaryPage();
    // Also when today is the day shown, its entry is saved and loaded again.
    showDay(DiaryDay::fromQDate(Clock::today()), Step::Reload);
}

void DiaryPage::MoveDay(int delta)
{
    const DiaryDay shown = Cal->day();
    DiaryDay target;
    if (shown.day() + delta <= 0) {
        if (shown.month() < 2 && shown.year() <= DiaryDay::kMinYear)
            return;
        const DiaryDay before =
            shown.month() < 2 ? DiaryDay(shown.year() - 1, 12, 1) : DiaryDay(shown.year(), shown.month() - 1, 1);
        target = before.withDay(before.daysInMonth());
    } else if (shown.day() + delta > shown.daysInMonth()) {
        if (shown.month() + 1 > 12 && shown.year() >= DiaryDay::kMaxYear)
            return;
        target =
            shown.month() + 1 > 12 ? DiaryDay(shown.year() + 1, 1, 1) : DiaryDay(shown.year(), shown.month() + 1, 1);
    } else {
        target = shown.withDay(shown.day() + delta);
    }
    showDay(target);
}

// ---------------------------------------------------------------- editor

void DiaryPage::Memo1Change()
{
    if (m_loadingEntry)
        return;                   // loading an entry is not a change of it
    m_host.ShowStatus(QString()); // the counts follow the typing
    // The editor reports a change also when none was made: an input method
    // showing or clearing its (empty) composition as the editor takes or
    // loses the focus ends an edit block that changed nothing. Such a report
    // must not make the next save rewrite the entry; an edit is what the
    // document's undo history records.
    if (!Memo1->document()->isModified())
        return;
    EntryModified = true;
}

// ---------------------------------------------------------------- day icons

void DiaryPage::SetDayIcon(int n)
{
    if (m_editorDate.isNull())
        return; // no entry is loaded that the icon could go with
    CurrentIcon = n;
    // The icon is stored with the entry; marking the entry changed makes the
    // next save store the icon the user picked, also when no text was typed.
    EntryModified = true;
    const QSignalBlocker hold(Cal);
    Cal->SetCellIcon(0, 0, Cal->day().day(), n);
    Cal->UpdateCalendar();
}

void DiaryPage::LoadDayIconPictures()
{
    const QString &appDir = m_host.state().AppDir;
    for (int n = 1; n <= DayIcons::kCount; ++n) {
        // A missing or unreadable picture shows no picture; it stops nothing.
        const QImage picture = DayIcons::loadPicture(appDir, n);
        iconButton(n)->setIcon(QIcon(DayIcons::transparentPixmap(picture)));
        Cal->setCellImage(n - 1, picture);
    }
}
