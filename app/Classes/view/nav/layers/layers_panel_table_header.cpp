/*
 * Turns the state of the open page and the panel's mode into enabled buttons, and button taps into
 * layer commands. updateHeaderState first works out what the page allows, then lets delete or
 * merge mode override it, and last applies the result and reorders the delete and merge buttons.
 * The tap handlers look up the active layer's index at the time of the tap. The layer operations
 * menu is placed from its button's frame, and around a rotation it is taken down and shown again,
 * which needs willAnimateRotation to run before didAnimateRotation.
 */
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "platform/quartz/transition.h"

namespace {

// What the open page allows, before the modes have their say.
struct Enabling {
    // The order of these fields matters: updateHeaderState fills them by position.
    bool add = false, duplicate = false, remove = false, merge = false, operations = false;
};

// The active layer's child index (0 is the photo layer); -1 without a page or an active layer.
int activeIndex() {
    auto state = layers_panel::editState();
    return state ? layers_panel::indexOfLayer(state->activeLayer()) : -1;
}

Enabling enablingFromPage(const LayersPanel* panel) {
    Enabling e;
    auto state = layers_panel::editState();
    artwork::Layers* layers = layers_panel::pageLayers();
    if (!state || !layers) return e;
    const int n = static_cast<int>(layers->numChildren());
    artwork::Layer* active = state->activeLayer();
    const int a = layers_panel::indexOfLayer(active);
    // A layer that is active but not a child of this drawing has index -1 and counts as not
    // visible.
    const bool visible = active && a >= 0 && active->visible();
    auto row = panel ? panel->rowDataForLayer(active) : nullptr;
    const bool canDelete = row && row->canDelete();
    const bool roomForOneMore = n < AppDataConstants::maximumLayers();
    // Index 0 has nothing below it, so childAt is reached from index 1 up.
    const graphics::Graphic* below = a >= 1 ? &layers->childAt(a - 1) : nullptr;
    e.add = roomForOneMore;
    // Index 0, the photo layer, can't be duplicated.
    e.duplicate = roomForOneMore && a > 0 && visible;
    e.remove = canDelete;
    // The index must be above 1 so that the layer below is a drawing layer too. With three layers
    // and the top one active, a is 2 and the layer below is 1, so a merge is possible if both are
    // visible; with a at 1 the layer below would be the photo layer.
    e.merge = visible && a > 1 && canDelete && below && below->visible();
    // visible already implies a non-null active layer, so the dereference holds. The photo layer,
    // at 0, qualifies only while it has a picture.
    e.operations = visible && (a > 0 || active->hasLayerImage());
    return e;
}

}  // namespace

LayersPanelTableHeader::LayersPanelTableHeader(const cg::Rect& frame) : ui::View(frame) {}

LayersPanelTableHeader::~LayersPanelTableHeader() = default;

void LayersPanelTableHeader::setOutlets(Outlets outlets) { o_ = std::move(outlets); }

void LayersPanelTableHeader::awakeFromNib() { makeLayerOperationsMenu(); }

void LayersPanelTableHeader::updateHeaderState(bool animated) {
    auto panel = layersPanel();
    Enabling e = enablingFromPage(panel.get());
    if (animated) {
        // The fades are added before the buttons change below, so that the change itself is what
        // fades.
        for (const auto& button : {o_.deleteLayerButton, o_.mergeLayerButton, o_.layerOpsButton}) {
            if (!button) continue;
            auto fade = ca::Transition::make();
            fade->duration = kFadeDuration;
            button->layer()->addAnimation(fade, "");
        }
    }
    const bool deleting = panel && panel->inDeleteMode();
    const bool merging = panel && panel->inMergeMode();
    // Replaces what the page allows: the third value is remove, the fourth merge. If both modes
    // were on, merge would win because it is assigned last.
    if (deleting) e = {false, false, true, false, false};
    if (merging) e = {false, false, false, true, false};
    auto apply = [](const ui::ButtonPtr& button, bool enabled) {
        if (button) button->setEnabled(enabled);
    };
    apply(o_.addLayerButton, e.add);
    apply(o_.duplicateLayerButton, e.duplicate);
    apply(o_.deleteLayerButton, e.remove);
    apply(o_.mergeLayerButton, e.merge);
    apply(o_.layerOpsButton, e.operations);
    if (o_.deleteLayerButton) {
        if (deleting) bringSubviewToFront(o_.deleteLayerButton.get());
        else sendSubviewToBack(o_.deleteLayerButton.get());
    }
    if (o_.mergeLayerButton) {
        if (merging) bringSubviewToFront(o_.mergeLayerButton.get());
        else sendSubviewToBack(o_.mergeLayerButton.get());
    }
}

// --- Buttons --------------------------------------------------------------------------------------------

void LayersPanelTableHeader::touchUpInAddButton() {
    // Tests the same limit as the button's enabling, against the count at the time of the tap.
    if (!layers_panel::pageLayers() || layers_panel::layerCount() >= AppDataConstants::maximumLayers()) return;
    AddSketchLayerCommand::performWithIndex(activeIndex());
}

void LayersPanelTableHeader::touchUpInDuplicateButton() {
    // Delete mode is left before the command changes the layers.
    if (auto panel = layersPanel()) panel->setInDeleteModeAnimated(false, true);
    DuplicateSketchLayerCommand::performWithIndex(activeIndex());
}

void LayersPanelTableHeader::touchUpInDeleteButton() {
    if (auto panel = layersPanel()) panel->setInDeleteModeAnimated(!panel->inDeleteMode(), true);
}

void LayersPanelTableHeader::touchUpInMergeButton() {
    auto panel = layersPanel();
    // In merge mode the same button cancels the pending merge, so this comes before a new one is
    // started.
    if (panel && panel->inMergeMode()) {
        CancelMergeSketchLayersCommand::perform();
        return;
    }
    const int a = activeIndex();
    // Merges downwards, from 2 to 1 for example; index 1 is refused because 0 is the photo layer.
    if (a > 1 && layers_panel::layerCount() > 2) MergeSketchLayersCommand::performFromIndexToIndex(a, a - 1);
}

void LayersPanelTableHeader::touchUpInFlipButton() {
    if (layerOperationsMenuIsShowing()) dismissLayerOperationsMenu(true);
    else computeOriginAndShowLayerPopup(true);
}

// --- The layer operations menu's place ------------------------------------------------------------------

cg::Rect LayersPanelTableHeader::layerOperationsMenuRect() const {
    if (!o_.layerOpsButton) return cg::Rect{};
    cg::Rect r = o_.layerOpsButton->frame();
    auto data = tool_settings::appData();
    if (layers_panel::isPad() && data && data->toolbarPosition() == 1) r.origin.x += 5;
    // Lowers the top edge by 15 and leaves the bottom where it was: y 4 and height 44 become y 19
    // and height 29, both ending at 48.
    r.origin.y += 15;
    r.size.height -= 15;
    return r;
}

void LayersPanelTableHeader::computeOriginAndShowLayerPopup(bool animated) {
    showLayerOperationsMenu(layerOperationsMenuRect(), animated);
}

void LayersPanelTableHeader::willAnimateRotation() {
    // Must be read before the menu is dismissed, since afterwards it would no longer be showing.
    showPopupAfterRotation_ = layerOperationsMenuIsShowing();
    if (showPopupAfterRotation_) dismissLayerOperationsMenu(false);
}

void LayersPanelTableHeader::didAnimateRotation() {
    // The rectangle is computed again because the rotation may have moved the button.
    if (showPopupAfterRotation_) computeOriginAndShowLayerPopup(false);
}
