/*
 * Sets up a real DiaryPage on a fixture diary, with FindPage and ReportPage side by side in the
 * host's window and sharing one SearchSession. TestHost stands in for the application shell: it
 * hands out the state, keeps each status message and notes which editors were attached.
 * MessageBoxWatcher and whenShown find widgets by polling the top-level widgets every 5 ms. Their
 * timers only fire while an event loop runs, for example the one a modal dialog runs.
 */
#pragma once
// The Find and report pages in a window of their own, with a host that
// records the status line, and a watcher that answers the program's message
// boxes.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/diary/DiaryPage.h"
#include "app/search/FindPage.h"
#include "app/search/ReportPage.h"
#include "app/search/SearchSession.h"
#include "platform/Clock.h"
#include "tests/core/search/SearchFixture.h"

namespace SearchTest {

class TestHost : public PageHost {
public:
    AppState appState;
    DiaryPage *diary = nullptr;
    QWidget window;
    QStringList statuses;
    QHash<QTextEdit *, EditorRole> attached;

    AppState &state() override { return appState; }
    // An empty text falls back to the diary page's date text, so diary must be set before any
    // empty status is shown; Pages sets it right after it creates the DiaryPage.
    void ShowStatus(const QString &text) override { statuses << (text.isEmpty() ? diary->statusDateText() : text); }
    void ShowDiaryPage() override { }
    QWidget *hostWindow() override { return &window; }
    void attachEditor(QTextEdit *editor, EditorRole role) override { attached.insert(editor, role); }
    // With no statuses recorded, the index is -1 and value() returns an empty string instead of
    // failing.
    QString lastStatus() const { return statuses.value(statuses.size() - 1); }
};

// Answers every message box that shows: records caption, text, buttons and
// whether it has an owner, then presses OK.
class MessageBoxWatcher {
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
        bool owned;
    };
    QList<Seen> seen;

    MessageBoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                // owned is true only when the box was created with a parent widget.
                seen << Seen{box->windowTitle(), box->text(), box->standardButtons(), box->parent() != nullptr};
                // Presses OK when the box has that button, otherwise rejects it so that the box
                // still closes.
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Runs action once on the first visible top-level widget of type T.
template <typename T>
void whenShown(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *widget = qobject_cast<T *>(w); widget && widget->isVisible()) {
                // The timer is stopped before the action runs, so an event loop the action starts
                // cannot run the action a second time; deleteLater is used because the timer is
                // still inside its own timeout signal.
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
    });
    timer->start();
}

struct Pages {
    Diary diary;
    TestHost host;
    std::unique_ptr<DiaryPage> diaryPage;
    SearchSession session;
    FindPage *find = nullptr;
    ReportPage *report = nullptr;

    explicit Pages(const QDate &calendarDate = QDate(2000, 1, 5))
    {
        // AppDir must point at the fixture diary before DiaryPage is built and started.
        host.appState.AppDir = diary.appDir();
        diaryPage = std::make_unique<DiaryPage>(host);
        host.diary = diaryPage.get();
        diaryPage->applyStartDate(DiaryDay::fromQDate(calendarDate));
        diaryPage->startUp();
        host.appState.DiaryReady = true;
        host.appState.FirstActivation = false;

        auto *layout = new QHBoxLayout(&host.window);
        find = new FindPage(host, session, &host.window);
        // The report reads the date from the diary page's calendar each time it calls this, so it
        // follows later calendar changes.
        report = new ReportPage(
            host, session, [this] { return diaryPage->calendar().toQDate(); }, &host.window);
        layout->addWidget(find);
        layout->addWidget(report);
        host.window.resize(1000, 500);
        host.window.show();
        // Statuses from start-up are dropped so that tests only see what their own actions
        // produce.
        host.statuses.clear();
    }

    // Only fills in the find fields; the search itself is not run.
    void findRange(const QDate &from, const QDate &to, const QString &phrase, bool matchCase = false)
    {
        find->FindFromDate->setDate(from);
        find->FindToDate->setDate(to);
        find->Phrase->setText(phrase);
        find->CaseSensitive->setChecked(matchCase);
    }
    void reportRange(const QDate &from, const QDate &to)
    {
        report->FromDate->setDate(from);
        report->ToDate->setDate(to);
    }
    QString selected() const { return find->FndEdit->textCursor().selectedText(); }
    int selectionStart() const { return find->FndEdit->textCursor().selectionStart(); }
};

} // namespace SearchTest
