#pragma once
// The top of the brush style panel: the active brush's tip, the control layer that turns drags on it into
// angle, y-scale and size changes, a readout of size and angle, and an info button that plays the coach mark.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/nav/brushstyle/brush_shape_controls.h"
#include "app/Classes/view/nav/brushstyle/brush_shape_guidance.h"
#include "app/Classes/view/nav/sliders/size_indicator.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

class BrushShapeView : public ui::View {
public:
    // Keeps the frame's origin and width; the height is always kHeight.
    explicit BrushShapeView(const cg::Rect& frame);
    static std::shared_ptr<BrushShapeView> make(const cg::Rect& frame);

    const std::shared_ptr<BrushShapeGuidance>& brushShapeGuidance() const { return brushShapeGuidance_; }
    const std::shared_ptr<SizeIndicator>& sizeIndicator() const { return sizeIndicator_; }
    const std::shared_ptr<BrushShapeControls>& brushShapeControls() const { return brushShapeControls_; }
    const std::shared_ptr<ui::Label>& readoutLabel() const { return readoutLabel_; }
    cg::Size maxReadoutLabelSize() const { return maxReadoutLabelSize_; }
    const std::shared_ptr<ui::Button>& guidanceButton() const { return guidanceButton_; }

    // Refreshes the readout and places it and the info button on the side away from the toolbar.
    void updateDisplay();
    // "8.0 | 45°": the size with one decimal, then the angle padded by its magnitude.
    static std::string getReadoutText(float brushSize, int brushAngle);
    static std::string sizeFormatSpecifier(float brushSize);
    static std::string angleFormatSpecifier(int brushAngle);

    void guidanceButtonAction();
    // Hides the coach mark at once (the panel closes).
    void hideGuidance();

    void drawRect(const cg::Rect& rect) override;

    static constexpr cg::Float kHeight = 132;
    static constexpr cg::Float kControlsHeight = 130;

private:
    void setUp();
    void createSizeIndicator(const cg::Rect& area);
    void createBrushShapeControls(const cg::Rect& area);
    void createReadoutLabel();
    void createGuidanceButton(const cg::Rect& area);
    void createGuidance(const cg::Rect& area);

    std::shared_ptr<BrushShapeGuidance> brushShapeGuidance_;
    std::shared_ptr<SizeIndicator> sizeIndicator_;
    std::shared_ptr<BrushShapeControls> brushShapeControls_;
    std::shared_ptr<ui::Label> readoutLabel_;
    cg::Size maxReadoutLabelSize_;
    std::shared_ptr<ui::Button> guidanceButton_;
    std::vector<ns::ObserverToken> observations_;
};
