/*
 * Computes a brush-shaped ellipse in one step and paints it in another. setSizeIndicator turns the
 * brush size into rectangles and an outline alpha, then asks for a redraw; drawRect reads colour
 * and angle from the brush afresh. Observers on four brush properties all lead to
 * setSizeIndicator, so a colour or angle change repaints too.
 */
#include "app/Classes/view/nav/sliders/size_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"

namespace {

constexpr float kMinimumExtent = 2;  // the smallest dot drawn, in points
constexpr float kOutlineAlpha = 0.3f;
constexpr const char* kObservedKeyPaths[] = {
    "instance.appData.activeBrushSettings.brushSize",
    "instance.appData.activeBrushSettings.color",
    "instance.appData.activeBrushSettings.brushYScale",
    "instance.appData.activeBrushSettings.brushAngle",
};

}  // namespace

SizeIndicator::SizeIndicator(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

// Set-up cannot move into the constructor: addObservers calls shared_from_this, which needs an
// owning shared_ptr.
std::shared_ptr<SizeIndicator> SizeIndicator::make(const cg::Rect& frame) {
    auto indicator = std::make_shared<SizeIndicator>(frame);
    indicator->commonSetUp();
    return indicator;
}

void SizeIndicator::awakeFromNib() { commonSetUp(); }

void SizeIndicator::commonSetUp() {
    addObservers();
    circleAlpha_ = 1.0f;
    setUserInteractionEnabled(false);
    // Set-up resets both display flags, so callers choose their own values after it.
    showActualBrush_ = false;
    autoSize_ = true;
    // Comes last because it computes the first shape from the settings above. A width of 44 and a
    // maximum of 60 give 40 / 60, so size 30 is drawn 20 points wide.
    setScaleAdjust(static_cast<float>((frame().width() - 4) / NavConstants::kSizeSliderMaxValue()));
}

void SizeIndicator::setScaleAdjust(float scale) {
    scaleAdjust_ = scale;
    setSizeIndicator();
}

void SizeIndicator::setBrushSize(float size) {
    brushSize_ = size;
    // With autoSize on, the stored size lasts only until the next recompute that finds an active
    // brush.
    if (!autoSize_) setSizeIndicator();
}

void SizeIndicator::setSizeIndicator() {
    auto brush = tool_settings::activeBrushSettings();
    if (autoSize_ && brush) brushSize_ = brush->brushSize();
    const float diameter = std::round(scaleAdjust_ * brushSize_);
    const float yScale = showActualBrush_ && brush ? brush->brushYScale() : 1.0f;
    const cg::Float W = frame().width(), H = frame().height();
    if (diameter < W) {
        const cg::Float w = std::max(diameter, kMinimumExtent);
        // The floor applies to each axis separately: a diameter of 20 with a y-scale of 0.25 is 5
        // high, while a diameter of 4 would give 1 and is raised to 2.
        const cg::Float h = std::max(diameter * yScale, kMinimumExtent);
        circle_ = circleBorder_ = cg::Rect{(W - w) / 2, (H - h) / 2, w, h};
        circleAlpha_ = kOutlineAlpha;
    } else {
        circleAlpha_ = 0;
    }
    setNeedsDisplay();
}

void SizeIndicator::resumeUpdates() {
    addObservers();
    // Changes made while paused went unseen, so the shape is computed again here.
    setSizeIndicator();
}

void SizeIndicator::addObservers() {
    if (isObserving()) return;
    std::weak_ptr<SizeIndicator> weak = std::static_pointer_cast<SizeIndicator>(shared_from_this());
    for (const char* keyPath : kObservedKeyPaths) {
        observations_.push_back(tool_settings::observeModel(keyPath, [weak] {
            if (auto self = weak.lock()) self->setSizeIndicator();
        }));
    }
}

// isObserving tests this list for emptiness, so clearing it also lets addObservers register again.
void SizeIndicator::removeObservers() { observations_.clear(); }

void SizeIndicator::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    auto brush = tool_settings::activeBrushSettings();
    ctx->saveGState();
    if (showActualBrush_ && brush) {
        const cg::Point centre{circleBorder_.midX(), circleBorder_.midY()};
        // Moving the origin to the centre and back makes the shape turn in place instead of around
        // the view's corner. The angle is in degrees and negated: 90 becomes -pi / 2.
        ctx->translateCTM(centre.x, centre.y);
        ctx->rotateCTM(-brush->brushAngle() * std::numbers::pi / 180);
        ctx->translateCTM(-centre.x, -centre.y);
    }
    if (!displayGrayShape_) {
        ctx->setStrokeColor(cg::Color::gray(1, circleAlpha_));
        ctx->setLineWidth(1);
        ctx->strokeEllipseInRect(circleBorder_);
    }
    if (displayGrayShape_) ctx->setFillColor(cg::Color::gray(0, 0.7));
    else if (brush && brush->color()) ctx->setFillColor(brush->color()->asUIColorWithOpacity(1.0f));
    else ctx->setFillColor(cg::Color::gray(0));
    ctx->fillEllipseInRect(circle_);
    ctx->restoreGState();
}
