/*
 * Repaints one render group from the damage gathered on a target graphic. A change of target,
 * transform or root flag, or damage from the target, reaches the listener. Painting then takes two
 * steps: scheduleUpdate turns the damage into a request to the group, and the group calls
 * handleUpdateGroup to draw. Nothing here calls scheduleUpdate, so that is left to the strategy's
 * user.
 */
#include "xplat/libs/sketch/v1/src/view/basic_view_strategy.h"

#include <cfloat>

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"

namespace view {

namespace {

bool isInfinite(const geom::Box<float>& b) {
    return b.x0 == -FLT_MAX && b.x1 == FLT_MAX && b.y0 == -FLT_MAX && b.y1 == FLT_MAX;
}

}  // namespace

BasicViewStrategy BasicViewStrategy::create(const renderer::RenderGroup& group) {
    auto impl = std::make_shared<Impl>(group);
    return BasicViewStrategy(impl.get());
}

BasicViewStrategy::BasicViewStrategy(Impl* impl) : GraphicViewStrategy(impl) {}

BasicViewStrategy::Impl* BasicViewStrategy::typed() const { return static_cast<Impl*>(impl_.get()); }

void BasicViewStrategy::setIgnoresRootProperties(bool ignores) { typed()->setIgnoresRootProperties(ignores); }
bool BasicViewStrategy::ignoresRootProperties() const { return typed()->ignoresRootProperties(); }

BasicViewStrategy::Impl::Impl(const renderer::RenderGroup& group) : group_(group) {
    collector_.setDelegate(graphics::Damage::BaseCollector::Delegate(
        base::Closure<Impl, graphics::Damage::BaseCollector>(this, &Impl::handleTargetChanged)));
    // Without a group the strategy still gathers damage and tells its listener, but scheduleUpdate
    // requests nothing.
    if (group_) {
        group_.setDelegate(base::closure<renderer::RenderGroup::UpdateMsg>(
            base::Closure<Impl, renderer::RenderGroup::UpdateMsg>(this, &Impl::handleUpdateGroup)));
    }
}

BasicViewStrategy::Impl::~Impl() {
    if (group_) group_.setDelegate(std::shared_ptr<renderer::RenderGroup::Delegate>());
}

void BasicViewStrategy::Impl::tellListener() {
    if (!listener_.empty()) (*listener_)(GraphicViewStrategy(this));
}

// Damages the whole plane, because a new target, transform or root flag can change the view
// outside any box gathered before.
void BasicViewStrategy::Impl::redisplay() {
    collector_.listener().reset();
    collector_.apply(geom::Box<float>::plane());
    tellListener();
}

void BasicViewStrategy::Impl::setTarget(const graphics::Graphic* target) {
    if (target == this->target()) return;
    collector_.listener().setRoot(target);
    redisplay();
}

void BasicViewStrategy::Impl::setTransform(const geom::Affinity<float>& m) {
    if (m == transform_) return;
    transform_ = m;
    redisplay();
}

void BasicViewStrategy::Impl::setIgnoresRootProperties(bool ignores) {
    if (ignores == ignoresRootProperties_) return;
    ignoresRootProperties_ = ignores;
    redisplay();
}

void BasicViewStrategy::Impl::handleTargetChanged(const graphics::Damage::BaseCollector&) { tellListener(); }

void BasicViewStrategy::Impl::scheduleUpdate() {
    collector_.listener().update();
    const graphics::Damage::Set& damage = collector_.damage();
    // With root properties ignored, some damage must come from below the root: 2 changes that are
    // both the root's own request nothing, while 3 with 2 of its own do.
    if (!damage.bounds.isEmpty() && (!ignoresRootProperties_ || damage.ownCount < damage.count) && group_) {
        // Whole-plane damage is requested without a box, since its FLT_MAX corners would overflow
        // under a transform that scales up.
        if (isInfinite(damage.bounds))
            group_.setNeedsUpdate();
        else
            group_.setNeedsUpdate(transform_.transform(damage.bounds));
    }
    collector_.listener().reset();
}

void BasicViewStrategy::Impl::handleUpdateGroup(const renderer::RenderGroup::UpdateMsg& msg) {
    const graphics::Graphic* target = this->target();
    if (!target) return;
    renderer::Context& context = msg.context();
    context.pushMatrix(transform_);
    // The message's box is in view coordinates but the renderer selects in the target's, hence the
    // inverse: at scale 2, a view box of 0 to 100 selects what lies in 0 to 50.
    const geom::Box<float> box = transform_.inverse().transform(msg.bounds());
    graphics::VisibleInBoxGraphicsRenderer renderer(context, box, ignoresRootProperties_ ? 1 : 0);
    renderer.draw(*target);
    context.popMatrix();
}

}  // namespace view
