/*
 * Sends uncaught error messages to a sink that tests can set, or else to a critical message box.
 * The application's event dispatch catches std::exception, shows its message there, and reports
 * the event as unhandled.
 */
#include "ErrorBox.h"

#include <exception>

#include "PlainMessage.h"
#include "ProductInfo.h"

namespace ErrorBox {

namespace {
Sink &sink()
{
    static Sink s;
    return s;
}
} // namespace

void setSink(Sink s)
{
    sink() = std::move(s);
}

void show(const QString &message)
{
    // An empty sink means no replacement is set, so the box is shown.
    if (sink()) {
        sink()(message);
        return;
    }
    PlainMessage::show(QString::fromUtf8(ProductInfo::kApplicationTitle), message, PlainMessage::Icon::Critical);
}

} // namespace ErrorBox

bool DayvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ErrorBox::show(QString::fromUtf8(error.what()));
    }
    // Reached only after a caught exception.
    return false;
}
