#pragma once
// Keeps the application alive in the background until the main task queue is empty. On a
// suspension it cancels the tasks that may be cancelled, holds a platform background task and calls
// the suspension's completion handler once the queue has drained. Used on the main thread.
// The background task is the application object's (ui::Application).

#include <functional>
#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/application.h"

class KPXBackgroundTaskManager : public ns::Object {
public:
    static std::shared_ptr<KPXBackgroundTaskManager> instance();

    // The background task held while a suspension waits, else ui::BackgroundTaskInvalid.
    ui::BackgroundTaskIdentifier taskID() const { return taskID_; }
    const std::function<void()>& completionHandler() const { return completionHandler_; }

    // With an empty main queue, calls `handler` at once. Otherwise cancels the tasks a suspension may
    // cancel, begins a background task and calls `handler` when the queue has become empty.
    void appSuspendWithCompletionHandler(std::function<void()> handler);
    // Gives up a pending suspension: its handler is never called and its background task ends.
    void appResume();

private:
    void unfinishedCountDidChange();
    void endBackgroundTask();

    ui::BackgroundTaskIdentifier taskID_ = ui::BackgroundTaskInvalid;
    std::function<void()> completionHandler_;
    ns::ObserverToken queueObservation_;
};
