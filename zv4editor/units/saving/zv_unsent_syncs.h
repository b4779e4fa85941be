// The syncs of the files of unsent changes, made on one writer thread of their own so that a slow disk
// never holds the window's keys. Used by zv_save_queue; a job is told done on its owner's thread.
#pragma once

#include "zv_table_files.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace zv_unsent_syncs {

struct s_job
{
    // A duplicate of the file's descriptor, closed by the writer; -1: the file's data is not synced.
    int fd = -1;
    // The folder whose names are synced after the file; empty: none.
    QString folder;
    // Set by the writer: the errno of the file's failed sync (0: synced), whether the folder was synced.
    int error = 0;
    bool folder_synced = false;
    // What the writer did to the files, told on the owner's thread at the end.
    zv_table_files::told_operations operations;

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Handled by its owner (on the owner's thread): the posted end does nothing more.
    bool handled = false;
};

// Starts the job on the writer; once it is done, at_end runs on the owner's thread unless the owner is
// gone or has handled the job itself (after wait()).
void start(const std::shared_ptr<s_job>& job, QObject* owner, std::function<void()> at_end);
// Blocks until the writer is done with the job.
void wait(s_job& job);

} // namespace zv_unsent_syncs
