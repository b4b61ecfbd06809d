#pragma once
// What a file system reports to and asks of whoever runs it: byte progress, stop requests and log lines.
// Every method has the behaviour of a caller that wants nothing special; stop requests are plain flags
// any thread may set.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/synckit/sib_term_err.h"

namespace synckit {

class ICopyProgress {
public:
    virtual ~ICopyProgress() = default;

    // Bytes done of total within one transfer; false stops the transfer.
    virtual bool cbCopyProgress(std::int64_t done, std::int64_t total);

    // True when a stop was requested and is not being ignored; fills `error` with code 10.
    virtual bool cbShouldStop(SibTermErr* error, std::string* text) const;
    virtual void cbResetStop() { stop_ = false; }
    virtual void cbSetStop() { stop_ = true; }
    virtual void cbIgnoreStop(bool ignore) { ignoreStop_ = ignore; }
    virtual bool cbIsIgnoringStop() const { return ignoreStop_; }

    virtual void cbFsLog(int level, const std::string& line) {}
    virtual bool cbFsWillLog(int level) const { return false; }
    // A monitor saw a change at this path.
    virtual void cbFileMonChange(const std::string& path) {}

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> ignoreStop_{false};
};

}  // namespace synckit
