#pragma once
// The content of the pen-tip menu's tool popover: one row of the four brush slots, the paint bucket and the
// eraser, each with its icon and, for the painting tools, its colour. A tap selects that tool and closes the
// popover. Colours, icons and the selection are read afresh at every appearance.

#include <array>
#include <memory>
#include <string>

#include "app/Classes/view/nav/drawing_tools/drawing_tool_button.h"
#include "platform/uikit/view_controller.h"

class PenTipBrushMenuDelegate {
public:
    virtual ~PenTipBrushMenuDelegate() = default;
    virtual void hidePenTipBrushMenu() = 0;
    // The analytics action to send when the menu closes.
    virtual void setTrackingEvent(const std::string& event) = 0;
};

class PenTipBrushMenu : public ui::ViewController {
public:
    static std::shared_ptr<PenTipBrushMenu> createPenTipBrushMenu();
    PenTipBrushMenu();

    void setDelegate(std::weak_ptr<PenTipBrushMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PenTipBrushMenuDelegate> delegate() const { return delegate_.lock(); }
    cg::Size menuSize() const { return menuSize_; }
    cg::Size buttonSize() const { return buttonSize_; }
    const ui::ViewPtr& penTipBrushMenuView() const { return penTipBrushMenuView_; }
    // Slots 1 to 4.
    const DrawingToolButtonPtr& drawButton(int slot) const { return buttons_[slot - 1]; }
    const DrawingToolButtonPtr& paintBucketButton() const { return buttons_[4]; }
    const DrawingToolButtonPtr& eraserButton() const { return buttons_[5]; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    static std::string getToolTypeImageName(const std::string& type);
    // The tool of the tile whose inner button is the sender; "" for none.
    std::string getButtonName(const ui::Button* sender) const;
    DrawingToolButtonPtr getDrawingButton(const std::string& tool) const;
    void setBrushes();
    void setToolSelected();
    void drawButtonUp(const ui::Button& sender);

private:
    void createButtons();
    DrawingToolButtonPtr createDrawingToolButton(cg::Float x, cg::Float y, const ui::ViewPtr& backgroundView,
                                                 KPXColorValuePtr toolColor, bool showBorder,
                                                 const std::string& imageName);

    std::weak_ptr<PenTipBrushMenuDelegate> delegate_;
    ui::ViewPtr penTipBrushMenuView_;
    std::array<DrawingToolButtonPtr, 6> buttons_;
    cg::Size menuSize_;
    cg::Size buttonSize_;
};
