#pragma once
// Drives the main run loop, timers included, until `done` answers true: the run loop's own runUntil
// runs posted calls only, while scheduled task steps wait for a pass.

#include <functional>

#include "platform/foundation/run_loop.h"

namespace kpx::testing {

inline void runMainLoopUntil(const std::function<bool()>& done) {
    auto& loop = ns::RunLoop::main();
    while (true) {
        loop.runUntilIdle();
        if (done()) return;
        // Sleep until background work posts something or makes `done` true.
        loop.runUntil([&] { return done() || loop.nextFireDate().has_value(); });
    }
}

}  // namespace kpx::testing
