/*
 * Runs one worker thread, started by the first job, that takes descriptor and folder jobs in the
 * order they arrive. For each job it syncs through DiskSync and closes the descriptor. A single
 * mutex guards the queue, the pending count, the stop flag and the handler. m_pending counts jobs
 * queued or running, so waitForAll returns only after the last job's error has been reported. The
 * function-local static is destroyed at program exit; its destructor sets m_stop, and the thread
 * finishes the queue before it is joined.
 */
#include "recordstore/BackgroundSync.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include "recordstore/DiskSync.h"

namespace BackgroundSync {

namespace {

struct Job {
    int fd;
    // Folder path as file-system bytes from QFile::encodeName.
    QByteArray dir;
};

class Worker {
public:
    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void enqueue(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            // Started under the mutex, so two first callers cannot both start a thread.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_queue.push_back(std::move(job));
            // Drops to zero only after a job has been synced and any error reported.
            ++m_pending;
        }
        m_wake.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

    void setErrorHandler(std::function<void(const QString &)> handler)
    {
        std::lock_guard lock(m_mutex);
        m_onError = std::move(handler);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // After a stop request the loop keeps draining and returns only once the queue is
            // empty.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, nothing left
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            // The mutex is released during the sync, so enqueue and waitForAll callers are not
            // held up by the disk.
            lock.unlock();
            const QString error = sync(job);
            lock.lock();
            if (!error.isEmpty()) {
                // The handler is copied and called without the lock, so it may call enqueue or
                // setErrorHandler itself.
                auto handler = m_onError;
                lock.unlock();
                if (handler)
                    handler(error);
                else
                    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
                lock.lock();
            }
            if (--m_pending == 0)
                m_done.notify_all();
        }
    }

    static QString sync(const Job &job)
    {
        // err is an errno value, turned into text by strerror; the descriptor is closed whether or
        // not the sync succeeded.
        const int err = DiskSync::syncFileAndFolder(job.fd, job.dir);
        ::close(job.fd);
        if (err == 0)
            return {};
        return QCoreApplication::translate("BackgroundSync", "Cannot write to disk in \"%1\": %2")
            .arg(QFile::decodeName(job.dir), QString::fromLocal8Bit(std::strerror(err)));
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_queue;
    int m_pending = 0;
    bool m_stop = false;
    std::thread m_thread;
    std::function<void(const QString &)> m_onError;
};

Worker &worker()
{
    // A function-local static, initialised on first use; C++ makes that first use thread-safe.
    static Worker instance;
    return instance;
}

} // namespace

void enqueue(int fd, const QString &dirPath)
{
    worker().enqueue({fd, QFile::encodeName(dirPath)});
}

void waitForAll()
{
    worker().waitForAll();
}

void setErrorHandler(std::function<void(const QString &)> handler)
{
    worker().setErrorHandler(std::move(handler));
}

} // namespace BackgroundSync
