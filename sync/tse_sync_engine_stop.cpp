// Stopping the started facade. Only the job side starts it; a stop that finds no job running completes on
// the run loop a little later, so that whoever asked for it sees the stopped notification on a later pass.

#include "sync/tse_sync_engine.h"

namespace tse {

namespace {
constexpr double kStopWithoutJobDelay = 2.0;
}

void TSESyncEngine::stop() {
    if (!isStarted_) return;
    isStopping_ = true;
    abort();
    if (isSynchronizing_) return;  // the job's end completes the stop
    std::weak_ptr<TSESyncEngine> weak = std::static_pointer_cast<TSESyncEngine>(shared_from_this());
    ns::RunLoop::main().performBlockAfterDelay(
        shared_from_this(), "stopAsynchronously",
        [weak] {
            auto self = weak.lock();
            if (!self || !self->isInitialized_) return;
            self->logDebug("Sync Engine stopped asynchronously.");
            self->setIsStarted(false);
        },
        kStopWithoutJobDelay);
}

}  // namespace tse
