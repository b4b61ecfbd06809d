/*
 * Turns a pan over the brush tip into angle, y-scale or size commands and draws the turned axis
 * with its arrows. touchesBegan stores where the finger landed, both as it is and turned back into
 * the axis's unrotated space. The pan's Began state then picks one kind of drag, and a flag routes
 * the later states to it until the pan ends. New values leave as commands; the model's
 * notifications come back to redraw the view and, for the angle, to rebuild the two transforms
 * that drawing and hit testing rely on.
 */
#include "app/Classes/view/nav/brushstyle/brush_shape_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.295780181884766;
constexpr float kMinYScale = 0.008333334f;  // 1/120
constexpr float kYScaleSpan = 0.9916667f;   // 1 − 1/120
constexpr float kMinSize = 0.5f;
constexpr float kSizeSpan = 59.5f;          // 60 − 0.5
constexpr cg::Float kDragSpan = 200;        // points of drag that cover a whole range
constexpr cg::Float kArcRadius = 22.5;
constexpr float kArcHalfAngle = 40;

// Halves round away from zero.
float roundHalfAway(float v) { return std::round(v); }

}  // namespace

BrushShapeControls::BrushShapeControls(const cg::Rect& frame) : ui::View(frame) {
    const cg::Float w = frame.width(), h = frame.height();
    axesRect_ = {(w - 100) / 2, (h - 100) / 2, 100, 100};
    center_ = {axesRect_.midX(), axesRect_.midY()};
    // One point inside the axis end. The arrowheads use this point as their tip, and the right hit
    // box is centred on it.
    posAngleRightIcon_ = {axesRect_.maxX() - 1, center_.y};
    hitBBoxAngleRight_ = hitBBox(posAngleRightIcon_);
    hitBBoxAngleLeft_ = hitBBox({axesRect_.minX() + 1, center_.y});
    hitBBoxAxes_ = frame;
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
    // Needs center_, which is the pivot of the rotation.
    resetCTM();
}

std::shared_ptr<BrushShapeControls> BrushShapeControls::make(const cg::Rect& frame) {
    auto controls = std::make_shared<BrushShapeControls>(frame);
    // Kept out of the constructor because shared_from_this works once a shared_ptr owns the
    // object.
    controls->setUp();
    return controls;
}

void BrushShapeControls::setUp() {
    // The callbacks hold a weak pointer, so they neither keep the view alive nor touch it after it
    // is gone.
    std::weak_ptr<BrushShapeControls> weak = std::static_pointer_cast<BrushShapeControls>(shared_from_this());
    for (const char* keyPath : {"instance.appData.activeBrushSettings.brushSize",
                                "instance.appData.activeBrushSettings.color",
                                "instance.appData.activeBrushSettings.brushYScale"}) {
        observations_.push_back(tool_settings::observeModel(keyPath, [weak] {
            if (auto self = weak.lock()) self->setNeedsDisplay();
        }));
    }
    // The angle has its own observer because the transforms must be rebuilt before the redraw uses
    // them.
    observations_.push_back(tool_settings::observeModel("instance.appData.activeBrushSettings.brushAngle", [weak] {
        if (auto self = weak.lock()) {
            self->resetCTM();
            self->setNeedsDisplay();
        }
    }));
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addAction([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->handlePanGesture(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pan);
}

cg::Rect BrushShapeControls::hitBBox(cg::Point p) { return {p.x - 20, p.y - 20, 40, 40}; }

void BrushShapeControls::resetCTM() {
    auto brush = tool_settings::activeBrushSettings();
    const float angle = brush ? brush->brushAngle() : 0;
    cg::AffineTransform t = cg::AffineTransform::identity();
    // The steps compose so that a point is first moved by minus the centre, then turned, then
    // moved back. The angle is negated because y grows downwards: at 90° the right end of the axis
    // stands at the top.
    t = cg::translate(t, center_.x, center_.y);
    t = cg::rotate(t, -angle * kDegreesToRadians);
    t = cg::translate(t, -center_.x, -center_.y);
    ctm_ = t;
    invCtm_ = cg::invert(t);
}

void BrushShapeControls::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    ui::View::touchesBegan(touches, event);
    if (touches.empty()) return;
    initialTouch_ = (*touches.begin())->locationInView(this);
    // The hit boxes are fixed at the unrotated axis ends, so the touch is turned back to meet
    // them. At 90° a touch 49 points above the centre becomes one 49 points to its right, the
    // middle of the right box.
    initialTouchXFormed_ = cg::apply(invCtm_, initialTouch_);
}

void BrushShapeControls::handlePanGesture(ui::PanGestureRecognizer& pan) {
    // The order matters. The axes box spans the whole frame and would claim touches on the angle
    // handles if asked first. At Began one of the first two normally takes the pan and sets a
    // flag; the shape and size handlers follow up on the later states.
    if (didHandleAngle(pan)) return;
    if (didHandleAxes(pan)) return;
    if (didHandleShape(pan)) return;
    didHandleSize(pan);
}

bool BrushShapeControls::didHandleAngle(ui::PanGestureRecognizer& pan) {
    using State = ui::GestureRecognizerState;
    const cg::Point location = pan.locationInView(this);
    const State state = pan.state();
    if (state == State::Began) {
        // The two boxes are 40 wide with centres 98 apart, so they cannot both contain the touch.
        const bool left = hitBBoxAngleLeft_.contains(initialTouchXFormed_);
        if (left || hitBBoxAngleRight_.contains(initialTouchXFormed_)) {
            didHitAngleLeft_ = left;
            isDraggingAngle_ = true;
            updateBrushAngle(location);
            return true;
        }
    }
    if (!isDraggingAngle_) return false;
    if (state == State::Changed) {
        updateBrushAngle(location);
    } else if (state == State::Ended) {
        updateBrushAngle(location);
        isDraggingAngle_ = false;
    } else {
        // A cancelled or failed pan drops the flag without another command; the last value sent
        // stays in the model.
        isDraggingAngle_ = false;
    }
    return true;
}

bool BrushShapeControls::didHandleAxes(ui::PanGestureRecognizer& pan) {
    if (pan.state() != ui::GestureRecognizerState::Began) return false;
    if (!hitBBoxAxes_.contains(initialTouch_)) return false;
    const cg::Point location = pan.locationInView(this);
    // Whole points are compared, and a tie goes to size: a move of 3.9 across and 3.2 down counts
    // as 3 and 3, so it starts a size drag.
    const long dx = std::labs(static_cast<long>(std::trunc(location.x - initialTouch_.x)));
    const long dy = std::labs(static_cast<long>(std::trunc(location.y - initialTouch_.y)));
    if (dx > dy) {
        isDraggingShape_ = true;
        initShapeDrag();
        // Passing the starting point gives a zero offset, so the drag opens on the current value.
        // The distance covered before recognition is not lost, as later calls also measure from
        // initialTouch_.
        setBrushShape(initialTouch_);
    } else {
        isDraggingSize_ = true;
        initSizeDrag();
        setBrushSize(initialTouch_);
    }
    return true;
}

bool BrushShapeControls::didHandleShape(ui::PanGestureRecognizer& pan) {
    if (!isDraggingShape_) return false;
    const auto state = pan.state();
    if (state == ui::GestureRecognizerState::Changed) {
        setBrushShape(pan.locationInView(this));
    } else if (state == ui::GestureRecognizerState::Ended) {
        setBrushShape(pan.locationInView(this));
        isDraggingShape_ = false;
    } else {
        isDraggingShape_ = false;
    }
    return true;
}

bool BrushShapeControls::didHandleSize(ui::PanGestureRecognizer& pan) {
    if (!isDraggingSize_) return false;
    const auto state = pan.state();
    if (state == ui::GestureRecognizerState::Changed) {
        setBrushSize(pan.locationInView(this));
    } else if (state == ui::GestureRecognizerState::Ended) {
        setBrushSize(pan.locationInView(this));
        isDraggingSize_ = false;
    } else {
        isDraggingSize_ = false;
    }
    return true;
}

void BrushShapeControls::updateBrushAngle(cg::Point p) {
    const double theta = std::atan2(p.y - center_.y, p.x - center_.x);
    // Negated so that a finger above the centre gives a positive angle.
    float e = static_cast<float>(theta * -kRadiansToDegrees);
    if (didHitAngleLeft_) {
        // The left handle is opposite the right one, so half a turn is added and the result
        // wrapped. A finger straight left gives 0, and one straight up gives 90 + 180 − 360 = −90.
        e += 180;
        if (e > 180) e -= 360;
    }
    // Snaps to multiples of 15 when within 3 degrees, otherwise to whole degrees: 43 becomes 45,
    // while 41 is 4 away and stays 41.
    const float step = roundHalfAway(e / 15) * 15;
    float angle = std::fabs(e - step) <= 3 ? step : roundHalfAway(e);
    // Both values mean the same direction; the model gets the positive one.
    if (angle == -180) angle = 180;
    BrushAngleCommand::performWithBrushAngle(angle);
}

void BrushShapeControls::initShapeDrag() {
    auto brush = tool_settings::activeBrushSettings();
    // Inverts the mapping in setBrushShape, so a y-scale of about 0.504 starts at position 0.5.
    // Without an active brush the drag starts from 0.
    initialT_ = brush ? (brush->brushYScale() - kMinYScale) / kYScaleSpan : 0;
}

void BrushShapeControls::setBrushShape(cg::Point p) {
    // Dragging right flattens the tip: 100 points to the right lower the position by 0.5. The
    // offset is taken from the first touch, so a finger that overshoots the end must come back
    // over that distance before the value moves.
    const float t = initialT_ + static_cast<float>((p.x - initialTouch_.x) / -kDragSpan);
    const float yScale = t > 0 ? std::min(t, 1.0f) * kYScaleSpan + kMinYScale : kMinYScale;
    BrushYScaleCommand::performWithBrushYScale(yScale);
}

void BrushShapeControls::initSizeDrag() {
    auto brush = tool_settings::activeBrushSettings();
    initialT_ = brush ? (brush->brushSize() - kMinSize) / kSizeSpan : 0;
}

void BrushShapeControls::setBrushSize(cg::Point p) {
    const float t = initialT_ + static_cast<float>((p.y - initialTouch_.y) / -kDragSpan);
    // Doubling before rounding and halving after it gives steps of 0.5. From size 10, a drag of 20
    // points up adds 0.1 of the span, giving 15.95, which is sent as 16. Positions outside 0 to 1
    // are held at sizes 0.5 and 60.
    const float size = t > 0 ? roundHalfAway(2 * (std::min(t, 1.0f) * kSizeSpan + kMinSize)) / 2 : kMinSize;
    BrushSizeCommand::performWithBrushSize(size);
}

void BrushShapeControls::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    ctx->saveGState();
    // Drawn before the rotation is applied, so this cross stays upright while the axis turns over
    // it.
    drawFixedAxes(*ctx);
    ctx->concatCTM(ctm_);
    ctx->setGrayStrokeColor(0, 0.33);
    ctx->setLineWidth(2);
    ctx->beginPath();
    ctx->moveToPoint(axesRect_.minX(), center_.y);
    ctx->addLineToPoint(axesRect_.maxX(), center_.y);
    ctx->strokePath();
    ctx->setGrayStrokeColor(0.6, 1);
    drawArrows(*ctx);
    // Half a turn about the centre lets the same arrow code draw the left end.
    ctx->translateCTM(center_.x, center_.y);
    ctx->rotateCTM(std::numbers::pi);
    ctx->translateCTM(-center_.x, -center_.y);
    drawArrows(*ctx);
    ctx->restoreGState();
}

void BrushShapeControls::drawFixedAxes(cg::Context& ctx) {
    ctx.setGrayStrokeColor(0, 0.12);
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveToPoint(center_.x, axesRect_.minY() - 5);
    ctx.addLineToPoint(center_.x, axesRect_.maxY() + 5);
    ctx.moveToPoint(axesRect_.minX() - 5, center_.y);
    ctx.addLineToPoint(axesRect_.maxX() + 5, center_.y);
    ctx.strokePath();
}

void BrushShapeControls::drawArrows(cg::Context& ctx) {
    // The arc's centre lies one radius inside the axis end, so the arc just touches that end.
    const cg::Point c{axesRect_.maxX() - kArcRadius, center_.y};
    const double half = kArcHalfAngle * kDegreesToRadians;
    ctx.beginPath();
    ctx.addArc(c.x, c.y, kArcRadius, -half, half, false);
    ctx.strokePath();
    drawArrow(ctx, kArcHalfAngle, c);
    drawArrow(ctx, -kArcHalfAngle, c);
}

void BrushShapeControls::drawArrow(cg::Context& ctx, float angle, cg::Point arcCenter) {
    ctx.saveGState();
    // Turns the drawing about the arc's centre, which carries the tip from the axis up or down to
    // the arc's end.
    ctx.translateCTM(arcCenter.x, arcCenter.y);
    ctx.rotateCTM(-angle * kDegreesToRadians);
    ctx.translateCTM(-arcCenter.x, -arcCenter.y);
    // The sign puts the open side of the arrowhead towards the axis, so the upper head points up
    // and the lower one down.
    const cg::Float k = angle > 0 ? 6 : -6;
    const cg::Point tip = posAngleRightIcon_;
    ctx.beginPath();
    ctx.moveToPoint(tip.x + 6, tip.y + k);
    ctx.addLineToPoint(tip.x, tip.y);
    ctx.addLineToPoint(tip.x - 6, tip.y + k);
    ctx.strokePath();
    ctx.restoreGState();
}
