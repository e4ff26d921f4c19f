// A stand-in for the desktop's notification service, for the scheduler's
// tests: it owns org.freedesktop.Notifications on the session bus of its
// environment and appends every notification, as one JSON line, to the file
// named by its argument. It prints "ready" once it owns the name.

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(QString outPath) : m_outPath(std::move(outPath)) { }

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }

    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        QJsonObject line{{QStringLiteral("app"), appName},
                         {QStringLiteral("icon"), icon},
                         {QStringLiteral("summary"), summary},
                         {QStringLiteral("body"), body},
                         {QStringLiteral("timeout"), timeout}};
        QFile out(m_outPath);
        if (out.open(QIODevice::Append))
            out.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        return ++m_lastId;
    }

    void CloseNotification(uint) { }

private:
    QString m_outPath;
    uint m_lastId = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeNotifications service(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "FakeNotifications.moc"
