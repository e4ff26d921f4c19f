#pragma once
// The Find page "尋找": searches the diary entries of a date range for a
// phrase and shows the entry of each match with the phrase selected.
//
// Find takes the range, the phrase and the case box from the page and starts
// at the first day; Find next goes on after the last match, first in the same
// entry, then on the following days (DiarySearch.h has the walk and the
// matching rule). The status line follows the walk ("  正在尋找 ->  3/7/2001",
// refreshed every SearchSession::kProgressIntervalMs) and names the day of a
// match ("  發現 ->  3/7/2001"); at the end of the range it shows the
// calendar's date again and the message "沒有發現相同的。" appears.
//
// Only a matching entry is loaded into the view FndEdit, as the calendar page
// loads a day (cleared, the default attributes, left alignment, the stored
// RTF); the other entries are searched in their plain text without a widget.
// The view's content is never saved; a double click on it opens its day on
// the calendar page.
//
// As the phrase is typed (and when the range or an option changes), the list
// of hits above the view fills with every match of the range, the date and a
// snippet (DiarySearch::collectHits, HitList.h): from the months' texts in
// memory it takes a few milliseconds; the first time, the list fills as the
// months are read. A click or Enter on a hit shows its entry with the match
// selected, as Find would, and Find next goes on from there. Whole words and
// regular expressions are options beside match case; a pattern that is not
// valid is named under the phrase (and in a message on Find).

#include "core/diary/DiaryDay.h"
#include "app/page/Page.h"
#include "core/search/PhraseFinder.h"

class HitListModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QTextEdit;
class QTimer;
class SearchSession;

class FindPage : public Page {
    Q_OBJECT
public:
    // session is shared with the report page and outlives this page.
    FindPage(PageHost &host, SearchSession &session, QWidget *parent = nullptr);

    // Entering the page: the phrase field gets the focus and the formatting
    // buttons are disabled; leaving it enables them again. The first time,
    // the pickers are set to the whole diary: from the first day with an
    // entry (today when there is none) to today.
    void enterPage() override;
    void leavePage() override;
    // The find key: the phrase field takes the focus with its text selected,
    // ready to be typed over.
    void focusPhrase();

    // Find: the search state from the page's controls, then ContinueSearch.
    void FindBtnClick();
    // Find next.
    void AgainBtnClick();
    // Walks from the cursor of ScanRange to the next match or the end of the
    // range. Record store errors pass (the cursor stays on the failing day).
    void ContinueSearch();

    SearchSession &session() { return m_session; }

    // Fills the list of hits for the page's phrase, range and options now
    // (what typing starts after the events waiting are done).
    void refreshHits();
    // Shows hit row of the list in the view with its match selected; Find
    // next goes on after it.
    void openHit(int row);

    QDateEdit *FindFromDate = nullptr;
    QDateEdit *FindToDate = nullptr;
    QLineEdit *Phrase = nullptr;
    QCheckBox *CaseSensitive = nullptr;
    QCheckBox *WholeWords = nullptr;
    QCheckBox *RegexBox = nullptr;
    QLabel *PatternError = nullptr; // why the regular expression is not valid
    QLabel *HitCount = nullptr;
    QListView *HitList = nullptr;
    HitListModel *Hits = nullptr;
    QPushButton *FindBtn = nullptr;
    QPushButton *AgainBtn = nullptr;
    QTextEdit *FndEdit = nullptr;

    // The message at the end of the range.
    static constexpr char kNotFoundText[] = QT_TRANSLATE_NOOP("FindPage", "沒有發現相同的。");
    static constexpr char kNotFoundCaption[] = QT_TRANSLATE_NOOP("FindPage", "搜尋");

private:
    void setRunning(bool running);
    void startRange();
    bool m_rangeSet = false;
    void scheduleHits();
    FindOptions pageOptions() const;
    void showMatch(int position, int length);

    // The day whose entry FndEdit shows; a double click there opens it on
    // the calendar page.
    DiaryDay m_shownDay;

    SearchSession &m_session;
    QTimer *m_hitsTimer = nullptr;
    bool m_hitsPending = false; // the list must be made again once the run under way ends
};
