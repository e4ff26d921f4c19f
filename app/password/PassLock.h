#pragma once
// Holds the main window still while the data files are re-keyed: pending
// events keep running (painting, the progress bar), but no mouse, key,
// wheel, input-method, context-menu or drop event reaches any of its
// widgets (other windows, such as a message box, keep theirs), and a request
// to close the window waits until the lock goes, when it is carried out. The window's own part (no page change, no toolbar, no activation
// work) is done by the callback it hands in.

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

class PassLock : public QObject {
    Q_OBJECT
public:
    // lockWindow (may be empty) is called with true now and with false when
    // the lock goes.
    PassLock(QWidget *window, std::function<void(bool)> lockWindow);
    ~PassLock() override;

protected:
    bool holds(QObject *watched) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_lockWindow;
    bool m_closeRequested = false;
};
