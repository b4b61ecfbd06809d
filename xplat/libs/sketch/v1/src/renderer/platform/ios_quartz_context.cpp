#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

#include <bit>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_cg_pdf_image_provider.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace renderer {

namespace {

cg::Color toColor(const geom::Vector<4, float>& c) { return cg::Color::rgb(c[0], c[1], c[2], c[3]); }

}  // namespace

cg::AffineTransform IOSQuartzContext::toCG(const geom::Affinity<float>& m) {
    return cg::AffineTransform{m.m00, m.m10, m.m01, m.m11, m.tx, m.ty};
}

geom::Affinity<float> IOSQuartzContext::fromCG(const cg::AffineTransform& t) {
    return geom::Affinity<float>(float(t.a), float(t.c), float(t.b), float(t.d), float(t.tx), float(t.ty));
}

void IOSQuartzContext::pushMatrix(const geom::Affinity<float>& m) {
    if (!context_) return;
    context_->saveGState();
    context_->concatCTM(toCG(m));
}

void IOSQuartzContext::popMatrix() {
    if (context_) context_->restoreGState();
}

// The layer's alpha is set inside a saved state of its own: ending the layer restores the alpha
// that was current before, so what follows the layer at the same level is not drawn with it.
void IOSQuartzContext::beginLayer(float alpha) {
    if (!context_) return;
    context_->saveGState();
    context_->setAlpha(alpha);
    context_->beginTransparencyLayer();
}

void IOSQuartzContext::endLayer() {
    if (!context_) return;
    context_->endTransparencyLayer();
    context_->restoreGState();
}

void IOSQuartzContext::draw(const shapes::Figure& figure) {
    if (!context_) return;
    cg::Context& c = *context_;
    c.beginPath();
    for (const shapes::Curve& curve : figure.path()) {
        const auto& pts = curve.points;
        if (pts.empty()) continue;
        c.moveToPoint(pts[0][0], pts[0][1]);
        if (curve.degree == 1) {
            for (std::size_t i = 1; i < pts.size(); ++i) c.addLineToPoint(pts[i][0], pts[i][1]);
        } else {
            // Whole segments only: a trailing partial triple has no end point.
            for (std::size_t i = 1; i + 2 < pts.size(); i += 3)
                c.addCurveToPoint(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], pts[i + 2][0], pts[i + 2][1]);
        }
    }
    const shapes::Paint& paint = figure.paint();
    if (paint.eraser) {
        // The clear blend mode stays with the eraser: rectangles and images drawn after it in the
        // same layer paint normally.
        c.saveGState();
        c.setBlendMode(cg::BlendMode::Clear);
        c.setFillColor(toColor(paint.color));
        c.fillPath();
        c.restoreGState();
        return;
    }
    c.setBlendMode(cg::BlendMode::Normal);
    if (paint.fill) {
        c.setFillColor(toColor(paint.color));
        c.fillPath();
    } else {
        c.setLineCap(cg::LineCap::Round);
        c.setLineJoin(cg::LineJoin::Round);
        c.setStrokeColor(toColor(paint.color));
        c.setLineWidth(paint.width);
        c.strokePath();
    }
}

void IOSQuartzContext::draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) {
    if (!context_ || !image.provider()) return;
    pushMatrix(m);
    ImageVisitor visitor(*this, alpha);
    image.provider()->visit(visitor);
    popMatrix();
}

void IOSQuartzContext::fillRect(float x, float y, float width, float height, const geom::Vector<4, float>& colour) {
    if (!context_) return;
    context_->setFillColor(toColor(colour));
    context_->fillRect(cg::Rect(x, y, width, height));
}

void IOSQuartzContext::strokeRect(float x, float y, float width, float height, float lineWidth,
                                  const geom::Vector<4, float>& colour) {
    if (!context_) return;
    context_->setStrokeColor(toColor(colour));
    context_->strokeRectWithWidth(cg::Rect(x, y, width, height), lineWidth == 0 ? 1.0f : lineWidth);
}

// ---- image visitor ----

void IOSQuartzContext::ImageVisitor::visitProvider(shapes::IOSUIImageProvider& provider) {
    cg::Context* c = context_.context();
    const cg::ImagePtr& image = provider.image();
    if (!c || !image) return;
    const bool translucent = alpha_ != 1.0f;
    if (translucent) {
        c->saveGState();
        c->setAlpha(alpha_);
    }
    cg::ImagePtr texture;
    if (Cache* cache = context_.cache()) texture = cache->textureFor(static_cast<unsigned long>(provider.uid()), image, c);
    if (texture)
        c->drawImage(cg::Rect(0, 0, double(texture->width()), double(texture->height())), *texture);
    else
        c->drawImage(cg::Rect(0, 0, double(image->width()), double(image->height())), *image);
    if (translucent) c->restoreGState();
}

void IOSQuartzContext::ImageVisitor::visitProvider(shapes::IOSCGPDFImageProvider& provider) {
    // The first page, fitted into the provider's size with its aspect ratio kept. The alpha is not
    // applied to PDF pages.
    cg::Context* c = context_.context();
    std::shared_ptr<const cg::PDFDocument> document = provider.acquirePDF();
    if (!c || !document) return;
    c->saveGState();
    document->drawPage(*c, 0, cg::Rect(0, 0, double(provider.width()), double(provider.height())));
    c->restoreGState();
}

// ---- cache ----

unsigned IOSQuartzContext::Cache::acquireMark() {
    if (_free == 0) return 0;
    const unsigned mark = 1u << std::countr_zero(_free);
    _free &= ~mark;
    return mark;
}

void IOSQuartzContext::Cache::releaseMark(unsigned mark) { _free |= mark; }

void IOSQuartzContext::Cache::beginMarking(unsigned mark) {
    _current = mark;
    _mark &= ~mark;
}

void IOSQuartzContext::Cache::endMarking() {
    _current = 0;
    if (_mark == 0) releaseTexture();
}

void IOSQuartzContext::Cache::releaseTexture() {
    _texture.reset();
    _texturekey = 0;
}

cg::ImagePtr IOSQuartzContext::Cache::textureFor(unsigned long key, const cg::ImagePtr& image, cg::Context*) {
    if (_texture && _texturekey == key) {
        _mark |= _current;
        return _texture;
    }
    if (_texture) releaseTexture();
    _mark = 0;
    if (image) {
        // The texture is a private copy at the image's pixel size, drawn upright, so that the layers
        // sharing it never depend on the provider's own storage.
        const std::size_t w = image->width(), h = image->height();
        if (auto layer = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBAPremultiplied)) {
            layer->drawImage(cg::Rect(0, 0, double(w), double(h)), *image);
            _texture = layer->makeImage();
        }
    }
    _texturekey = static_cast<unsigned>(key);
    _mark |= _current;
    return _texture;
}

}  // namespace renderer
