#include "tools/scheduler/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer within this time is taken as absent; the
// reminder is then tried again later.
constexpr int kCallTimeoutMs = 10000;

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus) : m_bus(bus) { }

bool DesktopNotifier::show(const QString &title, const QString &body, QString *error)
{
    if (!m_bus.isConnected()) {
        *error = m_bus.lastError().message();
        return false;
    }
    // Services that understand markup would take "<" or "&" in a message as
    // the start of a tag.
    QString text = body;
    const QDBusMessage caps =
        m_bus.call(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")),
                   QDBus::Block, kCallTimeoutMs);
    if (caps.type() == QDBusMessage::ReplyMessage && !caps.arguments().isEmpty()
        && caps.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup")))
        text = body.toHtmlEscaped();

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("dayvane"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    call << QStringLiteral("Dayvane")                          // application name
         << uint(0)                                            // replaces no earlier notification
         << QStringLiteral("dayvane")                          // icon
         << title << text << QStringList() << hints << int(0); // never expires: a reminder waits for the user
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    return true;
}
