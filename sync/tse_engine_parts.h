#pragma once
// What the facade asks of the engine bridge and the change poller. Both are filled in by the job side; until
// then the facade's slots stay empty and it runs no job.

#include <memory>

namespace tse {

class TSESyncEngineBridge {
public:
    virtual ~TSESyncEngineBridge() = default;
    virtual void setDebug(bool debug) = 0;
    virtual void setBandwidthUploadLimit(unsigned limit) = 0;
    virtual void setBandwidthDownloadLimit(unsigned limit) = 0;
};

class TSEEventPoller {
public:
    virtual ~TSEEventPoller() = default;
    virtual void setPushNotificationType(int type) = 0;
};

}  // namespace tse
