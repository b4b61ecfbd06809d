/*
 * Shows a round magnifier near the finger and reports the colour under it. The touch point is kept
 * as fractions of the parent's bounds, and both the enlarged picture and the colour are derived
 * from it. The picture is cut from the source image, while the colour is read from a separate
 * pixel copy that may be reduced in size. Preparing sets the source and builds that copy; then a
 * drag goes through begin, continue and end, each of which may move the loupe. Rotation and zoom
 * replace the parent bounds and rebuild the source data before the picture is drawn again.
 */
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/context.h"
#include "platform/uikit/upright_orientation.h"

namespace {

// The sample circle is smaller than the loupe, which leaves room for the colour ring: 120 / 2 - 50
// = 10 points here and 106 / 2 - 42 = 11 on the phone.
constexpr float kPadLoupeSide = 120;
constexpr float kPadSampleRadius = 50;
constexpr float kPhoneLoupeSide = 106;
constexpr float kPhoneSampleRadius = 42;
constexpr double kAppearDuration = 0.2;
constexpr double kPixelsReadWhole = 1048576;  // 2^20: larger pictures are reduced before they are copied

bool isPadLayout() { return KPXViewConstants::layoutType() == 1; }

// The picture's size in points, after its orientation.
cg::Size orientedSize(const ui::Image& image) {
    // An image without a bitmap has size zero, which sampleSquare takes as nothing to cut.
    if (!image.cgImage()) return {};
    const cg::Size pixels = kpx::UIImageSize(*image.cgImage());
    return {pixels.width / image.scale(), pixels.height / image.scale()};
}

}  // namespace

std::shared_ptr<KPXEyedropperLoupeView> KPXEyedropperLoupeView::createEyedropperView(const cg::Rect& parentBounds,
                                                                                    float headerOffset) {
    const float side = isPadLayout() ? kPadLoupeSide : kPhoneLoupeSide;
    auto loupe = std::make_shared<KPXEyedropperLoupeView>(cg::Rect(0, 0, side, side), parentBounds, headerOffset);
    loupe->buildParts();
    return loupe;
}

void KPXEyedropperLoupeView::install() {
    // The base class then makes loupes for callers that know only KPXEyedropperView.
    KPXEyedropperView::setMaker([](const cg::Rect& parentBounds, float headerOffset) -> std::shared_ptr<KPXEyedropperView> {
        return createEyedropperView(parentBounds, headerOffset);
    });
}

KPXEyedropperLoupeView::KPXEyedropperLoupeView(const cg::Rect& frame, const cg::Rect& parentBounds, float headerOffset)
    : KPXEyedropperView(frame), parentBounds_(parentBounds), headerOffset_(headerOffset) {}

void KPXEyedropperLoupeView::buildParts() {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
    sampleImageRadius_ = isPadLayout() ? kPadSampleRadius : kPhoneSampleRadius;
    const double side = bounds().size.width;
    const double r = sampleImageRadius_;
    // Centred in the loupe: with side 120 and radius 50 it starts at 10 and is 100 wide. A corner
    // radius of half the width makes it a circle.
    sampleImageView_ = std::make_shared<ui::ImageView>(cg::Rect(side / 2 - r, side / 2 - r, 2 * r, 2 * r));
    sampleImageView_->layer()->setCornerRadius(r);
    sampleImageView_->setClipsToBounds(true);
    addSubview(sampleImageView_);
    auto frameView = std::make_shared<ui::ImageView>(bounds());
    frameView->setImage(ui::Image::imageNamed("kpx_loupe.png"));
    // Added after the sample view so that it lies over it; the activity indicator goes on top of
    // both.
    addSubview(frameView);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView_->setCenter({bounds().midX(), bounds().midY()});
    addSubview(indicatorView_);
    // Has to be set before the first move, because moveLoupe reads it. That move puts the loupe at
    // the parent's centre; with no source yet, it samples nothing.
    touchDownOffset_ = kTouchDownOffset;
    moveEyedropperToPosition(uvToXY({0.5, 0.5}));
    setHidden(true);
}

// --- Showing -----------------------------------------------------------------------------------------

void KPXEyedropperLoupeView::appear() {
    const cg::Size size = bounds().size;
    // Shrinks the loupe to a single point (120 * 1/120) outside the animation, so that the
    // animation has a start to grow from. Unlike a scale of zero, this one can still be inverted.
    setTransform(cg::AffineTransform::makeScale(1 / size.width, 1 / size.height));
    setHidden(false);
    std::weak_ptr<KPXEyedropperLoupeView> weak = std::static_pointer_cast<KPXEyedropperLoupeView>(shared_from_this());
    ui::View::animateWithDuration(kAppearDuration, [weak] {
        if (auto self = weak.lock()) self->setTransform(cg::AffineTransform::identity());
    });
}

void KPXEyedropperLoupeView::dismiss() {
    const cg::Size size = bounds().size;
    // Held weakly: the animation lives on the loupe's own layer, and its superview keeps it until the end.
    std::weak_ptr<KPXEyedropperLoupeView> weak = std::static_pointer_cast<KPXEyedropperLoupeView>(shared_from_this());
    ui::View::animateWithDuration(
        kAppearDuration,
        [weak, size] {
            if (auto self = weak.lock()) self->setTransform(cg::AffineTransform::makeScale(1 / size.width, 1 / size.height));
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // Runs whether or not the animation reached its end. The transform is put back so that
            // the same loupe has its full size when it is added again.
            self->removeFromSuperview();
            self->setTransform(cg::AffineTransform::identity());
        });
}

ui::ViewPtr KPXEyedropperLoupeView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    // Touches on the loupe's own surface fall through to the view below; a hit on a subview is
    // still returned.
    return hit.get() == this ? nullptr : hit;
}

// --- Preparing ---------------------------------------------------------------------------------------

void KPXEyedropperLoupeView::prepareEyedropperWithOrientationSourceViewPreviousColor(int orientation,
                                                                                     const ui::ViewPtr& source,
                                                                                     const KPXColorValuePtr& previousColor) {
    sourceView_ = source;
    prepare(orientation, previousColor);
}

void KPXEyedropperLoupeView::prepareEyedropperWithOrientationSourceImagePreviousColor(int orientation,
                                                                                      const ui::ImagePtr& source,
                                                                                      const KPXColorValuePtr& previousColor) {
    // A view left from an earlier call would win: updateForOrientation would replace the given
    // image with a snapshot of that view.
    sourceView_.reset();
    sourceImage_ = source;
    prepare(orientation, previousColor);
}

void KPXEyedropperLoupeView::prepare(int orientation, const KPXColorValuePtr& previousColor) {
    currentOrientation_ = sourceTurn(orientation);
    previousSampleColor_ = previousColor;
    sampleColor_ = previousColor;
    // Comes before the two sampling calls, which read the image and pixel data it builds. The
    // touch point is left as it was, so a loupe not yet moved samples the centre.
    updateForOrientation(currentOrientation_);
    updateLoupeSampleImage();
    updateSampleColor();
}

void KPXEyedropperLoupeView::setPreviousSampleColor(const KPXColorValuePtr& color) {
    previousSampleColor_ = color;
    setNeedsDisplay();
}

// --- Dragging ----------------------------------------------------------------------------------------

void KPXEyedropperLoupeView::beginMoveEyedropperToPosition(cg::Point point) {
    tracking_ = true;
    // Positions from an earlier drag must not be picked when this one ends.
    sampleQueue_.clear();
    moveEyedropperToPosition(point);
}

void KPXEyedropperLoupeView::continueMoveEyedropperToPosition(cg::Point point) {
    // Moves that come without a begin, or after a cancel, are ignored.
    if (!tracking_) return;
    moveEyedropperToPosition(point);
    const double now = ns::RunLoop::main().now();
    // The newest sample is at the front, so everything behind the first stale one is older still
    // and goes with it. The new sample is added after the pruning, which leaves the queue with at
    // least one entry.
    const auto stale = std::find_if(sampleQueue_.begin(), sampleQueue_.end(),
                                    [now](const KPXEydropperSample& s) { return now - s.timestamp >= kSettleAge; });
    sampleQueue_.erase(stale, sampleQueue_.end());
    sampleQueue_.emplace_front(static_cast<float>(point.x), static_cast<float>(point.y), now);
}

void KPXEyedropperLoupeView::endMoveEyedropperToPosition(cg::Point point) {
    // Without a running drag, as for a plain tap, the given point is used as it is.
    if (!tracking_) {
        moveEyedropperToPosition(point);
        tracking_ = false;
        return;
    }
    tracking_ = false;
    // No move followed the begin, so the loupe is already where it belongs.
    if (sampleQueue_.empty()) return;
    // Where the finger was a moment before it lifted: lifting tends to drag it off the chosen spot.
    const double now = ns::RunLoop::main().now();
    // Walks from the newest sample back to the first that is at least kSettleAge old. With ages of
    // 0.2, 0.7 and 1.3 times kSettleAge the third is taken; with only the first two, the loop
    // stops at the oldest, 0.7.
    std::size_t i = 0;
    while (i + 1 < sampleQueue_.size() && now - sampleQueue_[i].timestamp < kSettleAge) ++i;
    moveEyedropperToPosition({sampleQueue_[i].x, sampleQueue_[i].y});
}

// Leaves the loupe and its colour where they are.
void KPXEyedropperLoupeView::cancelMoveEyedropper() { tracking_ = false; }

void KPXEyedropperLoupeView::moveEyedropperToPosition(cg::Point point) {
    // Stored first, because the sample picture and the colour are both taken at this point.
    touchPoint_ = xyToUV(point);
    updateLoupeSampleImage();
    moveLoupe(point);
    updateSampleColor();
}

void KPXEyedropperLoupeView::moveLoupe(cg::Point finger) {
    const cg::Size size = bounds().size;
    const double r = size.height / 2;
    const cg::Rect& pb = parentBounds_;
    // The range for the middle of the loupe's lower edge, not for its centre. With a parent at the
    // origin, a side of 120 and no header, the edge stays between 120, where the loupe touches the
    // top, and the parent's height.
    const cg::Rect allowed =
        cg::Rect(pb.minX(), pb.minY() + r + headerOffset_, pb.size.width, pb.size.height - headerOffset_).insetBy(r, r);
    const double lowerEdge = kpx::CGPinPointInRect({finger.x, finger.y - touchDownOffset_}, allowed).y;
    // Near the top the loupe cannot sit above the finger: it moves aside, along a circle around it.
    const double reach = r + touchDownOffset_;
    // The height of the finger above which the loupe can still keep its full distance. With r = 60
    // and, say, an offset of 40, reach is 100. A finger at y = 140 gives m = 80 and a sideways
    // shift of 60; from y = 160 down the shift is 0.
    const double m = std::min(finger.y - r, reach);
    // A finger far above the parent makes m more negative than -reach; the lower bound of 0 keeps
    // the root defined.
    const double shift = std::sqrt(std::max(0.0, reach * reach - m * m));
    // Moves towards the middle of the parent, where there is room: left from the right half, right
    // from the left half.
    double centreX = finger.x > pb.size.width / 2 ? finger.x - shift : finger.x + shift;
    // Keeps the whole loupe inside the width: at width 375 and r = 53 the centre stays between 53
    // and 322. The left limit comes last and so wins in a parent narrower than the loupe.
    centreX = std::min(centreX, std::trunc(pb.size.width - r));
    centreX = std::max(centreX, std::trunc(r));
    setCenter({centreX, lowerEdge - size.height / 2});
}

// --- Sampling ----------------------------------------------------------------------------------------

void KPXEyedropperLoupeView::updateSampleColor() {
    // Null until there is pixel data. The delegate hears only of real colours, but the ring is
    // redrawn either way, so a missing colour clears its upper half.
    sampleColor_ = pixelData_ ? pixelData_->pointSampleColorAtUV(touchPoint_) : nullptr;
    if (sampleColor_)
        if (auto d = delegate()) d->eyedropperDidSampleColor(sampleColor_);
    setNeedsDisplay();
}

void KPXEyedropperLoupeView::updateLoupeSampleImage() {
    if (!sourceImage_) return;
    // When no square can be cut, the previous picture stays.
    if (cg::ImagePtr piece = sampleSquare()) sampleImageView_->setImage(std::make_shared<ui::Image>(piece, 1.0));
    sampleImageView_->setBackgroundColor(cg::Color::rgb(0, 0, 0, 1));
    // Ends the wait that endPanZoomEyedropper began, now that the picture is up to date.
    if (indicatorView_->isAnimating()) indicatorView_->stopAnimating();
}

// The square of the source around the touch point, r points of the parent a side, in the source's own
// pixels. It is cut from the source laid on a transparent margin half a square wide, so that it can reach
// past the source's edges (the black behind it shows there); only the square itself is drawn, never the
// whole margined source.
cg::ImagePtr KPXEyedropperLoupeView::sampleSquare() const {
    const cg::Size picture = orientedSize(*sourceImage_);
    // Written as negated comparisons so that sizes that are not numbers are refused along with
    // zero and negative ones, before the divisions below.
    if (!(parentBounds_.size.width > 0) || !(parentBounds_.size.height > 0) || !(picture.width > 0) ||
        !(picture.height > 0))
        return nullptr;
    // Source points per parent point: a picture 2000 wide in a parent 400 wide gives 5. With r =
    // 50 the square is then 250 wide and the margin 125 on each side.
    const double sx = picture.width / parentBounds_.size.width;
    const double sy = picture.height / parentBounds_.size.height;
    const double r = sampleImageRadius_;
    const double padX = sx * r / 2, padY = sy * r / 2;
    const cg::Rect margined(0, 0, std::ceil(picture.width + 2 * padX), std::ceil(picture.height + 2 * padY));
    const cg::Point at = uvToXY(touchPoint_);
    // In that example a touch at x = 0 gives a square from 0 to 250 and one at x = 400 a square
    // from 2000 to 2250, which just fits the margined width. The square covers r parent points but
    // is shown 2r wide, hence twice as large.
    const cg::Rect square = kpx::CGScaleRect(cg::Rect(-r / 2, -r / 2, r, r), static_cast<float>(sx), static_cast<float>(sy))
                                .offsetBy(sx * at.x + padX, sy * at.y + padY);
    const cg::Rect crop = square.intersection(margined);
    // The touch point lies so far outside that not even the margin is reached.
    if (crop.isNull() || crop.isEmpty()) return nullptr;
    // Widened to whole pixels for the bitmap; cutting again with the margined area, whose size is
    // whole too, stops the widening from going past its edge.
    const cg::Rect part = crop.integral().intersection(margined);
    if (part.isNull() || part.isEmpty()) return nullptr;
    const auto width = static_cast<std::size_t>(part.width());
    const auto height = static_cast<std::size_t>(part.height());
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    if (!context) return nullptr;
    const cg::Image& bitmap = *sourceImage_->cgImage();
    const cg::Size pixels = kpx::UIImageSize(bitmap);
    // The context's y axis points up: the picture's top edge lies padY below the margined source's top,
    // whose top row is part.minY() rows above this context's.
    context->translateCTM(padX - part.minX(), part.height() + part.minY() - padY - picture.height);
    // Transforms added later act on the drawing first: the bitmap is turned upright, then scaled
    // from pixels to points, then moved into place. So the image is drawn with its stored width
    // and height, not the turned ones.
    context->scaleCTM(picture.width / pixels.width, picture.height / pixels.height);
    context->concatCTM(kpx::UIImageOrientationTransform(bitmap));
    context->drawImage(cg::Rect(0, 0, cg::Float(bitmap.width()), cg::Float(bitmap.height())), bitmap);
    return context->makeImage();
}

// --- Source changes ----------------------------------------------------------------------------------

int KPXEyedropperLoupeView::sourceTurn(int orientation) const {
    // For a view the turn also depends on its size; a plain image uses the orientation as given.
    return sourceView_ ? ui::orientationToTurnUpright(orientation, sourceView_->bounds().size) : orientation;
}

void KPXEyedropperLoupeView::updateForOrientation(int orientation) {
    // A view is captured afresh each time, since its content may have changed; a given image is
    // kept and only its pixel data is rebuilt.
    if (sourceView_)
        sourceImage_ = rotateImageOrientation(KPXImagePixelData::createSourceImageWithView(sourceView_), sourceTurn(orientation));
    createPixelData(sourceImage_);
}

void KPXEyedropperLoupeView::createPixelData(const ui::ImagePtr& image) {
    const cg::Size size = image ? orientedSize(*image) : cg::Size{};
    // A picture of 2048 by 2048 gives a factor of 4; at 1024 by 1024 or below it is read whole.
    // The reduction touches only the colour data, as the loupe's picture is cut from the source
    // image itself.
    const double factor = size.width * size.height / kPixelsReadWhole;
    pixelData_ = KPXImagePixelData::createFromImageReductionFactor(image, factor > 1 ? static_cast<float>(factor) : 1.0f);
}

void KPXEyedropperLoupeView::rotationDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) {
    // The new bounds come first because the conversions below depend on them. The touch point is
    // turned before the loupe moves, so that the loupe lands on the same spot of the picture.
    parentBounds_ = parentBounds;
    updateForOrientation(orientation);
    updateTouchPointForOrientation(orientation);
    moveLoupe(uvToXY(touchPoint_));
    updateLoupeSampleImage();
}

void KPXEyedropperLoupeView::transformDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) {
    // The touch point and the loupe stay where they are; only the picture beneath them is renewed.
    parentBounds_ = parentBounds;
    updateForOrientation(orientation);
    updateLoupeSampleImage();
}

// The indicator runs until the next sample picture is made from a source.
void KPXEyedropperLoupeView::endPanZoomEyedropper() { indicatorView_->startAnimating(); }

void KPXEyedropperLoupeView::updateTouchPointForOrientation(int orientation) {
    const int turn = sourceTurn(orientation);
    // The point and the orientation it is expressed in change together; otherwise the next
    // rotation would turn the point from the wrong start.
    if (turn == currentOrientation_) return;
    touchPoint_ = touchPointForOrientation(touchPoint_, currentOrientation_, turn);
    currentOrientation_ = turn;
}

// Goes through the upright position: the first switch undoes the old turn, the second applies the
// new one. From 4 to 3, (0.2, 0.3) becomes (0.3, 0.8) upright and then (0.8, 0.7). Other values
// count as upright.
cg::Point KPXEyedropperLoupeView::touchPointForOrientation(cg::Point uv, int from, int to) {
    double u = uv.x, v = uv.y;
    switch (from) {
        // The pair is computed in full before it is assigned, so the new u does not slip into the
        // formula for v.
        case 4: std::tie(u, v) = std::make_pair(v, 1 - u); break;
        case 3: std::tie(u, v) = std::make_pair(1 - v, u); break;
        case 2: std::tie(u, v) = std::make_pair(1 - u, 1 - v); break;
        default: break;
    }
    switch (to) {
        case 2: return {1 - u, 1 - v};
        case 3: return {v, 1 - u};
        case 4: return {1 - v, u};
        default: return {u, v};
    }
}

ui::ImagePtr KPXEyedropperLoupeView::rotateImageOrientation(const ui::ImagePtr& image, int orientation) {
    if (!image || !image->cgImage()) return image;
    cg::ImageOrientation tag = cg::ImageOrientation::Up;
    switch (orientation) {
        case 2: tag = cg::ImageOrientation::Down; break;
        case 3: tag = cg::ImageOrientation::Left; break;
        case 4: tag = cg::ImageOrientation::Right; break;
        default: break;
    }
    // Only the orientation tag changes, not the pixels; orientedSize and sampleSquare take the tag
    // into account.
    return std::make_shared<ui::Image>(image->cgImage()->withOrientation(tag), image->scale());
}

// --- Geometry and drawing ----------------------------------------------------------------------------

cg::Point KPXEyedropperLoupeView::uvToXY(cg::Point uv) const {
    return {parentBounds_.minX() + uv.x * parentBounds_.size.width, parentBounds_.minY() + uv.y * parentBounds_.size.height};
}

cg::Point KPXEyedropperLoupeView::xyToUV(cg::Point xy) const {
    // Not limited to 0 to 1: a finger outside the parent gives values beyond that range, and the
    // margin in sampleSquare allows for them.
    return {(xy.x - parentBounds_.minX()) / parentBounds_.size.width, (xy.y - parentBounds_.minY()) / parentBounds_.size.height};
}

// The ring: the sampled colour in the upper half, the colour before picking in the lower half.
void KPXEyedropperLoupeView::drawRect(const cg::Rect&) {
    cg::Context* ctx = ui::View::currentContext();
    if (!ctx) return;
    const cg::Size size = bounds().size;
    // The disc stops 2 points short of the edge. The sample view covers its middle, so on the
    // large loupe a ring from radius 50 to 58 remains visible.
    const double radius = size.width / 2 - 2;
    const cg::Rect disc(size.width / 2 - radius, size.height / 2 - radius, 2 * radius, 2 * radius);
    const struct {
        const KPXColorValuePtr& color;
        cg::Rect half;
    } halves[] = {{sampleColor_, cg::Rect(0, 0, size.width, size.height / 2)},
                  {previousSampleColor_, cg::Rect(0, size.height / 2, size.width, size.height / 2)}};
    for (const auto& h : halves) {
        // A half without a colour stays transparent.
        if (!h.color) continue;
        // Clipping can only narrow the area; without the restore the lower half would be clipped
        // to its overlap with the upper one, which is empty.
        ctx->saveGState();
        ctx->clipToRect(h.half);
        ctx->setFillColor(h.color->asUIColorWithOpacity(1));
        ctx->fillEllipseInRect(disc);
        ctx->restoreGState();
    }
}
