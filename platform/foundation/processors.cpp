#include "platform/foundation/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace ns {

unsigned activeProcessorCount() {
    // The machine's count reads the system's files each time; it does not change while we run.
    static const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return machine;
    const int count = CPU_COUNT(&allowed);
    return count > 0 ? std::min(machine, static_cast<unsigned>(count)) : machine;
}

}  // namespace ns
