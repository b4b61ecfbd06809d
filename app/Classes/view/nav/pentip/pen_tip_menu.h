#pragma once
// The stylus pen-tip menu: over the whole drawing screen, a dimming background and, in the middle, four round
// buttons in a cross (colour left, tool on top, size right, opacity below). Pressing one sends the other three
// away and hands over to it: the colour and tool buttons open a popover, the size and opacity buttons turn into
// a preview whose value follows a drag anywhere on the screen. A tap on the background, a second stylus click,
// an edit starting on the page or the end of the drag closes the menu. It shows the tool state by observation
// and changes it only through commands; each opening sends one analytics action as the menu starts closing.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/nav/pentip/pen_tip_brush_menu.h"
#include "app/Classes/view/nav/pentip/pen_tip_color_menu.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_opacity_widget.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_readout_widget.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_size_widget.h"
#include "app/Classes/view/sketch/sketch_screen_parts.h"
#include "framework/Classes/uikit/kpx_any_popover_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/image_view.h"

class PenTipMenu : public IPenTipMenu,
                   public KPXAnyPopoverViewDelegate,
                   public PenTipColorMenuDelegate,
                   public PenTipBrushMenuDelegate {
public:
    // Durations in seconds.
    static constexpr double kFollowUpDelay = 0.1;
    static constexpr double kCloseAfterPopoverDelay = 0.5;
    static constexpr float kDragRange = 200;
    static constexpr float kReadoutOffset = 74;

    // A hidden menu over the frame, showing the model's tool state and observing it.
    static std::shared_ptr<PenTipMenu> createPenTipMenu(const cg::Rect& frame);
    explicit PenTipMenu(const cg::Rect& frame);
    // Sends the pending analytics action.
    ~PenTipMenu() override;

    // The drawing screen's calls.
    void showHideMenu() override;
    void willAnimateRotation(const cg::Rect& frame) override;
    void didAnimateRotation() override;

    void show();
    void hide();
    bool isShowing() const { return !isHidden(); }
    bool isColorPopoverShowing() const;
    bool isBrushPopoverShowing() const;
    void dismissColorPopover(bool animated);
    void dismissBrushPopover(bool animated);

    void updateCurrentColor();
    void updateToolSelected();
    void updateForEditInProgress();
    static std::string getBrushButtonString(const std::string& tool);
    static std::string toolTypeAssetName(const std::string& type);
    void sendTrackingEvent();
    void addObservers();
    void removeObservers();

    // Button actions.
    void backgroundViewUp();
    void colorButtonUp();
    void brushButtonUp();
    void sizeButtonUp();
    void opacityButtonUp();
    void showColorPopover(bool animated);
    void showBrushPopover(bool animated);
    void showSizeWidget();
    void showOpacityWidget();
    void handleSizeOpacityPanGesture(ui::PanGestureRecognizer& recognizer);

    // The popovers' and menus' delegate calls.
    void popoverDismissed() override;
    void hidePenTipColorMenu(bool selectEyedropper) override;
    void hidePenTipBrushMenu() override;
    void setTrackingEvent(const std::string& event) override { trackingEvent_ = event; }

    // State, for the screen and tests.
    const std::shared_ptr<ui::Button>& backgroundView() const { return backgroundView_; }
    const ui::ViewPtr& buttonContainer() const { return buttonContainer_; }
    const std::shared_ptr<ui::Button>& colorButton() const { return colorButton_; }
    const ui::ViewPtr& colorButtonFill() const { return colorButtonFill_; }
    const std::shared_ptr<ui::ImageView>& colorButtonDisabled() const { return colorButtonDisabled_; }
    const std::shared_ptr<ui::Button>& brushButton() const { return brushButton_; }
    const ui::ViewPtr& brushButtonFill() const { return brushButtonFill_; }
    const std::shared_ptr<ui::ImageView>& brushButtonImageView() const { return brushButtonImageView_; }
    const std::shared_ptr<ui::Button>& sizeButton() const { return sizeButton_; }
    const ui::ViewPtr& sizeButtonFill() const { return sizeButtonFill_; }
    const std::shared_ptr<ui::ImageView>& sizeButtonDisabled() const { return sizeButtonDisabled_; }
    const std::shared_ptr<ui::Button>& opacityButton() const { return opacityButton_; }
    const ui::ViewPtr& opacityButtonFill() const { return opacityButtonFill_; }
    const std::shared_ptr<ui::ImageView>& opacityButtonDisabled() const { return opacityButtonDisabled_; }
    const std::shared_ptr<PenTipMenuSizeWidget>& sizeWidget() const { return sizeWidget_; }
    const std::shared_ptr<PenTipMenuOpacityWidget>& opacityWidget() const { return opacityWidget_; }
    const std::shared_ptr<PenTipMenuReadoutWidget>& readoutWidget() const { return readoutWidget_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& sizeOpacityPanGesture() const { return sizeOpacityPanGesture_; }
    const std::shared_ptr<KPXAnyPopoverView>& colorPopover() const { return colorPopover_; }
    const std::shared_ptr<KPXAnyPopoverView>& brushPopover() const { return brushPopover_; }
    const std::shared_ptr<PenTipColorMenu>& penTipColorMenu() const { return penTipColorMenu_; }
    const std::shared_ptr<PenTipBrushMenu>& penTipBrushMenu() const { return penTipBrushMenu_; }
    const cg::Color& buttonNormalColor() const { return buttonNormalColor_; }
    const cg::Color& buttonDownColor() const { return buttonDownColor_; }
    bool isAnimationInProgress() const { return isAnimationInProgress_; }
    bool isObserving() const { return observing_; }
    bool selectEyedropperAfterMenuDismissed() const { return selectEyedropperAfterMenuDismissed_; }
    float initialSize() const { return initialSize_; }
    float initialOpacity() const { return initialOpacity_; }
    const std::string& trackingEvent() const { return trackingEvent_; }

private:
    struct RoundButton {
        std::shared_ptr<ui::Button> button;
        ui::ViewPtr innerBorder;
        ui::ViewPtr fill;
        std::shared_ptr<ui::ImageView> icon;
    };

    void finishSetUp();
    void createBackgroundView(const cg::Rect& frame);
    RoundButton createRoundButton(const cg::Rect& frame, bool isColorButton, const std::string& iconName);
    std::shared_ptr<ui::ImageView> createDisabledImage(const cg::Rect& frame, const std::string& imageName);
    void addPressFeedback(const std::shared_ptr<ui::Button>& button, const ui::ViewPtr& fill);
    std::vector<ui::ViewPtr> containerElements() const;
    // Runs the block after the delay while the menu lives.
    void runAfterDelay(const char* key, double delay, std::function<void()> block);
    // Sends the views away, then runs the follow-up a moment after they have gone.
    void handOver(const std::vector<ui::ViewPtr>& leaving, std::function<void()> followUp);
    void finishHiding();
    void showPopover(std::shared_ptr<KPXAnyPopoverView>& popover, const std::shared_ptr<ui::ViewController>& content,
                     const cg::Rect& anchor, unsigned direction, bool animated);
    void presentWidget(const std::shared_ptr<ui::Button>& button, const ui::ViewPtr& widget);
    void placeReadout(const ui::ViewPtr& widget);
    std::shared_ptr<PenTipMenu> self();

    std::shared_ptr<ui::Button> backgroundView_;
    ui::ViewPtr buttonContainer_;
    std::shared_ptr<ui::Button> colorButton_;
    ui::ViewPtr colorButtonWhiteInnerBorder_;
    ui::ViewPtr colorButtonFill_;
    std::shared_ptr<ui::ImageView> colorButtonDisabled_;
    std::shared_ptr<ui::Button> brushButton_;
    ui::ViewPtr brushButtonWhiteInnerBorder_;
    ui::ViewPtr brushButtonFill_;
    std::shared_ptr<ui::ImageView> brushButtonImageView_;
    std::shared_ptr<ui::Button> sizeButton_;
    ui::ViewPtr sizeButtonWhiteInnerBorder_;
    ui::ViewPtr sizeButtonFill_;
    std::shared_ptr<ui::ImageView> sizeButtonImageView_;
    std::shared_ptr<ui::ImageView> sizeButtonDisabled_;
    std::shared_ptr<ui::Button> opacityButton_;
    ui::ViewPtr opacityButtonWhiteInnerBorder_;
    ui::ViewPtr opacityButtonFill_;
    std::shared_ptr<ui::ImageView> opacityButtonImageView_;
    std::shared_ptr<ui::ImageView> opacityButtonDisabled_;
    std::shared_ptr<PenTipMenuSizeWidget> sizeWidget_;
    std::shared_ptr<PenTipMenuOpacityWidget> opacityWidget_;
    std::shared_ptr<PenTipMenuReadoutWidget> readoutWidget_;
    std::shared_ptr<ui::PanGestureRecognizer> sizeOpacityPanGesture_;
    cg::Color buttonNormalColor_;
    cg::Color buttonDownColor_;
    std::shared_ptr<KPXAnyPopoverView> colorPopover_;
    std::shared_ptr<PenTipColorMenu> penTipColorMenu_;
    bool showColorPopoverAfterRotation_ = false;
    std::shared_ptr<KPXAnyPopoverView> brushPopover_;
    std::shared_ptr<PenTipBrushMenu> penTipBrushMenu_;
    bool showBrushPopoverAfterRotation_ = false;
    bool isAnimationInProgress_ = false;
    bool observing_ = false;
    bool selectEyedropperAfterMenuDismissed_ = false;
    float initialSize_ = 0;
    float initialOpacity_ = 0;
    std::string trackingEvent_;
    // Counts the openings and closings: the steps of a superseded animation stop.
    unsigned animationGeneration_ = 0;
    std::vector<ns::ObserverToken> observers_;
};
