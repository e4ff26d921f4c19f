// Writing a file at a path the user chose: anything but a regular file (or a
// link to one) is refused and left as it was; new files get the umask.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"

namespace {

// Empty when the file cannot be opened, so a path that was never written reads as empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat reports a link itself rather than its target, and the full st_mode includes the file type,
// so equal modes before and after mean neither the type nor the permissions changed; 0 means
// nothing is at the path.
mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(RegularFileTest, PathsThatAreNotRegularFilesAreRefusedAndLeftAsTheyWere)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));

    struct Case {
        const char *name;
        QString linkTo; // empty: the path is the thing itself
        QString thing;
    };
    const QList<Case> cases{
        {"a FIFO", {}, fifo},
        {"a link to a FIFO", fifo, {}},
        {"a directory", {}, folder},
        {"a link to a directory", folder, {}},
        {"a dangling link", dir.filePath("nothing-here"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For link cases the path is a new link named from the case, so "a link to a FIFO" gives
        // link-a-link-to-a-FIFO.
        QString path = c.thing;
        if (!c.linkTo.isEmpty()) {
            path = dir.filePath(QStringLiteral("link-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
            ASSERT_TRUE(QFile::link(c.linkTo, path));
        }
        const mode_t before = modeOf(path);
        const QString reason = RegularFile::writeChosenFile(path, "report");
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(modeOf(path), before); // nothing replaced
        if (!c.linkTo.isEmpty()) {
            // The link still points where it did, and the dangling link's target was not created
            // through it.
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), QFileInfo(c.linkTo).absoluteFilePath());
            EXPECT_FALSE(QFileInfo(dir.filePath("nothing-here")).exists());
        }
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_TRUE(QDir(folder).isEmpty());
    // No hidden file left behind by any refusal.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral("^\\.")),
        QStringList());
}

TEST(RegularFileTest, RegularFilesAndLinksToThemAreReplacedWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("report.rtf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // A mode other than the usual umask result, so the check below shows that the replacement kept
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const QString link = dir.filePath("link.rtf");
    ASSERT_TRUE(QFile::link(file, link));

    EXPECT_EQ(RegularFile::writeChosenFile(file, "new"), QString());
    EXPECT_EQ(bytesOf(file), "new");
    EXPECT_EQ(modeOf(file) & 07777, mode_t(0640)); // a replaced file keeps its mode

    EXPECT_EQ(RegularFile::writeChosenFile(link, "through the link"), QString());
    // Writing through the link keeps the link and puts the bytes into its target.
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(bytesOf(file), "through the link");
    // Only the file and the link remain; QDir::Hidden and QDir::System also count any temporary or
    // dangling entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}

TEST(RegularFileTest, NewFilesGetTheUmaskAndNeverWriteAccessForOthers)
{
    QTemporaryDir dir;
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    // Expected modes are 0666 with the umask bits cleared and write for others always cleared: 022
    // gives 0644, 027 gives 0640, and umask 0 gives 0664 rather than 0666.
    const QList<Case> cases{{022, 0644}, {077, 0600}, {0, 0664}, {027, 0640}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        // umask is process-wide, so it is restored straight after the write, before any check, to
        // keep later cases and tests unaffected.
        const mode_t old = ::umask(c.umask);
        const QString path = dir.filePath(QStringLiteral("new-%1").arg(++n));
        const QString reason = RegularFile::writeChosenFile(path, "text");
        ::umask(old);
        EXPECT_EQ(reason, QString());
        EXPECT_EQ(modeOf(path) & 07777, c.mode);
        EXPECT_EQ(bytesOf(path), "text");
    }
}
