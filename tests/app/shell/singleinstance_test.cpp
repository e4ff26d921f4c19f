// One dayvane per application directory: a second start hands over to the
// running one, and a folder held by another program is left alone.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "app/page/ErrorBox.h"
#include "app/page/PlainMessage.h"
#include "app/shell/MainWindow.h"
#include "app/shell/EntryRoutine.h"
#include "app/shell/SingleInstance.h"
#include "platform/AppDirLock.h"
#include "tests/app/AppTestSupport.h"

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchAppDir> m_app;
    QString appDir() const { return m_app->path(); }

    int logCount(const QString &line) const
    {
        QFile file(appDir() + QStringLiteral("DEBUG.TXT"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")).count(line);
    }

private slots:
    void init()
    {
        m_app = std::make_unique<ScratchAppDir>(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        QVERIFY(m_app->isValid());
    }

    void cleanup()
    {
        PlainMessage::setSink({});
        m_app.reset();
    }

    // The first dayvane runs here; the second is the built program, started
    // once the first's window shows, which is then minimized. The second
    // exits 0 only after the first answered, so by then the window is back.
    void secondStartBringsTheFirstToTheFront()
    {
        // A socket file that a crashed run left behind does not stop the
        // first from listening. It lives in the runtime folder, never in the
        // diary folder (a file-sync engine would carry it away).
        const QString socketFile = SingleInstance::serverName(appDir());
        // A runtime folder with a path too long for a socket (a build deep
        // in a long path) gives way to /tmp/dayvane-UID.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/dayvane/");
        const bool runtimeFits = QFile::encodeName(runtime).size() + 32 + 7 < 108;
        QVERIFY2(socketFile.startsWith(runtimeFits ? runtime : QStringLiteral("/tmp/dayvane-%1/").arg(::getuid())),
                 qPrintable(socketFile));
        QVERIFY(!socketFile.startsWith(appDir()));
        {
            QFile stale(socketFile);
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }

        QProcess second;
        int secondExit = -1;
        bool minimizedBefore = false, minimizedAfter = true;
        EntryHooks hooks;
        hooks.windowShown = [&](TDiary &diary) {
            diary.showMinimized();
            minimizedBefore = diary.isMinimized();
            QObject::connect(&second, &QProcess::finished, &diary, [&](int code, QProcess::ExitStatus status) {
                secondExit = status == QProcess::NormalExit ? code : -1;
                minimizedAfter = diary.isMinimized();
                diary.close();
            });
            QObject::connect(&second, &QProcess::errorOccurred, &diary, [&diary] { diary.close(); });
            // Not an assertion on speed: a second start that hangs must not
            // hang the suite.
            QTimer::singleShot(120000, &diary, [&] {
                second.kill();
                diary.close();
            });
            second.start(QStringLiteral(DAYVANE_BIN_DIR "/dayvane"), {QStringLiteral("03052001")});
        };
        QCOMPARE(runDayvane({}, hooks), 0);
        second.waitForFinished();

        QVERIFY(minimizedBefore);
        QCOMPARE(secondExit, 0);
        QVERIFY(!minimizedAfter);
        // The second never built a window on the folder: one start in the log.
        QCOMPARE(logCount(QStringLiteral("Diary - Construct")), 1);
        // The first has let go of the folder and its socket.
        QVERIFY(AppDirLock::tryAcquire(appDir(), QStringLiteral("test")));
        QVERIFY(!QFile::exists(socketFile));
    }

    // A session folder so deep that a socket path in it would not fit
    // sockaddr_un: the socket goes to /tmp/dayvane-UID and a second start
    // still reaches the first.
    void longRuntimeFolderStillAnswers()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QString deep = m_app->path() + QStringLiteral("run/") + QString(90, QLatin1Char('r'));
        QVERIFY(QDir().mkpath(deep));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
        const QString name = SingleInstance::serverName(appDir());
        {
            InstanceServer server(appDir());
            QVERIFY2(server.isListening(), qPrintable(name));
            QVERIFY2(name.startsWith(QStringLiteral("/tmp/dayvane-%1/").arg(::getuid())), qPrintable(name));
        }
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    // A tool holds the folder (it never answers), or a dayvane that does not
    // answer: a message names the holder, the exit status is 2, and nothing
    // in the folder is read or written.
    void heldFolderIsLeftAlone_data()
    {
        QTest::addColumn<QString>("holderName");
        QTest::newRow("a tool") << QStringLiteral("dayvane-records");
        QTest::newRow("a dayvane that does not answer") << QStringLiteral("dayvane");
    }

    void heldFolderIsLeftAlone()
    {
        QFETCH(QString, holderName);
        const std::optional<AppDirLock> held = AppDirLock::tryAcquire(appDir(), holderName);
        QVERIFY(held && held->holds());
        QStringList messages;
        PlainMessage::setSink([&](const QString &, const QString &text) { messages << text; });

        QCOMPARE(runDayvane({QStringLiteral("--lang"), QStringLiteral("en")}), 2); // the message read in English

        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("The diary folder %1 is in use by another program: %2 (pid %3).")
                                            .arg(QDir::toNativeSeparators(appDir()), holderName)
                                            .arg(::getpid())),
                 qPrintable(messages[0]));
        // Nothing read or written there: the lock lives outside the folder.
        QCOMPARE(QDir(appDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
};

int main(int argc, char **argv)
{
    DayvaneApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "singleinstance_test.moc"
