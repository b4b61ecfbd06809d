/*
 * Supplies TSESyncEngine with the makers of its bridge and its event poller. It must run before
 * the first TSESyncEngine::get(), which copies the makers only while creating the singleton.
 */
#include "sync/tse_job_side.h"

#include "sync/tse_event_poller.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_engine_bridge.h"

namespace tse {

void InstallSyncJobSide() {
    TSESyncEngine::setJobSide([] { return std::make_shared<TSEJobThreadBridge>(); },
                              [](const std::string& token, const OptionalString& endpoint, int type) {
                                  return std::static_pointer_cast<TSEEventPoller>(
                                      TSESkyvaultEventPoller::make(token, endpoint, type));
                              });
}

}  // namespace tse
