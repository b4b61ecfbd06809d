/*
 * Draws paths, images, gradients, clips and transparency layers through QPainter into a bitmap or
 * a PDF file. Calls change a graphics state and a current path; drawing then asks prepare() for
 * the topmost surface's painter, brought up to date with that state. A layer pushes a surface of
 * its own, which is composited into the one below when it ends. The state stack and the painters'
 * own saves must move in step, because the exact clip lives in the painters. PDF pages share one
 * painter, and close() commits the finished file.
 */
#include "platform/graphics/context.h"

#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QRadialGradient>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/graphics/graphics_errors.h"
#include "platform/graphics/gui_application.h"
#include "platform/graphics/qt_path.h"

namespace cg {

namespace {

// Font point sizes follow the device's resolution; at 72 dots per inch one point is one pixel.
constexpr int kDotsPerMeterAt72Dpi = 2835;
// PDF layers that cannot stay vectors are rasterised at this many pixels per point.
constexpr double kPdfLayerRasterScale = 4.0;
// Larger layers get a lower raster scale, which holds a flattened layer to about this many pixels,
// or 128 MiB at four bytes each.
constexpr double kMaxPdfLayerPixels = 32.0 * 1024 * 1024;

// QTransform multiplies row vectors as well, so the entries carry over in order, and in A * B it
// is A that applies first.
QTransform toQt(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

QColor toQt(const Color& c) {
    auto v = c.rgba();
    // fromRgbF expects components from 0 to 1. NaN is replaced first because std::clamp would hand
    // it back unchanged.
    auto clamp = [](double x) { return std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(clamp(v[0])), static_cast<float>(clamp(v[1])),
                            static_cast<float>(clamp(v[2])), static_cast<float>(clamp(v[3])));
}

QRectF toQt(const Rect& r) {
    Rect s = r.standardized();
    return QRectF(s.origin.x, s.origin.y, s.size.width, s.size.height);
}

QImage::Format toQt(PixelFormat f) {
    // RGBA8888 is laid out byte by byte in memory, while RGB32 and ARGB32 are 32-bit words whose
    // byte order follows the machine. BitmapContext::pixel() depends on this difference.
    switch (f) {
        case PixelFormat::RGBAPremultiplied: return QImage::Format_RGBA8888_Premultiplied;
        case PixelFormat::XRGB: return QImage::Format_RGB32;
        case PixelFormat::ARGBPremultiplied: return QImage::Format_ARGB32_Premultiplied;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

QPainter::CompositionMode toQt(BlendMode mode) {
    using M = QPainter::CompositionMode;
    switch (mode) {
        case BlendMode::Normal: return M::CompositionMode_SourceOver;
        case BlendMode::Multiply: return M::CompositionMode_Multiply;
        case BlendMode::Screen: return M::CompositionMode_Screen;
        case BlendMode::Overlay: return M::CompositionMode_Overlay;
        case BlendMode::Darken: return M::CompositionMode_Darken;
        case BlendMode::Lighten: return M::CompositionMode_Lighten;
        case BlendMode::ColorDodge: return M::CompositionMode_ColorDodge;
        case BlendMode::ColorBurn: return M::CompositionMode_ColorBurn;
        case BlendMode::SoftLight: return M::CompositionMode_SoftLight;
        case BlendMode::HardLight: return M::CompositionMode_HardLight;
        case BlendMode::Difference: return M::CompositionMode_Difference;
        case BlendMode::Exclusion: return M::CompositionMode_Exclusion;
        case BlendMode::Clear: return M::CompositionMode_Clear;
        case BlendMode::Copy: return M::CompositionMode_Source;
        case BlendMode::SourceIn: return M::CompositionMode_SourceIn;
        case BlendMode::SourceOut: return M::CompositionMode_SourceOut;
        case BlendMode::SourceAtop: return M::CompositionMode_SourceAtop;
        case BlendMode::DestinationOver: return M::CompositionMode_DestinationOver;
        case BlendMode::DestinationIn: return M::CompositionMode_DestinationIn;
        case BlendMode::DestinationOut: return M::CompositionMode_DestinationOut;
        case BlendMode::DestinationAtop: return M::CompositionMode_DestinationAtop;
        case BlendMode::XOR: return M::CompositionMode_Xor;
        case BlendMode::PlusLighter: return M::CompositionMode_Plus;
    }
    // A mode that the switch does not name paints as Normal.
    return M::CompositionMode_SourceOver;
}

Qt::PenCapStyle toQt(LineCap cap) {
    switch (cap) {
        case LineCap::Butt: return Qt::FlatCap;
        case LineCap::Round: return Qt::RoundCap;
        case LineCap::Square: return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle toQt(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: return Qt::SvgMiterJoin;
        case LineJoin::Round: return Qt::RoundJoin;
        case LineJoin::Bevel: return Qt::BevelJoin;
    }
    return Qt::SvgMiterJoin;
}

Rect fromQt(const QRectF& r) { return Rect(r.x(), r.y(), r.width(), r.height()); }

// Replaying a picture scales it by the target's resolution over the picture's; recordings here are in the
// target's own units already, so that scale is undone.
void replay(QPainter& painter, const QPicture& picture) {
    painter.save();
    // For a picture at 96 dpi on a 72 dpi target, the replay's own factor is 72/96 and this one is
    // 96/72, so the two cancel out. It has to be in force before drawPicture().
    painter.scale(double(picture.logicalDpiX()) / painter.device()->logicalDpiX(),
                  double(picture.logicalDpiY()) / painter.device()->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

// What saveGState() copies and restoreGState() brings back. The current path is not part of it: it
// stays in Impl and survives a restore.
struct GState {
    AffineTransform ctm;
    Color fill;
    Color stroke;
    Float lineWidth = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    Float miterLimit = 10;
    std::vector<Float> dashes;
    Float dashPhase = 0;
    Float alpha = 1;
    BlendMode blend = BlendMode::Normal;
    bool antialias = true;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    // The clip's bounds in the device coordinates of the context itself (not of a layer).
    bool clipped = false;
    // A bounding box and not the clip's shape, so it may be larger than what the painter really
    // lets through. It sizes layers and gradients, and means something only while clipped is set.
    QRectF clipBounds;
};

// One thing being drawn into: the context's own device, or a transparency layer.
struct Surface {
    QImage image;                       // raster surfaces
    std::unique_ptr<QPicture> picture;  // layers of PDF contexts, kept as vectors while possible
    // Declared after image and picture, so it is destroyed before them: a painter has to stop
    // before its device goes away.
    QPainter painter;
    QTransform base;  // the context's default user space to this surface's coordinates
    QRect area;       // a layer's place in the context's device coordinates
    bool isLayer = false;
    std::size_t stackDepth = 0;  // state stack depth just after the layer's own save
    // Cleared by clearRect() and by modes other than Normal. endLayer() then flattens a PDF layer,
    // since replaying such operations into the parent would let them act on what lies beneath the
    // layer.
    bool onlyNormalBlends = true;

    // What has been handed to the painter, so unchanged state is not sent again.
    bool transformValid = false;
    // No state value maps to -1, so the next prepare() is sure to send the real one.
    double appliedAlpha = -1;
    int appliedComposition = -1;
    int appliedAntialias = -1;

    // Needed whenever the painter's state changes behind these records, as after painter.restore()
    // or at the start of a page.
    void invalidate() {
        transformValid = false;
        appliedAlpha = -1;
        appliedComposition = -1;
        appliedAntialias = -1;
    }
};

}  // namespace

// The PDF writer's output: a temporary file beside the destination, which replaces it only when
// the whole document was written. Writes are gathered into pieces of kPiece bytes.
class AtomicFileDevice : public QIODevice {
public:
    // The file is borrowed and must outlive this device.
    explicit AtomicFileDevice(ns::AtomicFile& file) : file_(file) { open(QIODevice::WriteOnly); }

    // Bytes can only be appended, which tells Qt not to expect seeking.
    bool isSequential() const override { return true; }
    // Passes on what is gathered; false once any write failed.
    bool finish() {
        pass();
        return !error_;
    }
    const ns::ErrorPtr& error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports the bytes as written once they are gathered, so a failure may show at a later write
    // or at finish(). After the first error nothing more is accepted. Two writes of 10 KiB go out
    // together as one piece of 20 KiB, when the second passes the 16 KiB mark.
    qint64 writeData(const char* data, qint64 length) override {
        if (error_) return -1;
        pending_.append(data, std::size_t(length));
        if (pending_.size() >= kPiece) pass();
        return error_ ? -1 : length;
    }

private:
    static constexpr std::size_t kPiece = 16 * 1024;

    void pass() {
        if (error_ || pending_.empty()) return;
        ns::ErrorPtr error;
        // A set error_ is what marks the device as failed, so EIO stands in when write() fails
        // without giving an error.
        if (!file_.write(pending_.data(), pending_.size(), &error)) error_ = error ? error : ns::Error::posix(EIO);
        pending_.clear();
    }

    ns::AtomicFile& file_;
    std::string pending_;
    ns::ErrorPtr error_;
};

struct Context::Impl {
    enum class Kind { Bitmap, PDF };
    Kind kind = Kind::Bitmap;

    // Bitmaps.
    PixelFormat format = PixelFormat::RGBAPremultiplied;
    // Points into the bottom surface's image, which for a context made over the caller's memory is
    // that memory. Null for a PDF.
    std::uint8_t* bits = nullptr;

    // PDF.
    std::unique_ptr<ns::AtomicFile> file;
    // Members are destroyed in reverse order: the surfaces with their painters, then writer,
    // device and file, each before the thing it writes to. Keep this order when adding members.
    std::unique_ptr<AtomicFileDevice> device;
    std::unique_ptr<QPdfWriter> writer;
    std::string filePath;
    Rect mediaBox;
    Rect pageBox;
    bool pageOpen = false;
    bool everBegun = false;
    bool closed = false;

    // The context's own surface comes first, then the open layers with the innermost last. A PDF
    // has none before its first page. Holding pointers keeps each painter and its image at a fixed
    // address while the vector grows.
    std::vector<std::unique_ptr<Surface>> surfaces;
    QTransform deviceBase;  // default user space to the context's device
    QRectF deviceRect;

    GState state;
    std::vector<GState> stack;
    QPainterPath path;  // in the user coordinates of state.ctm

    Surface* top() { return surfaces.empty() ? nullptr : surfaces.back().get(); }

    // Leaves out a layer's own offset, so clip bounds taken inside and outside layers share one
    // coordinate system.
    QTransform userToDevice() const { return toQt(state.ctm) * deviceBase; }

    void setCTM(const AffineTransform& ctm) {
        // The old matrix leads to the device and the inverse of the new one leads back: after
        // scaling by 2, a point stored as (10, 10) becomes (5, 5). deviceBase is common to both
        // and cancels out.
        if (!path.isEmpty()) {
            // The current path stays where it was drawn on the device.
            path = (toQt(state.ctm) * toQt(invert(ctm))).map(path);
        }
        state.ctm = ctm;
        // The topmost surface is enough: when a layer ends, its parent gets back the state that
        // was in force when the layer began.
        if (Surface* s = top()) s->transformValid = false;
    }

    // The painter of the current surface with transform, alpha, blend mode and antialiasing applied.
    QPainter* prepare() {
        Surface* s = top();
        // Null tells callers to draw nothing. It also covers a layer whose parent had no active
        // painter, as its own painter was never started.
        if (!s || !s->painter.isActive()) return nullptr;
        // The PDF painter stays active between pages, so an open page has to be tested for
        // separately.
        if (kind == Kind::PDF && !pageOpen) return nullptr;
        QPainter& p = s->painter;
        if (!s->transformValid) {
            // The CTM comes first and then base, which includes the offset of a raster layer.
            p.setWorldTransform(toQt(state.ctm) * s->base);
            s->transformValid = true;
        }
        if (s->appliedAlpha != state.alpha) {
            p.setOpacity(std::clamp(state.alpha, 0.0, 1.0));
            s->appliedAlpha = state.alpha;
        }
        int composition = static_cast<int>(toQt(state.blend));
        if (s->appliedComposition != composition) {
            p.setCompositionMode(toQt(state.blend));
            s->appliedComposition = composition;
        }
        // Recorded here and not in setBlendMode(), so a mode that is set and changed back with no
        // drawing or clipping in between leaves a PDF layer as vectors.
        if (state.blend != BlendMode::Normal) s->onlyNormalBlends = false;
        int aa = state.antialias ? 1 : 0;
        if (s->appliedAntialias != aa) {
            p.setRenderHint(QPainter::Antialiasing, state.antialias);
            p.setRenderHint(QPainter::SmoothPixmapTransform,
                            state.interpolation != InterpolationQuality::None);
            s->appliedAntialias = aa;
        }
        return &p;
    }

    QPen pen() const {
        QPen pen(toQt(state.stroke));
        // QPen treats width 0 as a cosmetic line, one pixel wide whatever the transform.
        pen.setWidthF(state.lineWidth);
        pen.setCapStyle(toQt(state.cap));
        pen.setJoinStyle(toQt(state.join));
        // The SVG miter join measures its limit as the platform does: miter length over line width, beyond
        // which the join becomes a bevel.
        pen.setMiterLimit(state.miterLimit);
        if (!state.dashes.empty()) {
            // QPen counts dashes in line widths: lengths 6 and 3 at width 2 become 3 and 1.5. A
            // width of 0 is taken as 1 to keep the division defined.
            double width = state.lineWidth > 0 ? state.lineWidth : 1;
            QList<qreal> pattern;
            for (Float d : state.dashes) pattern.append(std::max(0.0, d) / width);
            // An odd list repeats with the roles of painted and unpainted swapped, as in PostScript.
            if (pattern.size() % 2 == 1) pattern.append(QList<qreal>(pattern));
            pen.setDashPattern(pattern);
            pen.setDashOffset(state.dashPhase / width);
        }
        return pen;
    }

    void fill(QPainterPath& p, Qt::FillRule rule) {
        QPainter* painter = prepare();
        if (!painter) return;
        // The fill rule is stored in the path itself, which is why the parameter is not const.
        p.setFillRule(rule);
        painter->fillPath(p, toQt(state.fill));
    }

    void stroke(const QPainterPath& p) {
        QPainter* painter = prepare();
        if (!painter) return;
        painter->strokePath(p, pen());
    }

    void clipTo(const QPainterPath& p, const QRectF& userBounds) {
        // The bounds are kept in the context's device coordinates, while the painter takes the
        // path in user space. prepare() therefore runs before setClipPath(), which reads the path
        // through the transform in force at that moment. userBounds has to enclose the path.
        QRectF device = userToDevice().mapRect(userBounds);
        state.clipBounds = state.clipped ? state.clipBounds.intersected(device) : device;
        state.clipped = true;
        if (QPainter* painter = prepare()) painter->setClipPath(p, Qt::IntersectClip);
    }

    // The clip's bounds in device coordinates, within the device.
    QRectF deviceClipBounds() const {
        return state.clipped ? state.clipBounds.intersected(deviceRect) : deviceRect;
    }

    void beginLayer();
    void endLayer();
    void endAllLayers() {
        while (top() && top()->isLayer) endLayer();
    }
};

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Context::~Context() = default;

// MARK: state

void Context::saveGState() {
    Impl& d = *impl_;
    // Both halves are saved: this copy for the drawing parameters, and the painter's own save for
    // the exact clip, which is stored nowhere else.
    d.stack.push_back(d.state);
    if (Surface* s = d.top(); s && s->painter.isActive()) s->painter.save();
}

void Context::restoreGState() {
    Impl& d = *impl_;
    Surface* s = d.top();
    // A restore never reaches below the save that began the current layer.
    std::size_t floor = s && s->isLayer ? s->stackDepth : 0;
    // An unmatched restore does nothing. A layer begun after two saves has stackDepth 3, counting
    // its own, so restores inside it stop when three entries are left.
    if (d.stack.size() <= floor) return;
    AffineTransform oldCTM = d.state.ctm;
    d.state = std::move(d.stack.back());
    d.stack.pop_back();
    // The path outlives the restore, so it is rewritten for the CTM that comes back and keeps its
    // place on the device.
    if (!d.path.isEmpty() && !(oldCTM == d.state.ctm)) {
        d.path = (toQt(oldCTM) * toQt(invert(d.state.ctm))).map(d.path);
    }
    if (s && s->painter.isActive()) {
        s->painter.restore();
        // The painter has gone back to older settings than the ones on record, so the next
        // prepare() has to send them all again.
        s->invalidate();
    }
}

AffineTransform Context::getCTM() const { return impl_->state.ctm; }
// The new transform is the first factor: it acts on user coordinates before the CTM that was
// there.
void Context::concatCTM(const AffineTransform& t) { impl_->setCTM(concat(t, impl_->state.ctm)); }
void Context::scaleCTM(Float sx, Float sy) { impl_->setCTM(scale(impl_->state.ctm, sx, sy)); }
void Context::translateCTM(Float tx, Float ty) { impl_->setCTM(translate(impl_->state.ctm, tx, ty)); }
void Context::rotateCTM(Float angle) { impl_->setCTM(rotate(impl_->state.ctm, angle)); }

// Colours and line settings are read from the state at each drawing call, so unlike the CTM they
// leave no record on the surface to clear.
void Context::setFillColor(const Color& color) { impl_->state.fill = color; }
void Context::setStrokeColor(const Color& color) { impl_->state.stroke = color; }
void Context::setRGBFillColor(Float r, Float g, Float b, Float a) { impl_->state.fill = Color::rgb(r, g, b, a); }
void Context::setRGBStrokeColor(Float r, Float g, Float b, Float a) { impl_->state.stroke = Color::rgb(r, g, b, a); }
void Context::setGrayFillColor(Float gray, Float a) { impl_->state.fill = Color::gray(gray, a); }
void Context::setGrayStrokeColor(Float gray, Float a) { impl_->state.stroke = Color::gray(gray, a); }
Color Context::fillColor() const { return impl_->state.fill; }
Color Context::strokeColor() const { return impl_->state.stroke; }

void Context::setLineWidth(Float width) { impl_->state.lineWidth = std::max(0.0, width); }
void Context::setLineCap(LineCap cap) { impl_->state.cap = cap; }
void Context::setLineJoin(LineJoin join) { impl_->state.join = join; }
void Context::setMiterLimit(Float limit) { impl_->state.miterLimit = limit; }
// Lengths stay in user units until pen() converts them; an empty list means a solid line.
void Context::setLineDash(Float phase, const std::vector<Float>& lengths) {
    impl_->state.dashPhase = phase;
    impl_->state.dashes = lengths;
}
void Context::setAlpha(Float alpha) { impl_->state.alpha = std::clamp(alpha, 0.0, 1.0); }
void Context::setBlendMode(BlendMode mode) { impl_->state.blend = mode; }
void Context::setShouldAntialias(bool antialias) { impl_->state.antialias = antialias; }
void Context::setInterpolationQuality(InterpolationQuality quality) {
    impl_->state.interpolation = quality;
    // prepare() sends the smoothing hint together with the antialiasing one, so clearing that
    // record is what gets a new quality to the painter.
    if (Surface* s = impl_->top()) s->appliedAntialias = -1;
}

// MARK: the current path

void Context::beginPath() { impl_->path.clear(); }
void Context::moveToPoint(Float x, Float y) { impl_->path.moveTo(x, y); }
void Context::addLineToPoint(Float x, Float y) { impl_->path.lineTo(x, y); }
void Context::addQuadCurveToPoint(Float cx, Float cy, Float x, Float y) { impl_->path.quadTo(cx, cy, x, y); }
void Context::addCurveToPoint(Float c1x, Float c1y, Float c2x, Float c2y, Float x, Float y) {
    impl_->path.cubicTo(c1x, c1y, c2x, c2y, x, y);
}
void Context::closePath() { impl_->path.closeSubpath(); }

void Context::addRect(const Rect& rect) {
    Path p;
    p.addRect(rect);
    appendPath(impl_->path, p);
}

void Context::addEllipseInRect(const Rect& rect) {
    Path p;
    p.addEllipseInRect(rect);
    appendPath(impl_->path, p);
}

void Context::addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise) {
    Path p;
    bool continues = !impl_->path.isEmpty();
    if (continues) {
        QPointF c = impl_->path.currentPosition();
        p.moveToPoint({c.x(), c.y()});
    }
    p.addArc({x, y}, radius, startAngle, endAngle, clockwise);
    // The leading move only stood for the current point; the arc joins it with a line.
    std::vector<PathElement> elements = p.elements();
    QPainterPath& out = impl_->path;
    bool first = true;
    // Elements are copied one by one because appending the scratch path whole would bring its
    // leading move along and start a new subpath.
    for (const PathElement& e : elements) {
        if (first && continues) {
            first = false;
            continue;
        }
        first = false;
        const Point* q = e.points;
        switch (e.type) {
            case PathElementType::MoveToPoint: out.moveTo(q[0].x, q[0].y); break;
            case PathElementType::AddLineToPoint: out.lineTo(q[0].x, q[0].y); break;
            case PathElementType::AddCurveToPoint: out.cubicTo(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y); break;
            default: break;
        }
    }
}

void Context::addPath(const Path& path) { appendPath(impl_->path, path); }
bool Context::isPathEmpty() const { return impl_->path.isEmpty(); }

void Context::fillPath() {
    impl_->fill(impl_->path, Qt::WindingFill);
    // Painting uses up the current path, even when prepare() gave no painter and nothing was
    // drawn.
    impl_->path.clear();
}

void Context::eoFillPath() {
    impl_->fill(impl_->path, Qt::OddEvenFill);
    impl_->path.clear();
}

void Context::strokePath() {
    impl_->stroke(impl_->path);
    impl_->path.clear();
}

void Context::drawPath(PathDrawingMode mode) {
    switch (mode) {
        case PathDrawingMode::Fill: impl_->fill(impl_->path, Qt::WindingFill); break;
        case PathDrawingMode::EOFill: impl_->fill(impl_->path, Qt::OddEvenFill); break;
        case PathDrawingMode::Stroke: impl_->stroke(impl_->path); break;
        case PathDrawingMode::FillStroke:
            // The fill goes first so that the inner half of the stroke lies on top of it.
            impl_->fill(impl_->path, Qt::WindingFill);
            impl_->stroke(impl_->path);
            break;
        case PathDrawingMode::EOFillStroke:
            impl_->fill(impl_->path, Qt::OddEvenFill);
            impl_->stroke(impl_->path);
            break;
    }
    impl_->path.clear();
}

void Context::fillPath(const Path& path, FillRule rule) {
    // Works on a local copy, so the current path keeps its contents, unlike in the call without
    // arguments.
    QPainterPath q;
    appendPath(q, path);
    impl_->fill(q, rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
}

void Context::strokePath(const Path& path) {
    QPainterPath q;
    appendPath(q, path);
    impl_->stroke(q);
}

void Context::fillRect(const Rect& rect) {
    if (rect.isNull()) return;
    if (QPainter* p = impl_->prepare()) p->fillRect(toQt(rect), toQt(impl_->state.fill));
}

void Context::strokeRect(const Rect& rect) {
    if (rect.isNull()) return;
    Path p;
    p.addRect(rect);
    strokePath(p);
}

void Context::strokeRectWithWidth(const Rect& rect, Float width) {
    saveGState();
    setLineWidth(width);
    strokeRect(rect);
    restoreGState();
}

void Context::clearRect(const Rect& rect) {
    if (rect.isNull()) return;
    Impl& d = *impl_;
    QPainter* p = d.prepare();
    if (!p) return;
    Surface* s = d.top();
    // Erasing inside a PDF layer must stay within that layer. This makes endLayer() flatten it,
    // since a replayed Clear would also wipe the page underneath.
    s->onlyNormalBlends = false;
    // The painter's own save is used and not saveGState(), so what prepare() has on record is true
    // again after the restore below.
    p->save();
    // With a partial opacity some of the old pixels would remain.
    p->setOpacity(1);
    // Layers of an XRGB bitmap do have alpha, so this branch is for the bottom surface alone.
    if (!s->isLayer && d.kind == Impl::Kind::Bitmap && d.format == PixelFormat::XRGB) {
        // Without alpha there is no transparency: the pixels become black with the skipped byte set.
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(toQt(rect), Qt::black);
    } else {
        p->setCompositionMode(QPainter::CompositionMode_Clear);
        p->fillRect(toQt(rect), Qt::transparent);
    }
    p->restore();
}

void Context::fillEllipseInRect(const Rect& rect) {
    Path p;
    p.addEllipseInRect(rect);
    fillPath(p, FillRule::Winding);
}

void Context::strokeEllipseInRect(const Rect& rect) {
    Path p;
    p.addEllipseInRect(rect);
    strokePath(p);
}

// MARK: clipping

void Context::clip() {
    Impl& d = *impl_;
    // Works on a copy, whose fill rule decides what counts as inside; the current path is used up
    // afterwards, as it is by painting.
    QPainterPath p = d.path;
    p.setFillRule(Qt::WindingFill);
    d.clipTo(p, p.boundingRect());
    d.path.clear();
}

void Context::eoClip() {
    Impl& d = *impl_;
    QPainterPath p = d.path;
    p.setFillRule(Qt::OddEvenFill);
    d.clipTo(p, p.boundingRect());
    d.path.clear();
}

void Context::clipToRect(const Rect& rect) {
    if (rect.isNull()) {
        // A null rectangle clips everything away. The empty bounds also make clipBoundingBox()
        // return null, which stops gradients early.
        impl_->clipTo(QPainterPath(), QRectF());
        return;
    }
    QPainterPath p;
    p.addRect(toQt(rect));
    impl_->clipTo(p, toQt(rect));
}

void Context::clipToPath(const Path& path, FillRule rule) {
    QPainterPath p;
    appendPath(p, path);
    p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    impl_->clipTo(p, p.boundingRect());
}

Rect Context::clipBoundingBox() const {
    const Impl& d = *impl_;
    QRectF bounds = d.deviceClipBounds();
    // Null stands for nothing visible, and also for a matrix that cannot be undone. Under a
    // rotation the result is the box around the tilted device area, so it can be larger than the
    // clip itself.
    if (bounds.isEmpty()) return Rect::null();
    bool invertible = false;
    QTransform inverse = d.userToDevice().inverted(&invertible);
    if (!invertible) return Rect::null();
    return fromQt(inverse.mapRect(bounds));
}

// MARK: images and gradients

void Context::drawImage(const Rect& rect, const Image& image) {
    Impl& d = *impl_;
    if (rect.isNull() || rect.isEmpty() || image.width() == 0 || image.height() == 0) return;
    QPainter* p = d.prepare();
    if (!p) return;
    QImage::Format format = toQt(image.pixelFormat());
    // This QImage wraps the image's bytes without copying them and lives no longer than this call.
    QImage pixels(image.bytes(), static_cast<int>(image.width()), static_cast<int>(image.height()),
                  static_cast<qsizetype>(image.bytesPerRow()), format);
    Rect r = rect.standardized();
    // The image's first row belongs at the rectangle's maximum y: mirror about its middle.
    QTransform mirror(1, 0, 0, -1, 0, r.minY() + r.maxY());
    Surface* s = d.top();
    // The mirror turns y into minY + maxY - y: for a rectangle from 10 to 30 the two edges change
    // places. Together with the flip in base, the rows come out upright.
    p->setWorldTransform(mirror * toQt(d.state.ctm) * s->base);
    p->drawImage(toQt(r), pixels);
    // Put back at once, so transformValid still tells the truth for the next drawing call.
    p->setWorldTransform(toQt(d.state.ctm) * s->base);
}

namespace {

QGradientStops stopsFor(const Gradient& g) {
    QGradientStops stops;
    std::size_t n = g.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Colours without a location are spread evenly by index: four of them fall at 0, 1/3, 2/3
        // and 1. A single colour goes to 0, which avoids dividing by zero.
        double at = i < g.locations.size() ? g.locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        stops.append({std::clamp(at, 0.0, 1.0), toQt(g.colors[i])});
    }
    // QGradient expects stops in ascending order; colours that share a location keep the order
    // they were given in.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

}  // namespace

void Context::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options) {
    Impl& d = *impl_;
    if (gradient.colors.empty()) return;
    QPainter* p = d.prepare();
    if (!p) return;
    Rect area = clipBoundingBox();
    if (area.isNull()) return;
    double dx = end.x - start.x, dy = end.y - start.y;
    double length = std::hypot(dx, dy);
    // Without a length the axis has no direction, and the divisions below would fail.
    if (length == 0) return;
    QLinearGradient brush(start.x, start.y, end.x, end.y);
    brush.setStops(stopsFor(gradient));
    // Beyond its ends the brush goes on with the end colours; the band below decides whether that
    // part is painted.
    brush.setSpread(QGradient::PadSpread);
    // The painted band runs across the gradient's axis; ends that are not extended stop it there.
    double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
    // Far enough from the start to cover the visible area in any direction. For an area 30 by 40
    // (diagonal 50) with the start at its centre and an axis of length 10, reach is 60.
    double reach = std::hypot(area.width(), area.height()) +
                   std::hypot(area.midX() - start.x, area.midY() - start.y) + length;
    // Distances along the axis, measured from the start. In the example above the band runs from 0
    // to 10, or from -60 to 70 when both ends are extended.
    double s0 = (options & kGradientDrawsBeforeStartLocation) ? -reach : 0;
    double s1 = (options & kGradientDrawsAfterEndLocation) ? length + reach : length;
    QPolygonF band;
    band << QPointF(start.x + ux * s0 - nx * reach, start.y + uy * s0 - ny * reach)
         << QPointF(start.x + ux * s1 - nx * reach, start.y + uy * s1 - ny * reach)
         << QPointF(start.x + ux * s1 + nx * reach, start.y + uy * s1 + ny * reach)
         << QPointF(start.x + ux * s0 + nx * reach, start.y + uy * s0 + ny * reach);
    QPainterPath shape;
    shape.addPolygon(band);
    p->fillPath(shape, brush);
}

void Context::drawShading(const Shading& shading) {
    Impl& d = *impl_;
    // Called for its null check, so the shading is not sampled when nothing can be drawn;
    // drawLinearGradient() prepares the painter again.
    if (!d.prepare()) return;
    const QTransform toDevice = d.userToDevice();
    const QPointF a = toDevice.map(QPointF(shading.start().x, shading.start().y));
    const QPointF b = toDevice.map(QPointF(shading.end().x, shading.end().y));
    // One sample at the centre of each device pixel along the axis; the gradient's own colour table
    // holds no more than about a thousand entries, so finer sampling would gain nothing.
    const double pixels = std::hypot(b.x() - a.x(), b.y() - a.y());
    // An axis of 100.2 device pixels takes 101 samples. The lower bound of 1 keeps the division in
    // the loop defined when both ends fall on the same point.
    const int samples = static_cast<int>(std::clamp(std::ceil(pixels), 1.0, 1024.0));
    Gradient ramp;
    ramp.colors.reserve(static_cast<std::size_t>(samples) + 2);
    ramp.locations.reserve(static_cast<std::size_t>(samples) + 2);
    // The exact colours at 0 and 1 are added around the samples, because they are what the
    // gradient paints past its ends when extended.
    ramp.colors.push_back(shading.colorAt(0));
    ramp.locations.push_back(0);
    for (int k = 0; k < samples; ++k) {
        // With four samples t is 0.125, 0.375, 0.625 and 0.875.
        const double t = (k + 0.5) / samples;
        ramp.colors.push_back(shading.colorAt(t));
        ramp.locations.push_back(t);
    }
    ramp.colors.push_back(shading.colorAt(1));
    ramp.locations.push_back(1);
    unsigned options = 0;
    if (shading.extendsStart()) options |= kGradientDrawsBeforeStartLocation;
    if (shading.extendsEnd()) options |= kGradientDrawsAfterEndLocation;
    drawLinearGradient(ramp, shading.start(), shading.end(), options);
}

void Context::drawRadialGradient(const Gradient& gradient, Point startCenter, Float startRadius, Point endCenter,
                                 Float endRadius, unsigned options) {
    Impl& d = *impl_;
    if (gradient.colors.empty()) return;
    QPainter* p = d.prepare();
    if (!p) return;
    Rect area = clipBoundingBox();
    if (area.isNull()) return;
    // The end circle is Qt's centre circle and the start circle its focal one, so location 0 lies
    // on the start circle and 1 on the end circle.
    QRadialGradient brush(QPointF(endCenter.x, endCenter.y), endRadius, QPointF(startCenter.x, startCenter.y),
                          startRadius);
    brush.setStops(stopsFor(gradient));
    brush.setSpread(QGradient::PadSpread);
    QPainterPath shape;
    // With the even-odd rule, the start circle added below cuts a hole where it lies within the
    // outer shape, leaving that part unpainted.
    shape.setFillRule(Qt::OddEvenFill);
    if (options & kGradientDrawsAfterEndLocation) {
        // An extended end covers the whole visible area, with one unit to spare so that rounding
        // leaves no bare edge.
        shape.addRect(toQt(area).adjusted(-1, -1, 1, 1));
    } else {
        shape.addEllipse(QPointF(endCenter.x, endCenter.y), endRadius, endRadius);
    }
    if (!(options & kGradientDrawsBeforeStartLocation) && startRadius > 0) {
        shape.addEllipse(QPointF(startCenter.x, startCenter.y), startRadius, startRadius);
    }
    p->fillPath(shape, brush);
}

// MARK: transparency layers

void Context::Impl::beginLayer() {
    Surface* parent = top();
    stack.push_back(state);
    // The saved alpha applies to the finished layer in endLayer(); left in force here it would
    // count twice.
    state.alpha = 1;
    auto layer = std::make_unique<Surface>();
    layer->isLayer = true;
    layer->stackDepth = stack.size();
    // Rounds outwards, so partly covered edge pixels belong to the layer: a span from 10.4 to 20.2
    // becomes 10 to 21.
    QRect area = deviceClipBounds().toAlignedRect().intersected(deviceRect.toAlignedRect());
    // With nothing visible a layer of one pixel is still opened, so the matching end and the saves
    // in between work as usual.
    if (area.isEmpty()) area = QRect(0, 0, 1, 1);
    layer->area = area;
    if (kind == Kind::PDF) {
        layer->picture = std::make_unique<QPicture>();
        // A picture is recorded in the context's device coordinates, so unlike an image layer it
        // needs no offset when replayed.
        layer->base = deviceBase;
        if (parent && parent->painter.isActive()) {
            layer->painter.begin(layer->picture.get());
            layer->painter.setRenderHint(QPainter::LosslessImageRendering);
            // A picture replays its first clip as a replacement; starting from the layer's area keeps
            // replayed clips inside what the layer may cover.
            layer->painter.setClipRect(area);
        }
    } else {
        layer->image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer->image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        layer->image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        layer->image.fill(Qt::transparent);
        // Shifts the area's corner to pixel (0, 0): with an area at (40, 20), device point (50,
        // 25) is pixel (10, 5) of the layer.
        layer->base = deviceBase * QTransform::fromTranslate(-area.x(), -area.y());
        // The new painter does not have the parent's clip. That clip takes effect when the
        // parent's painter draws the finished layer.
        if (parent && parent->painter.isActive()) layer->painter.begin(&layer->image);
    }
    surfaces.push_back(std::move(layer));
}

void Context::Impl::endLayer() {
    Surface* layerSurface = top();
    if (!layerSurface || !layerSurface->isLayer) return;
    // Taken off the list first, so that top() below finds the parent, yet kept alive to the end of
    // this method because its pixels or picture are still to be drawn.
    std::unique_ptr<Surface> layer = std::move(surfaces.back());
    surfaces.pop_back();
    // Leave the layer's own saves, then the save made by the begin.
    while (stack.size() > layer->stackDepth) {
        stack.pop_back();
        if (layer->painter.isActive()) layer->painter.restore();
    }
    // Painting must end before the layer is used: a QPicture is complete only after that.
    if (layer->painter.isActive()) layer->painter.end();
    // The path is still expressed in the CTM last used inside the layer, so that matrix is kept
    // for the conversion below.
    AffineTransform layerCTM = state.ctm;
    // Back to the state at the layer's beginning, whose alpha and blend mode now apply to the
    // layer as a whole.
    state = std::move(stack.back());
    stack.pop_back();
    if (!path.isEmpty() && !(layerCTM == state.ctm)) path = (toQt(layerCTM) * toQt(invert(state.ctm))).map(path);

    Surface* parent = top();
    if (!parent || !parent->painter.isActive()) return;
    QPainter& p = parent->painter;
    // Image layers have their own origin, while pictures and the bottom surface use the context's.
    // A layer at (50, 30) goes to (10, 10) in an image layer that starts at (40, 20).
    QPoint parentOrigin = parent->isLayer && !parent->picture ? parent->area.topLeft() : QPoint(0, 0);
    // The changes below bypass the parent's records; the restore at the end makes those records
    // true again.
    p.save();
    // The layer's content already includes the CTM, which would otherwise apply twice.
    p.resetTransform();
    p.setOpacity(std::clamp(state.alpha, 0.0, 1.0));
    p.setCompositionMode(toQt(state.blend));
    if (state.blend != BlendMode::Normal) parent->onlyNormalBlends = false;
    if (layer->picture) {
        // Vectors can be kept when drawing them straight into the parent gives the same result as
        // drawing the group. With a group alpha of 0.5, overlapping shapes replayed one by one
        // would show through each other.
        if (layer->onlyNormalBlends && state.alpha >= 1 && state.blend == BlendMode::Normal) {
            replay(p, *layer->picture);
        } else {
            // Group opacity and blending need the layer flattened first.
            double scale = kPdfLayerRasterScale;
            double pixels = double(layer->area.width()) * layer->area.height() * scale * scale;
            // Pixels grow with the square of the scale, hence the root. A layer of 2000 by 2000
            // points would need 64 million pixels at scale 4, so the scale drops to about 2.9.
            if (pixels > kMaxPdfLayerPixels) scale *= std::sqrt(kMaxPdfLayerPixels / pixels);
            QImage flat(QSize(std::max(1, int(std::ceil(layer->area.width() * scale))),
                              std::max(1, int(std::ceil(layer->area.height() * scale)))),
                        QImage::Format_ARGB32_Premultiplied);
            flat.fill(Qt::transparent);
            {
                // The inner block ends this painter before the flattened image is drawn.
                QPainter rasteriser(&flat);
                rasteriser.setRenderHint(QPainter::Antialiasing);
                rasteriser.scale(scale, scale);
                // The later call acts on coordinates first: the area's corner moves to the origin
                // and then everything is scaled.
                rasteriser.translate(-layer->area.x(), -layer->area.y());
                replay(rasteriser, *layer->picture);
            }
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The target rectangle is in points, which brings the enlarged bitmap back to the
            // layer's real size.
            p.drawImage(QRectF(layer->area), flat);
        }
    } else {
        p.drawImage(layer->area.topLeft() - parentOrigin, layer->image);
    }
    p.restore();
}

void Context::beginTransparencyLayer() { impl_->beginLayer(); }
void Context::endTransparencyLayer() { impl_->endLayer(); }

void Context::flush() {}

void* Context::prepareTextPainter() {
    QPainter* p = impl_->prepare();
    if (!p) return nullptr;
    // QPainter draws text with its pen, so the pen takes the fill colour. The returned pointer is
    // a QPainter owned by the topmost surface: use it at once and not after a layer or page has
    // begun or ended.
    p->setPen(toQt(impl_->state.fill));
    return p;
}

// MARK: bitmap contexts

namespace {

std::unique_ptr<Context::Impl> makeBitmapImpl(QImage image, PixelFormat format) {
    auto d = std::make_unique<Context::Impl>();
    d->kind = Context::Impl::Kind::Bitmap;
    d->format = format;
    auto surface = std::make_unique<Surface>();
    surface->image = std::move(image);
    surface->image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    surface->image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    // Taken once: later calls could detach the pixels from the painter's buffer.
    d->bits = surface->image.bits();
    int h = surface->image.height();
    // User space starts at the bottom and runs up, image rows run down. At height 100, y = 0 maps
    // to the lower edge at 100 and y = 100 to the top row.
    d->deviceBase = QTransform(1, 0, 0, -1, 0, h);
    d->deviceRect = QRectF(0, 0, surface->image.width(), h);
    surface->base = d->deviceBase;
    // The painter keeps a pointer to this image. The surface lives on the heap, so moving its
    // unique_ptr into the list does not disturb it.
    surface->painter.begin(&surface->image);
    d->surfaces.push_back(std::move(surface));
    return d;
}

bool validSize(std::size_t width, std::size_t height, ns::ErrorPtr* error) {
    // At most 32768 pixels a side, which keeps the later casts to int exact.
    constexpr std::size_t kMax = 1u << 15;
    if (width == 0 || height == 0 || width > kMax || height > kMax) {
        report(error, ns::Error::posix(EINVAL));
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<BitmapContext> BitmapContext::create(std::size_t width, std::size_t height, PixelFormat format,
                                                     ns::ErrorPtr* error) {
    if (!validSize(width, height, error)) return nullptr;
    QImage image(static_cast<int>(width), static_cast<int>(height), toQt(format));
    if (image.isNull()) {
        report(error, ns::Error::posix(ENOMEM));
        return nullptr;
    }
    // QImage leaves new pixels uninitialised. A format without alpha cannot start transparent, so
    // it starts black.
    image.fill(format == PixelFormat::XRGB ? QColor(Qt::black) : QColor(Qt::transparent));
    return std::shared_ptr<BitmapContext>(new BitmapContext(makeBitmapImpl(std::move(image), format)));
}

std::shared_ptr<BitmapContext> BitmapContext::create(void* data, std::size_t width, std::size_t height,
                                                     std::size_t bytesPerRow, PixelFormat format,
                                                     ns::ErrorPtr* error) {
    if (!validSize(width, height, error)) return nullptr;
    // The formats here take four bytes a pixel, and QImage needs rows aligned to 32 bits. A width
    // of 10 needs at least 40 bytes per row; 42 is refused.
    if (!data || bytesPerRow < width * 4 || bytesPerRow % 4 != 0) {
        report(error, ns::Error::posix(EINVAL));
        return nullptr;
    }
    // Draws straight into the caller's memory, which must outlive the context. Unlike the other
    // overload it keeps the pixels already there.
    QImage image(static_cast<uchar*>(data), static_cast<int>(width), static_cast<int>(height),
                 static_cast<qsizetype>(bytesPerRow), toQt(format));
    return std::shared_ptr<BitmapContext>(new BitmapContext(makeBitmapImpl(std::move(image), format)));
}

BitmapContext::~BitmapContext() {
    // Layers left open are composited first, so their drawing still reaches the bitmap; this
    // matters when the memory belongs to the caller.
    impl().endAllLayers();
    for (auto& s : impl().surfaces)
        if (s->painter.isActive()) s->painter.end();
}

std::size_t BitmapContext::width() const { return static_cast<std::size_t>(impl().deviceRect.width()); }
std::size_t BitmapContext::height() const { return static_cast<std::size_t>(impl().deviceRect.height()); }
std::size_t BitmapContext::bytesPerRow() const {
    // The front surface is the bitmap itself even while layers are open. Rows over the caller's
    // memory may be longer than four bytes times the width.
    return static_cast<std::size_t>(impl().surfaces.front()->image.bytesPerLine());
}
PixelFormat BitmapContext::pixelFormat() const { return impl().format; }
std::uint8_t* BitmapContext::data() { return impl().bits; }
const std::uint8_t* BitmapContext::data() const { return impl().bits; }

std::array<std::uint8_t, 4> BitmapContext::pixel(std::size_t x, std::size_t row) const {
    if (x >= width() || row >= height()) return {0, 0, 0, 0};
    const std::uint8_t* p = data() + row * bytesPerRow() + x * 4;
    if (impl().format == PixelFormat::RGBAPremultiplied) return {p[0], p[1], p[2], p[3]};
    std::uint32_t word;
    // The other two formats are native 32-bit words, so shifts find the components in either byte
    // order: 0x80402010 gives red 0x40, green 0x20, blue 0x10 and alpha 0x80. Colours come back
    // premultiplied, as stored.
    std::memcpy(&word, p, 4);
    std::uint8_t alpha = impl().format == PixelFormat::XRGB ? 255 : static_cast<std::uint8_t>(word >> 24);
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word), alpha};
}

ImagePtr BitmapContext::makeImage() const {
    // Reads the bottom surface, so drawing inside a layer that is still open is not included.
    return Image::fromPixels(data(), width(), height(), bytesPerRow(), impl().format);
}

// MARK: PDF contexts

namespace {

ns::ErrorPtr pdfWriteError(const std::string& description, const std::string& path, ns::ErrorPtr cause) {
    long code = kFileWriteUnknownError;
    // Only a POSIX cause that denies access gets the permission code; any other cause, or none,
    // stays an unknown write error.
    if (cause && cause->domain() == ns::NSPOSIXErrorDomain && (cause->code() == EACCES || cause->code() == EPERM))
        code = kFileWriteNoPermissionError;
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = ns::Value(description);
    info[ns::NSFilePathErrorKey] = ns::Value(path);
    return ns::Error::make(ns::NSCocoaErrorDomain, code, std::move(info), std::move(cause));
}

QPageSize pageSizeFor(const Rect& box) {
    Rect r = box.standardized();
    // ExactMatch keeps the size as given; Qt's default matching could snap it to a standard size
    // close by.
    return QPageSize(QSizeF(r.width(), r.height()), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

}  // namespace

std::shared_ptr<PDFContext> PDFContext::create(const std::string& path, const Rect& mediaBox,
                                               const std::string& creator, ns::ErrorPtr* error) {
    if (mediaBox.isNull() || mediaBox.isEmpty() || mediaBox.isInfinite()) {
        report(error, ns::Error::posix(EINVAL, path));
        return nullptr;
    }
    ensureGuiApplication();
    // Find out now, not at the first page, when the file cannot be written; the old file at path
    // stays as it is until close() has the whole new one.
    ns::ErrorPtr cause;
    std::unique_ptr<ns::AtomicFile> file = ns::AtomicFile::create(path, &cause);
    if (!file) {
        report(error, pdfWriteError("The PDF file couldn't be created.", path, std::move(cause)));
        return nullptr;
    }
    auto d = std::make_unique<Context::Impl>();
    d->kind = Context::Impl::Kind::PDF;
    d->filePath = path;
    d->mediaBox = mediaBox.standardized();
    d->file = std::move(file);
    d->device = std::make_unique<AtomicFileDevice>(*d->file);
    d->writer = std::make_unique<QPdfWriter>(d->device.get());
    // At 72 dpi one device unit is one point, so user space, page and layers share the same scale.
    d->writer->setResolution(72);
    d->writer->setCreator(QString::fromStdString(creator));
    // Without margins the painter's origin is the corner of the page itself.
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    d->writer->setPageSize(pageSizeFor(d->mediaBox));
    return std::shared_ptr<PDFContext>(new PDFContext(std::move(d)));
}

// Commits the document unless close() or discard() came before. A failure goes unreported here, so
// call close() to learn of one.
PDFContext::~PDFContext() { close(); }

void PDFContext::beginPage(const Rect* mediaBox) {
    Impl& d = impl();
    if (d.closed) return;
    if (d.pageOpen) endPage();
    // A missing, null or empty box falls back to the document's own.
    d.pageBox = mediaBox && !mediaBox->isNull() && !mediaBox->isEmpty() ? mediaBox->standardized() : d.mediaBox;
    // Size and margins count for the page started next, so they are set before begin() or
    // newPage().
    d.writer->setPageSize(pageSizeFor(d.pageBox));
    d.writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (d.surfaces.empty()) {
        auto surface = std::make_unique<Surface>();
        // begin() opens the first page by itself; later pages need newPage(). If it fails,
        // pageOpen stays false, drawing has no effect and the next call tries again.
        if (!surface->painter.begin(d.writer.get())) return;
        // Pictures keep their pixels: the default would store every one as JPEG.
        surface->painter.setRenderHint(QPainter::LosslessImageRendering);
        d.surfaces.push_back(std::move(surface));
    } else {
        d.writer->newPage();
    }
    d.everBegun = true;
    Surface& s = *d.surfaces.front();
    // Page coordinates run down from the top-left corner; user space runs up from the media box's corner.
    d.deviceBase = QTransform(1, 0, 0, -1, -d.pageBox.minX(), d.pageBox.height() + d.pageBox.minY());
    // Starts at zero wherever the box lies: with a box at (10, 20) sized 100 by 200, user point
    // (10, 220) is device point (0, 0).
    d.deviceRect = QRectF(0, 0, d.pageBox.width(), d.pageBox.height());
    s.base = d.deviceBase;
    s.invalidate();
    // One painter serves all the pages. With clipping off, the next clip starts afresh and does
    // not intersect with one from the page before.
    s.painter.setClipping(false);
    d.state = GState();
    d.stack.clear();
    d.path.clear();
    d.pageOpen = true;
}

void PDFContext::endPage() {
    Impl& d = impl();
    if (!d.pageOpen) return;
    // Layers must end before the loop below: restoreGState() stops at a layer's own save, so with
    // a layer open the stack would not empty and the loop would not finish.
    d.endAllLayers();
    while (!d.stack.empty()) restoreGState();
    d.pageOpen = false;
}

bool PDFContext::close(ns::ErrorPtr* error) {
    Impl& d = impl();
    // Later calls just report. The file pointer is released by a successful commit or by
    // discard(), and kept after a failure, so a repeated call gives false then.
    if (d.closed) return d.file == nullptr;
    endPage();
    d.closed = true;
    bool ok = true;
    // Ending the painter writes the closing parts of the PDF through the device, so it has to come
    // before finish(). The surfaces and the writer go before the device they write to.
    if (!d.surfaces.empty() && d.surfaces.front()->painter.isActive()) ok = d.surfaces.front()->painter.end();
    d.surfaces.clear();
    d.writer.reset();
    ns::ErrorPtr cause;
    // Passes on the last gathered piece and also reveals a failure from any earlier write.
    if (ok && !d.device->finish()) {
        ok = false;
        cause = d.device->error();
    }
    // Reached with ok still set only when the whole document got through; otherwise the temporary
    // file is discarded below.
    if (ok && !d.file->commit(&cause)) ok = false;
    d.device.reset();
    if (ok) {
        d.file.reset();
    } else {
        d.file->discard();
        report(error, pdfWriteError("The PDF file couldn't be written.", d.filePath, std::move(cause)));
    }
    return ok;
}

void PDFContext::discard() {
    Impl& d = impl();
    if (d.closed) return;
    // Unwinds layers and saves as close() does, so that the painter can end normally.
    endPage();
    d.closed = true;
    if (!d.surfaces.empty() && d.surfaces.front()->painter.isActive()) d.surfaces.front()->painter.end();
    d.surfaces.clear();
    d.writer.reset();
    // Let go without finish(), so bytes still gathered are dropped along with the temporary file.
    d.device.reset();
    if (d.file) d.file->discard();
    d.file.reset();
}

}  // namespace cg
