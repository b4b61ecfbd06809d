#pragma once
// The painter shared by every layer of one render group. Layers ask it to paint; it calls the
// group's delegate with a rendering context over the layer's cg:: context. Core Animation paints
// simple layers on the main thread and tiled layers on its own threads, so three locks are involved:
// the object lock guards only the delegate pointer (replaced on the main thread while drawing
// threads read it), the render lock makes one group's paints run one at a time, which also
// protects the shared texture cache, and the marks lock guards which layer marks are free. Layers
// come and go during paints (a delegate may release one), so taking and returning a mark never
// waits for the render lock. No two are ever held together.

#include <memory>
#include <mutex>

#include "platform/foundation/object.h"
#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

class RenderGroupLayerDrawer : public ns::Object {
public:
    RenderGroupLayerDrawer() = default;

    void setDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate);
    std::shared_ptr<renderer::RenderGroup::Delegate> delegate() const;

    unsigned acquireMark();
    void releaseMark(unsigned mark);

    // Paints the clip bounding box of ctx, whose coordinates are the group's, through the delegate
    // taken when the paint starts: a delegate replaced meanwhile finishes this paint.
    void drawInContextWithMark(cg::Context& ctx, unsigned mark);
    // The same through another painter than the installed delegate: drawing added on top of what
    // the delegate paints (Layer::setNeedsDisplayOverInRect).
    void drawInContextWithDelegate(cg::Context& ctx, unsigned mark,
                                   const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate);

private:
    mutable std::mutex objectLock_;
    std::mutex renderLock_;
    std::mutex marksLock_;
    std::shared_ptr<renderer::RenderGroup::Delegate> delegate_;
    renderer::IOSQuartzContext::Cache cache_;
};
