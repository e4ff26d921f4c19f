// Forcing a file or folder to the disk: what counts as a failure, and which.

#include <gtest/gtest.h>

#include <cerrno>

#include <QFile>
#include <QTemporaryDir>

#include "recordstore/DiskSync.h"

namespace {

TEST(DiskSync, SyncPathTellsAMissingPathFromASyncedOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("f"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    struct Case {
        QString path;
        int error;
        bool opening;
    };
    const Case cases[] = {
        {file, 0, false},
        {dir.path(), 0, false}, // a folder syncs like a file
        {dir.filePath(QStringLiteral("missing")), ENOENT, true},
    };
    for (const Case &c : cases) {
        const DiskSync::PathResult result = DiskSync::syncPath(QFile::encodeName(c.path));
        EXPECT_EQ(result.error, c.error) << c.path.toStdString();
        EXPECT_EQ(result.opening, c.opening) << c.path.toStdString();
    }

    // The file-and-folder form forgives a folder it cannot open.
    EXPECT_EQ(DiskSync::syncFileAndFolder(-1, QFile::encodeName(dir.filePath(QStringLiteral("missing")))), 0);
}

} // namespace
