#pragma once
// One dayvane per application directory: the running one listens on a local
// socket; a second start on the same directory asks it to come to the front
// and ends. UI-free: the entry routine decides what "to the front" means.
//
// The socket is "<hash>.socket" in this user's runtime folder
// (platform/RuntimeDir.h), the hash of the directory's canonical path, so two
// users, or two directories, never meet, and nothing of it is in the diary
// folder. Without a runtime folder it is a name in the temporary folder made
// from that hash and the user id. Only the holder
// of the directory's lock (AppDirLock) listens, which makes a socket file
// left by a crashed run safe to remove.
//
// The exchange: the second start sends "show\n"; the first handles the
// request and answers "ok\n" once it is done, then closes the connection.

#include <QObject>
#include <QString>

class QLocalServer;

namespace SingleInstance {

// The local socket name of the dayvane that holds appDir (an existing
// directory).
QString serverName(const QString &appDir);

// The second start: asks the dayvane that holds appDir to come to the front.
// Connecting is tried again for connectWaitMs, since the first may still be
// starting; the answer is waited for as long again. Returns true when the
// first answered. Blocks; needs no event loop.
bool requestShow(const QString &appDir, int connectWaitMs = 3000);

} // namespace SingleInstance

class InstanceServer : public QObject {
    Q_OBJECT
public:
    // Listens for the requests of later starts on appDir. Only while holding
    // appDir's lock. A failure to listen is told on stderr; the program goes
    // on, and a later start then reports the folder as in use.
    explicit InstanceServer(const QString &appDir, QObject *parent = nullptr);
    ~InstanceServer() override;

    bool isListening() const;

signals:
    // A later start asks for the window. Connected slots run before the
    // answer goes back.
    void showRequested();

private:
    void acceptConnection();

    QLocalServer *m_server;
};
