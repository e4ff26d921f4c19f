// A diary folder shared by two real Syncthing instances on this machine:
// both sides change one month while apart, the engine leaves its conflict
// copy, dayvane-records merge joins them, and the merged folder syncs back
// without a new conflict.
//
// Nothing leaves 127.0.0.1: each instance's configuration is written before
// it starts, listening and serving its GUI on loopback ports, with global and
// local discovery, relays, NAT traversal, STUN, usage and crash reporting and
// upgrade checks all off. The peer and the shared folder are added through
// the REST API, with maxConflicts set explicitly. Without syncthing, or where
// it cannot run, the test is skipped with the reason.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "core/Settings.h"
#include "core/diary/MonthFile.h"
#include "platform/rtf/RtfCodec.h"
#include "sync/ConflictCopies.h"
#include "tests/ToolRun.h"

namespace {

// The month and year that every helper below reads and writes. kFolderId is the folder ID both
// instances are given, so their folder entries match and the folder is shared.
constexpr int kMonth = 3;
constexpr int kYear = 2021;
constexpr char kFolderId[] = "dayvane-diary";

// Wraps text in a minimal RTF document with one Arial font and a closing \par. The text's UTF-8
// bytes go in unescaped, so the callers here pass plain ASCII.
QByteArray rtfOf(const QString &text)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + text.toUtf8() + "\\par}";
}

// Returns the whole file, or an empty array when it cannot be opened. A month that has not arrived
// yet is therefore empty, and the waits below treat empty as not there.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Listens on port 0 so the system picks an unused loopback port, and returns it. The server closes
// when it goes out of scope, so syncthing can take the port. 0 means listening failed, and prepare
// reports that as a reason to skip.
int freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// Sets <tag>...</tag> (the first one) in a configuration file's text.
void setElement(QByteArray &xml, const QByteArray &tag, const QByteArray &value)
{
    // Only the text between the first pair of tags is replaced. For tag "apikey" the new value
    // starts at from + 8 (the length of "<apikey>") and runs up to the closing tag. A missing tag
    // records a failure and leaves xml unchanged.
    const QByteArray open = '<' + tag + '>';
    const QByteArray close = "</" + tag + '>';
    const qsizetype from = xml.indexOf(open);
    const qsizetype to = xml.indexOf(close, from);
    if (from < 0 || to < 0) {
        ADD_FAILURE() << "no <" << tag.constData() << "> in the generated configuration";
        return;
    }
    xml.replace(from + open.size(), to - from - open.size(), value);
}

// One syncthing instance: its own home for keys and configuration, its own synced folder, and the
// device ID and ports that prepare fills in. prepare must run before start. The destructor stops
// the process.
class Instance {
public:
    QString home;
    QString folder;
    QString id;
    int guiPort = 0;
    int listenPort = 0;
    // Written into config.xml by prepare and sent by Rest as X-API-Key on every request.
    QByteArray apiKey;
    QProcess process;

    // Runs on every way out of the test, including GTEST_SKIP and a failed ASSERT, so no syncthing
    // process outlives it.
    ~Instance() { stop(); }

    static QProcessEnvironment environment(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        for (const char *proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.remove(QString::fromLatin1(proxy));
        return env;
    }

    // Makes the keys and a configuration that stays on loopback. Empty on
    // success, else why syncthing cannot run here.
    QString prepare(const QString &program, const QString &base, const QString &name)
    {
        // Both paths sit under the temporary base, e.g. base/home-a and base/folder-a for name
        // "a".
        home = base + QStringLiteral("/home-") + name;
        folder = base + QStringLiteral("/folder-") + name;
        QDir().mkpath(home);
        // The .stfolder marker is made up front, so the folder root already exists when the folder
        // is added through the API.
        QDir().mkpath(folder + QStringLiteral("/.stfolder"));
        QProcess generate;
        generate.setProcessEnvironment(environment(home));
        // generate writes the keys and a default config.xml into home. That file is edited below
        // rather than written from scratch.
        generate.start(program,
                       {QStringLiteral("generate"), QStringLiteral("--home=") + home,
                        QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
        if (!generate.waitForFinished(60000) || generate.exitCode() != 0)
            return QStringLiteral("syncthing generate failed: ")
                + QString::fromLocal8Bit(generate.readAllStandardError());
        QProcess deviceId;
        deviceId.setProcessEnvironment(environment(home));
        // serve --device-id prints this instance's device ID and exits. The trimmed output goes
        // into the peer's device entry and into both folder entries.
        deviceId.start(program,
                       {QStringLiteral("serve"), QStringLiteral("--home=") + home, QStringLiteral("--device-id")});
        if (!deviceId.waitForFinished(60000) || deviceId.exitCode() != 0)
            return QStringLiteral("syncthing --device-id failed");
        id = QString::fromLatin1(deviceId.readAllStandardOutput()).trimmed();

        guiPort = freePort();
        listenPort = freePort();
        if (guiPort == 0 || listenPort == 0)
            return QStringLiteral("no free loopback port");
        // Unique per instance, e.g. "dayvane-test-a" followed by the GUI port number.
        apiKey = "dayvane-test-" + name.toLatin1() + QByteArray::number(guiPort);

        const QString configPath = home + QStringLiteral("/config.xml");
        // The configuration is edited as text. Each setElement call changes only the first element
        // of that name.
        QByteArray xml = bytesOf(configPath);
        // The GUI's <address> is the first after <gui.
        const qsizetype gui = xml.indexOf("<gui ");
        const qsizetype address = xml.indexOf("<address>", gui);
        const qsizetype addressEnd = xml.indexOf("</address>", address);
        if (gui < 0 || address < 0 || addressEnd < 0)
            return QStringLiteral("unexpected configuration layout");
        // 9 is the length of "<address>", so the replacement starts right after the opening tag
        // and covers the old GUI address up to "</address>".
        xml.replace(address + 9, addressEnd - address - 9, "127.0.0.1:" + QByteArray::number(guiPort));
        setElement(xml, "apikey", apiKey);
        // Peers find each other only through this address, given explicitly in the device entries,
        // because every kind of discovery is switched off below.
        setElement(xml, "listenAddress", "tcp://127.0.0.1:" + QByteArray::number(listenPort));
        setElement(xml, "globalAnnounceEnabled", "false");
        setElement(xml, "localAnnounceEnabled", "false");
        setElement(xml, "relaysEnabled", "false");
        setElement(xml, "natEnabled", "false");
        setElement(xml, "urAccepted", "-1");
        setElement(xml, "crashReportingEnabled", "false");
        setElement(xml, "autoUpgradeIntervalH", "0");
        setElement(xml, "startBrowser", "false");
        setElement(xml, "stunKeepaliveStartS", "0");
        setElement(xml, "announceLANAddresses", "false");
        QFile config(configPath);
        // A short write counts as a failure, the same as an open that fails.
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(xml) != xml.size())
            return QStringLiteral("cannot write the configuration");
        return {};
    }

    // Returns without waiting; the test polls /rest/system/ping to learn when the API answers.
    // stdout and stderr are merged into syncthing.log in home, which log() reads for skip and
    // failure messages.
    void start(const QString &program)
    {
        process.setProcessEnvironment(environment(home));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(home + QStringLiteral("/syncthing.log"));
        process.start(program,
                      {QStringLiteral("serve"), QStringLiteral("--home=") + home, QStringLiteral("--no-browser"),
                       QStringLiteral("--no-restart"), QStringLiteral("--no-upgrade")});
    }

    // A process that never started returns at once. Otherwise it is asked to terminate and is
    // killed if it has not exited within 10 s.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString log() const { return QString::fromUtf8(bytesOf(home + QStringLiteral("/syncthing.log"))); }
};

// Blocking REST client. Each call runs its own QEventLoop until the reply finishes or the timeout
// fires, so the test needs no running main loop.
class Rest {
public:
    // One request; the answer's body, or nullopt on a failure (status in
    // *status when given).
    std::optional<QByteArray> call(const Instance &to, const QByteArray &verb, const QString &path,
                                   const QByteArray &body = {}, int timeoutMs = 10000)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(to.guiPort).arg(path)));
        request.setRawHeader("X-API-Key", to.apiKey);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_net.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Whichever comes first, finished or the timeout, ends the loop.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        std::optional<QByteArray> answer;
        // A reply still unfinished at the timeout counts as a failure, like an HTTP or network
        // error. Its error string and any body go into lastError.
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
            answer = reply->readAll();
        else
            lastError = reply->errorString() + QStringLiteral(": ") + QString::fromUtf8(reply->readAll());
        // abort stops a request that timed out. deleteLater frees the reply the next time an event
        // loop runs.
        reply->abort();
        reply->deleteLater();
        return answer;
    }
    // Text of the most recent failure. Success leaves it as it was, so it is meaningful only right
    // after call returned nullopt.
    QString lastError;

private:
    QNetworkAccessManager m_net;
};

// Polls until done() or the deadline; false on the deadline.
template <typename Done>
bool waitFor(int ms, Done done)
{
    // done() is checked before the deadline, so a condition that is already true returns at once.
    // After that it is rechecked every 200 ms, e.g. about 150 checks in 30000 ms. The sleep
    // blocks, so progress comes from the syncthing processes or from done() itself (the scan
    // calls).
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(200);
    }
    return true;
}

QString dataDirOf(const Instance &i)
{
    // The DATA1 subfolder with a trailing slash, which is the directory form MonthFiles::fileName
    // and MonthFile take.
    return i.folder + QStringLiteral("/DATA1/");
}

QString monthOf(const Instance &i)
{
    return MonthFiles::fileName(dataDirOf(i), kMonth, kYear);
}

void writeDay(const Instance &i, int day, const QString &text)
{
    // Default DataKeys, so the month is not sealed. 0 is passed as the icon and the text's length
    // as the size. flush puts the bytes on disk before the next syncthing scan.
    MonthFile month(dataDirOf(i), kMonth, kYear, DataKeys());
    month.writeEntry(day, rtfOf(text), 0, int(text.size()));
    month.flush();
}

QString dayText(const QString &dataDir, int day)
{
    // ExistingOnly, so reading a day never creates a month.
    MonthFile month(dataDir, kMonth, kYear, DataKeys(), TDataFile::OpenMode::ExistingOnly);
    return rtfPlainText(month.journal(day), RtfBreaks::Newlines);
}

QStringList conflictNames(const Instance &i)
{
    // File names only: the two instances have different roots, and names let their lists be
    // compared directly.
    QStringList names;
    for (const ConflictCopies::Copy &c : ConflictCopies::find(i.folder + QLatin1Char('/')))
        names << QFileInfo(c.path).fileName();
    return names;
}

TEST(SyncEngine, ConflictCopyMergedAndSyncedBack)
{
    // A missing binary is a skip, not a failure.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
    if (program.isEmpty())
        GTEST_SKIP() << "syncthing is not installed (Debian package syncthing); the real-engine test is skipped.";

    // base is declared before the instances, so a and b are destroyed first and their processes
    // stop before the temporary directory is removed.
    QTemporaryDir base;
    Instance a, b;
    for (auto [instance, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
        // GTEST_SKIP returns from the whole test body, so a failure on a skips b as well.
        const QString problem = instance->prepare(program, base.path(), QString::fromLatin1(name));
        if (!problem.isEmpty())
            GTEST_SKIP() << "syncthing cannot run here: " << problem.toStdString();
    }
    // The diary on A: settings, five days of March 2021, and the patterns that
    // keep the per-device files out of the sync.
    QDir().mkpath(dataDirOf(a));
    {
        // Scoped so the settings file is written and closed before syncing starts. The first wait
        // looks for it on B as calstore.dat.
        SettingsFile settings(a.folder + QLatin1Char('/'));
        settings.write(SettingsKeys::Build, 1);
    }
    // Days 1 to 5 hold "base 1" to "base 5".
    for (int day = 1; day <= 5; ++day)
        writeDay(a, day, QStringLiteral("base %1").arg(day));
    for (Instance *i : {&a, &b}) {
        // Both sides ignore the same two names. DEBUG.TXT is then created on A only, so the check
        // after the first sync can see that it stayed there.
        QFile ignore(i->folder + QStringLiteral("/.stignore"));
        ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
        ignore.write("/DEBUG.TXT\n/SKIVERN.EXE\n");
    }
    QFile(a.folder + QStringLiteral("/DEBUG.TXT")).open(QIODevice::WriteOnly);

    a.start(program);
    b.start(program);
    Rest rest;
    for (Instance *i : {&a, &b}) {
        // Up to 30 s per instance. An instance that never answers makes the test skip, with the
        // last 2000 characters of its log.
        const bool up =
            waitFor(30000, [&] { return rest.call(*i, "GET", QStringLiteral("/rest/system/ping")).has_value(); });
        if (!up) {
            const QString log = i->log();
            GTEST_SKIP() << "syncthing did not come up on 127.0.0.1 (" << rest.lastError.toStdString()
                         << "); its log:\n"
                         << log.right(2000).toStdString();
        }
    }
    // The peer and the shared folder, through the API (which fills in every
    // default), with conflict copies kept.
    for (auto [self, peer] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        // Each side adds the other as a device at the peer's loopback listen port.
        const QJsonObject device{
            {QStringLiteral("deviceID"), peer->id},
            {QStringLiteral("name"), peer == &a ? QStringLiteral("A") : QStringLiteral("B")},
            {QStringLiteral("addresses"), QJsonArray{QStringLiteral("tcp://127.0.0.1:%1").arg(peer->listenPort)}}};
        ASSERT_TRUE(rest.call(*self, "POST", QStringLiteral("/rest/config/devices"), QJsonDocument(device).toJson()))
            << rest.lastError.toStdString();
        // The same folder id on both sides, each with its own path, and both device IDs listed.
        // The watcher is off and rescans are hourly, so changes are seen only when scan is called.
        // maxConflicts 10 keeps conflict copies.
        const QJsonObject folder{
            {QStringLiteral("id"), QString::fromLatin1(kFolderId)},
            {QStringLiteral("label"), QStringLiteral("diary")},
            {QStringLiteral("path"), self->folder},
            {QStringLiteral("type"), QStringLiteral("sendreceive")},
            {QStringLiteral("devices"),
             QJsonArray{QJsonObject{{QStringLiteral("deviceID"), a.id}},
                        QJsonObject{{QStringLiteral("deviceID"), b.id}}}},
            {QStringLiteral("rescanIntervalS"), 3600},
            {QStringLiteral("fsWatcherEnabled"), false},
            {QStringLiteral("maxConflicts"), 10},
        };
        ASSERT_TRUE(rest.call(*self, "POST", QStringLiteral("/rest/config/folders"), QJsonDocument(folder).toJson()))
            << rest.lastError.toStdString();
    }
    auto scan = [&](Instance &i) {
        // Asks for an immediate rescan of the shared folder; true when the request succeeded.
        return rest.call(i, "POST", QStringLiteral("/rest/db/scan?folder=%1").arg(QLatin1String(kFolderId)))
            .has_value();
    };

    // Both copies agree.
    ASSERT_TRUE(waitFor(60000,
                        [&] {
                            // A is rescanned on each poll. The wait ends when B has a non-empty
                            // month equal to A's and the settings file.
                            scan(a);
                            return !bytesOf(monthOf(a)).isEmpty() && bytesOf(monthOf(b)) == bytesOf(monthOf(a))
                                && QFile::exists(b.folder + QStringLiteral("/calstore.dat"));
                        }))
        << "the diary never reached B\n"
        << b.log().right(2000).toStdString();
    // The .stignore patterns kept DEBUG.TXT on A.
    EXPECT_FALSE(QFile::exists(b.folder + QStringLiteral("/DEBUG.TXT")));

    // Apart: each pauses the other, and both change the month.
    for (auto [self, peer] : {std::pair{&a, &b}, std::pair{&b, &a}})
        ASSERT_TRUE(rest.call(*self, "POST", QStringLiteral("/rest/system/pause?device=%1").arg(peer->id)));
    // While paused, A changes days 1 and 3 and B changes days 2 and 3. Day 3 is the only day
    // changed on both sides, and days 4 and 5 stay "base".
    writeDay(a, 1, QStringLiteral("A only"));
    writeDay(a, 3, QStringLiteral("A both"));
    // More than a second apart, so the two months' modification times differ even at whole-second
    // resolution.
    QThread::msleep(1100); // B's file is the newer one
    writeDay(b, 2, QStringLiteral("B only"));
    writeDay(b, 3, QStringLiteral("B both"));
    // With the watcher off, these scans are what record the edits in each index before the devices
    // reconnect.
    ASSERT_TRUE(scan(a) && scan(b));

    // Together again: the engine keeps one month and renames the other.
    for (auto [self, peer] : {std::pair{&a, &b}, std::pair{&b, &a}})
        ASSERT_TRUE(rest.call(*self, "POST", QStringLiteral("/rest/system/resume?device=%1").arg(peer->id)));
    // The engine is done when both sides list the same copy names and hold identical months.
    ASSERT_TRUE(waitFor(55000,
                        [&] {
                            return !conflictNames(a).isEmpty() && conflictNames(a) == conflictNames(b)
                                && bytesOf(monthOf(a)) == bytesOf(monthOf(b));
                        }))
        << "no conflict copy within 55 s; A has " << conflictNames(a).join(QLatin1Char(' ')).toStdString() << ", B has "
        << conflictNames(b).join(QLatin1Char(' ')).toStdString();

    // merge --keep-both on A's folder joins the two versions of day 3 and removes the copy from
    // DATA1.
    const ToolRun merge = runRecordsTool({QStringLiteral("merge"), a.folder, QStringLiteral("--keep-both")});
    ASSERT_EQ(merge.status, 0) << merge.out.constData() << merge.err.constData();
    // Day 1 comes from A, day 2 from B, day 3 holds both texts, and day 4 was never touched.
    const QString merged = dataDirOf(a);
    EXPECT_EQ(dayText(merged, 1).trimmed(), QStringLiteral("A only"));
    EXPECT_EQ(dayText(merged, 2).trimmed(), QStringLiteral("B only"));
    const QString both = dayText(merged, 3);
    EXPECT_TRUE(both.contains(QStringLiteral("A both")) && both.contains(QStringLiteral("B both")))
        << both.toStdString();
    EXPECT_EQ(dayText(merged, 4).trimmed(), QStringLiteral("base 4"));
    EXPECT_TRUE(conflictNames(a).isEmpty());

    // The merged month goes back to B, the copy leaves B's DATA1 for Merged/,
    // and no new conflict appears on either side.
    ASSERT_TRUE(waitFor(55000,
                        [&] {
                            // A is rescanned on each poll to pick up the merge's writes. The wait
                            // ends when B has the merged month, no conflict copy, and a non-empty
                            // Merged folder.
                            scan(a);
                            return bytesOf(monthOf(b)) == bytesOf(monthOf(a)) && conflictNames(b).isEmpty()
                                && !QDir(b.folder + QStringLiteral("/Merged")).isEmpty();
                        }))
        << "the merge did not reach B; B has " << conflictNames(b).join(QLatin1Char(' ')).toStdString();
    // An extra pause and rescans on both sides give a late conflict time to appear before the
    // final checks.
    QThread::msleep(2000);
    scan(a);
    scan(b);
    QThread::msleep(1000);
    EXPECT_TRUE(conflictNames(a).isEmpty()) << conflictNames(a).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(conflictNames(b).isEmpty()) << conflictNames(b).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(bytesOf(monthOf(b)), bytesOf(monthOf(a)));
    const QString onB = dayText(dataDirOf(b), 3);
    // Day 3 on B carries both texts, so B received the merged month.
    EXPECT_TRUE(onB.contains(QStringLiteral("A both")) && onB.contains(QStringLiteral("B both")));
}

} // namespace

int main(int argc, char **argv)
{
    // Created before any test runs: QNetworkAccessManager and the QEventLoop in Rest need an
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
