#include "platform/bluetooth/pen_tablet.h"

#include <atomic>

#include "platform/bluetooth/central_manager.h"

namespace cb {

namespace {
std::atomic<bool> penTabletPresent{false};
}  // namespace

bool isPenTabletPresent() { return penTabletPresent.load(); }

void setPenTabletPresent(bool present) {
    if (penTabletPresent.exchange(present) != present) centralStateDidChange();
}

}  // namespace cb
