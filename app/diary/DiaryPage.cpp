#include "DiaryPage.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>

#include "Clock.h"
#include "DayIcons.h"
#include "DiagLog.h"
#include "ErrorBox.h"
#include "PlainMessage.h"
#include "EditorFormat.h"
#include "IconConfigGroup.h"
#include "MonthFile.h"
#include "RtfCodec.h"
#include "StringsCalendar.h"
#include "UiFont.h"

namespace {

const char *const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Clears a guard flag when the handler that set it ends, errors included, so a
// failed save or load never leaves navigation blocked.
class ClearOnExit {
public:
    explicit ClearOnExit(bool &flag) : m_flag(flag) {}
    ~ClearOnExit() { m_flag = false; }
    ClearOnExit(const ClearOnExit &) = delete;
    ClearOnExit &operator=(const ClearOnExit &) = delete;

private:
    bool &m_flag;
};

// Runs a step when an error ends the scope, and only then.
class OnError {
public:
    explicit OnError(std::function<void()> step)
        : m_step(std::move(step)), m_exceptions(std::uncaught_exceptions())
    {
    }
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

// Entries are written with Big5 as the declared code page: every character is
// stored as \uN, and readers that know only the code page see Big5 text.
constexpr int kEntryCodePage = 950;

constexpr int kIconButtonSize = 28;

} // namespace

DiaryPage::DiaryPage(PageHost &host, QWidget *parent)
    : Page(host, QStringLiteral("PageDiary"), parent)
{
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
    Memo1 = new QTextEdit(editorPanel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAcceptRichText(true);
    editorLayout->addWidget(Memo1, 1);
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
    MonthCombo->setCurrentIndex(Cal->GetDateElement(2) - 1);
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

    PrevMonth = glyphButton("PrevMonth", QStringLiteral("上一個月份"), QStyle::SP_ArrowLeft);
    MonthCombo = new QComboBox(Panel1);
    MonthCombo->setObjectName(QStringLiteral("MonthCombo"));
    for (const char *name : kMonthNames)
        MonthCombo->addItem(QString::fromUtf8(name));
    MonthCombo->setToolTip(QStringLiteral("選擇目前的月份"));
    QFont comboFont = uiFont(13);
    comboFont.setBold(true);
    MonthCombo->setFont(comboFont);
    NextMonth = glyphButton("NextMonth", QStringLiteral("下一個月份"), QStyle::SP_ArrowRight);
    TodayBtn = textButton("TodayBtn", QStringLiteral("今天"), QStringLiteral("回復到今天'的日期"));
    AboutBtn = textButton("AboutBtn", QStringLiteral("關於"), QStringLiteral("取得關於這項程式的版本資訊。"));
    Button3 = glyphButton("Button3", QStringLiteral("上一個年份"), QStyle::SP_MediaSeekBackward);
    YearLabel = new QLabel(QStringLiteral("1999"), Panel1);
    YearLabel->setObjectName(QStringLiteral("YearLabel"));
    YearLabel->setToolTip(QStringLiteral("目前的年份"));
    QFont yearFont = uiFont(16);
    yearFont.setBold(true);
    YearLabel->setFont(yearFont);
    YearLabel->setStyleSheet(QStringLiteral("color: blue;"));
    YearLabel->setAlignment(Qt::AlignCenter);
    YearLabel->setMinimumWidth(48);
    Button4 = glyphButton("Button4", QStringLiteral("下一個年份"), QStyle::SP_MediaSeekForward);
    NotifyBtn = textButton("NotifyBtn", QStringLiteral("備忘錄"), QStringLiteral("按下這裡來為這個日期配置備忘錄"));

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
    bar->addStretch(1);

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
    NoneButton = new QPushButton(QStringLiteral("無"), Panel4);
    NoneButton->setObjectName(QStringLiteral("NoneButton"));
    NoneButton->setToolTip(QStringLiteral("不'要在這個日期欄內顯示任何圖示"));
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

QString DiaryPage::monthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonthNames[month - 1]);
}

const CalendarDate &DiaryPage::calendar() const
{
    return Cal->dateElements();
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
    return QStringLiteral("  ") + MonthCombo->currentText() + QLatin1Char(' ')
        + QString::number(Cal->GetDateElement(3)) + QStringLiteral(", ") + YearLabel->text();
}

// ---------------------------------------------------------------- main window steps

void DiaryPage::applyStartDate(int year, int month, int day)
{
    Cal->SetDateElement(1, year);
    Cal->SetDateElement(2, month);
    Cal->SetDateElement(3, day);
}

void DiaryPage::startUp()
{
    CalYearChange(Cal->GetDateElement(1));
    CalMonthChange(Cal->GetDateElement(2));
    MonthCombo->setCurrentIndex(Cal->GetDateElement(2) - 1);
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
    // The reload below replaces the editor's content without saving it; an
    // edit made before the window lost the focus is kept by saving it first.
    SaveEntry(CurrentDate);
    OnError failed([this] { stepFailedAfterSave(); });
    RefreshMonthMarks(true);
}

void DiaryPage::enterPage()
{
    SaveEntry(Cal->GetDateElement(2), Cal->GetDateElement(3), Cal->GetDateElement(1));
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

// ---------------------------------------------------------------- month files

void DiaryPage::SaveEntry(int month, int day, int year)
{
    const AppState &state = m_host.state();
    if (!state.DiaryReady || day == 0 || !EntryModified)
        return;
    // The editor's text belongs to the day it was loaded for; under any
    // other date it would replace that day's entry.
    if (!(m_editorDate == DiaryDate{quint16(month), quint16(day), quint16(year)}))
        return;
    MonthFile file(state.dataDir(), month, year, state.DataKey);
    const QTextDocument &document = *Memo1->document();
    const int length = entryTextLength(document);
    if (length == 0 && CurrentIcon < 1) {
        file.removeEntry(day);
    } else {
        RtfWriteOptions options;
        options.codePage = kEntryCodePage;
        file.writeEntry(day, saveRtf(document, options), CurrentIcon, length);
    }
    // The change is already safe from a crash of the program (the file is
    // replaced atomically); the wait for the disk happens off the user's path.
    file.flushInBackground();
}

void DiaryPage::LoadEntry(int month, int day, int year, QTextEdit *target)
{
    const AppState &state = m_host.state();
    if (!state.DiaryReady || day == 0 || !target)
        return;
    const bool intoMemo1 = target == Memo1;
    ScopedValue<bool> loading(m_loadingEntry, m_loadingEntry || intoMemo1);

    target->clear();
    EditorFormat::applyDefaultAttributes(*target, state.DefaultAttributes);
    if (intoMemo1) {
        EntryModified = false;
        m_host.Memo1SelectionChange();
        // Until the load is through the editor holds no day's entry; a load
        // that fails leaves it so (and read-only), so that nothing typed into
        // the emptied editor replaces the entry it could not show.
        m_editorDate = {};
    }
    OnError failed([this, intoMemo1] {
        if (intoMemo1)
            setEditorDate({});
    });

    MonthFile file(state.dataDir(), month, year, state.DataKey);
    file.showDamagedReadOnly();
    // A damaged month is shown as far as it reads, and nothing typed into it
    // is saved over it: its editor stays read-only until it is repaired.
    const bool damaged = file.damaged();
    if (damaged)
        offerRepair(month, year, file.file().DamageDescription(), !file.file().IsSealed());
    if (!file.hasEntry(day)) {
        if (intoMemo1) {
            CurrentIcon = 0;
            setEditorDate(damaged ? DiaryDate{} : DiaryDate{quint16(month), quint16(day), quint16(year)});
            Memo1->document()->setModified(false);
        }
        return;
    }
    loadRtf(*target->document(), file.journal(day));
    target->moveCursor(QTextCursor::Start);
    if (intoMemo1) {
        m_host.Memo1SelectionChange();
        CurrentIcon = file.ReadDayIcon(day);
        setEditorDate(damaged ? DiaryDate{} : DiaryDate{quint16(month), quint16(day), quint16(year)});
        // What was loaded is the state "unchanged" is measured against.
        Memo1->document()->setModified(false);
    }
}

void DiaryPage::offerRepair(int month, int year, const QString &description, bool repairable)
{
    const QString name = MonthFiles::fileName(m_host.state().dataDir(), month, year);
    if (m_repairOffered.contains(name))
        return;
    m_repairOffered.insert(name);
    // Asked once the current step is over: a modal box in the middle of the
    // calendar's events would run them again underneath it.
    QMetaObject::invokeMethod(
        this,
        [this, month, year, name, description, repairable] {
            if (!repairable) {
                // A sealed month that does not open was changed or replaced:
                // nothing in it can be told apart, so there is nothing to
                // salvage; only a copy of the genuine file helps.
                QMessageBox::warning(this, QApplication::applicationName(),
                                     tr("The month file \"%1\" is damaged or was changed (%2).\n\n"
                                        "Nothing of it can be read, and nothing of this month is saved while it is "
                                        "so. Put back a copy of the file from a backup.")
                                         .arg(name, description));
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
                const TDataFile::SalvageReport report = MonthFiles::repair(state.dataDir(), month, year, state.DataKey);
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
            if (Cal->GetDateElement(2) == month && Cal->GetDateElement(1) == year) {
                RefreshMonthMarks(false);
                LoadEntry(CurrentDate.month, CurrentDate.day, CurrentDate.year, Memo1);
            }
        },
        Qt::QueuedConnection);
}

void DiaryPage::setEditorDate(const DiaryDate &date)
{
    m_editorDate = date;
    const bool holdsEntry = date.day != 0;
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
    if (!(m_editorDate == CurrentDate))
        setEditorDate({});
    showCalendarMonthAndYear();
}

void DiaryPage::showCalendarMonthAndYear()
{
    // The month box, the year label and the status line name the calendar's
    // date, which the month steps compare with, also after a step that
    // stopped half-way.
    MonthCombo->setCurrentIndex(Cal->GetDateElement(2) - 1);
    YearLabel->setText(QString::number(Cal->GetDateElement(1)));
    m_host.ShowStatus(QString());
}

MonthFile &DiaryPage::displayedMonthFile(std::unique_ptr<MonthFile> &own)
{
    const int month = Cal->GetDateElement(2);
    const int year = Cal->GetDateElement(1);
    if (m_openMonth && m_openMonth->month() == month && m_openMonth->year() == year)
        return *m_openMonth;
    const AppState &state = m_host.state();
    own = std::make_unique<MonthFile>(state.dataDir(), month, year, state.DataKey);
    own->showDamagedReadOnly();
    return *own;
}

QString DiaryPage::DayMarkText(int day)
{
    std::unique_ptr<MonthFile> own;
    return displayedMonthFile(own).DayMarkText(day);
}

qint32 DiaryPage::ReadDayIcon(int day)
{
    std::unique_ptr<MonthFile> own;
    return displayedMonthFile(own).ReadDayIcon(day);
}

void DiaryPage::RefreshMonthMarks(bool reselect)
{
    const AppState &state = m_host.state();
    if (state.FirstActivation)
        return;
    {
        MonthFile file(state.dataDir(), Cal->GetDateElement(2), Cal->GetDateElement(1), state.DataKey);
        file.showDamagedReadOnly();
        if (file.damaged())
            offerRepair(file.month(), file.year(), file.file().DamageDescription(), !file.file().IsSealed());
        ScopedValue<MonthFile *> open(m_openMonth, &file);
        Cal->ClearAllDays();
        for (int day = 1; day <= 31; ++day) {
            Cal->SetCellIcon(0, 0, day, ReadDayIcon(day));
            const QString marks = DayMarkText(day);
            if (!marks.isEmpty())
                Cal->SetCellString(0, 0, day, marks);
        }
    }
    Cal->UpdateCalendar();
    if (reselect)
        ReselectDay();
}

// ---------------------------------------------------------------- navigation

void DiaryPage::CalDateChange(const QDate &date)
{
    if (InDateChange)
        return;
    PendingDate = {quint16(date.month()), quint16(date.day()), quint16(date.year())};
    // Only the day number is compared: a move to the same day number of
    // another month or year is left to the month and year events that the
    // calendar's steps raise afterwards.
    if (PendingDate.day != 0 && PendingDate.day == CurrentDate.day)
        return;
    if (PendingDate.day != 0) {
        InDateChange = true;
        ClearOnExit guard(InDateChange);
        CalMonthChange(Cal->GetDateElement(2));
    }
    CurrentDate = PendingDate;
    LoadEntry(CurrentDate.month, CurrentDate.day, CurrentDate.year, Memo1);
    m_host.ShowStatus(QString());
}

void DiaryPage::CalMonthChange(int month)
{
    SaveEntry(CurrentDate);
    OnError failed([this] { stepFailedAfterSave(); });
    InMonthChange = true;
    ClearOnExit guard(InMonthChange);
    CurrentDate = PendingDate;
    const int shown = MonthCombo->currentIndex();
    if ((shown == 11 && month == 1) || (shown == 0 && month == 12))
        CalYearChange(Cal->GetDateElement(1));
    MonthCombo->setCurrentIndex(Cal->GetDateElement(2) - 1);
    RefreshMonthMarks(true);
}

void DiaryPage::CalYearChange(int year)
{
    if (!InMonthChange)
        SaveEntry(CurrentDate);
    OnError failed([this] { stepFailedAfterSave(); });
    CurrentDate = PendingDate;
    RefreshMonthMarks(true);
    YearLabel->setText(QString::number(year));
    ReselectDay(); // the status line shows the new year
}

void DiaryPage::ReselectDay()
{
    CurrentDate.day = 0;
    CalDateChange(Cal->date());
}

void DiaryPage::CalClick()
{
    Memo1->setFocus();
}

void DiaryPage::MonthComboChange()
{
    // The user's choice is in the box already; when a step fails it shows
    // the calendar's month again.
    OnError failed([this] { showCalendarMonthAndYear(); });
    SaveEntry(CurrentDate);
    Cal->SetDateElement(2, MonthCombo->currentIndex() + 1);
    CalMonthChange(Cal->GetDateElement(2));
    Memo1->setFocus();
}

void DiaryPage::PrevMonthBtnClick()
{
    m_host.ShowDiaryPage();
    Cal->PrevMonth();
}

void DiaryPage::NextMonthBtnClick()
{
    m_host.ShowDiaryPage();
    Cal->NextMonth();
}

void DiaryPage::Button3Click()
{
    m_host.ShowDiaryPage();
    Cal->PrevYear();
}

void DiaryPage::Button4Click()
{
    m_host.ShowDiaryPage();
    Cal->NextYear();
}

void DiaryPage::TodayBtnClick()
{
    m_host.ShowDiaryPage();
    // When today has the day number of the shown day, none of the steps below
    // saves before today's entry is loaded; an edit is kept by saving it here.
    SaveEntry(CurrentDate);
    OnError failed([this] { stepFailedAfterSave(); });
    const QDate today = Clock::today();
    Cal->SetDateElement(2, today.month());
    Cal->SetDateElement(3, today.day());
    Cal->SetDateElement(1, today.year());
    // 29 February is refused while the shown year has none; now that the
    // year is today's, it is taken.
    if (Cal->GetDateElement(3) != today.day())
        Cal->SetDateElement(3, today.day());
    YearLabel->setText(QString::number(today.year()));
    LoadEntry(today.month(), today.day(), today.year(), Memo1);
    RefreshMonthMarks(true);
}

void DiaryPage::MoveDay(int delta)
{
    const int d = Cal->GetDateElement(3);
    const int m = Cal->GetDateElement(2);
    const int y = Cal->GetDateElement(1);
    const int n = Cal->DaysThisMonth();
    int target;
    if (d + delta <= 0) {
        if (m < 2 && y <= CalendarDate::kMinYear)
            return;
        int month = m - 1;
        if (m < 2) {
            Cal->SetDateElement(1, y - 1);
            month = 12;
        }
        Cal->SetDateElement(2, month);
        target = Cal->DaysThisMonth();
    } else if (d + delta > n) {
        if (m + 1 > 12 && y >= CalendarDate::kMaxYear)
            return;
        int month = m + 1;
        if (month > 12) {
            Cal->SetDateElement(1, y + 1);
            month = 1;
        }
        Cal->SetDateElement(2, month);
        target = 1;
    } else {
        target = d + delta;
    }
    Cal->SetDateElement(3, target);
}

// ---------------------------------------------------------------- editor

void DiaryPage::Memo1Change()
{
    if (m_loadingEntry)
        return; // loading an entry is not a change of it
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
    if (m_editorDate.day == 0)
        return; // no entry is loaded that the icon could go with
    CurrentIcon = n;
    // The icon is stored with the entry; marking the entry changed makes the
    // next save store the icon the user picked, also when no text was typed.
    EntryModified = true;
    Cal->SetCellIcon(0, 0, Cal->GetDateElement(3), n);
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
