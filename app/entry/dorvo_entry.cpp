#include "app/entry/dorvo_entry.h"

#include "app/Classes/brelk_app_delegate.h"
#include "platform/foundation/selector_check.h"
#include "platform/host/desktop_host.h"
#include "sync/tavex_fs.h"
#include "xplat/libs/sketch/v1/src/base/heap_retention.h"

int dorvoMain(int argc, char** argv, const std::function<void(host::DesktopHost&)>& beforeRun) {
    base::keepHeapBetweenStrokes();
#ifdef NDEBUG
    // A user's session logs a selector nobody answers rather than ending; debug builds and tests stop.
    ns::setSelectorChecksRaise(false);
#endif
    // The cloud storage's file system answers the sync kit's "tsvf" locations.
    tse::RegisterTavexFS();
    host::DesktopHost host(argc, argv);
    if (beforeRun) beforeRun(host);
    return host.run(BrelkAppDelegate::make());
}
