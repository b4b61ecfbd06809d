/*
 * Stacks the brush tip, the drag layer, the readout, the info button and the coach mark, and keeps
 * the readout in step with the model. The drag layer sends its changes to the model itself; this
 * view hears of them through its observers on size and angle, which lead to updateDisplay. That
 * method also places the readout and the button, so both must exist before it runs.
 */
#include "app/Classes/view/nav/brushstyle/brush_shape_view.h"

#include <cmath>

#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "platform/foundation/format.h"
#include "platform/graphics/text.h"

namespace {

constexpr cg::Float kIndicatorSide = 70;
constexpr cg::Float kSquareSide = 130;
constexpr cg::Float kReadoutMargin = 10;
constexpr cg::Float kButtonSide = 15;
// The button's 15 points plus a margin of 10 to the edge.
constexpr cg::Float kButtonInset = 25;

}  // namespace

BrushShapeView::BrushShapeView(const cg::Rect& frame)
    : ui::View({frame.minX(), frame.minY(), frame.width(), kHeight}) {
    setBackgroundColor(cg::Color::gray(1));
}

std::shared_ptr<BrushShapeView> BrushShapeView::make(const cg::Rect& frame) {
    auto view = std::make_shared<BrushShapeView>(frame);
    view->setUp();
    return view;
}

void BrushShapeView::setUp() {
    const cg::Float w = frame().width();
    const cg::Float e = (w - kSquareSide) / 2;
    const cg::Float inset = (kSquareSide - kIndicatorSide) / 2;
    // Centres the tip on the drag layer's axes. With a width of 220 the indicator starts at x = 45
    // + 30 = 75 and y = 30, so its middle is (110, 65), the middle of the 130-point layer.
    createSizeIndicator({e + inset, inset, kIndicatorSide, kIndicatorSide});
    createBrushShapeControls({0, 0, w, kControlsHeight});
    createReadoutLabel();
    createGuidanceButton({0, 0, w, kControlsHeight});
    createGuidance({0, 0, w, kControlsHeight});
    // Later subviews lie on top. The drag layer must cover the tip to get its touches, the button
    // must cover the drag layer, and the coach mark covers them both.
    addSubview(sizeIndicator_);
    addSubview(brushShapeControls_);
    addSubview(readoutLabel_);
    addSubview(guidanceButton_);
    addSubview(brushShapeGuidance_);

    std::weak_ptr<BrushShapeView> weak = std::static_pointer_cast<BrushShapeView>(shared_from_this());
    for (const char* keyPath :
         {"instance.appData.activeBrushSettings.brushSize", "instance.appData.activeBrushSettings.brushAngle"}) {
        // The y-scale is not observed here because the readout does not show it.
        observations_.push_back(tool_settings::observeModel(keyPath, [weak] {
            if (auto self = weak.lock()) self->updateDisplay();
        }));
    }
    // Fills in and places the readout and the button before a first change arrives.
    updateDisplay();
}

void BrushShapeView::createSizeIndicator(const cg::Rect& area) {
    sizeIndicator_ = SizeIndicator::make(area);
    sizeIndicator_->setBackgroundColor(cg::Color::clear());
    sizeIndicator_->setDisplayGrayShape(true);
    sizeIndicator_->setShowActualBrush(true);
    sizeIndicator_->setScaleAdjust(1.0f);
}

void BrushShapeView::createBrushShapeControls(const cg::Rect& area) {
    brushShapeControls_ = BrushShapeControls::make(area);
    brushShapeControls_->setBackgroundColor(cg::Color::clear());
}

void BrushShapeView::createReadoutLabel() {
    readoutLabel_ = std::make_shared<ui::Label>();
    readoutLabel_->setFont(ViewConstants::uiNormalFontWithSize(12));
    readoutLabel_->setTextColor(cg::Color::gray(72.0 / 255, 1));
    readoutLabel_->setBackgroundColor(cg::Color::clear());
    maxReadoutLabelSize_ = {80, 12};
}

void BrushShapeView::createGuidanceButton(const cg::Rect&) {
    guidanceButton_ = ui::Button::buttonWithType(ui::ButtonType::InfoDark);
    std::weak_ptr<BrushShapeView> weak = std::static_pointer_cast<BrushShapeView>(shared_from_this());
    guidanceButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->guidanceButtonAction();
        },
        ui::ControlEventTouchUpInside);
}

void BrushShapeView::createGuidance(const cg::Rect& area) {
    brushShapeGuidance_ = BrushShapeGuidance::make(area);
    // Hidden until the info button asks for it, so it does not take the touches meant for the drag
    // layer.
    brushShapeGuidance_->setHidden(true);
}

std::string BrushShapeView::sizeFormatSpecifier(float) { return "%3.1f | "; }

std::string BrushShapeView::angleFormatSpecifier(int brushAngle) {
    // Negative angles fall through to the width of 3, where the sign takes a place: −45 fills it,
    // and −5 gets one leading space.
    if (brushAngle >= 0 && brushAngle <= 9) return "%1d°";
    if (brushAngle >= 10 && brushAngle <= 99) return "%2d°";
    return "%3d°";
}

std::string BrushShapeView::getReadoutText(float brushSize, int brushAngle) {
    // The two formats are joined into one, so the arguments must stay in the order size, then
    // angle.
    return ns::format(sizeFormatSpecifier(brushSize) + angleFormatSpecifier(brushAngle), brushSize, brushAngle);
}

void BrushShapeView::updateDisplay() {
    auto brush = tool_settings::activeBrushSettings();
    const float size = brush ? brush->brushSize() : 0;
    // The fraction is cut off, not rounded: 44.9 reads as 44. Without an active brush the readout
    // is 0.0 and 0°.
    const int angle = brush ? static_cast<int>(std::trunc(brush->brushAngle())) : 0;
    const std::string text = getReadoutText(size, angle);
    readoutLabel_->setText(text);
    const cg::Size measured =
        cg::measureText(text, readoutLabel_->font(), maxReadoutLabelSize_, cg::LineBreakMode::WordWrap);
    auto data = tool_settings::appData();
    // A non-zero position counts as right; missing app data counts as left.
    const bool toolbarRight = data && data->toolbarPosition() != 0;
    // Measured in the view itself, so the placement does not depend on where the owner puts the view.
    const cg::Rect f = bounds();
    // On the right the label's start depends on its text: 60 points of text in a 220-point view
    // start at 220 − 10 − 60 = 150. It is therefore placed again whenever the text changes.
    const cg::Float labelX = toolbarRight ? f.maxX() - kReadoutMargin - measured.width : kReadoutMargin;
    readoutLabel_->setFrame({labelX, kReadoutMargin, measured.width, maxReadoutLabelSize_.height});
    const cg::Float buttonX = toolbarRight ? f.maxX() - kButtonInset : kReadoutMargin;
    guidanceButton_->setFrame({buttonX, f.maxY() - kButtonInset, kButtonSide, kButtonSide});
}

void BrushShapeView::guidanceButtonAction() { brushShapeGuidance_->showHideGuidance(true, true); }

// Without animation the overlay and its finger are reset before this call returns.
void BrushShapeView::hideGuidance() { brushShapeGuidance_->showHideGuidance(false, false); }

void BrushShapeView::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect f = bounds();
    ctx->setGrayStrokeColor(0, 0.25);
    ctx->setLineWidth(1);
    ctx->beginPath();
    // The drag layer and the coach mark are 130 tall and the view 132, which leaves this line
    // uncovered at the bottom.
    ctx->moveToPoint(f.minX(), f.maxY() - 1);
    ctx->addLineToPoint(f.maxX(), f.maxY() - 1);
    ctx->strokePath();
}
