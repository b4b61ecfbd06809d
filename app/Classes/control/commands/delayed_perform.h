#pragma once
// Runs blocks once, soon after the next display refresh: the refresh callback hands them to the main
// operation queue, so they run after it has returned. The display link runs only while blocks wait.
// Main thread only; the one instance lives until the process exits.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/operation_queue.h"
#include "platform/quartz/display_link.h"

class DelayedPerform : public ns::Object {
public:
    static std::shared_ptr<DelayedPerform> instance();

    void scheduleBlock(std::function<void()> block);
    // The display link's callback.
    void execute(ca::DisplayLink& link);

    const std::shared_ptr<ca::DisplayLink>& displayLink() const { return displayLink_; }
    std::size_t pendingCount() const { return pending_.size(); }

    DelayedPerform() = default;

private:
    void init();

    std::shared_ptr<ca::DisplayLink> displayLink_;
    std::vector<std::shared_ptr<ns::BlockOperation>> pending_;
};
