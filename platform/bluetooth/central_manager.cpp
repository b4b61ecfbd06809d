/*
 * Reports the radio state to each live manager's delegate through one shared source. Creating a
 * manager or announcing a change only posts work to the main run loop; there update() reads the
 * source and calls the delegate if needed. The registry holds managers weakly, and its mutex
 * guards the source and the list.
 */
#include "platform/bluetooth/central_manager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/run_loop.h"

namespace cb {

namespace {

// The desktop has no Bluetooth pens of its own; a pen tablet stands in for a powered radio.
class DesktopCentralStateSource : public CentralStateSource {
public:
    int state() const override {
        return isPenTabletPresent() ? CentralManagerStatePoweredOn : CentralManagerStateUnsupported;
    }
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<CentralStateSource> source;
    std::vector<std::weak_ptr<CentralManager>> managers;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

std::shared_ptr<CentralStateSource> currentSource() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Created on first use and again after a null source was set. The returned pointer keeps the
    // source alive if another replaces it after the unlock.
    if (!r.source) r.source = std::make_shared<DesktopCentralStateSource>();
    return r.source;
}

// Returns owning pointers so callers can run update() after the lock is gone: update() takes the
// same non-recursive mutex through currentSource() and would deadlock under it.
std::vector<std::shared_ptr<CentralManager>> liveManagers() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<CentralManager>> live;
    for (const auto& weak : r.managers)
        if (auto manager = weak.lock()) live.push_back(manager);
    return live;
}

}  // namespace

void setCentralStateSource(std::shared_ptr<CentralStateSource> source) {
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.source = std::move(source);
    }
    centralStateDidChange();
}

void centralStateDidChange() {
    ns::RunLoop::main().post([] {
        for (const auto& manager : liveManagers()) manager->update();
    });
}

std::shared_ptr<CentralManager> CentralManager::make(std::weak_ptr<CentralManagerDelegate> delegate) {
    auto manager = std::make_shared<CentralManager>(std::move(delegate));
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Drops entries of released managers, so the list does not grow with each one ever made.
        std::erase_if(r.managers, [](const std::weak_ptr<CentralManager>& weak) { return weak.expired(); });
        r.managers.push_back(manager);
    }
    // Weak, so the pending first report does not keep a released manager alive.
    std::weak_ptr<CentralManager> weak = manager;
    ns::RunLoop::main().post([weak] {
        if (auto live = weak.lock()) live->update();
    });
    return manager;
}

CentralManager::CentralManager(std::weak_ptr<CentralManagerDelegate> delegate) : delegate_(std::move(delegate)) {}

CentralManager::~CentralManager() = default;

void CentralManager::update() {
    const int state = currentSource()->state();
    // The first pass reports even an unknown state (0), which equals the initial state_; after
    // that, 5 followed by 5 stays silent.
    if (reported_ && state == state_) return;
    // Both fields are set before the call, so the delegate reads the new state.
    reported_ = true;
    state_ = state;
    if (auto d = delegate()) d->centralManagerDidUpdateState(*this);
}

}  // namespace cb
