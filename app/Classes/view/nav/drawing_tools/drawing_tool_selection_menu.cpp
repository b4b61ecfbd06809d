/*
 * Builds the row of four brush-type tiles and turns a touch on one into a tool swap. The
 * constructor fixes the tile size and side, loadView then builds the row, and the tiles' touch
 * events come back to menuButtonDown and menuButtonUp. A tile's index in buttons_ is also its
 * index in kRows, and that shared position is how a button is turned into a type and a type into a
 * selected tile. Touch-down changes only the marks; lifting inside the tile sends the command.
 */
#include "app/Classes/view/nav/drawing_tools/drawing_tool_selection_menu.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

// The type is held by address, so filling the table at start-up reads no string.
struct TypeRow {
    const char* image;
    const std::string* type;
};

// From the toolbar side outwards.
const TypeRow kRows[4] = {{"icon_pencil.png", &kBrushToolTypePencil},
                          {"icon_brush.png", &kBrushToolTypeBrush},
                          {"icon_marker.png", &kBrushToolTypeMarker},
                          {"icon_pen.png", &kBrushToolTypePen}};

}  // namespace

std::shared_ptr<DrawingToolMenuSelectionMenu> DrawingToolMenuSelectionMenu::createDrawingToolSelectionMenu() {
    return std::make_shared<DrawingToolMenuSelectionMenu>();
}

DrawingToolMenuSelectionMenu::DrawingToolMenuSelectionMenu() {
    isPad_ = KPXViewConstants::layoutType() == 1;
    auto data = tool_settings::appData();
    // Without app data the row is laid out as for a toolbar on the left.
    isToolbarPositionLeft_ = !data || data->toolbarPosition() == 0;
    menuButtonSize_ = isPad_ ? cg::Size{90, 60} : cg::Size{36, 41};
}

void DrawingToolMenuSelectionMenu::loadView() {
    // Four tiles fill the row exactly, 4 x 90 = 360 or 4 x 36 = 144, so these widths must change
    // together with menuButtonSize_.
    const cg::Size size = isPad_ ? cg::Size{360, 60} : cg::Size{144, 41};
    toolSelectionMenuView_ = ui::View::make({0, 0, size.width, size.height});
    toolSelectionMenuView_->setBackgroundColor(cg::Color::gray(1));
    setView(toolSelectionMenuView_);
    createToolSelectionMenuButtons();
}

void DrawingToolMenuSelectionMenu::createToolSelectionMenuButtons() {
    auto brush = tool_settings::activeBrushSettings();
    const std::string active = brush ? brush->brushType() : std::string();
    const cg::Float w = menuButtonSize_.width;
    const cg::Float rowWidth = toolSelectionMenuView_->bounds().width();
    for (int i = 0; i < 4; ++i) {
        // On the right the row is mirrored to keep the first type nearest the toolbar: in the
        // 360-point row tile 0 sits at 360 - 90 = 270 and tile 3 at 0.
        const cg::Float x = isToolbarPositionLeft_ ? i * w : rowWidth - w - i * w;
        buttons_[i] = createMenuButton(x, toolSelectionMenuView_, kRows[i].image, *kRows[i].type,
                                       active == *kRows[i].type);
    }
}

DrawingToolButtonPtr DrawingToolMenuSelectionMenu::createMenuButton(cg::Float x, const ui::ViewPtr& parent,
                                                                    const std::string& imageName,
                                                                    const std::string& name, bool selected) {
    auto tile = DrawingToolButton::make({x, 0, menuButtonSize_.width, menuButtonSize_.height}, isPad_, true);
    tile->setIsToolbarPositionLeft(isToolbarPositionLeft_);
    tile->setIconName(imageName);
    tile->setSelected(selected);
    // shared_from_this needs an owning shared_ptr, so tiles cannot be made in the constructor. The
    // capture is weak because the controller owns the tiles, whose actions would otherwise keep it
    // alive.
    std::weak_ptr<DrawingToolMenuSelectionMenu> weak =
        std::static_pointer_cast<DrawingToolMenuSelectionMenu>(shared_from_this());
    tile->button()->addAction(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->menuButtonDown(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchDown);
    tile->button()->addAction(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->menuButtonUp(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    parent->addSubview(tile);
    return tile;
}

void DrawingToolMenuSelectionMenu::setMenuButtonSelected(const std::string& type) {
    for (int i = 0; i < 4; ++i) {
        if (buttons_[i]) buttons_[i]->setSelected(type == *kRows[i].type);
    }
}

std::string DrawingToolMenuSelectionMenu::getMenuButtonName(const ui::Button* button) const {
    for (int i = 0; i < 4; ++i) {
        if (buttons_[i] && button && buttons_[i]->button().get() == button) return *kRows[i].type;
    }
    return {};
}

void DrawingToolMenuSelectionMenu::menuButtonDown(const ui::Button& sender) {
    setMenuButtonSelected(getMenuButtonName(&sender));
}

void DrawingToolMenuSelectionMenu::menuButtonUp(const ui::Button& sender) {
    // Looked up before the popover is dismissed, so the type does not depend on what happens to
    // the tiles afterwards.
    const std::string type = getMenuButtonName(&sender);
    if (auto d = delegate()) d->hideToolSelectionMenu();
    ToolSwapCommand::performWithToolType(type);
}
