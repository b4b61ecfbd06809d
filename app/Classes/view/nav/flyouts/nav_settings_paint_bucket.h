/*
 * Declares a flyout that joins two helpers, a FlyoutSlider for opacity and a FlyoutColorButton for
 * colour, behind one view. The flyout takes on the delegate roles itself: opacity touches are
 * turned into slider_ calls in the source file, while colour touches are passed straight to
 * color_. A usable flyout comes from createNavSettingsPaintBucket, and the toolbar then gives it a
 * position before the slider is first shown. Much of the public part reads or passes on the state
 * of the two helpers, so little is stored here twice.
 */
#pragma once
// The paint bucket's settings flyout beside the toolbar: an opacity button with a swatch, covered by a touch
// area that brings out the bucket's big opacity slider, and the colour button (see FlyoutColorButton). The
// opacity slider has no enabled gate: it can be used while an edit is in progress.

#include <memory>
#include <vector>

#include "app/Classes/view/nav/flyouts/flyout_color_button.h"
#include "app/Classes/view/nav/flyouts/flyout_slider.h"
#include "app/Classes/view/nav/sliders/opacity_slider.h"
#include "app/Classes/view/nav/sliders/slider_delegate.h"
#include "app/Classes/view/nav/sliders/touch_slider.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/label.h"

// The flyout is the delegate of its own subviews and of the slider, and it hands out pointers to
// itself through shared_from_this. It must therefore be owned by a shared_ptr.
class NavSettingsPaintBucket : public ui::View,
                               public SliderDelegate,
                               public TouchSliderDelegate,
                               public ColorTouchSliderDelegate,
                               public KPXDraggable {
public:
    // The base name of the interface file. The phone's variant is registered under the same name
    // with "~iphone" added.
    static constexpr const char* kInterfaceFile = "NavSettingsPaintBucket";

    // Leaves the outlets empty and observes nothing. The registered builder fills the outlets and
    // calls awakeFromNib, so a flyout made directly is not ready for use.
    explicit NavSettingsPaintBucket(const cg::Rect& frame);
    ~NavSettingsPaintBucket() override;
    // A new flyout from its interface file (the phone's variant on the phone), set up and fully transparent.
    static std::shared_ptr<NavSettingsPaintBucket> createNavSettingsPaintBucket();
    static void registerInterfaceFiles();

    // Called by the toolbar before the slider is first shown.
    void positionSettingsPaintBucketToolbarWidth(int toolbarPosition, float toolbarWidth);
    // The delegate is held by color_; the flyout keeps no copy of its own.
    std::shared_ptr<ColorPickerSliderDelegate> colorPickerSliderDelegate() const {
        return color_.colorPickerSliderDelegate();
    }
    void setColorPickerSliderDelegate(const std::shared_ptr<ColorPickerSliderDelegate>& d) {
        color_.setColorPickerSliderDelegate(d);
    }
    // Cancels the pending auto-hide.
    void cancelTimers();

    // Read and set by the toolbar.
    std::shared_ptr<ui::Button> btnColor() const { return color_.btnColor(); }
    const KPXColorValuePtr& previousColor() const { return color_.previousColor(); }
    void showPreviousColorIndicator(bool show) { color_.showPreviousColorIndicator(show); }
    bool colorPickerVisible() const { return color_.colorPickerVisible(); }
    void setColorPickerVisible(bool visible) { color_.setColorPickerVisible(visible); }
    bool colorSliderVisible() const { return color_.colorSliderVisible(); }
    void setColorSliderVisible(bool visible) { color_.setColorSliderVisible(visible); }

    // Outlets.
    std::shared_ptr<ui::Button> btnOpacity() const { return btnOpacity_.lock(); }
    // Like the other outlets held here, this locks a weak pointer and gives null once the view is
    // gone, so check the result before use.
    std::shared_ptr<ui::View> opacityIndicator() const { return opacityIndicator_.lock(); }
    std::shared_ptr<ui::Label> opacityLabel() const { return opacityLabel_.lock(); }
    std::shared_ptr<ui::Label> colorLabel() const { return colorLabel_.lock(); }
    std::shared_ptr<ui::View> colorIndicator() const { return color_.colorIndicator(); }
    std::shared_ptr<PreviousColorIndicator> previousColorIndicator() const { return color_.previousColorIndicator(); }
    std::shared_ptr<TouchSlider> opacityTouchSlider() const { return opacityTouchSlider_.lock(); }
    std::shared_ptr<ColorTouchSlider> colorTouchSlider() const { return color_.colorTouchSlider(); }

    // May be null, as the slider is made on demand; test the result.
    std::shared_ptr<OpacitySlider> opacitySlider() const;
    // Asks slider_ each time, so the answer cannot drift from the slider's own state.
    bool showOpacitySlider() const { return slider_.isShown(); }
    bool isDraggingColor() const { return color_.isDraggingColor(); }
    bool previousColorDidTap() const { return color_.previousColorDidTap(); }
    // Tells whether the model is being followed. The broadcast observer is not counted, so this
    // can be false while hide-all notifications still arrive.
    bool isObserving() const { return !observations_.empty(); }
    int toolbarPosition() const { return toolbarPosition_; }
    float toolbarWidth() const { return toolbarWidth_; }

    // Both showing and hiding pass through here, whether they come from a tap, a drag, a
    // notification or the delayed selector.
    void showOpacitySliderAnimated(bool show, bool animated);
    void hideOpacitySlider() { showOpacitySliderAnimated(false, true); }
    void setOpacityIndicator();
    void colorChange();
    // Calling it while already observing does nothing, so pairs of removeObservers and
    // addObservers can pause and resume the swatches.
    void addObservers();
    void removeObservers();
    void navNotification(const ns::Notification& notification);

    // TouchSliderDelegate
    void touchSliderTouchesBeganFor(TouchSlider& slider) override;
    // Makes the slider if need be before reading it, so asking for the value can create a view.
    // Gives 0 if there is still no slider.
    float touchSliderGetValueFor(TouchSlider& slider) override;
    void touchSliderShowSliderForShowFlag(TouchSlider& slider, bool show) override;
    // Moves the slider's dragger and has it update the model, so the swatch changes through the
    // observer and not from here.
    void touchSliderMoveDraggerForSliderValue(TouchSlider& slider, float value) override;
    void touchSliderTouchesEndedFor(TouchSlider& slider) override;
    void touchSliderToggleVisibilityFor(TouchSlider& slider) override;
    // SliderDelegate
    void sliderTouchesBeganMoved() override;
    // ColorTouchSliderDelegate
    void colorSliderTouchesBegan(bool onPreviousColor) override { color_.touchesBegan(onPreviousColor); }
    // The colour calls hold no logic of their own. A change in how the colour button reacts to
    // touches belongs in FlyoutColorButton.
    void colorSliderShowMiniColorSlider(bool show) override { color_.showMiniColorSlider(show); }
    void colorSliderTouchesMoved(float dy) override { color_.touchesMoved(dy); }
    void colorSliderTap() override { color_.tap(); }
    void colorSliderTouchesEnded() override { color_.touchesEnded(); }
    // KPXDraggable
    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                  cg::Point location) override;

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    bool pointInside(cg::Point point, ui::Event* event) const override;

    // Set-up once the interface file's views are in place.
    void awakeFromNib();

private:
    // Not const, because the anchor carries a mutable pointer to the flyout as owner and a shared
    // one as delegate.
    FlyoutSlider::Anchor anchor();

    // Weak because the view tree owns the subviews; strong pointers here would keep a view alive
    // after its removal.
    std::weak_ptr<ui::Button> btnOpacity_;
    std::weak_ptr<ui::View> opacityIndicator_;
    std::weak_ptr<ui::Label> opacityLabel_;
    std::weak_ptr<ui::Label> colorLabel_;
    std::weak_ptr<TouchSlider> opacityTouchSlider_;
    FlyoutColorButton color_;
    // Owns the slider's life and shown state. Its set-up is fixed in the constructor, and the
    // changing parts arrive with each anchor.
    FlyoutSlider slider_;
    // The position and width stay 0 until the toolbar sets them, and a slider made before then
    // would be given those zeros.
    int toolbarPosition_ = 0;
    float toolbarWidth_ = 0;
    // Holds the opacity and colour observations together; being empty is what marks the flyout as
    // not observing.
    std::vector<ns::ObserverToken> observations_;
    ns::ObserverToken broadcast_;
};
