/*
 * Holds the running and stop-request flags that searches and report builds share. Run raises
 * running on construction and clears both flags on destruction, signalling each change. A Close
 * event on the watched window becomes a stop request.
 */
#include "app/search/SearchSession.h"

#include <QEvent>
#include <QWidget>

SearchSession::SearchSession(QObject *parent) : QObject(parent) { }

void SearchSession::requestStop()
{
    if (m_running)
        m_stopRequested = true;
}

void SearchSession::watchWindow(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool SearchSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        requestStop();
    // The event is passed on, so the window still closes.
    return QObject::eventFilter(watched, event);
}

SearchSession::Run::Run(SearchSession &session) : m_session(session)
{
    m_session.m_running = true;
    m_session.m_stopRequested = false;
    emit m_session.runningChanged(true);
}

SearchSession::Run::~Run()
{
    m_session.m_running = false;
    m_session.m_stopRequested = false;
    emit m_session.runningChanged(false);
}

bool ProgressPacer::due()
{
    // An unstarted timer is invalid, so the first call is due; with 50 ms, a call 30 ms after the
    // last is not.
    if (m_timer.isValid() && m_timer.elapsed() < m_intervalMs)
        return false;
    m_timer.start();
    return true;
}
