/*
 * Keeps a per-thread stack of open transactions, each with its settings and a completion group. An
 * animation added while transactions are open is listed in the group of each one. Committing pops
 * the top transaction and puts its group on a waiting list; each reported stop shortens the lists,
 * and a committed group with an empty list runs its block.
 */
#include "platform/quartz/transaction.h"

#include <algorithm>
#include <vector>

#include "platform/quartz/animation.h"

namespace ca {

namespace {

// The animations a committed transaction still waits for before its completion block runs.
struct CompletionGroup {
    std::function<void()> block;
    // Weak, so that waiting does not keep an animation alive; an expired entry is dropped at the
    // next stop report.
    std::vector<std::weak_ptr<Animation>> pending;
    bool committed = false;
};

struct Frame {
    bool disableActions = false;
    double duration = 0.25;
    std::shared_ptr<CompletionGroup> group = std::make_shared<CompletionGroup>();
};

std::vector<Frame>& stack() {
    static thread_local std::vector<Frame> s;
    return s;
}

std::vector<std::shared_ptr<CompletionGroup>>& waiting() {
    static thread_local std::vector<std::shared_ptr<CompletionGroup>> w;
    return w;
}

void runIfDone(const std::shared_ptr<CompletionGroup>& g) {
    if (!g->committed || !g->pending.empty()) return;
    auto& w = waiting();
    w.erase(std::remove(w.begin(), w.end(), g), w.end());
    if (auto block = std::move(g->block)) {
        // A moved-from function has an unspecified state, so it is emptied before the call: the
        // block may report a stop itself and reach this group again.
        g->block = nullptr;
        block();
    }
}

}  // namespace

void Transaction::begin() { stack().push_back(Frame{}); }

void Transaction::commit() {
    auto& s = stack();
    if (s.empty()) return;
    Frame f = s.back();
    s.pop_back();
    f.group->committed = true;
    waiting().push_back(f.group);
    runIfDone(f.group);
}

bool Transaction::disableActions() {
    for (auto& f : stack())
        if (f.disableActions) return true;
    return false;
}

void Transaction::setDisableActions(bool disable) {
    if (!stack().empty()) stack().back().disableActions = disable;
}

// Reads the innermost transaction only: one opened inside a 1-second transaction starts again at
// 0.25.
double Transaction::animationDuration() { return stack().empty() ? 0.25 : stack().back().duration; }

void Transaction::setAnimationDuration(double seconds) {
    if (!stack().empty()) stack().back().duration = seconds;
}

void Transaction::setCompletionBlock(std::function<void()> block) {
    if (!stack().empty()) stack().back().group->block = std::move(block);
}

void Transaction::noteAnimationAdded(const std::shared_ptr<Animation>& animation) {
    for (auto& f : stack()) f.group->pending.push_back(animation);
}

void Transaction::noteAnimationStopped(const std::shared_ptr<Animation>& animation) {
    // A copy, because runIfDone erases from the waiting list and a block may commit further
    // transactions. Open groups join it so that an animation stopping before the commit does not
    // hold them up.
    auto groups = waiting();
    for (auto& f : stack()) groups.push_back(f.group);
    for (auto& g : groups) {
        auto& p = g->pending;
        p.erase(std::remove_if(p.begin(), p.end(),
                               [&](const std::weak_ptr<Animation>& w) {
                                   auto a = w.lock();
                                   return !a || a == animation;
                               }),
                p.end());
        runIfDone(g);
    }
}

}  // namespace ca
