// The application-directory lock: who holds it, what others see, and that it
// goes with its holder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/AppDirLock.h"
#include "platform/RuntimeDir.h"

namespace {

// A lock_holder child on dir, started and holding the lock (or not, see
// output) once the constructor returns. Killed when it goes.
class HolderProcess {
public:
    HolderProcess(const QString &dir, const QString &name)
    {
        m_process.start(QStringLiteral(LOCK_HOLDER), {dir, name});
        if (m_process.waitForStarted() && m_process.waitForReadyRead(30000))
            output = m_process.readLine().trimmed();
    }
    ~HolderProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QByteArray output;

private:
    QProcess m_process;
};

class AppDirLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
};

} // namespace

// flock conflicts between open file descriptions, also inside one process:
// the second acquisition is refused and names the first holder.
TEST_F(AppDirLockTest, SecondAcquisitionIsRefusedUntilTheFirstGoes)
{
    std::optional<AppDirLock> first = AppDirLock::tryAcquire(appDir, "dayvane");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->holds());
    const QFileInfo file(AppDirLock::filePath(appDir));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    AppDirLock::Holder holder;
    EXPECT_FALSE(AppDirLock::tryAcquire(appDir, "dayconv", &holder));
    EXPECT_EQ(holder.name, "dayvane");
    EXPECT_EQ(holder.pid, qint64(::getpid()));
    try {
        AppDirLock::acquireOrThrow(appDir, "dayvane-records");
        ADD_FAILURE() << "the lock was taken twice";
    } catch (const EDirInUse &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("dayvane (pid %1) has this diary open; close it first.").arg(::getpid()));
    }

    first.reset();
    // The file stays (removing it would race with the next opener); the
    // next holder's name replaces the previous one's.
    EXPECT_TRUE(file.exists());
    std::optional<AppDirLock> second = AppDirLock::tryAcquire(appDir, "dayconv");
    ASSERT_TRUE(second);
    QFile content(file.filePath());
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), "dayconv " + QByteArray::number(qint64(::getpid())) + "\n");

    // A moved lock is still held, once.
    AppDirLock moved = std::move(*second);
    second.reset();
    EXPECT_FALSE(AppDirLock::tryAcquire(appDir, "dayvane"));
}

TEST_F(AppDirLockTest, ChildHolderBlocksUntilItIsKilled)
{
    HolderProcess child(appDir, "dayvane-records");
    ASSERT_EQ(child.output, "held");

    AppDirLock::Holder holder;
    EXPECT_FALSE(AppDirLock::tryAcquire(appDir, "dayvane", &holder));
    EXPECT_EQ(holder.describe(), QStringLiteral("dayvane-records (pid %1)").arg(child.pid()));

    // SIGKILL: no destructor runs, the kernel drops the lock with the process.
    child.kill();
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, "dayvane");
    ASSERT_TRUE(lock);

    // And the other way round: this process holds it, the child is refused.
    HolderProcess refused(appDir, "dayconv");
    EXPECT_EQ(refused.output, QStringLiteral("busy dayvane (pid %1)").arg(::getpid()).toUtf8());
}

// A program that the holder starts (dayvane starts the scheduler) does not
// inherit the lock: it would keep the folder locked after dayvane has gone.
TEST_F(AppDirLockTest, ProgramsStartedByTheHolderDoNotKeepIt)
{
    QTemporaryDir elsewhere;
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, "dayvane");
    ASSERT_TRUE(lock);
    HolderProcess child(elsewhere.path(), "unrelated");
    ASSERT_EQ(child.output, "held");
    lock.reset();
    EXPECT_TRUE(AppDirLock::tryAcquire(appDir, "dayvane"));
}

// A holder that has not written its line yet, or a line from something else.
TEST_F(AppDirLockTest, HolderLineReadsAsFarAsItGoes)
{
    struct Case {
        QByteArray line;
        QString described;
    };
    const QList<Case> cases{
        {"", "another program"},
        {"dayconv 77\n", "dayconv (pid 77)"},
        {"dayvane records 12\n", "dayvane records (pid 12)"},
        {"garbage", "garbage"},
        {"name -5\n", "name -5"},
    };
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, "dayvane");
    ASSERT_TRUE(lock);
    for (const Case &c : cases) {
        QFile file(AppDirLock::filePath(appDir));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.line);
        file.close();
        AppDirLock::Holder holder;
        EXPECT_FALSE(AppDirLock::tryAcquire(appDir, "dayconv", &holder));
        EXPECT_EQ(holder.describe(), c.described) << c.line.constData();
    }
}

// Where no lock file can be made there is nothing to keep apart: the lock
// holds nothing and the caller goes on to report what is wrong itself.
TEST_F(AppDirLockTest, MissingFolderGivesALockThatHoldsNothing)
{
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir + "missing/", "dayconv");
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->holds());
}

// Nothing of the lock is in the diary folder (a file-sync engine would carry
// it to another device): it lives in the runtime folder, named by the
// folder's canonical path, so a second path to the same folder meets it.
TEST_F(AppDirLockTest, LockLivesInTheRuntimeFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/dayvane/");
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, "dayvane");
    ASSERT_TRUE(lock && lock->holds());
    EXPECT_TRUE(AppDirLock::filePath(appDir).startsWith(runtime)) << AppDirLock::filePath(appDir).toStdString();
    EXPECT_TRUE(QDir(appDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QFileInfo(runtime).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());

    QTemporaryDir other;
    const QString link = other.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(dir.path(), link));
    EXPECT_FALSE(AppDirLock::tryAcquire(link, "dayconv"));
    EXPECT_FALSE(AppDirLock::tryAcquire(dir.path() + QStringLiteral("/./"), "dayconv"));
}

// A runtime folder that is not a private folder of ours (here a link planted
// in its place) is never used; the fallback is a private folder of our own.
TEST_F(AppDirLockTest, RuntimeFolderThatIsNotOursIsNotUsed)
{
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.path() + QStringLiteral("/dayvane")));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString path = RuntimeDir::path();
    std::optional<AppDirLock> lock = AppDirLock::tryAcquire(appDir, "dayvane");
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.startsWith(runtime.path()));
    EXPECT_EQ(path, QStringLiteral("/tmp/dayvane-%1/").arg(::getuid()));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    ASSERT_TRUE(lock && lock->holds());
    EXPECT_EQ(QFileInfo(path).ownerId(), ::getuid());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}
