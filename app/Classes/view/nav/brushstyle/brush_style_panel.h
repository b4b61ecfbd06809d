#pragma once
// The slide-out panel in which the user shapes the active brush beyond size, opacity and colour: the tip
// (through the brush shape view), the curve fit's fidelity, the taper length and the velocity type, and a
// button that reverts every change made since the panel opened. It changes the model only through commands
// and shows it by observation, so changes made elsewhere show at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Classes/model/stroke_settings_data.h"
#include "app/Classes/view/nav/brushstyle/brush_shape_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/slider.h"

class BrushStylePanel : public ui::View {
public:
    explicit BrushStylePanel(const cg::Rect& frame);
    // A new panel, 243 × 344, built and observing.
    static std::shared_ptr<BrushStylePanel> createBrushStylePanel();
    // The border's width; the owner aligns the panel with its flyout by it.
    static float bgBorderPadding();

    // Slides the panel out beside the toolbar (0.4 s) or back (0.25 s); a request for the present state does
    // nothing. Each opening takes a new snapshot for the revert button.
    void showBrushStylePanel(bool show, bool animated);
    // The anchor: y is the panel's top, x its edge on the toolbar's side, in the superview's coordinates.
    cg::Point startingPoint() const { return startingPoint_; }
    void setStartingPoint(cg::Point p) { startingPoint_ = p; }

    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    const ui::ViewPtr& contentView() const { return contentView_; }
    const std::shared_ptr<BrushShapeView>& brushShapeView() const { return brushShapeView_; }
    const ui::SliderPtr& brushFidelitySlider() const { return brushFidelitySlider_; }
    const ui::SliderPtr& velocityTypeSlider() const { return velocityTypeSlider_; }
    const ui::SliderPtr& taperLengthSlider() const { return taperLengthSlider_; }
    const std::shared_ptr<ui::Button>& revertButton() const { return revertButton_; }
    bool isObserving() const { return isObserving_; }
    bool isShowing() const { return isShowing_; }
    bool isDraggingTriStateSlider() const { return isDraggingTriStateSlider_; }
    const StrokeSettingsDataPtr& savedSettings() const { return savedSettings_; }

    // Control actions.
    void brushFidelityAction();
    void brushFidelityActionEnd();
    void velocityTypeAction();
    void velocityTypeActionEnd();
    void taperLengthAction();
    void revertSettingsAction();

    // Between model values and slider positions. The three-position sliders land on 0, 0.5 and 1.
    static float brushFidelityMapFromModel(float fidelity);
    static float brushFidelityMapToModel(float position);
    static float velocityTypeMapFromModel(std::int32_t velocityType);
    static std::int32_t velocityTypeMapToModel(float position);
    static float taperLengthMapFromModel(float taperLength);
    static float taperLengthMapToModel(float position);
    // While a finger drags, keeps the finger's position unless a step is within 0.2 (then jumps to it);
    // otherwise shows the model's. Returns the value put on the slider.
    float updateTriStateSlider(ui::Slider& slider, float mappedFromModelValue);

    void updateSliderValues();
    void addObservers();
    void removeObservers();

    static constexpr cg::Float kWidth = 243;
    static constexpr cg::Float kHeight = 344;
    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;

private:
    void createPanelContents();
    void createBrushShapeView();
    void createBrushFidelitySlider();
    void createTaperLengthSlider();
    void createVelocityTypeSlider();
    void createRevertButton();
    ui::SliderPtr createSlider(cg::Float y, bool oval);
    cg::Float sliderXOffset() const;
    void createTrack(ui::Slider& slider);
    void createThumb(ui::Slider& slider, bool oval);
    void observedSettingChanged(bool updateSliders);
    bool toolbarOnTheRight() const;
    std::weak_ptr<BrushStylePanel> weakSelf();

    cg::Point startingPoint_;
    ui::ViewPtr backgroundView_;
    ui::ViewPtr contentView_;
    std::shared_ptr<BrushShapeView> brushShapeView_;
    ui::SliderPtr brushFidelitySlider_;
    ui::SliderPtr velocityTypeSlider_;
    ui::SliderPtr taperLengthSlider_;
    std::shared_ptr<ui::Button> revertButton_;
    bool isObserving_ = false;
    bool isShowing_ = false;
    bool isDraggingTriStateSlider_ = false;
    StrokeSettingsDataPtr savedSettings_;
    std::vector<ns::ObserverToken> observations_;
};
