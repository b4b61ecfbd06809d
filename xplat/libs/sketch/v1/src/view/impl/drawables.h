#pragma once
// What the composited view sees in its target: a stack of drawables, the canvas background and one
// per child of the target group. A drawable says whether it changed, adds its damage to a box,
// tells the compositing properties it wants, and takes snapshots: immutable recordings that can
// paint it again any number of times, from any thread, while the scene graph goes on changing.

#include <memory>

#include "xplat/libs/sketch/v1/src/base/any.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/damage.h"
#include "xplat/libs/sketch/v1/src/graphics/handle.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"
#include "xplat/libs/sketch/v1/src/renderer/context.h"
#include "xplat/libs/sketch/v1/src/renderer/display_list_context.h"

namespace graphics {
class Graphic;
}

namespace view::impl {

class Snapshot {
public:
    virtual ~Snapshot() = default;
    // T maps target coordinates to the group's, inverseT back; deviceBox is the dirty box in group
    // coordinates and box the same area in target coordinates.
    virtual void draw(renderer::Context& context, bool single, const geom::Affinity<float>& T,
                      const geom::Affinity<float>& inverseT, const geom::Box<float>& box,
                      const geom::Box<float>& deviceBox) const = 0;
    // A snapshot that paints just what this one adds on top of `earlier` (a snapshot of the same
    // drawable taken before), or null when this one is not earlier with drawing added on top.
    virtual std::unique_ptr<Snapshot> over(const Snapshot& earlier) const { return nullptr; }
};

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual Drawable* clone(void* place) const = 0;
    // Only called with a drawable of the same kind.
    virtual bool operator==(const Drawable& other) const = 0;
    // A new snapshot owned by the caller; single when the drawable forms a part alone.
    virtual Snapshot* snap(bool single) const = 0;
    virtual bool changed(graphics::Damage::ChildCollector& collector) const = 0;
    virtual void addDamage(graphics::Damage::ChildCollector& collector, bool single, geom::Box<float>& box) const = 0;
    virtual bool opaque() const = 0;
    virtual bool visible() const = 0;
    virtual float alpha() const = 0;
    virtual geom::Affinity<float> transform() const = 0;
    virtual const graphics::Graphic* graphic() const = 0;
};

// The canvas: white inside its frame, grey outside with a black border.
class DrawableBackground : public Drawable {
public:
    class Snap : public Snapshot {
    public:
        explicit Snap(const geom::Box<float>& frame) : frame_(frame) {}
        void draw(renderer::Context& context, bool single, const geom::Affinity<float>& T,
                  const geom::Affinity<float>& inverseT, const geom::Box<float>& box,
                  const geom::Box<float>& deviceBox) const override;

    private:
        geom::Box<float> frame_;
    };

    explicit DrawableBackground(const geom::Box<float>& frame) : frame_(frame) {}

    Drawable* clone(void* place) const override { return place ? new (place) DrawableBackground(*this) : nullptr; }
    bool operator==(const Drawable& other) const override {
        return frame_ == static_cast<const DrawableBackground&>(other).frame_;
    }
    Snapshot* snap(bool) const override { return new Snap(frame_); }
    bool changed(graphics::Damage::ChildCollector&) const override { return false; }
    void addDamage(graphics::Damage::ChildCollector&, bool, geom::Box<float>&) const override {}
    bool opaque() const override { return true; }
    bool visible() const override { return true; }
    float alpha() const override { return 1; }
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
    const graphics::Graphic* graphic() const override { return nullptr; }

private:
    geom::Box<float> frame_;
};

// One child of the target, whole or filtered around its top figure (the stroke in progress).
class DrawableGraphic : public Drawable {
public:
    class Snap : public Snapshot {
    public:
        Snap() = default;
        explicit Snap(renderer::DisplayListContext list) : list_(std::move(list)) {}
        renderer::DisplayListContext& recording() { return list_; }
        void draw(renderer::Context& context, bool single, const geom::Affinity<float>& T,
                  const geom::Affinity<float>& inverseT, const geom::Box<float>& box,
                  const geom::Box<float>& deviceBox) const override;
        // The calls recorded after all of earlier's.
        std::unique_ptr<Snapshot> over(const Snapshot& earlier) const override;

    private:
        renderer::DisplayListContext list_;
    };

    DrawableGraphic(const graphics::Graphic& graphic, graphics::FilterTopFigure filter);

    Drawable* clone(void* place) const override { return place ? new (place) DrawableGraphic(*this) : nullptr; }
    // The same graphic (both may be gone); the filters are not compared, so that starting or ending
    // a stroke keeps the part of the layer under it.
    bool operator==(const Drawable& other) const override;
    Snapshot* snap(bool single) const override;
    bool changed(graphics::Damage::ChildCollector& collector) const override;
    void addDamage(graphics::Damage::ChildCollector& collector, bool single, geom::Box<float>& box) const override;
    bool opaque() const override { return false; }
    bool visible() const override;
    float alpha() const override;
    geom::Affinity<float> transform() const override;
    const graphics::Graphic* graphic() const override { return handle_.get(); }
    graphics::FilterTopFigure filter() const { return filter_; }

private:
    graphics::Handle<const graphics::Graphic> handle_;
    // Compared after the graphic is gone, never dereferenced.
    const graphics::Graphic* address_;
    graphics::FilterTopFigure filter_;
};

using AnyDrawable = base::Any<Drawable, DrawableGraphic, DrawableBackground>;

}  // namespace view::impl
