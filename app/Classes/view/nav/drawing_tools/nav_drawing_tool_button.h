#pragma once
// The toolbar's button for drawing. It shows the tool type of the brush slot in use (or the bucket), selected
// while a painting tool is current. A tap while unselected brings back the last painting tool; a tap while
// selected opens or closes the slide-out drawing-tool menu, which it makes and owns. Its two observable flags,
// "drawMenuIsOpen" and "drawMenuIsClosing", let the toolbar restyle itself while the menu is out.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/nav/drawing_tools/drawing_tool_menu.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"

class NavDrawingToolButton : public ui::View, public DrawingToolMenuDelegate {
public:
    explicit NavDrawingToolButton(const cg::Rect& frame);
    ~NavDrawingToolButton() override;

    // What the toolbar's layout gives: the view with its inner button filling it, which sends touchUpAction
    // on touch up inside. The toolbar adds the view to its superview and then calls awakeFromNib.
    static std::shared_ptr<NavDrawingToolButton> make(const cg::Rect& frame);
    // Reads the side and layout, makes the menu beside this view in its superview and starts observing.
    void awakeFromNib();

    const std::shared_ptr<ui::Button>& toolButton() const { return toolButton_; }
    void setToolButton(std::shared_ptr<ui::Button> button) { toolButton_ = std::move(button); }
    bool drawMenuIsOpen() const { return drawMenuIsOpen_; }
    void setDrawMenuIsOpen(bool open);
    bool drawMenuIsClosing() const { return drawMenuIsClosing_; }
    void setDrawMenuIsClosing(bool closing);
    const std::string& currentToolShown() const { return currentToolShown_; }
    const std::shared_ptr<DrawingToolMenu>& drawToolMenu() const { return drawToolMenu_; }
    bool isToolbarPositionRight() const { return isToolbarPositionRight_; }
    bool isPad() const { return isPad_; }

    // "btn_" + asset + "_" + state, then the side suffix unless symmetrical, then ".png".
    std::string getButtonString(const std::string& asset, const std::string& state, bool symmetrical) const;
    // The asset word of a tool and a previous tool (either may be empty).
    static std::string getButtonName(const std::string& tool, const std::string& previousTool);
    static std::string toolTypeAssetName(const std::string& type);
    void setDefaultButton(const std::string& asset);
    void setOpenCloseButton(const std::string& asset);

    void initTools();
    void toolSelectedChange();
    void touchUpAction();
    void showOrHideToolMenu(bool animated);
    void drawingToolsMenuClose();
    void selectDrawingTool(bool selected) override;
    void navNotification(const ns::Notification& notification);

    void cancelTimers();
    void willAnimateRotation();
    void didAnimateRotation();

private:
    std::shared_ptr<ui::Button> toolButton_;
    bool drawMenuIsOpen_ = false;
    bool drawMenuIsClosing_ = false;
    std::string currentToolShown_;
    std::shared_ptr<DrawingToolMenu> drawToolMenu_;
    bool isToolbarPositionRight_ = false;
    bool isPad_ = false;
    std::vector<ns::ObserverToken> observers_;
};
