/*
 * Holds one window still for as long as a PassLock lives. An application-wide event filter
 * swallows input aimed at that window and defers a request to close it. The wait cursor shows and
 * the window's own callback is told. The destructor undoes all of this and then carries out a
 * deferred close.
 */
#include "app/password/PassLock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

PassLock::PassLock(QWidget *window, std::function<void(bool)> lockWindow)
    : m_window(window), m_lockWindow(std::move(lockWindow))
{
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_lockWindow)
        m_lockWindow(true);
}

PassLock::~PassLock()
{
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (m_lockWindow)
        m_lockWindow(false);
    if (m_closeRequested && m_window) {
        // After the handler that ran the pass has ended.
        QWidget *window = m_window;
        // The close is queued with zero delay, so it runs from the event loop after the handler
        // that ran the pass returns; tying it to window drops it if the window is destroyed first.
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
}

bool PassLock::holds(QObject *watched) const
{
    // Once the window is gone, every input event is held.
    if (!m_window)
        return true;
    if (const auto *widget = qobject_cast<QWidget *>(watched))
        return widget->window() == m_window;
    if (const auto *window = qobject_cast<QWindow *>(watched))
        return window == m_window->windowHandle();
    return false;
}

bool PassLock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (!holds(watched))
            break; // another window, such as a message box
        // The event is ignored and reported as handled, so no widget of the window receives it.
        event->ignore();
        return true;
    case QEvent::Close:
        if (watched == m_window) {
            m_closeRequested = true;
            event->ignore(); // the window stays open for now
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
