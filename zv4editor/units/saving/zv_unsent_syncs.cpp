/*
 * Runs file syncs one after another on a background thread. start() queues a job; the thread syncs
 * and closes the descriptor, syncs the folder, marks the job done and posts its end to the
 * application's thread, where at_end runs unless the owner is gone or has handled the job. wait()
 * uses the job's own mutex, not the queue's.
 */
#include "zv_unsent_syncs.h"

#include <QCoreApplication>

#include <cerrno>
#include <deque>
#include <thread>
#include <unistd.h>

namespace {

// One thread for every queue's syncs, started at the first one, its jobs taken in order.
class writer
{
public:
    ~writer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        // Jobs still queued are finished before the join returns, since work() leaves only when
        // the queue is empty.
        m_more.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(const std::shared_ptr<zv_unsent_syncs::s_job>& job, std::function<void()> post)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({job, std::move(post)});
            // Tested under the lock, so two callers cannot both start a thread.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { work(); });
        }
        m_more.notify_one();
    }

private:
    struct s_entry
    {
        std::shared_ptr<zv_unsent_syncs::s_job> job;
        std::function<void()> post;
    };

    void work()
    {
        for (;;) {
            s_entry entry;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_more.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                // Taken out under the lock and run without it, so add() is not held up by the
                // disk.
                entry = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            zv_unsent_syncs::s_job& job = *entry.job;
            zv_table_files::keep_operations(&job.operations);
            if (job.fd >= 0) {
                // A failure that leaves errno at 0 is stored as EIO, since 0 means synced.
                if (!zv_table_files::sync_data(job.fd))
                    job.error = errno ? errno : EIO;
                ::close(job.fd);
                job.fd = -1;
            }
            if (!job.folder.isEmpty())
                job.folder_synced = zv_table_files::sync_folder(job.folder);
            zv_table_files::keep_operations(nullptr);
            {
                std::lock_guard<std::mutex> lock(job.mutex);
                // Set after the results and under the mutex, so a caller returning from wait()
                // sees them complete.
                job.done = true;
            }
            job.finished.notify_all();
            entry.post();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<s_entry> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

writer& the_writer()
{
    static writer one;
    return one;
}

} // namespace

void zv_unsent_syncs::start(const std::shared_ptr<s_job>& job, QObject* owner, std::function<void()> at_end)
{
    QPointer<QObject> guard(owner);
    // The application object outlives every queue (each waits for its sync at its end): the end is
    // posted to it and runs on its thread.
    the_writer().add(job, [job, guard, at_end = std::move(at_end)] {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [job, guard, at_end] {
                // Checked when the posted call runs, not when it is posted, since the owner may go
                // or handle the job in between.
                if (!guard || job->handled)
                    return;
                job->handled = true;
                at_end();
            },
            Qt::QueuedConnection);
    });
}

void zv_unsent_syncs::wait(s_job& job)
{
    std::unique_lock<std::mutex> lock(job.mutex);
    job.finished.wait(lock, [&job] { return job.done; });
}
