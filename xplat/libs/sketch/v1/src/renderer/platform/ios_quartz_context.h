#pragma once
// The rendering context that really paints, on a cg:: context that somebody else provides: the
// drawing context of a render-group layer on screen, or the bitmap and PDF contexts of the
// subclasses. It may carry a small texture cache that keeps the last drawn bitmap for the layers
// that share one drawer.
//
// A figure is painted with the platform's semantics: non-zero fills, round caps and joins for
// strokes, and the clear blend mode for eraser paints, which therefore removes only what lies
// below it in the current transparency layer.

#include <memory>

#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/renderer/context.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace renderer {

class IOSQuartzContext : public Context {
public:
    class Cache;
    class ImageVisitor;

    // No cg:: context and no cache: the code that redraws sets both.
    IOSQuartzContext() = default;
    explicit IOSQuartzContext(cg::Context* context, Cache* cache = nullptr) : context_(context), cache_(cache) {}
    IOSQuartzContext(const IOSQuartzContext&) = delete;
    IOSQuartzContext& operator=(const IOSQuartzContext&) = delete;
    ~IOSQuartzContext() override = default;

    // Not owned; null draws nothing.
    cg::Context* context() const { return context_; }
    void setContext(cg::Context* context) { context_ = context; }
    Cache* cache() const { return cache_; }
    void setCache(Cache* cache) { cache_ = cache; }

    void pushMatrix(const geom::Affinity<float>& m) override;
    void popMatrix() override;
    void beginLayer(float alpha) override;
    void endLayer() override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) override;
    void fillRect(float x, float y, float width, float height, const geom::Vector<4, float>& colour) override;
    // A line width of 0 strokes 1 unit wide.
    void strokeRect(float x, float y, float width, float height, float lineWidth,
                    const geom::Vector<4, float>& colour) override;

    // Core Graphics' (a, b, c, d) is (m00, m10, m01, m11).
    static cg::AffineTransform toCG(const geom::Affinity<float>& m);
    static geom::Affinity<float> fromCG(const cg::AffineTransform& t);

private:
    cg::Context* context_ = nullptr;
    Cache* cache_ = nullptr;
};

// Keeps the most recently drawn image as a texture for the layers of one render group. Each layer
// owns one mark (a single bit); a redraw is bracketed by beginMarking(its mark) and endMarking(),
// and the texture is let go once every layer that used it has been redrawn without it. Only
// touched under the group's render lock.
class IOSQuartzContext::Cache {
public:
    Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The lowest free mark, or 0 when all 32 are out.
    unsigned acquireMark();
    void releaseMark(unsigned mark);
    void beginMarking(unsigned mark);
    void endMarking();
    // The texture of `image` (keyed by its provider's uid), made when the key differs from the last
    // one; null when none could be made.
    cg::ImagePtr textureFor(unsigned long key, const cg::ImagePtr& image, cg::Context* context);

    unsigned texturekey() const { return _texturekey; }
    const cg::ImagePtr& texture() const { return _texture; }
    unsigned freeMarks() const { return _free; }
    unsigned marks() const { return _mark; }
    unsigned current() const { return _current; }

private:
    void releaseTexture();

    unsigned _texturekey = 0;
    cg::ImagePtr _texture;
    unsigned _free = ~0u;
    unsigned _mark = 0;
    unsigned _current = 0;
};

// Draws an image's pixels in its own coordinates, each provider kind its own way.
class IOSQuartzContext::ImageVisitor : public shapes::ImageProvider::Visitor {
public:
    ImageVisitor(IOSQuartzContext& context, float alpha) : context_(context), alpha_(alpha) {}

    void visitProvider(shapes::IOSCGPDFImageProvider& provider) override;
    void visitProvider(shapes::IOSUIImageProvider& provider) override;

private:
    IOSQuartzContext& context_;
    float alpha_;
};

}  // namespace renderer
