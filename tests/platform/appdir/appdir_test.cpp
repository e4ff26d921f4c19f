// The application directory of an installed program and of a build tree, and
// the shipped files an installation hands to each user's directory.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/AppDir.h"

namespace {

// Creates the parent folders first, so nested paths such as Images/own.bmp can be written; a
// failed ASSERT_TRUE here ends only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives an empty array, which then differs from any non-empty
// expected text.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// resolve() without DAYVANE_DIR; the test environment sets it for every test.
class WithoutDayvaneDir : public ::testing::Test {
protected:
    // Saves DAYVANE_DIR before unsetting it, so TearDown can put the same bytes back for the tests
    // that follow.
    void SetUp() override
    {
        m_saved = qgetenv("DAYVANE_DIR");
        qunsetenv("DAYVANE_DIR");
    }
    void TearDown() override { qputenv("DAYVANE_DIR", m_saved); }
    // The folder resolve() is expected to give for shared program folders: XDG_DATA_HOME plus
    // dayvane, with the trailing slash that resolve() also adds.
    static QString perUser() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dayvane/"); }

private:
    QByteArray m_saved;
};

} // namespace

TEST_F(WithoutDayvaneDir, BuildTreeKeepsItsOwnFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A temporary folder is not a shared program folder, so resolve() keeps it and only appends a
    // slash.
    EXPECT_EQ(AppDirectory::resolve(dir.path()), dir.path() + QLatin1Char('/'));
}

// An installed program's folder is shared by every user; run as root it is
// writable, and one user's diary must still never land among the programs.
TEST_F(WithoutDayvaneDir, SystemProgramFoldersSendDataToTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("bin"));
    // A link to /usr/bin must count as the shared folder it points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), link));
    for (const QString &programDir :
         {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin/"), link}) {
        SCOPED_TRACE(programDir.toStdString());
        // Candidates absent on this machine, such as /usr/local/bin on some systems, are skipped
        // instead of failing the test.
        if (!QFileInfo(programDir).isDir())
            continue;
        EXPECT_TRUE(AppDirectory::isSharedProgramDir(programDir));
        EXPECT_EQ(AppDirectory::resolve(programDir), perUser());
    }
    // A writable temporary folder and a path that does not exist are both not shared.
    EXPECT_FALSE(AppDirectory::isSharedProgramDir(dir.path()));
    EXPECT_FALSE(AppDirectory::isSharedProgramDir(dir.filePath(QStringLiteral("missing"))));
}

TEST(ShippedFiles, InstalledCopiesComeFirstAndNeverReplaceTheUsers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programDir = dir.filePath(QStringLiteral("prefix/bin"));
    QDir().mkpath(programDir);
    // cleanPath on both sides ignores trailing slashes and dot segments; for prefix/bin the data
    // folder is the sibling prefix/share/dayvane.
    EXPECT_EQ(QDir::cleanPath(AppDirectory::installedDataDir(programDir)),
              QDir::cleanPath(dir.filePath(QStringLiteral("prefix/share/dayvane"))));
    // The returned path ends with a separator, since file names are appended to it directly and
    // then found in the user's copy.
    const QString shared = AppDirectory::installedDataDir(programDir);
    writeFile(shared + QStringLiteral("Images/own.bmp"), "installed picture");
    writeFile(shared + QStringLiteral("TAGS.DAT"), "installed sayings");

    const QString appDir = dir.filePath(QStringLiteral("user")) + QLatin1Char('/');
    // The user already has TAGS.DAT, so the install must leave it as it is while still copying the
    // missing picture.
    writeFile(appDir + QStringLiteral("TAGS.DAT"), "the user's sayings");
    AppDirectory::installShippedFiles(appDir, programDir);
    EXPECT_EQ(readFile(appDir + QStringLiteral("Images/own.bmp")), "installed picture");
    EXPECT_EQ(readFile(appDir + QStringLiteral("TAGS.DAT")), "the user's sayings");
    EXPECT_FALSE(QFileInfo::exists(appDir + QStringLiteral("Images/img1.BMP")))
        << "the installation's pictures replace the compiled-in set";
    // The copy is the user's to change.
    EXPECT_TRUE(QFileInfo(appDir + QStringLiteral("Images/own.bmp")).isWritable());
}

TEST(ShippedFiles, WithoutAnInstallationTheCompiledInCopiesAreUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString appDir = dir.filePath(QStringLiteral("user")) + QLatin1Char('/');
    QDir().mkpath(appDir);
    // This bin folder has no share/dayvane beside it, so the files come from the :/shipped
    // resources.
    AppDirectory::installShippedFiles(appDir, dir.filePath(QStringLiteral("bin")));
    EXPECT_TRUE(QFileInfo::exists(appDir + QStringLiteral("Images/img1.BMP")));
    EXPECT_FALSE(readFile(appDir + QStringLiteral("TAGS.DAT")).isEmpty());
    EXPECT_EQ(readFile(appDir + QStringLiteral("TAGS.DAT")), readFile(QStringLiteral(":/shipped/TAGS.DAT")));
}
