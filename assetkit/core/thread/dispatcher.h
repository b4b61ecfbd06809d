#pragma once
// Runs tasks scheduled from any thread, in scheduling order, on the one thread that created the
// dispatcher. In the kit that is always the main thread, whose loop (ns::RunLoop::main()) carries the
// flush requests; it keeps running posted calls while the main thread waits, so a worker waiting in
// a synchronous hand-over is always served.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <boost/thread/thread.hpp>

#include "assetkit/core/thread/lockable.h"

namespace assetra::thread {

namespace detail {
struct HandOver;
}

class Dispatcher : public Lockable {
public:
    enum ScheduleMode : std::int32_t {
        kScheduleSynchronous = 0,   // the scheduling thread waits until the task has run (or was dropped)
        kScheduleAsynchronous = 1,  // it does not wait
    };

    class Task {
    public:
        virtual ~Task() = default;
        virtual void DispatcherTaskPerform() = 0;
    };

    // A dispatcher owned by the calling thread.
    static std::shared_ptr<Dispatcher> Create();
    void Initialize(const std::shared_ptr<Dispatcher>& self);

    // False for a null task or a terminated dispatcher. On the owner thread the task runs at once,
    // before this returns, and its exceptions reach the caller.
    bool ScheduleTask(const std::shared_ptr<Task>& task, ScheduleMode mode);
    // Runs the pending tasks on the owner thread; once terminated, drops them unrun.
    void Flush();
    // Final: later schedules are refused and pending tasks dropped unrun; workers waiting for a
    // dropped task are released.
    void Terminate();
    // True on the thread that created the dispatcher, where a schedule runs its task in place.
    bool IsOwnerThread() const { return boost::this_thread::get_id() == mOwnerThread; }

    ~Dispatcher() override;

private:
    struct Pending {
        std::shared_ptr<Task> task;
        std::shared_ptr<detail::HandOver> handOver;  // set for a synchronous schedule
        std::thread::id waiter;                       // the thread that waits on the hand-over
    };

    Dispatcher();
    void PostFlushRequest();
    static void Release(std::vector<Pending>& tasks, std::size_t from);

    std::vector<Pending> mPending;
    bool mFlushRequested = false;  // a flush request is on its way for what is pending
    std::weak_ptr<Dispatcher> mWeakSelf;
    std::atomic<bool> mTerminated{false};
    const boost::thread::id mOwnerThread;
};

}  // namespace assetra::thread
