#pragma once
// One big slider of a settings flyout: made on first use and placed beside the toolbar level with its
// setting's indicator, slid out from under the toolbar (0.4 s) and back towards it (0.25 s), and hidden by
// itself 5 s after it opened or after its last touch. The auto-hide is a delayed perform of the flyout's own
// hide selector, so that cancelling the flyout's delayed calls stops it.

#include <functional>
#include <memory>
#include <string>

#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/sliders/base_slider.h"
#include "app/Classes/view/nav/sliders/touch_slider.h"

class FlyoutSlider {
public:
    static constexpr double kAutoHideDelay = 5.0;
    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;

    // What a flyout fixes for one of its sliders.
    struct Setup {
        std::function<std::shared_ptr<BaseSlider>()> make;
        std::size_t subviewIndex = 1;
        PanelName panelName;     // spared by the hide-all the slider posts when it shows
        std::string hideSelector;  // the flyout's selector that hides this slider, animated
        bool roundY = false;     // put the slider's y on whole points
        float minValue = 0;      // the touch area's range
        float maxValue = 0;
    };

    // Where the slider goes, read when it is made.
    struct Anchor {
        ui::View* owner = nullptr;  // the flyout
        std::shared_ptr<SliderDelegate> delegate;
        const ui::View* indicator = nullptr;
        const ui::View* button = nullptr;
        TouchSlider* touchArea = nullptr;
        int toolbarPosition = 0;  // 1: toolbar on the right edge
        float toolbarWidth = 0;
    };

    explicit FlyoutSlider(Setup setup) : setup_(std::move(setup)) {}

    const std::shared_ptr<BaseSlider>& slider() const { return slider_; }
    // The slider is meant to be shown.
    bool isShown() const { return shown_; }
    const PanelName& panelName() const { return setup_.panelName; }

    // Makes, inserts and places the slider unless it exists, and gives the touch area its range and track.
    void create(const Anchor& anchor);
    // Shows or hides the slider (making it first, also for a hide). Showing asks every other panel to close.
    void show(bool show, bool animated, const Anchor& anchor);
    // Starts the 5 s again while the slider is meant to be shown.
    void restartAutoHide(ui::View& owner) const;
    void cancelAutoHide(ui::View& owner) const;

    // The slider's origin beside a toolbar of width `toolbarWidth` whose centre is the button's centre line.
    static cg::Point placement(const cg::Rect& sliderBounds, const cg::Rect& indicatorFrame,
                               const cg::Rect& indicatorBounds, const cg::Rect& buttonFrame, int toolbarPosition,
                               float toolbarWidth, bool roundY);

private:
    Setup setup_;
    std::shared_ptr<BaseSlider> slider_;
    bool shown_ = false;
};
