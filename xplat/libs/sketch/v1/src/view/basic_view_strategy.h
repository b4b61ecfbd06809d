#pragma once
// One render group shows the whole target (the layer thumbnails). Damage is gathered into one set;
// an update repaints its box carried into view coordinates, or the whole group for infinite damage.

#include <memory>

#include "xplat/libs/sketch/v1/src/graphics/damage.h"
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"
#include "xplat/libs/sketch/v1/src/view/graphic_view_strategy.h"

namespace view {

class BasicViewStrategy : public GraphicViewStrategy {
public:
    class Impl;

    static BasicViewStrategy create(const renderer::RenderGroup& group);
    BasicViewStrategy() = default;

    // When true the target's own visibility, opacity and transform are not applied when drawing,
    // and changes to those alone cause no repaint.
    void setIgnoresRootProperties(bool ignores);
    bool ignoresRootProperties() const;

private:
    explicit BasicViewStrategy(Impl* impl);
    Impl* typed() const;
};

class BasicViewStrategy::Impl : public GraphicViewStrategy::BaseImpl {
public:
    explicit Impl(const renderer::RenderGroup& group);
    // The group may outlive the strategy (its layers stay on screen); it must not call back.
    ~Impl() override;

    void setListener(const base::closure<GraphicViewStrategy>& listener) override { listener_ = listener; }
    void scheduleUpdate() override;
    void setTarget(const graphics::Graphic* target) override;
    const graphics::Graphic* target() const override { return collector_.listener().root(); }
    void setTransform(const geom::Affinity<float>& m) override;
    geom::Affinity<float> transform() const override { return transform_; }

    void setIgnoresRootProperties(bool ignores);
    bool ignoresRootProperties() const { return ignoresRootProperties_; }

    void handleTargetChanged(const graphics::Damage::BaseCollector&);
    void handleUpdateGroup(const renderer::RenderGroup::UpdateMsg& msg);

    const graphics::Damage::SingularCollector& collector() const { return collector_; }

private:
    void redisplay();
    void tellListener();

    base::closure<GraphicViewStrategy> listener_;
    graphics::Damage::SingularCollector collector_;
    renderer::RenderGroup group_;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    bool ignoresRootProperties_ = false;
};

}  // namespace view
