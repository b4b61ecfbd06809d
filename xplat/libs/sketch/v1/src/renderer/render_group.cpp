/*
 * Holds the parts of the render group handles that need more than forwarding: taking shared
 * ownership from a raw pointer and adapting a closure to the delegate interface.
 */
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

namespace renderer {

namespace {

class ClosureDelegate : public RenderGroup::Delegate {
public:
    explicit ClosureDelegate(const base::closure<RenderGroup::UpdateMsg>& closure) : closure_(closure) {}
    void handleUpdateGroup(const RenderGroup::UpdateMsg& msg) override {
        // An empty closure is accepted and paints nothing.
        if (!closure_.empty()) (*closure_)(msg);
    }

private:
    base::closure<RenderGroup::UpdateMsg> closure_;
};

}  // namespace

// A null impl gives an empty handle, which must not be asked to forward calls.
RenderGroup::RenderGroup(Impl* impl) : impl_(impl ? impl->shared_from_this() : nullptr) {}

RenderGroup::Sequence::Sequence(Impl* impl) : impl_(impl ? impl->shared_from_this() : nullptr) {}

void RenderGroup::setDelegate(const base::closure<UpdateMsg>& closure) {
    impl_->setDelegate(std::make_shared<ClosureDelegate>(closure));
}

void RenderGroup::setOpaque(bool opaque) { impl_->setOpaque(opaque, geom::Vector<4, float>(1, 1, 1, 1)); }

}  // namespace renderer
