// The background worker that forces replaced files to the disk.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "recordstore/BackgroundSync.h"
#include "recordstore/DataFile.h"

namespace {

// fcntl with F_GETFD returns -1 for a descriptor that is not open, so this tells whether the
// worker has closed what it was handed.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Enqueues a regular file with one unsynced byte and the read end of a pipe; after the queue
// drains, both descriptors must be closed and exactly one failure must have been reported.
TEST(BackgroundSync, SyncsClosesAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The handler may run on the worker's thread, so the list it appends to is guarded by this
    // mutex, which is also taken when reading the list at the end.
    std::mutex mutex;
    QStringList errors;
    BackgroundSync::setErrorHandler([&](const QString &message) {
        std::lock_guard lock(mutex);
        errors << message;
    });

    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("f")));
    const int file = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "x", 1), 1);
    // The descriptor passes to the worker, which closes it after syncing; the folder path is what
    // a failure message names.
    BackgroundSync::enqueue(file, dir.path());

    // A pipe cannot be synced: the failure reaches the handler, naming the folder.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    BackgroundSync::enqueue(pipeEnds[0], dir.path());

    // Blocks until every enqueued descriptor is handled, so the checks below see the worker's
    // final state.
    BackgroundSync::waitForAll();
    EXPECT_FALSE(isOpen(file)) << "the worker closes what it was handed";
    EXPECT_FALSE(isOpen(pipeEnds[0]));
    ::close(pipeEnds[1]);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(dir.path()));
    }
    // The handler captures this test's locals by reference, so it is cleared before they go out of
    // scope.
    BackgroundSync::setErrorHandler({});
}

// FlushInBackground hands a descriptor to the worker only when a write has happened since the last
// hand-over; the calls before the write and after the first hand-over must do nothing and report
// nothing.
TEST(BackgroundSync, StoreHandsOverOnlyAfterAChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int failures = 0;
    BackgroundSync::setErrorHandler([&](const QString &) { ++failures; });
    {
        TDataFile file(dir.filePath(QStringLiteral("month.dat")));
        file.FlushInBackground(); // nothing written yet: nothing to hand over
        file.WriteInteger(QStringLiteral("Icon"), QStringLiteral("03052001"), 3);
        file.FlushInBackground();
        file.FlushInBackground(); // already handed over
    }
    // The store is already destroyed here; waiting lets any sync it queued finish before the file
    // is reopened and the count of failures is read.
    BackgroundSync::waitForAll();
    EXPECT_EQ(failures, 0);
    TDataFile again(dir.filePath(QStringLiteral("month.dat")));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Icon"), QStringLiteral("03052001"), 0), 3);
    BackgroundSync::setErrorHandler({});
}

} // namespace
