#pragma once
// A view strategy keeps what a view shows in step with a graphic of the scene graph (its target):
// it listens to the target for damage, tells its owner when the picture must be brought up to date,
// and on the owner's update marks the dirty areas of its render groups, which it paints later.

#include <memory>

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"

namespace graphics {
class Graphic;
}

namespace view {

class GraphicViewStrategy : public base::Event {
public:
    class BaseImpl : public std::enable_shared_from_this<BaseImpl> {
    public:
        virtual ~BaseImpl() = default;
        // Called, with a handle to this strategy, whenever the picture must be brought up to date.
        virtual void setListener(const base::closure<GraphicViewStrategy>& listener) = 0;
        virtual void scheduleUpdate() = 0;
        // Null shows nothing.
        virtual void setTarget(const graphics::Graphic* target) = 0;
        virtual const graphics::Graphic* target() const = 0;
        // From target coordinates (the target's parent's space) to view (render-group) coordinates.
        virtual void setTransform(const geom::Affinity<float>& m) = 0;
        virtual geom::Affinity<float> transform() const = 0;
    };

    GraphicViewStrategy() = default;
    // impl must already be held by a shared pointer (std::bad_weak_ptr otherwise).
    explicit GraphicViewStrategy(BaseImpl* impl) : impl_(impl ? impl->shared_from_this() : nullptr) {}
    ~GraphicViewStrategy() override = default;

    BaseImpl* impl() const { return impl_.get(); }
    explicit operator bool() const { return impl_ != nullptr; }
    friend bool operator==(const GraphicViewStrategy& a, const GraphicViewStrategy& b) { return a.impl_ == b.impl_; }

    void setListener(const base::closure<GraphicViewStrategy>& listener) { impl_->setListener(listener); }
    void scheduleUpdate() { impl_->scheduleUpdate(); }
    void setTarget(const graphics::Graphic* target) { impl_->setTarget(target); }
    const graphics::Graphic* target() const { return impl_->target(); }
    void setTransform(const geom::Affinity<float>& m) { impl_->setTransform(m); }
    geom::Affinity<float> transform() const { return impl_->transform(); }

protected:
    std::shared_ptr<BaseImpl> impl_;
};

}  // namespace view
