#pragma once
// The strip of five tool tiles that slides out beside the toolbar's drawing-tool button: the four brush slots
// and the paint bucket, each with its type icon and colour strip, the selected tool marked. Touch-down on a
// tile selects its tool, lifting slides the strip away; holding a brush slot opens the tool-type popover over
// the slots. The strip closes by itself 5 seconds after the last touch and follows the model throughout.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/nav/drawing_tools/drawing_tool_button.h"
#include "app/Classes/view/nav/drawing_tools/drawing_tool_selection_menu.h"
#include "framework/Classes/uikit/kpx_any_popover_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/gesture_recognizer.h"

class DrawingToolMenuDelegate {
public:
    virtual ~DrawingToolMenuDelegate() = default;
    // NO when the tool-type popover opens, YES when it closes.
    virtual void selectDrawingTool(bool selected) = 0;
};

class DrawingToolMenu : public ui::View,
                        public KPXAnyPopoverViewDelegate,
                        public DrawingToolSelectionMenuDelegate {
public:
    static constexpr double kCloseTimeout = 5.0;
    static constexpr double kOpenDuration = 0.4;
    static constexpr double kCloseDuration = 0.25;

    // A hidden, closed strip at the origin, its tiles built from the model and observing it.
    static std::shared_ptr<DrawingToolMenu> createDrawingToolMenu();
    explicit DrawingToolMenu(const cg::Rect& frame);
    ~DrawingToolMenu() override;

    float startingPointX() const { return startingPointX_; }
    void setStartingPointX(float x) { startingPointX_ = x; }
    float startingPointY() const { return startingPointY_; }
    void setStartingPointY(float y) { startingPointY_ = y; }
    void setDelegate(std::weak_ptr<DrawingToolMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<DrawingToolMenuDelegate> delegate() const { return delegate_.lock(); }
    bool isPad() const { return isPad_; }
    bool isToolbarPositionLeft() const { return isToolbarPositionLeft_; }
    cg::Size buttonSize() const { return buttonSize_; }
    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    // Slots 1 to 4, then the bucket.
    const DrawingToolButtonPtr& drawButton(int slot) const { return tiles_[slot - 1]; }
    const DrawingToolButtonPtr& paintBucketButton() const { return tiles_[4]; }
    bool isShown() const { return isShown_; }
    const std::shared_ptr<KPXAnyPopoverView>& popover() const { return popover_; }
    const std::shared_ptr<DrawingToolMenuSelectionMenu>& toolSelectionMenuController() const {
        return toolSelectionMenuController_;
    }
    bool showPopupAfterRotation() const { return showPopupAfterRotation_; }
    float popoverOffset() const { return popoverOffset_; }

    // Told (by selector, held weakly) when a closing slide has ended.
    void setCloseTarget(std::weak_ptr<ns::Object> target, const ns::Selector& selector);

    std::string getButtonName(const ui::Button* button) const;  // "" for none
    DrawingToolButtonPtr getDrawingButton(const std::string& tool) const;
    static std::string getToolTypeImageName(const std::string& type);

    void updateBrushColors();
    void updateToolButtonType();
    void setToolSelected();
    void showColorSwatches();

    void showDrawToolMenu(bool show, bool animated);
    void startTimer();
    void stopTimer();
    void resetTimer();
    void cancelTimers() { stopTimer(); }
    void timeoutPopOut();

    void drawButtonDown(const ui::Button& sender);
    void drawButtonUp(const ui::Button& sender);
    void drawButtonLongPress(ui::GestureRecognizer& recognizer);

    void showToolSelectionPopover(bool animated);
    void dismissToolSelectionPopover(bool animated);
    bool isPopoverShowing() const;
    void popoverDismissed() override;
    void hideToolSelectionMenu() override { dismissToolSelectionPopover(true); }

    void willAnimateRotation();
    void didAnimateRotation();

    // The anchor of the tool-type popover in the strip's coordinates.
    cg::Rect popoverAnchorRect() const;

private:
    void finishSetUp();
    void createSlideOutMenu();
    void createButtons();
    DrawingToolButtonPtr createDrawingToolButton(cg::Float x, const ui::ViewPtr& parent, KPXColorValuePtr color,
                                                 bool showBorder, const std::string& imageName,
                                                 const std::string& name);
    void addObservers();
    void removeObservers() { observers_.clear(); }
    std::shared_ptr<DrawingToolMenu> self();

    float startingPointX_ = 0;
    float startingPointY_ = 0;
    std::weak_ptr<DrawingToolMenuDelegate> delegate_;
    bool isPad_ = false;
    bool isToolbarPositionLeft_ = true;
    cg::Size buttonSize_;
    ui::ViewPtr backgroundView_;
    std::array<DrawingToolButtonPtr, 5> tiles_;
    std::weak_ptr<ns::Object> closeTarget_;
    ns::Selector closeSelector_;
    bool isShown_ = false;
    std::shared_ptr<KPXAnyPopoverView> popover_;
    std::shared_ptr<DrawingToolMenuSelectionMenu> toolSelectionMenuController_;
    bool showPopupAfterRotation_ = false;
    float popoverOffset_ = 0;
    std::vector<ns::ObserverToken> observers_;
};
