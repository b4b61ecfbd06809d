#pragma once
// The layers a render group is made of. Every layer of one group shares the group's drawer; the
// group's opacity flag, visibility, alpha and transform are plain layer properties, so the
// compositor applies them without repainting. Every render-group layer has its anchor point at
// (0, 0), so its position is its top-left corner.
//
// A bounded group (a thumbnail's view) is one BoundedRenderGroupLayer, split into six simple tiles
// once its backing store would pass 153600 pixels. An unbounded group (the editing view) also paints
// a wide margin around the canvas, as four tiled layers at scale 1, so that panning and zooming out
// show drawing beyond the canvas; it can animate its transform.

#include <memory>

#include "platform/quartz/animation.h"
#include "platform/quartz/layer.h"
#include "platform/quartz/tiled_layer.h"
#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layer_drawer.h"
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

using RenderGroupLayerDrawerPtr = std::shared_ptr<RenderGroupLayerDrawer>;

// What every render-group layer answers.
class RenderGroupLayer {
public:
    virtual ~RenderGroupLayer() = default;
    virtual void lock(bool animate) = 0;
    virtual void unlock() = 0;
    virtual void setObserver(const base::closure<renderer::RenderGroup::ObserverMsg>& observer) = 0;
    virtual void setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) = 0;
    virtual bool hasPendingUpdates() const = 0;
    virtual void setNeedsUpdate() = 0;
    virtual void setNeedsUpdateInRect(const cg::Rect& rect) = 0;
    // The group's content gained `over`'s drawing on top within rect: paint it over what is kept.
    virtual void setNeedsUpdateOverInRect(const cg::Rect& rect,
                                          const std::shared_ptr<renderer::RenderGroup::Delegate>& over) = 0;
    virtual void setOpaqueColor(bool opaque, const cg::Color& colour) = 0;
};

// Paints itself in one backing store, on the main thread.
class SimpleRenderGroupLayer : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<SimpleRenderGroupLayer> make(const RenderGroupLayerDrawerPtr& drawer);
    explicit SimpleRenderGroupLayer(RenderGroupLayerDrawerPtr drawer);
    ~SimpleRenderGroupLayer() override;

    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const base::closure<renderer::RenderGroup::ObserverMsg>&) override {}
    void setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) override;
    bool hasPendingUpdates() const override { return needsDisplay(); }
    void setNeedsUpdate() override { setNeedsDisplay(); }
    void setNeedsUpdateInRect(const cg::Rect& rect) override { setNeedsDisplayInRect(rect); }
    void setNeedsUpdateOverInRect(const cg::Rect& rect,
                                  const std::shared_ptr<renderer::RenderGroup::Delegate>& over) override;
    // The colour is not used: the layer has no background of its own.
    void setOpaqueColor(bool opaque, const cg::Color&) override { setOpaque(opaque); }

    void drawInContext(cg::Context& ctx) override;
    ca::AnimationPtr actionForKey(const std::string&) override { return nullptr; }

    unsigned mark() const { return mark_; }

private:
    RenderGroupLayerDrawerPtr drawer_;
    unsigned mark_;
};

// Paints itself in tiles on the compositor's threads; new tiles appear at once.
class TiledRenderGroupLayer : public ca::TiledLayer, public RenderGroupLayer {
public:
    static std::shared_ptr<TiledRenderGroupLayer> make(const RenderGroupLayerDrawerPtr& drawer);
    explicit TiledRenderGroupLayer(RenderGroupLayerDrawerPtr drawer);
    ~TiledRenderGroupLayer() override;

    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const base::closure<renderer::RenderGroup::ObserverMsg>&) override {}
    void setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) override;
    bool hasPendingUpdates() const override { return needsDisplay(); }
    // Drops every tile first, so that no stale level of detail stands in while it is repainted.
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override { setNeedsDisplayInRect(rect); }
    void setNeedsUpdateOverInRect(const cg::Rect& rect,
                                  const std::shared_ptr<renderer::RenderGroup::Delegate>& over) override;
    // Shows the colour as background only while opaque.
    void setOpaqueColor(bool opaque, const cg::Color& colour) override;

    void drawInContext(cg::Context& ctx) override;
    ca::AnimationPtr actionForKey(const std::string&) override { return nullptr; }

    unsigned mark() const { return mark_; }

private:
    RenderGroupLayerDrawerPtr drawer_;
    unsigned mark_;
};

// The canvas of a group: one simple layer, or six when the backing store would be large.
class BoundedRenderGroupLayer : public ca::Layer, public RenderGroupLayer {
public:
    static std::shared_ptr<BoundedRenderGroupLayer> make(const RenderGroupLayerDrawerPtr& drawer);
    explicit BoundedRenderGroupLayer(RenderGroupLayerDrawerPtr drawer);

    void layoutSublayers() override;

    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const base::closure<renderer::RenderGroup::ObserverMsg>&) override {}
    void setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) override;
    bool hasPendingUpdates() const override;
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override;
    void setNeedsUpdateOverInRect(const cg::Rect& rect,
                                  const std::shared_ptr<renderer::RenderGroup::Delegate>& over) override;
    void setOpaqueColor(bool opaque, const cg::Color& colour) override;

    ca::AnimationPtr actionForKey(const std::string&) override { return nullptr; }

    const RenderGroupLayerDrawerPtr& drawer() const { return drawer_; }

private:
    RenderGroupLayerDrawerPtr drawer_;
    // What the last layout was for. Adding tiles asks for layout again; a layout for unchanged
    // geometry must not repaint every tile.
    bool laidOut_ = false;
    cg::Rect laidOutBounds_;
    double laidOutScale_ = 0;
};

// The canvas plus four tiled margins; animates transform changes made inside lock(true)...unlock().
class UnboundedRenderGroupLayer : public ca::Layer, public RenderGroupLayer, public ca::AnimationDelegate {
public:
    static std::shared_ptr<UnboundedRenderGroupLayer> make(const RenderGroupLayerDrawerPtr& drawer);
    explicit UnboundedRenderGroupLayer(RenderGroupLayerDrawerPtr drawer);

    void layoutSublayers() override;

    void lock(bool animate) override { animate_ = animate; }
    void unlock() override;
    void setObserver(const base::closure<renderer::RenderGroup::ObserverMsg>& observer) override {
        observer_ = observer;
    }
    void setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) override;
    bool hasPendingUpdates() const override;
    void setNeedsUpdate() override;
    void setNeedsUpdateInRect(const cg::Rect& rect) override;
    void setNeedsUpdateOverInRect(const cg::Rect& rect,
                                  const std::shared_ptr<renderer::RenderGroup::Delegate>& over) override;
    void setOpaqueColor(bool opaque, const cg::Color& colour) override;

    ca::AnimationPtr actionForKey(const std::string& key) override;
    void animationDidStop(ca::Animation&, bool finished) override;

    const RenderGroupLayerDrawerPtr& drawer() const { return drawer_; }

private:
    void tell(int value);

    RenderGroupLayerDrawerPtr drawer_;
    bool animate_ = false;
    base::closure<renderer::RenderGroup::ObserverMsg> observer_;
};

// The render-group layer behind a layer of the tree, or null.
RenderGroupLayer* asRenderGroupLayer(ca::Layer* layer);
