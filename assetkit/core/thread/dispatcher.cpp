#include "assetkit/core/thread/dispatcher.h"

#include <optional>

#include <boost/thread/condition_variable.hpp>

#include "platform/foundation/run_loop.h"

namespace assetra::thread {

namespace detail {

// What a worker in a synchronous schedule waits on: set once its task has run or been dropped.
struct HandOver {
    boost::mutex mutex;
    boost::condition_variable condition;
    bool done = false;

    void Finish() {
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            done = true;
        }
        condition.notify_all();
    }

    void Wait() {
        boost::unique_lock<boost::mutex> lock(mutex);
        condition.wait(lock, [this] { return done; });
    }
};

}  // namespace detail

namespace {

// The object a flush request carries to the owner thread. It holds the dispatcher weakly: a
// dispatcher gone before the request runs makes the request do nothing.
class TavexAssetraThreadDispatcher {
public:
    explicit TavexAssetraThreadDispatcher(const std::weak_ptr<Dispatcher>& queue) : mQueue(queue) {}

    void MainThreadPerform() {
        std::shared_ptr<Dispatcher> dispatcher = mQueue.lock();
        if (!dispatcher) return;
        try {
            dispatcher->Flush();
        } catch (...) {
        }
    }

private:
    std::weak_ptr<Dispatcher> mQueue;
};

}  // namespace

Dispatcher::Dispatcher() : mOwnerThread(boost::this_thread::get_id()) {}

Dispatcher::~Dispatcher() {
    // Nothing can schedule any more; a worker still waiting is released rather than left hanging.
    Release(mPending, 0);
}

std::shared_ptr<Dispatcher> Dispatcher::Create() {
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher);
    dispatcher->Initialize(dispatcher);
    return dispatcher;
}

void Dispatcher::Initialize(const std::shared_ptr<Dispatcher>& self) {
    LockGuard<Dispatcher> guard(*this);
    mWeakSelf = self;
}

bool Dispatcher::ScheduleTask(const std::shared_ptr<Task>& task, ScheduleMode mode) {
    if (!task) return false;
    std::shared_ptr<detail::HandOver> handOver;
    bool needsRequest = false;
    {
        LockGuard<Dispatcher> guard(*this);
        if (mTerminated.load()) return false;
        if (boost::this_thread::get_id() != mOwnerThread) {
            if (mode == kScheduleSynchronous) handOver = std::make_shared<detail::HandOver>();
            needsRequest = !mFlushRequested;
            mFlushRequested = true;
            mPending.push_back({task, handOver, std::this_thread::get_id()});
        }
    }
    if (boost::this_thread::get_id() == mOwnerThread) {
        task->DispatcherTaskPerform();
        return true;
    }
    // An asynchronous task behind others rides on the request already posted for them.
    if (needsRequest || handOver) PostFlushRequest();
    if (handOver) handOver->Wait();
    return true;
}

void Dispatcher::PostFlushRequest() {
    std::weak_ptr<Dispatcher> weakSelf;
    {
        LockGuard<Dispatcher> guard(*this);
        weakSelf = mWeakSelf;
    }
    auto request = std::make_shared<TavexAssetraThreadDispatcher>(weakSelf);
    ns::RunLoop::main().performOnMainThread([request] { request->MainThreadPerform(); }, false);
}

void Dispatcher::Flush() {
    // One task at a time, each leaving the list as it starts: a task that waits on the owner thread (the
    // main run loop's runUntil, tearing a queue down) runs the ones behind it through a flush of its own,
    // among them perhaps the hand-over a worker it waits for is blocked on.
    std::size_t count = 0;
    {
        LockGuard<Dispatcher> guard(*this);
        count = mPending.size();
        // What is scheduled from now on is behind these: it posts a request of its own.
        mFlushRequested = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Pending entry;
        std::vector<Pending> dropped;
        {
            LockGuard<Dispatcher> guard(*this);
            if (mPending.empty()) return;
            if (mTerminated.load()) {
                dropped.swap(mPending);
            } else {
                entry = std::move(mPending.front());
                mPending.erase(mPending.begin());
            }
        }
        if (!dropped.empty()) {
            Release(dropped, 0);
            return;
        }
        if (entry.task) {
            // The waiting worker cannot move until this returns: nothing it runs may wait for that worker.
            std::optional<ns::RunLoop::HandOverScope> handOver;
            if (entry.handOver) handOver.emplace(entry.waiter);
            try {
                entry.task->DispatcherTaskPerform();
            } catch (...) {
            }
        }
        entry.task.reset();
        if (entry.handOver) entry.handOver->Finish();
    }
}

void Dispatcher::Terminate() {
    {
        LockGuard<Dispatcher> guard(*this);
        mTerminated.store(true);
    }
    Flush();
}

void Dispatcher::Release(std::vector<Pending>& tasks, std::size_t from) {
    for (std::size_t i = from; i < tasks.size(); ++i) {
        tasks[i].task.reset();
        if (tasks[i].handOver) tasks[i].handOver->Finish();
    }
    tasks.clear();
}

}  // namespace assetra::thread
