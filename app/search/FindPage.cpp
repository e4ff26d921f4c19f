#include "app/search/FindPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/diary/MonthFile.h"
#include "app/editor/EditorFormat.h"
#include "app/page/PlainMessage.h"
#include "app/search/DatePicker.h"
#include "app/search/DayJump.h"
#include "app/search/SearchSession.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"

namespace {

QString searchingText(const DiaryDay &day)
{
    return QCoreApplication::translate("FindPage", "  正在尋找 ->  ") + scanDayText(day);
}

QString foundText(const DiaryDay &day)
{
    return QCoreApplication::translate("FindPage", "  發現 ->  ") + scanDayText(day);
}

} // namespace

FindPage::FindPage(PageHost &host, SearchSession &session, QWidget *parent)
    : Page(host, QStringLiteral("PageFind"), parent), m_session(session)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel9"));
    auto *form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(6);

    // Until the page is first entered (the diary's key is known then):
    // today; startRange() widens it to the whole diary.
    FindFromDate = createDatePicker(left, "FindFromDate", Clock::today());
    FindToDate = createDatePicker(left, "FindToDate", Clock::today());
    Phrase = new QLineEdit(left);
    Phrase->setObjectName(QStringLiteral("Phrase"));
    CaseSensitive = new QCheckBox(tr("大小寫視為相異"), left);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));

    auto label = [left](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, left);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(tr("從:"), FindFromDate), 0, 0);
    form->addWidget(FindFromDate, 0, 1);
    form->addWidget(label(tr("到:"), FindToDate), 1, 0);
    form->addWidget(FindToDate, 1, 1);
    form->addWidget(label(tr("尋找目標:"), Phrase), 2, 0, 1, 2);
    form->addWidget(Phrase, 3, 0, 1, 2);
    form->addWidget(CaseSensitive, 4, 0, 1, 2);

    FindBtn = new QPushButton(tr("尋找"), left);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setToolTip(tr("開始搜尋"));
    AgainBtn = new QPushButton(tr("尋找下一個"), left);
    AgainBtn->setObjectName(QStringLiteral("AgainBtn"));
    AgainBtn->setToolTip(tr("檢視下一個片語"));
    AgainBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    form->addWidget(FindBtn, 5, 0, 1, 2);
    form->addWidget(AgainBtn, 6, 0, 1, 2);
    form->setRowStretch(7, 1);
    layout->addWidget(left, 0);

    FndEdit = new QTextEdit(this);
    FndEdit->setObjectName(QStringLiteral("FndEdit"));
    FndEdit->setReadOnly(true);
    FndEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(FndEdit, 1);
    // DiaryMenu and the vertical scroll bar; the toolbar stays out of it.
    m_host.attachEditor(FndEdit, EditorRole::View);
    openDayOnDoubleClick(*FndEdit, m_host, [this](const QTextCursor &) { return m_shownDay; });

    connect(FindBtn, &QPushButton::clicked, this, &FindPage::FindBtnClick);
    connect(AgainBtn, &QPushButton::clicked, this, &FindPage::AgainBtnClick);
    connect(&m_session, &SearchSession::runningChanged, this, &FindPage::setRunning);
    m_session.watchWindow(m_host.hostWindow());
}

void FindPage::startRange()
{
    m_rangeSet = true;
    const QDate today = Clock::today();
    const AppState &state = m_host.state();
    const DiaryDay first = MonthFiles::firstEntryDay(state.dataDir(), state.DataKey);
    const QDate from = first.isNull() ? today : first.toQDate();
    FindFromDate->setDate(qMin(from, today));
    FindToDate->setDate(qMax(from, today));
}

void FindPage::enterPage()
{
    if (!m_rangeSet)
        startRange();
    Phrase->setFocus();
    // This page shows no editor the toolbar could act on.
    m_host.setFormattingEnabled(false);
}

void FindPage::focusPhrase()
{
    Phrase->setFocus(Qt::ShortcutFocusReason);
    Phrase->selectAll();
}

void FindPage::leavePage()
{
    m_host.setFormattingEnabled(true);
}

void FindPage::setRunning(bool running)
{
    FindBtn->setEnabled(!running);
    AgainBtn->setEnabled(!running);
}

void FindPage::FindBtnClick()
{
    if (m_session.running())
        return;
    DiarySearch &search = m_session.Search;
    search.ScanRange.cursor = scanDayOf(FindFromDate->date());
    search.ScanRange.end = scanDayOf(FindToDate->date());
    search.FindPhrase = Phrase->text();
    search.FindMatchCase = CaseSensitive->isChecked();
    search.FindResumeOffset = 0;
    ContinueSearch();
}

void FindPage::AgainBtnClick()
{
    if (m_session.running())
        return;
    ContinueSearch();
}

void FindPage::ContinueSearch()
{
    const AppState &state = m_host.state();
    DiarySearch::Result result;
    {
        SearchSession::Run run(m_session);
        ProgressPacer pacer;
        result = m_session.Search.ContinueSearch(
            DiaryLocation{state.dataDir(), state.DataKey}, [this, &pacer](const DiaryDay &day) {
                if (pacer.due()) {
                    m_host.ShowStatus(searchingText(day));
                    QCoreApplication::processEvents();
                }
                return !m_session.stopRequested();
            });
    }

    switch (result.outcome) {
    case DiarySearch::Outcome::Found:
        // The entry as the calendar page loads a day, then the match selected
        // and scrolled into view.
        FndEdit->clear();
        EditorFormat::applyDefaultAttributes(*FndEdit, state.DefaultAttributes);
        loadRtf(*FndEdit->document(), result.entryRtf);
        m_shownDay = result.day;
        showMatch(result.position, int(m_session.Search.FindPhrase.size()));
        QCoreApplication::processEvents();
        m_host.ShowStatus(foundText(result.day));
        break;
    case DiarySearch::Outcome::EndOfRange: {
        m_host.ShowStatus(QString());
        PlainMessage::show(tr(kNotFoundCaption), tr(kNotFoundText));
        break;
    }
    case DiarySearch::Outcome::EmptyRange:
        m_host.ShowStatus(QString());
        break;
    case DiarySearch::Outcome::Stopped:
        // The window is closing: nothing more to show.
        break;
    }
}

void FindPage::showMatch(int position, int length)
{
    FndEdit->setFocus();
    QTextCursor cursor(FndEdit->document());
    cursor.setPosition(position);
    cursor.setPosition(qMin(position + length, FndEdit->document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    FndEdit->setTextCursor(cursor);
    FndEdit->ensureCursorVisible();
}
