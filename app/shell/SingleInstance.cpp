#include "app/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QVariant>

#include <cstdio>

#include "platform/RuntimeDir.h"

#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kShow[] = "show\n";
constexpr char kOk[] = "ok\n";
// A request is one short line; a peer that sends more is not a dayvane.
constexpr qint64 kMaxRequest = 64;

} // namespace

namespace SingleInstance {

QString serverName(const QString &appDir)
{
    // In this machine's runtime folder (never in the diary folder, which a
    // file-sync engine may carry to another device), beside the lock.
    // A local socket's path must fit sockaddr_un (108 bytes with its NUL);
    // a runtime folder deep in a long path gives way to /tmp/dayvane-UID.
    const QString file = RuntimeDir::keyOf(appDir) + QStringLiteral(".socket");
    const auto fits = [](const QString &path) {
        return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
    };
    if (const QString runtime = RuntimeDir::path(); !runtime.isEmpty() && fits(runtime + file))
        return runtime + file;
    if (const QString tmp = RuntimeDir::tmpPath(); !tmp.isEmpty() && fits(tmp + file))
        return tmp + file;
    // No folder of our own: a name in Qt's temporary folder, this user's.
    return QStringLiteral("dayvane-%1-%2").arg(::getuid()).arg(RuntimeDir::keyOf(appDir).left(24));
}

bool requestShow(const QString &appDir, int connectWaitMs)
{
    const QString name = serverName(appDir);
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(connectWaitMs);
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(qMax(qint64(1), qMin<qint64>(500, connectDeadline.remainingTime()))))
            break;
        socket.abort();
        if (connectDeadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(kShow);
    if (!socket.waitForBytesWritten(connectWaitMs))
        return false;
    // The answer comes once the first has handled the request.
    QByteArray answer;
    const QDeadlineTimer answerDeadline(connectWaitMs);
    while (!answer.contains('\n') && answer.size() < kMaxRequest) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(int(qMax(qint64(1), answerDeadline.remainingTime()))))
            break;
        answer += socket.readAll();
        if (answerDeadline.hasExpired())
            break;
    }
    socket.disconnectFromServer();
    return answer.startsWith(kOk);
}

} // namespace SingleInstance

InstanceServer::InstanceServer(const QString &appDir, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    const QString name = SingleInstance::serverName(appDir);
    // A socket file of a run that crashed; nobody else listens while we hold
    // the folder's lock.
    QLocalServer::removeServer(name);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        std::fprintf(stderr, "dayvane: later starts cannot reach this one: %s\n",
                     m_server->errorString().toLocal8Bit().constData());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

void InstanceServer::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            if (!request.contains('\n')) {
                if (request.size() > kMaxRequest)
                    socket->abort();
                else
                    socket->setProperty("request", request);
                return;
            }
            // One request per connection; the slots run before the answer.
            socket->disconnect(this);
            if (request.startsWith(kShow)) {
                emit showRequested();
                socket->write(kOk);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
