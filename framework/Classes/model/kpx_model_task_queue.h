#pragma once
// The serial task queue. Only the head task runs; the others wait until every task ahead of them
// has finished. The number of tasks held is the observable "unfinishedCount" (the drawing screen
// shows an activity blocker while it is not zero; the background-task manager waits for it to reach
// zero). The queue has no lock: it is used on the main thread only.
//
// The shared queue is KPXModelTaskQueue::mainQueue(); observers reach its count through the key
// path "mainQueue.unfinishedCount" on the class object.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/object.h"

class KPXModelTaskQueue : public ns::Object {
public:
    KPXModelTaskQueue();

    static std::shared_ptr<KPXModelTaskQueue> mainQueue();
    // The class object, with the observable property "mainQueue".
    static std::shared_ptr<ns::ClassObject> classObject();

    // Appends the task (ignoring none) and starts it when it is the only one: its first step then
    // runs on a later pass of the main run loop.
    void scheduleTask(const std::shared_ptr<KPXModelTask>& task);
    // Removes a finished task; when it was the head, starts the next one.
    void notifyTaskFinished(const std::shared_ptr<KPXModelTask>& task);
    std::int32_t unfinishedCount() const { return unfinishedCount_; }

    // Cancels every queued task, head first. Cancelled tasks stay queued and run to their end.
    void cancelAll();
    // Cancels every queued task that a suspension may cancel.
    void cancelAllForSuspend();
    // Runs the queued tasks to completion on the calling thread, one after another, until the queue
    // is empty. On the main thread the calls posted to the main run loop keep running meanwhile.
    void waitUntilAllTasksAreFinished();
    // Before a suspension: cancel what may be cancelled, then run every task to its end.
    void prepareAllTasksForSuspend();
    // Before the application ends: run every task to its end, cancelling those a suspension would
    // cancel. A task that must not be cancelled on suspension (it writes the user's data: saving or
    // closing a page) is not cancelled here either, so its writes are not lost at exit.
    void prepareAllTasksForTerminate();

private:
    std::vector<std::shared_ptr<KPXModelTask>> tasks_;
    std::int32_t unfinishedCount_ = 0;
};
