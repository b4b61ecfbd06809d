#include "framework/Classes/services/kpx_host_strings.h"

#include <mutex>
#include <utility>

namespace kpx {

namespace {

// Written once at launch and read afterwards, also from background steps that make errors; the lock
// keeps a test's re-registration from racing with such a read.
std::mutex& slotMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<KPXAllStrings>& slot() {
    static std::shared_ptr<KPXAllStrings> strings;
    return strings;
}

}  // namespace

void RegisterHostStrings(std::shared_ptr<KPXAllStrings> strings) {
    std::lock_guard lock(slotMutex());
    slot() = std::move(strings);
}

std::shared_ptr<KPXAllStrings> HostStrings() {
    std::lock_guard lock(slotMutex());
    return slot();
}

}  // namespace kpx
