#pragma once
// Keeps the application alive in the background until the main task queue is empty. On a
// suspension it cancels the tasks that may be cancelled, holds a platform background task and calls
// the suspension's completion handler once the queue has drained. Used on the main thread.
//
// The platform's background tasks come from the user-interface layer through
// KPXBackgroundTaskProvider; until one is installed, a stand-in hands out identifiers (a desktop
// process is not stopped in the background, so holding a task changes nothing there).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

class KPXBackgroundTaskProvider {
public:
    virtual ~KPXBackgroundTaskProvider() = default;
    // A new background task without an expiration handler; never the invalid identifier.
    virtual std::uint32_t beginBackgroundTask() = 0;
    virtual void endBackgroundTask(std::uint32_t taskID) = 0;
};

class KPXBackgroundTaskManager : public ns::Object {
public:
    // The platform's "no background task" identifier.
    static constexpr std::uint32_t kBackgroundTaskInvalid = 0;

    static std::shared_ptr<KPXBackgroundTaskManager> instance();
    // Installs the source of platform background tasks; null goes back to the stand-in.
    static void setBackgroundTaskProvider(std::shared_ptr<KPXBackgroundTaskProvider> provider);

    std::uint32_t taskID() const { return taskID_; }
    const std::function<void()>& completionHandler() const { return completionHandler_; }

    // With an empty main queue, calls `handler` at once. Otherwise cancels the tasks a suspension may
    // cancel, begins a background task and calls `handler` when the queue has become empty.
    void appSuspendWithCompletionHandler(std::function<void()> handler);
    // Gives up a pending suspension: its handler is never called and its background task ends.
    void appResume();

private:
    void unfinishedCountDidChange();
    void endBackgroundTask();

    std::uint32_t taskID_ = kBackgroundTaskInvalid;
    std::function<void()> completionHandler_;
    ns::ObserverToken queueObservation_;
};
