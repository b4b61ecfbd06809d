/*
 * Tracks pen tablet presence and proximity and passes pen events to registered listeners. Presence
 * is atomic and a change is announced to the central managers; the listener table and the
 * proximity flag belong to the main thread.
 */
#include "platform/bluetooth/pen_tablet.h"

#include <atomic>
#include <map>
#include <memory>

#include "platform/bluetooth/central_manager.h"

namespace cb {

namespace {
std::atomic<bool> penTabletPresent{false};

// Main thread only.
struct Listeners {
    std::map<int, std::shared_ptr<std::function<void(const PenTabletEvent&)>>> byId;
    int nextId = 0;
    bool inProximity = false;
};

Listeners& listeners() {
    static Listeners all;
    return all;
}
}  // namespace

bool isPenTabletPresent() { return penTabletPresent.load(); }

void setPenTabletPresent(bool present) {
    // The exchange returns the old value, so false to true announces once and a repeated true does
    // nothing.
    if (penTabletPresent.exchange(present) != present) centralStateDidChange();
}

ns::ObserverToken addPenTabletListener(std::function<void(const PenTabletEvent&)> listener) {
    const int id = listeners().nextId++;
    listeners().byId[id] = std::make_shared<std::function<void(const PenTabletEvent&)>>(std::move(listener));
    return ns::ObserverToken([id] { listeners().byId.erase(id); });
}

void reportPenTabletEvent(const PenTabletEvent& event) {
    if (event.kind == PenTabletEventKind::EnterProximity) {
        // Entering proximity also marks the tablet present; leaving clears only the proximity
        // flag. Both happen before listeners run, so they see the new state.
        setPenTabletPresent(true);
        listeners().inProximity = true;
    } else if (event.kind == PenTabletEventKind::LeaveProximity) {
        listeners().inProximity = false;
    }
    // A copy: a listener may add or drop listeners while it is told; a dropped one is not told any more.
    const auto current = listeners().byId;
    // The copied shared pointers keep a listener's function alive even if it removes itself while
    // running.
    for (const auto& [id, listener] : current)
        if (listeners().byId.contains(id)) (*listener)(event);
}

bool isPenInProximity() { return listeners().inProximity; }

}  // namespace cb
