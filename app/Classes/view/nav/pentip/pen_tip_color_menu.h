#pragma once
// The content of the pen-tip menu's colour popover: black and white, the open page's five palette colours
// and an eyedropper button, in one narrow column. A colour goes to the current painting tool at once and
// closes the popover; the eyedropper closes it and asks for the eyedropper tool once the menu has closed.

#include <array>
#include <memory>
#include <string>

#include "platform/uikit/button.h"
#include "platform/uikit/view_controller.h"

class PenTipColorMenuDelegate {
public:
    virtual ~PenTipColorMenuDelegate() = default;
    // Closes the colour popover; yes selects the eyedropper once the menu has closed.
    virtual void hidePenTipColorMenu(bool selectEyedropper) = 0;
    // The analytics action to send when the menu closes.
    virtual void setTrackingEvent(const std::string& event) = 0;
};

class PenTipColorMenu : public ui::ViewController {
public:
    static std::shared_ptr<PenTipColorMenu> createPenTipColorMenu();
    PenTipColorMenu();

    void setDelegate(std::weak_ptr<PenTipColorMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PenTipColorMenuDelegate> delegate() const { return delegate_.lock(); }
    cg::Size buttonSize() const { return buttonSize_; }
    cg::Size menuSize() const { return menuSize_; }
    const ui::ViewPtr& penTipColorMenuView() const { return penTipColorMenuView_; }
    const std::shared_ptr<ui::Button>& blackColor() const { return blackColor_; }
    const std::shared_ptr<ui::Button>& whiteColor() const { return whiteColor_; }
    const ui::ViewPtr& blackWhiteBorderContainer() const { return blackWhiteBorderContainer_; }
    // 1 to 5, top to bottom.
    const std::shared_ptr<ui::Button>& color(int n) const { return colors_[n - 1]; }
    const std::shared_ptr<ui::Button>& eyedropperButton() const { return eyedropperButton_; }
    const ui::ViewPtr& themeBorderContainer() const { return themeBorderContainer_; }

    void loadView() override;
    // Reads the palette afresh for every appearance.
    void viewWillAppear(bool animated) override;
    void setSwatchColors();

    void swatchButtonUp(const ui::Button& sender);
    void eyedropperButtonUp(const ui::Button& sender);

private:
    void createEyedropperButton();
    void createSwatches();
    std::shared_ptr<ui::Button> createSwatchButton(cg::Float y, const ui::ViewPtr& parent);
    ui::ViewPtr createBorderContainer(cg::Float y, int buttons);

    std::weak_ptr<PenTipColorMenuDelegate> delegate_;
    cg::Size buttonSize_;
    cg::Size menuSize_;
    ui::ViewPtr penTipColorMenuView_;
    std::shared_ptr<ui::Button> blackColor_;
    std::shared_ptr<ui::Button> whiteColor_;
    ui::ViewPtr blackWhiteBorderContainer_;
    std::array<std::shared_ptr<ui::Button>, 5> colors_;
    std::shared_ptr<ui::Button> eyedropperButton_;
    ui::ViewPtr themeBorderContainer_;
};
