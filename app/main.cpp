// The process entry: the desktop host starts the application with its delegate in a window (headless
// when the Qt platform is "offscreen") and the process exits with the host's result once the
// application has quit and its saves have ended.

#include <cstdlib>

#include "app/Classes/brelk_app_delegate.h"
#include "platform/foundation/selector_check.h"
#include "platform/host/desktop_host.h"
#include "xplat/libs/sketch/v1/src/base/heap_retention.h"

namespace {

int dorvoMain(int argc, char** argv) {
    base::keepHeapBetweenStrokes();
#ifdef NDEBUG
    // A user's session logs a selector nobody answers rather than ending; debug builds and tests stop.
    ns::setSelectorChecksRaise(false);
#endif
    host::DesktopHost host(argc, argv);
    return host.run(BrelkAppDelegate::make());
}

}  // namespace

int main(int argc, char** argv) { std::exit(dorvoMain(argc, argv)); }
