/*
 * Builds a row of six tool tiles and turns a tap on one into a tool selection. Two parallel orders
 * hold it together: position i in the tile array stands for position i in the tool table, so
 * lookups from button to tool and back are scans over the same index. Colours and icons are read
 * from the app data when the tiles are built and again at each appearance, while the selection
 * mark is derived from the model's selected tool. After a tap the delegate is told to close the
 * popover and which event to track.
 */
#include "app/Classes/view/nav/pentip/pen_tip_brush_menu.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/view/nav/drawing_tools/drawing_tool_menu.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"

namespace {

// Left to right.
const std::string* const kTools[6] = {&kBrush1, &kBrush2, &kBrush3, &kBrush4, &kPaintBucket, &kEraser};

// Only indexes 0 to 3 are brush slots; any other index gives null, which callers must check.
StrokeSettingsDataPtr slotSettings(const AppData& data, int index) {
    switch (index) {
        case 0: return data.brush1Settings();
        case 1: return data.brush2Settings();
        case 2: return data.brush3Settings();
        case 3: return data.brush4Settings();
    }
    return nullptr;
}

// The tile's colour: the slot's or the bucket's; the eraser has none.
KPXColorValuePtr toolColor(const AppData* data, int index) {
    // Null means no colour to show: there is no app data, or the index is 5, the eraser.
    if (!data || index > 4) return nullptr;
    if (index == 4) return data->paintBucketSettings() ? data->paintBucketSettings()->color() : nullptr;
    auto settings = slotSettings(*data, index);
    return settings ? settings->color() : nullptr;
}

std::string slotIcon(const AppData* data, int index) {
    auto settings = data ? slotSettings(*data, index) : nullptr;
    // Without app data or slot settings the lookup still runs, with an empty brush type.
    return PenTipBrushMenu::getToolTypeImageName(settings ? settings->brushType() : std::string());
}

}  // namespace

std::shared_ptr<PenTipBrushMenu> PenTipBrushMenu::createPenTipBrushMenu() {
    return std::make_shared<PenTipBrushMenu>();
}

PenTipBrushMenu::PenTipBrushMenu() : menuSize_{510, 90}, buttonSize_{80, 60} {}

void PenTipBrushMenu::loadView() {
    penTipBrushMenuView_ = ui::View::make({0, 0, menuSize_.width, menuSize_.height});
    penTipBrushMenuView_->setBackgroundColor(cg::Color::gray(1));
    createButtons();
    setView(penTipBrushMenuView_);
}

void PenTipBrushMenu::createButtons() {
    auto data = tool_settings::appData();
    // Tiles stand edge to edge inside a margin of 15: the last starts at 15 + 5 * 80 = 415 and
    // ends at 495, which leaves 15 of the 510 width. The height works out likewise, 15 + 60 + 15 =
    // 90.
    for (int i = 0; i < 6; ++i) {
        const std::string icon = i < 4 ? slotIcon(data.get(), i) : i == 4 ? "icon_fill.png" : "icon_eraser.png";
        buttons_[i] = createDrawingToolButton(15 + i * buttonSize_.width, 15, penTipBrushMenuView_,
                                              toolColor(data.get(), i), true, icon);
    }
}

DrawingToolButtonPtr PenTipBrushMenu::createDrawingToolButton(cg::Float x, cg::Float y,
                                                              const ui::ViewPtr& backgroundView,
                                                              KPXColorValuePtr color, bool showBorder,
                                                              const std::string& imageName) {
    auto tile = DrawingToolButton::make({x, y, buttonSize_.width, buttonSize_.height}, true, false);
    tile->setToolColor(std::move(color));
    tile->setIsToolbarPositionLeft(true);
    tile->setIconName(imageName);
    tile->setShowBorder(showBorder);
    // The tile keeps this action and the menu keeps the tile, so a strong pointer here would form
    // a cycle and neither would be freed.
    std::weak_ptr<PenTipBrushMenu> weak = std::static_pointer_cast<PenTipBrushMenu>(shared_from_this());
    tile->button()->addAction(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->drawButtonUp(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    backgroundView->addSubview(tile);
    return tile;
}

std::string PenTipBrushMenu::getToolTypeImageName(const std::string& type) {
    return DrawingToolMenu::getToolTypeImageName(type);
}

std::string PenTipBrushMenu::getButtonName(const ui::Button* sender) const {
    for (int i = 0; i < 6; ++i) {
        if (buttons_[i] && sender && buttons_[i]->button().get() == sender) return *kTools[i];
    }
    return {};
}

DrawingToolButtonPtr PenTipBrushMenu::getDrawingButton(const std::string& tool) const {
    for (int i = 0; i < 6; ++i) {
        if (tool == *kTools[i]) return buttons_[i];
    }
    return nullptr;
}

void PenTipBrushMenu::viewWillAppear(bool) {
    setBrushes();
    setToolSelected();
}

void PenTipBrushMenu::setBrushes() {
    // The tiles exist only once loadView() has run; it creates all six together, so testing the
    // first is enough.
    if (!buttons_[0]) return;
    auto data = tool_settings::appData();
    for (int i = 0; i < 5; ++i) buttons_[i]->setToolColor(toolColor(data.get(), i));
    for (int i = 0; i < 4; ++i) buttons_[i]->setIconName(slotIcon(data.get(), i));
}

void PenTipBrushMenu::setToolSelected() {
    const std::string tool = tool_settings::selectedTool();
    for (int i = 0; i < 6; ++i) {
        // A selected tool that is not in the row, such as the eyedropper, leaves every tile
        // unmarked.
        if (buttons_[i]) buttons_[i]->setSelected(tool == *kTools[i]);
    }
}

void PenTipBrushMenu::drawButtonUp(const ui::Button& sender) {
    const std::string tool = getButtonName(&sender);
    if (tool.empty()) return;
    // Marks the tapped tile at once. The later setToolSelected() rereads the model, which clears
    // the former tile's mark and corrects this one if the command left another tool selected.
    if (auto button = getDrawingButton(tool)) button->setSelected(true);
    ToolSelectedCommand::performWithToolSelected(tool);
    setToolSelected();
    if (auto d = delegate()) {
        d->hidePenTipBrushMenu();
        d->setTrackingEvent(kAnalyticTrackPenTipToolSelected);
    }
}
