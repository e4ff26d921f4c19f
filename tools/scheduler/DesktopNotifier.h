#pragma once
// Desktop notifications through the org.freedesktop.Notifications service on
// a D-Bus connection (the session bus in the program).

#include <QDBusConnection>
#include <QString>

class DesktopNotifier {
public:
    explicit DesktopNotifier(const QDBusConnection &bus);

    // Shows a notification that stays until the user closes it. The body is
    // escaped when the service takes markup, so a message shows exactly as
    // typed. Gives false with the service's error when it could not be shown.
    bool show(const QString &title, const QString &body, QString *error);

private:
    QDBusConnection m_bus;
};
