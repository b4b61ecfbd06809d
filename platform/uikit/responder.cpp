/*
 * Forwards unhandled touches along the responder chain and decides who receives key input. Two
 * pieces of process-wide state back this: a weak reference to the first responder and a stack of
 * weak references to overlays, neither of which keeps its object alive. Key routing looks at the
 * overlay stack first and falls back to the first responder, so an overlay can come and go without
 * disturbing the first responder.
 */
#include "platform/uikit/responder.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {
std::weak_ptr<Responder>& firstResponder() {
    static std::weak_ptr<Responder> r;
    return r;
}
std::vector<std::weak_ptr<Responder>>& keyTakers() {
    static std::vector<std::weak_ptr<Responder>> takers;
    return takers;
}
}  // namespace

void Responder::touchesBegan(const TouchSet& t, Event* e) {
    if (auto n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, Event* e) {
    if (auto n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, Event* e) {
    if (auto n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, Event* e) {
    if (auto n = nextResponder()) n->touchesCancelled(t, e);
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // Checked before the current first responder is asked to resign, so a responder that cannot
    // take over does not cost the current one its place.
    if (!canBecomeFirstResponder()) return false;
    if (auto current = firstResponder().lock()) {
        // A refusal leaves the old first responder in place.
        if (!current->resignFirstResponder()) return false;
    }
    firstResponder() = std::static_pointer_cast<Responder>(shared_from_this());
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    firstResponder().reset();
    return true;
}

// An expired reference locks to null, which cannot equal this.
bool Responder::isFirstResponder() const { return firstResponder().lock().get() == this; }

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponder().lock(); }

void Responder::beginTakingKeys(const std::shared_ptr<Responder>& overlay) {
    if (overlay) keyTakers().push_back(overlay);
}

void Responder::endTakingKeys(const Responder& overlay) {
    auto& takers = keyTakers();
    // Removes each entry for this overlay, so repeated begins need only one end, and prunes
    // entries whose overlay has died.
    takers.erase(std::remove_if(takers.begin(), takers.end(),
                                [&](const std::weak_ptr<Responder>& t) {
                                    auto taker = t.lock();
                                    return !taker || taker.get() == &overlay;
                                }),
                 takers.end());
}

std::shared_ptr<Responder> Responder::keyResponder() {
    auto& takers = keyTakers();
    while (!takers.empty()) {
        // Dead entries are popped only from the top; those deeper down wait until they surface.
        if (auto taker = takers.back().lock()) return taker;
        takers.pop_back();
    }
    return currentFirstResponder();
}

}  // namespace ui
