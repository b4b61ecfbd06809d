/*
 * Builds a small table of layer operations, shows it in a popover over the layers panel and runs
 * the one that is tapped. The constructor fills the list of rows, each with an icon, a text and a
 * pointer to a member function. The table callbacks index that list by row, so its order is the
 * order on screen. Flips go to the active layer through a command, after the panel has been told
 * to stay open. The panel is held weakly, and without it the menu is not shown.
 */
#include "app/Classes/view/nav/layers/layer_operations_menu_view_controller.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "app/Classes/control/commands/cloud_clipboard_commands.h"
#include "app/Classes/control/commands/layer_transform_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/layers/layer_ops_table_cell.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/user_defaults.h"
#include "platform/uikit/image.h"

namespace {

constexpr const char* kFlipHorizontalIcon = "btn_fliphorizontal_normal.png";
constexpr const char* kFlipVerticalIcon = "btn_flipvertical_normal.png";

}  // namespace

std::shared_ptr<LayerOperationsMenuViewController> LayerOperationsMenuViewController::makeWithLayersPanel(
    const std::shared_ptr<LayersPanel>& panel) {
    return std::make_shared<LayerOperationsMenuViewController>(panel);
}

LayerOperationsMenuViewController::LayerOperationsMenuViewController(std::weak_ptr<LayersPanel> panel)
    : layersPanel_(std::move(panel)) {
    using C = LayerOperationsMenuViewController;
    menuItemData_.emplace_back(kFlipHorizontalIcon, kpx::LocalizeZString(kFlipH), &C::hFlip);
    menuItemData_.emplace_back(kFlipVerticalIcon, kpx::LocalizeZString(kFlipV), &C::vFlip);
    if (ns::UserDefaults::standard()->boolForKey(kAdditionalLayerOperationsKey)) {
        // The cloud rows have no icons of their own.
        menuItemData_.emplace_back(kFlipVerticalIcon, kpx::LocalizeZString(kCloudCopyPasteTool), &C::cloudCopyPasteMode);
        menuItemData_.emplace_back(kFlipVerticalIcon, kpx::LocalizeZString(kCloudCopy), &C::cloudCopy);
        menuItemData_.emplace_back(kFlipVerticalIcon, kpx::LocalizeZString(kCloudPaste), &C::cloudPaste);
    }
}

void LayerOperationsMenuViewController::loadView() {
    // Two rows give a height of 88 and all five give 220, so the table is exactly as tall as its
    // rows.
    const cg::Float height = LayerOpsTableCell::kRowHeight * static_cast<cg::Float>(menuItemData_.size());
    auto table = std::make_shared<ui::TableView>(cg::Rect{0, 0, LayerOpsTableCell::kMenuWidth, height});
    table->setRowHeight(LayerOpsTableCell::kRowHeight);
    table->setBackgroundColor(cg::Color::gray(1));
    // shared_from_this needs a shared owner, which makeWithLayersPanel provides; this could not be
    // done in the constructor.
    auto self = std::static_pointer_cast<LayerOperationsMenuViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Only a weak reference is kept here. The table belongs to the view set below, and
    // layerOpsTable() gives null once it is gone.
    layerOpsTable_ = table;
    setView(table);
}

void LayerOperationsMenuViewController::viewDidLoad() {
    if (auto table = layerOpsTable()) table->setScrollEnabled(true);
}

void LayerOperationsMenuViewController::showLayerOperationsMenuAnimated(const cg::Rect& rect, bool animated) {
    auto panel = layersPanel();
    if (!panel) return;
    // The popover lasts from the first show to the next dismissal, so a second show before that
    // presents the same one again.
    if (!popOver_) popOver_ = KPXAnyPopoverView::makeWithContentViewController(self());
    popOver_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(rect, panel.get(),
                                                                         KPXPopoverArrowDirectionDown, animated);
}

void LayerOperationsMenuViewController::dismissLayerOperationsMenuAnimated(bool animated) {
    if (popOver_) popOver_->dismissPopoverAnimated(animated);
    // From here on isPopoverShowing is false, even if the closing is still being animated, and the
    // next show makes a new popover.
    popOver_ = nullptr;
}

bool LayerOperationsMenuViewController::isPopoverShowing() const { return popOver_ && popOver_->isPopoverVisible(); }

// --- Operations -------------------------------------------------------------------------------------

void LayerOperationsMenuViewController::flip(int direction) {
    if (auto panel = layersPanel()) {
        // The flip starts an edit; the toolbar keeps the panel open through it.
        panel->setDelayClosing(true);
        // This leaves merge mode as well, since setInDeleteModeAnimated ends a merge first. Both
        // panel calls come before the command, so the edit it starts finds the delay already set.
        panel->setInDeleteModeAnimated(false, true);
    }
    auto state = tool_settings::openPageEditState();
    // With no page open there is no active layer index to pass, and the choice ends without a
    // flip.
    if (!state) return;
    FlipLayerCommand::performWithIndexFlipDirection(state->activeLayerIndex(), direction);
}

// Direction 0 is horizontal and 1 is vertical.
void LayerOperationsMenuViewController::hFlip() { flip(0); }

void LayerOperationsMenuViewController::vFlip() { flip(1); }

void LayerOperationsMenuViewController::cloudCopyPasteMode() { ToolSelectedCommand::performWithToolSelected(kCopyPaste); }

void LayerOperationsMenuViewController::cloudCopy() { CopyLayerToCloudClipboardCommand::perform(); }

void LayerOperationsMenuViewController::cloudPaste() { PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0}); }

// --- Table ------------------------------------------------------------------------------------------

int LayerOperationsMenuViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(menuItemData_.size());
}

ui::TableViewCellPtr LayerOperationsMenuViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<LayerOpsTableCell>(
        table.dequeueReusableCellWithIdentifier(LayerOpsTableCell::kInterfaceFile));
    if (!cell) cell = LayerOpsTableCell::load();
    const LayerOpsTableData& data = menuItemData_.at(static_cast<std::size_t>(path.row));
    // A reused cell still carries the icon and text of its former row, so both are set again for
    // this one.
    if (auto icon = cell->menuItemIcon()) icon->setImage(ui::Image::imageNamed(data.iconImageName()));
    if (auto label = cell->menuItemLabel()) label->setText(data.operationFriendlyName());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    return cell;
}

void LayerOperationsMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(menuItemData_.size())) return;
    // The operation may end this menu's owner; keep the menu alive until it has closed.
    auto keepAlive = shared_from_this();
    (this->*menuItemData_[static_cast<std::size_t>(path.row)].operationSelector())();
    // This drops popOver_. The controller held by keepAlive also keeps its view, which is the
    // table used on the next line.
    dismissLayerOperationsMenuAnimated(false);
    table.deselectRowAtIndexPath(path, false);
}
