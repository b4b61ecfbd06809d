#pragma once
// The content of the small popover that opens when a brush slot is held: one row of the four brush types,
// the active brush's type selected. Touch-down marks a tile; lifting on it closes the popover and gives the
// selected slot that type's default settings.

#include <array>
#include <memory>
#include <string>

#include "app/Classes/view/nav/drawing_tools/drawing_tool_button.h"
#include "platform/uikit/view_controller.h"

class DrawingToolSelectionMenuDelegate {
public:
    virtual ~DrawingToolSelectionMenuDelegate() = default;
    virtual void hideToolSelectionMenu() = 0;
};

class DrawingToolMenuSelectionMenu : public ui::ViewController {
public:
    static std::shared_ptr<DrawingToolMenuSelectionMenu> createDrawingToolSelectionMenu();
    // Reads the layout and the toolbar side; the side is read only here.
    DrawingToolMenuSelectionMenu();

    void setDelegate(std::weak_ptr<DrawingToolSelectionMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<DrawingToolSelectionMenuDelegate> delegate() const { return delegate_.lock(); }
    bool isPad() const { return isPad_; }
    bool isToolbarPositionLeft() const { return isToolbarPositionLeft_; }
    cg::Size menuButtonSize() const { return menuButtonSize_; }
    const ui::ViewPtr& toolSelectionMenuView() const { return toolSelectionMenuView_; }
    const DrawingToolButtonPtr& menuButtonPencil() const { return buttons_[0]; }
    const DrawingToolButtonPtr& menuButtonBrush() const { return buttons_[1]; }
    const DrawingToolButtonPtr& menuButtonMarker() const { return buttons_[2]; }
    const DrawingToolButtonPtr& menuButtonPen() const { return buttons_[3]; }

    void loadView() override;

    // Selects the tile of that type and deselects the others; an unknown type deselects all four.
    void setMenuButtonSelected(const std::string& type);
    // The type of the tile that owns the button; "" for any other button.
    std::string getMenuButtonName(const ui::Button* button) const;
    void menuButtonDown(const ui::Button& sender);
    void menuButtonUp(const ui::Button& sender);

private:
    void createToolSelectionMenuButtons();
    DrawingToolButtonPtr createMenuButton(cg::Float x, const ui::ViewPtr& parent, const std::string& imageName,
                                          const std::string& name, bool selected);

    std::weak_ptr<DrawingToolSelectionMenuDelegate> delegate_;
    bool isPad_ = false;
    bool isToolbarPositionLeft_ = true;
    cg::Size menuButtonSize_;
    ui::ViewPtr toolSelectionMenuView_;
    std::array<DrawingToolButtonPtr, 4> buttons_;
};
