/*
 * Turns a left double click in a text edit into opening a diary day. A filter on the edit's
 * viewport asks the caller's function for the day at the cursor under the click, hands a valid day
 * to the host's openDay, and consumes the click. The filter is a child of the view, so it goes
 * when the view goes.
 */
#include "app/search/DayJump.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

#include "app/page/PageHost.h"

namespace {

class DoubleClickWatch : public QObject {
public:
    DoubleClickWatch(QTextEdit &view, PageHost &host, std::function<DiaryDay(const QTextCursor &)> dayAt)
        : QObject(&view), m_view(view), m_host(host), m_dayAt(std::move(dayAt))
    {
        // The clicks of a text edit arrive at its viewport.
        view.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        const auto *click = static_cast<QMouseEvent *>(event);
        if (click->button() != Qt::LeftButton)
            return false;
        const DiaryDay day = m_dayAt(m_view.cursorForPosition(click->position().toPoint()));
        // An invalid day returns false, so the view still handles the click and selects the word
        // under it.
        if (!day.isValid())
            return false;
        m_host.openDay(day.toQDate());
        return true;
    }

private:
    QTextEdit &m_view;
    PageHost &m_host;
    std::function<DiaryDay(const QTextCursor &)> m_dayAt;
};

} // namespace

void openDayOnDoubleClick(QTextEdit &view, PageHost &host, std::function<DiaryDay(const QTextCursor &)> dayAt)
{
    new DoubleClickWatch(view, host, std::move(dayAt)); // owned by the view
}
