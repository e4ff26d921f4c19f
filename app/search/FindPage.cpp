/*
 * The Find page: a form on the left with the date range, phrase, options and buttons, and a
 * splitter on the right with the hit list above a read-only view of one entry. Any edit to the
 * phrase, options or dates schedules a zero-delay rebuild of the hit list through collectHits,
 * which fills month by month. Find, Find next and a chosen hit set the walk state of the session's
 * DiarySearch and call ContinueSearch, which shows the match it finds in the view. Both runs
 * happen inside a SearchSession::Run and let events through. A list asked for while a run is live
 * is put off through m_hitsPending and scheduled again when runningChanged reports the end. The
 * date range starts at today and is widened once, on first entry.
 */
#include "app/search/FindPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/diary/MonthFile.h"
#include "app/editor/EditorFormat.h"
#include "app/page/PlainMessage.h"
#include "app/search/DatePicker.h"
#include "app/search/DayJump.h"
#include "app/search/HitList.h"
#include "app/search/SearchSession.h"
#include "platform/Clock.h"
#include "platform/rtf/RtfCodec.h"

namespace {

// The status text while the walk passes a day, with the day written month/day/year by scanDayText.
QString searchingText(const DiaryDay &day)
{
    return QCoreApplication::translate("FindPage", "  正在尋找 ->  ") + scanDayText(day);
}

// The status text once a match is shown, in the same month/day/year form.
QString foundText(const DiaryDay &day)
{
    return QCoreApplication::translate("FindPage", "  發現 ->  ") + scanDayText(day);
}

} // namespace

FindPage::FindPage(PageHost &host, SearchSession &session, QWidget *parent)
    : Page(host, QStringLiteral("PageFind"), parent), m_session(session)
{
    // Two columns: the form gets stretch factor 0 and the splitter gets 1, so extra width goes to
    // the hits and the entry.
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

    // Each label is its field's buddy, so a shortcut in the label's text would give focus to that
    // field.
    auto label = [left](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, left);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(tr("從:"), FindFromDate), 0, 0);
    form->addWidget(FindFromDate, 0, 1);
    form->addWidget(label(tr("到:"), FindToDate), 1, 0);
    form->addWidget(FindToDate, 1, 1);
    // The phrase's label, the phrase and each check box span both columns.
    form->addWidget(label(tr("尋找目標:"), Phrase), 2, 0, 1, 2);
    form->addWidget(Phrase, 3, 0, 1, 2);
    form->addWidget(CaseSensitive, 4, 0, 1, 2);
    WholeWords = new QCheckBox(tr("Whole words only"), left);
    WholeWords->setObjectName(QStringLiteral("WholeWords"));
    RegexBox = new QCheckBox(tr("Regular expression"), left);
    RegexBox->setObjectName(QStringLiteral("RegexBox"));
    RegexBox->setToolTip(tr("The phrase is a pattern, such as \\d+:\\d\\d for a time of day"));
    // Stays hidden until refreshHits finds that the phrase is not a valid pattern under the
    // current options.
    PatternError = new QLabel(left);
    PatternError->setObjectName(QStringLiteral("PatternError"));
    PatternError->setWordWrap(true);
    PatternError->hide();
    form->addWidget(WholeWords, 5, 0, 1, 2);
    form->addWidget(RegexBox, 6, 0, 1, 2);
    form->addWidget(PatternError, 7, 0, 1, 2);

    FindBtn = new QPushButton(tr("尋找"), left);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setToolTip(tr("開始搜尋"));
    AgainBtn = new QPushButton(tr("尋找下一個"), left);
    AgainBtn->setObjectName(QStringLiteral("AgainBtn"));
    AgainBtn->setToolTip(tr("檢視下一個片語"));
    AgainBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    form->addWidget(FindBtn, 8, 0, 1, 2);
    form->addWidget(AgainBtn, 9, 0, 1, 2);
    // Row 10 takes all spare height, which keeps the form packed at the top.
    form->setRowStretch(10, 1);
    layout->addWidget(left, 0);

    // The hits above the view of the entry.
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *hitsPanel = new QWidget(split);
    auto *hitsLayout = new QVBoxLayout(hitsPanel);
    hitsLayout->setContentsMargins(0, 0, 0, 0);
    hitsLayout->setSpacing(2);
    HitCount = new QLabel(hitsPanel);
    HitCount->setObjectName(QStringLiteral("HitCount"));
    HitList = new QListView(hitsPanel);
    HitList->setObjectName(QStringLiteral("HitList"));
    // The model's parent is the list view, so it is deleted with the list.
    Hits = new HitListModel(HitList);
    HitList->setModel(Hits);
    HitList->setItemDelegate(new HitDelegate(HitList));
    // Uniform item sizes let the view size a long hit list without measuring every row.
    HitList->setUniformItemSizes(true);
    HitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HitList->setSelectionMode(QAbstractItemView::SingleSelection);
    hitsLayout->addWidget(HitCount);
    hitsLayout->addWidget(HitList, 1);
    split->addWidget(hitsPanel);
    // A click and an activation both open the hit. openHit ignores either one while a run is live.
    connect(HitList, &QListView::clicked, this, [this](const QModelIndex &index) { openHit(index.row()); });
    connect(HitList, &QListView::activated, this, [this](const QModelIndex &index) { openHit(index.row()); });

    FndEdit = new QTextEdit(this);
    FndEdit->setObjectName(QStringLiteral("FndEdit"));
    FndEdit->setReadOnly(true);
    FndEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    split->addWidget(FndEdit);
    // The hits get two parts of the height and the entry gets three.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    // DiaryMenu and the vertical scroll bar; the toolbar stays out of it.
    m_host.attachEditor(FndEdit, EditorRole::View);
    // The cursor is ignored: a double click anywhere in the view opens the day of the match last
    // shown.
    openDayOnDoubleClick(*FndEdit, m_host, [this](const QTextCursor &) { return m_shownDay; });

    connect(FindBtn, &QPushButton::clicked, this, &FindPage::FindBtnClick);
    connect(AgainBtn, &QPushButton::clicked, this, &FindPage::AgainBtnClick);
    // The buttons follow the session's running state, and the end of a run reschedules a list that
    // was put off.
    connect(&m_session, &SearchSession::runningChanged, this, &FindPage::setRunning);
    m_session.watchWindow(m_host.hostWindow());

    // Typing runs the list once the events already waiting are done, so a
    // burst of keys (or a paste) makes one list.
    m_hitsTimer = new QTimer(this);
    m_hitsTimer->setSingleShot(true);
    m_hitsTimer->setInterval(0);
    connect(m_hitsTimer, &QTimer::timeout, this, &FindPage::refreshHits);
    connect(Phrase, &QLineEdit::textChanged, this, &FindPage::scheduleHits);
    // Any change to the options or to either date rebuilds the list too.
    for (QCheckBox *box : {CaseSensitive, WholeWords, RegexBox})
        connect(box, &QCheckBox::toggled, this, &FindPage::scheduleHits);
    for (QDateEdit *picker : {FindFromDate, FindToDate})
        connect(picker, &QDateEdit::dateChanged, this, &FindPage::scheduleHits);
}

FindOptions FindPage::pageOptions() const
{
    // Built in FindOptions' member order (match case, whole words, regex), the same fields that
    // openHit and FindBtnClick read back.
    return FindOptions{CaseSensitive->isChecked(), WholeWords->isChecked(), RegexBox->isChecked()};
}

void FindPage::scheduleHits()
{
    // Starting the single-shot, zero-interval timer again while it is pending leaves one timeout.
    // Several changes in one event-loop pass therefore cause one refresh.
    m_hitsTimer->start();
}

void FindPage::refreshHits()
{
    if (m_session.running()) {
        // A run lets events through: this list is made after it.
        m_hitsPending = true;
        return;
    }
    // Cleared before the walk, so a change made while it lets events through sets the flag again
    // and stops this walk.
    m_hitsPending = false;
    // The old list and count go first. An empty phrase or an invalid pattern leaves them empty.
    Hits->clear();
    HitCount->clear();
    const QString phrase = Phrase->text();
    const FindOptions options = pageOptions();
    // PhraseFinder checks the phrase under the options. Its error text fills the label, which is
    // shown only when the check fails.
    const PhraseFinder check(phrase, options);
    PatternError->setText(check.errorText());
    PatternError->setVisible(!check.isValid());
    if (phrase.isEmpty() || !check.isValid())
        return;

    const AppState &state = m_host.state();
    DiarySearch::HitsEnd end = DiarySearch::HitsEnd::Complete;
    {
        // The run lasts for this block only, so the session is no longer running when the result
        // is handled below.
        SearchSession::Run run(m_session);
        // The pacer decides when to update the running count and let events through, so not every
        // month does it.
        ProgressPacer pacer;
        end = m_session.Search.collectHits(scanDayOf(FindFromDate->date()), scanDayOf(FindToDate->date()), phrase,
                                           options, DiaryLocation{state.dataDir(), state.DataKey},
                                           [this, &pacer](DiarySearch::MonthHits &&month) {
                                               // Each month's hits are appended as they arrive, so
                                               // the list grows while the walk goes on.
                                               Hits->appendMonth(std::move(month));
                                               if (pacer.due()) {
                                                   // The first list of a session reads the months: it fills
                                                   // as they come, and typing goes on meanwhile.
                                                   HitCount->setText(tr("%1 matches so far…").arg(Hits->hitCount()));
                                                   QCoreApplication::processEvents();
                                               }
                                               // Returning false stops the walk: a newer change is
                                               // waiting, or the session was asked to stop.
                                               return !m_hitsPending && !m_session.stopRequested();
                                           });
    }
    // A stopped walk leaves a partial list and no final count. If a change is pending, the new
    // list is scheduled.
    if (end == DiarySearch::HitsEnd::Stopped) {
        if (m_hitsPending)
            scheduleHits();
        return;
    }
    // Five hits spread over three days, for example, read "5 matches on 3 days".
    HitCount->setText(Hits->hitCount() == 0 ? tr("No matches")
                                            : tr("%1 matches on %2 days").arg(Hits->hitCount()).arg(Hits->dayCount()));
}

void FindPage::openHit(int row)
{
    // Ignored during a run, because the walk state is shared, and for a row outside the list.
    if (m_session.running() || row < 0 || row >= Hits->hitCount())
        return;
    const DiarySearch::Hit hit = Hits->hit(row);
    // Find next from the hit's place: the search finds the hit itself, shows
    // it as Find shows a match, and the next Find next goes on after it.
    DiarySearch &search = m_session.Search;
    search.ScanRange.cursor = hit.day;
    // The end of the range is read from the picker now, not taken from the moment the list was
    // made.
    search.ScanRange.end = scanDayOf(FindToDate->date());
    search.FindPhrase = Phrase->text();
    const FindOptions options = pageOptions();
    search.FindMatchCase = options.matchCase;
    search.FindWholeWords = options.wholeWords;
    search.FindRegex = options.regex;
    search.FindResumeOffset = hit.position;
    ContinueSearch();
    // showMatch moved the focus into the view. It comes back to the list so that the keyboard
    // keeps stepping through the hits.
    HitList->setFocus();
}

void FindPage::startRange()
{
    // Set only once: later entries keep whatever range the user has chosen since.
    m_rangeSet = true;
    const QDate today = Clock::today();
    const AppState &state = m_host.state();
    // A diary with no entries gives a null day, and then today is used for both ends.
    const DiaryDay first = MonthFiles::firstEntryDay(state.dataDir(), state.DataKey);
    const QDate from = first.isNull() ? today : first.toQDate();
    // qMin and qMax keep From no later than To, even when the first entry lies after today.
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
    // The phrase is selected as well, so typing replaces the previous phrase.
    Phrase->setFocus(Qt::ShortcutFocusReason);
    Phrase->selectAll();
}

void FindPage::leavePage()
{
    // Turns back on what enterPage turned off.
    m_host.setFormattingEnabled(true);
}

void FindPage::setRunning(bool running)
{
    FindBtn->setEnabled(!running);
    AgainBtn->setEnabled(!running);
    // A list that was wanted during the run is scheduled now that the run is over.
    if (!running && m_hitsPending)
        scheduleHits();
}

void FindPage::FindBtnClick()
{
    if (m_session.running())
        return;
    const FindOptions options = pageOptions();
    // An invalid pattern is reported in a box, and the walk does not start.
    if (const PhraseFinder check(Phrase->text(), options); !check.isValid()) {
        PlainMessage::show(tr(kNotFoundCaption), check.errorText());
        return;
    }
    DiarySearch &search = m_session.Search;
    // Find always starts over at the From date with resume offset 0. Find next instead keeps the
    // cursor and offset that the last walk left.
    search.ScanRange.cursor = scanDayOf(FindFromDate->date());
    search.ScanRange.end = scanDayOf(FindToDate->date());
    search.FindPhrase = Phrase->text();
    search.FindMatchCase = options.matchCase;
    search.FindWholeWords = options.wholeWords;
    search.FindRegex = options.regex;
    search.FindResumeOffset = 0;
    ContinueSearch();
}

void FindPage::AgainBtnClick()
{
    if (m_session.running())
        return;
    // Goes on from the cursor and resume offset left by the previous walk, or by openHit.
    ContinueSearch();
}

void FindPage::ContinueSearch()
{
    const AppState &state = m_host.state();
    DiarySearch::Result result;
    {
        SearchSession::Run run(m_session);
        ProgressPacer pacer;
        result = m_session.Search.ContinueSearch(DiaryLocation{state.dataDir(), state.DataKey},
                                                 [this, &pacer](const DiaryDay &day) {
                                                     if (pacer.due()) {
                                                         m_host.ShowStatus(searchingText(day));
                                                         QCoreApplication::processEvents();
                                                     }
                                                     // Returning false ends the walk with the Stopped
                                                     // outcome.
                                                     return !m_session.stopRequested();
                                                 });
    }

    if (!result.skipped.isEmpty()) {
        // A month that does not open is named; the walk went on without it.
        QStringList lines;
        for (const auto &[month, message] : std::as_const(result.skipped))
            lines << tr("%1/%2: %3").arg(month.month()).arg(month.year()).arg(message);
        PlainMessage::show(tr("Warning"),
                           tr("These months could not be read and were not searched:\n%1").arg(lines.join(u'\n')),
                           PlainMessage::Icon::Warning);
    }

    switch (result.outcome) {
    case DiarySearch::Outcome::Found:
        // The entry as the calendar page loads a day, then the match selected
        // and scrolled into view.
        FndEdit->clear();
        // Cleared and given the diary's default attributes before loading, so the formatting in
        // the stored entry applies over those defaults.
        EditorFormat::applyDefaultAttributes(*FndEdit, state.DefaultAttributes);
        loadRtf(*FndEdit->document(), result.entryRtf);
        // From now on, a double click in the view opens this day.
        m_shownDay = result.day;
        showMatch(result.position, result.length);
        QCoreApplication::processEvents();
        m_host.ShowStatus(foundText(result.day));
        break;
    case DiarySearch::Outcome::EndOfRange: {
        // The status line is cleared before the box, so it no longer names a day of the walk.
        m_host.ShowStatus(QString());
        PlainMessage::show(tr(kNotFoundCaption), tr(kNotFoundText));
        break;
    }
    // Nothing in the range was walked, so no box is shown, only a cleared status line.
    case DiarySearch::Outcome::EmptyRange: m_host.ShowStatus(QString()); break;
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
    // The end is clamped to characterCount() - 1, which counts the final paragraph separator. In a
    // 10-character entry, a match at 8 of length 4 would end at 12 and is cut to 10.
    cursor.setPosition(qMin(position + length, FndEdit->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    FndEdit->setTextCursor(cursor);
    // Scrolls the view so that the selected match is visible.
    FndEdit->ensureCursorVisible();
}
