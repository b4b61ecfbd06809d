/*
 * Collects blocks and passes them to the main operation queue in the order they were scheduled,
 * using a display link that is paused while none wait.
 */
#include "app/Classes/control/commands/delayed_perform.h"

#include <utility>

std::shared_ptr<DelayedPerform> DelayedPerform::instance() {
    static const std::shared_ptr<DelayedPerform> shared = [] {
        auto made = std::make_shared<DelayedPerform>();
        made->init();
        return made;
    }();
    return shared;
}

void DelayedPerform::init() {
    // The object owns the link, so a strong capture in the callback would form a cycle.
    // shared_from_this needs an owner, hence init runs after make_shared.
    std::weak_ptr<DelayedPerform> weak = std::static_pointer_cast<DelayedPerform>(shared_from_this());
    displayLink_ = ca::DisplayLink::make([weak](ca::DisplayLink& link) {
        if (auto self = weak.lock()) self->execute(link);
    });
    displayLink_->setPaused(true);
}

void DelayedPerform::scheduleBlock(std::function<void()> block) {
    if (pending_.empty()) displayLink_->setPaused(false);
    pending_.push_back(ns::BlockOperation::make(std::move(block)));
}

void DelayedPerform::execute(ca::DisplayLink&) {
    displayLink_->setPaused(true);
    auto queue = ns::OperationQueue::mainQueue();
    for (auto& operation : pending_) queue->addOperation(operation);
    pending_.clear();
}
