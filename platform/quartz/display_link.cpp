/*
 * Passes each screen refresh to the links through one shared list of weak references. make adds a
 * link; tickAll drops expired and invalidated ones, then ticks the rest. The list owns nothing, so
 * someone else must hold the link.
 */
#include "platform/quartz/display_link.h"

#include <algorithm>
#include <vector>

namespace ca {

namespace {
std::vector<std::weak_ptr<DisplayLink>>& links() {
    static std::vector<std::weak_ptr<DisplayLink>> all;
    return all;
}
}  // namespace

std::shared_ptr<DisplayLink> DisplayLink::make(Callback callback) {
    auto link = std::make_shared<DisplayLink>(std::move(callback));
    links().push_back(link);
    return link;
}

std::shared_ptr<DisplayLink> DisplayLink::make(const ns::ObjectPtr& target, const ns::Selector& selector) {
    std::weak_ptr<ns::Object> weak = target;
    return make([weak, selector](DisplayLink& link) {
        auto t = weak.lock();
        if (!t) {
            link.invalidate();
            return;
        }
        t->performSelector(selector, ns::Variant(link.self()));
    });
}

DisplayLink::~DisplayLink() = default;

void DisplayLink::invalidate() {
    valid_ = false;
    callback_ = nullptr;
}

void DisplayLink::tick(double time, double period) {
    if (!valid_ || paused_) return;
    // With an interval of 3 the count goes 1, 2, 3 and the third refresh calls back; paused
    // refreshes are not counted.
    if (++skipped_ < frameInterval_) return;
    skipped_ = 0;
    timestamp_ = time;
    duration_ = period;
    auto keep = std::static_pointer_cast<DisplayLink>(shared_from_this());
    if (callback_) {
        // invalidate clears callback_, so without this copy a callback stopping its own link would
        // destroy the function while it runs.
        auto cb = callback_;
        cb(*this);
    }
}

void DisplayLink::tickAll(double time, double refreshPeriod) {
    auto& all = links();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](auto& w) {
                                 auto l = w.lock();
                                 return !l || !l->valid_;
                             }),
              all.end());
    // A callback may make a link, and that push_back could invalidate iterators into the shared
    // list. The new link waits for the next pass.
    auto copy = all;
    for (auto& w : copy)
        if (auto l = w.lock()) l->tick(time, refreshPeriod);
}

bool DisplayLink::anyRunning() {
    for (auto& w : links())
        if (auto l = w.lock(); l && l->valid_ && !l->paused_) return true;
    return false;
}

}  // namespace ca
