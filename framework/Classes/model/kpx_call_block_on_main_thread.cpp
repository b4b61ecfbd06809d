/*
 * Gets a block onto the main thread; a caller already there runs it inline, since waiting on the
 * main queue would block the thread that must run it.
 */
#include "framework/Classes/model/kpx_call_block_on_main_thread.h"

#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"

namespace kpx {

void callBlockOnMainThread(bool doNotWait, std::function<void()> block) {
    if (ns::RunLoop::isMainThread()) {
        block();
        return;
    }
    auto operation = ns::BlockOperation::make(std::move(block));
    ns::OperationQueue::mainQueue()->addOperation(operation);
    if (!doNotWait) operation->waitUntilFinished();
}

}  // namespace kpx
