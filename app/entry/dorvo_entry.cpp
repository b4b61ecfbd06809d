#include "app/entry/dorvo_entry.h"

#include "analytics/tvx_lifecycle.h"
#include "analytics/tvx_lifecycle_start.h"
#include "app/Classes/brelk_app_delegate.h"
#include "app/Classes/control/services/tvx_analytic_service.h"
#include "platform/foundation/selector_check.h"
#include "platform/host/desktop_host.h"
#include "sync/tavex_fs.h"
#include "sync/tse_job_side.h"
#include "xplat/libs/sketch/v1/src/base/heap_retention.h"

namespace {

// The analytics SDK watches the application's life from before it finishes launching: its handler hears
// the launch and every move to and from the background, and tracking calls run its lifecycle start first.
// The facade the application tracks through reaches the SDK from then on, before the start-up command starts
// data collection.
void startAnalytics() {
    TVXSetLifecycleStartFunction(TVXLifecycleStartSession);
    TVXNotificationHandlerBeginLifecycle();
    AnalyticService::setImplementation(std::make_shared<TVXAnalyticService>());
}

}  // namespace

int dorvoMain(int argc, char** argv, const std::function<void(host::DesktopHost&)>& beforeRun) {
    base::keepHeapBetweenStrokes();
    startAnalytics();
#ifdef NDEBUG
    // A user's session logs a selector nobody answers rather than ending; debug builds and tests stop.
    ns::setSelectorChecksRaise(false);
#endif
    // The cloud storage's file system answers the sync kit's "tsvf" locations.
    tse::RegisterTavexFS();
    // The sync facade runs its jobs through the job thread's bridge and learns of cloud changes from its
    // poller once something starts it.
    tse::InstallSyncJobSide();
    host::DesktopHost host(argc, argv);
    if (beforeRun) beforeRun(host);
    return host.run(BrelkAppDelegate::make());
}
