#pragma once
// Watches one side for changes while a job runs: a connection of its own (the long-poll connection) asks
// GetChangedItems in a loop on a thread of its own and queues what arrives; Stop frees a waiting poll through
// StopMonitoring and joins the thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/job_progress.h"

namespace synckit {

class GsChangeWatch {
public:
    // Takes a connected file system on which StartMonitoring succeeded.
    GsChangeWatch(std::unique_ptr<GsInetFileSys> fs, CbJobProgress* progress);
    ~GsChangeWatch();
    GsChangeWatch(const GsChangeWatch&) = delete;
    GsChangeWatch& operator=(const GsChangeWatch&) = delete;

    // The changes that arrived since the last call.
    std::vector<CFsItemChange> Take();
    void Stop();

private:
    void run();

    std::unique_ptr<GsInetFileSys> fs_;
    CbJobProgress* progress_;
    std::mutex mutex_;
    std::vector<CFsItemChange> pending_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace synckit
