#pragma once
// What the facade asks of the engine bridge and the change poller. The start-up fills the facade's slots
// with the job thread's bridge and a maker of pollers; an empty slot runs no job and polls nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tse {

using OptionalString = std::optional<std::string>;

// The settings a job is started with, in the order the facade hands them over.
struct TSEJobSettings {
    OptionalString serverEndpoint, tmpDir, filesDir, certFile, accessToken, includeFilter;
    unsigned uploadLimit = 0, downloadLimit = 0;
    OptionalString proxyHost;
    int proxyPort = 0;
    OptionalString proxyUsername, proxyPassword, conflictResolutionSuffix;
};

class TSESyncEngineBridge {
public:
    virtual ~TSESyncEngineBridge() = default;
    virtual void setDebug(bool debug) = 0;
    // Posts the job-started notification and runs the job on a thread of its own; nothing while a job runs.
    virtual void startJob(const TSEJobSettings& settings) = 0;
    // 0 when the running job was asked to stop, 14 when none runs.
    virtual int stop() = 0;
    virtual std::string getReturnCodeMessage(int code) = 0;
    virtual void setBandwidthUploadLimit(unsigned limit) = 0;
    virtual void setBandwidthDownloadLimit(unsigned limit) = 0;
};

class TSEEventPoller {
public:
    virtual ~TSEEventPoller() = default;
    virtual void setPushNotificationType(int type) = 0;
};

// Makes the started facade's poller from the access token, the server host and the notification type.
using TSEEventPollerMaker =
    std::function<std::shared_ptr<TSEEventPoller>(const std::string& accessToken, const OptionalString& serverEndpoint,
                                                  int notificationType)>;

}  // namespace tse
