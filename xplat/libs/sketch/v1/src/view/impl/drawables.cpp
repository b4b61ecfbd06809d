/*
 * Turns the canvas and the children of the target into damage, compositing properties and
 * repeatable recordings. A drawable reads the live graphic through its handle whenever it is
 * asked, while a snapshot works only from what was recorded or copied when it was taken, so
 * painting does not go back to the graphic. A graphic that is gone is a normal case: it adds no
 * damage, has default properties and gives an empty recording.
 */
#include "xplat/libs/sketch/v1/src/view/impl/drawables.h"

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace view::impl {

void DrawableBackground::Snap::draw(renderer::Context& context, bool, const geom::Affinity<float>& T,
                                    const geom::Affinity<float>&, const geom::Box<float>&,
                                    const geom::Box<float>& deviceBox) const {
    const geom::Box<float> r = T.transform(frame_);
    const geom::Vector<4, float> white(1, 1, 1, 1);
    // A dirty box inside the canvas needs just one white fill. With a canvas of 0..100 by 0..50,
    // the box 10..20 by 10..20 ends here, while -10..20 by 10..20 goes on, since 0 > -10.
    if (r.x0 <= deviceBox.x0 && r.x1 >= deviceBox.x1 && r.y0 <= deviceBox.y0 && r.y1 >= deviceBox.y1) {
        context.fillRect(r.x0, r.y0, r.width(), r.height(), white);
        return;
    }
    // The grey covers the whole dirty box, so it has to come before the white canvas and the
    // border.
    context.fillRect(deviceBox.x0, deviceBox.y0, deviceBox.width(), deviceBox.height(),
                     geom::Vector<4, float>(0.75, 0.75, 0.75, 1));
    context.fillRect(r.x0, r.y0, r.width(), r.height(), white);
    context.strokeRect(r.x0, r.y0, r.width(), r.height(), 1, geom::Vector<4, float>(0, 0, 0, 1));
}

void DrawableGraphic::Snap::draw(renderer::Context& context, bool, const geom::Affinity<float>& T,
                                 const geom::Affinity<float>&, const geom::Box<float>&,
                                 const geom::Box<float>&) const {
    context.pushMatrix(T);
    list_.play(context);
    context.popMatrix();
}

std::unique_ptr<Snapshot> DrawableGraphic::Snap::over(const Snapshot& earlier) const {
    const auto* before = dynamic_cast<const Snap*>(&earlier);
    if (!before) return nullptr;
    std::optional<renderer::DisplayListContext> added = list_.callsAfter(before->list_);
    if (!added) return nullptr;
    return std::make_unique<Snap>(std::move(*added));
}

DrawableGraphic::DrawableGraphic(const graphics::Graphic& graphic, graphics::FilterTopFigure filter)
    : handle_(graphic), address_(&graphic), filter_(filter) {}

bool DrawableGraphic::operator==(const Drawable& other) const {
    const auto& o = static_cast<const DrawableGraphic&>(other);
    // The handles tell a new graphic at a reused address from the deleted one, non-null against
    // null; the addresses tell two deleted graphics apart.
    return address_ == o.address_ && handle_.get() == o.handle_.get();
}

Snapshot* DrawableGraphic::snap(bool single) const {
    auto snapshot = std::make_unique<Snap>();
    if (const graphics::Graphic* g = handle_.get()) {
        graphics::VisibleGraphicsRenderer renderer(snapshot->recording(), g, single ? 1 : 0, filter_);
        renderer.draw(*g);
    }
    return snapshot.release();
}

bool DrawableGraphic::changed(graphics::Damage::ChildCollector& collector) const {
    const graphics::Graphic* g = handle_.get();
    return g && !collector.damageFor(*g).bounds.isEmpty();
}

void DrawableGraphic::addDamage(graphics::Damage::ChildCollector& collector, bool single,
                                geom::Box<float>& box) const {
    if (filter_ == graphics::ExceptTopFigure) {
        // The layer under a stroke in progress keeps its picture while the stroke goes on.
        box = geom::Box<float>::empty();
        return;
    }
    const graphics::Graphic* g = handle_.get();
    if (!g) return;
    // Alone, a graphic with count 2 and ownCount 2 adds nothing; with count 3 and ownCount 2
    // something besides its own properties changed, and the full bounds are added.
    const graphics::Damage::Set& d = collector.damageFor(*g);
    // Alone in its part, changes of the graphic's own properties reach the render group as
    // compositing properties instead of repaints.
    if (!single || d.ownCount < d.count) box.add(d.bounds);
}

bool DrawableGraphic::visible() const {
    const graphics::Graphic* g = handle_.get();
    return !g || g->visible();
}

float DrawableGraphic::alpha() const {
    // The cast gives null for a deleted graphic as well as for one that is not a group, so both
    // count as fully opaque.
    const auto* group = dynamic_cast<const graphics::Group*>(handle_.get());
    return group ? group->opacity() : 1.0f;
}

geom::Affinity<float> DrawableGraphic::transform() const {
    const auto* group = dynamic_cast<const graphics::Group*>(handle_.get());
    return group ? group->transform() : geom::Affinity<float>::identity();
}

}  // namespace view::impl
