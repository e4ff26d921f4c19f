/*
 * Turns a std::exception that escapes any event handler into the standard error box, after which
 * event processing goes on.
 */
#include "app/page/ErrorBox.h"

#include <exception>

bool DayvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ErrorBox::show(QString::fromUtf8(error.what()));
    }
    return false;
}
