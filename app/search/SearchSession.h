#pragma once
// What the Find page and the report page share: the search state (with the
// ScanRange both of them set) and the run of a search or a report build.
//
// Long runs stay on the UI thread and let pending events run now and then, so
// the window stays responsive. While one runs, Find, Find next and the report
// buttons are disabled on both pages (runningChanged), since a second run
// started from those events would walk the same ScanRange. A close request for
// the watched window during a run asks the run to stop; it then ends at its
// next step without a message.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include "core/search/DiarySearch.h"

class QWidget;

class SearchSession : public QObject {
    Q_OBJECT
public:
    explicit SearchSession(QObject *parent = nullptr);

    DiarySearch Search;

    bool running() const { return m_running; }
    // Asks the run under way to stop at its next step; nothing without one.
    void requestStop();
    bool stopRequested() const { return m_stopRequested; }

    // A close request for window during a run stops the run.
    void watchWindow(QWidget *window);

    // Marks a run for its lifetime (also when an error ends it). Runs do not
    // nest: the buttons that start them are disabled while one is on.
    class Run {
    public:
        explicit Run(SearchSession &session);
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

    private:
        SearchSession &m_session;
    };

    // How often a run shows its progress and lets events run: often enough to
    // be seen and to answer the user, rarely enough to cost nothing.
    static constexpr int kProgressIntervalMs = 50;
    // A report lays out and paints what it appended each time it shows its
    // progress, which costs more than a search's status line: less often.
    static constexpr int kReportProgressIntervalMs = 100;

signals:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_running = false;
    bool m_stopRequested = false;
    QPointer<QWidget> m_window;
};

// Paces a run's progress: due() is true on the first call and then once every
// intervalMs.
class ProgressPacer {
public:
    explicit ProgressPacer(int intervalMs = SearchSession::kProgressIntervalMs) : m_intervalMs(intervalMs) { }
    bool due();

private:
    int m_intervalMs;
    QElapsedTimer m_timer;
};
