// The organizer view's selection modes: the delete, duplicate, copy-to-cloud and share confirmations, their
// panels and counts, the controls disabled meanwhile, the hand-over of the chosen items to the controller
// and the return to browsing when the controller reports the end.

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "framework/Classes/uikit/kpx_confirmation_panel_with_options.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"

namespace {

using Question = std::string (KPXOrganizerViewStrings::*)() const;

// Pointers to the string getters, not the texts themselves: modeText fetches each text when a
// panel is built. A null pointer is allowed and gives an empty text.
struct PanelTexts {
    Question title, message, cancel, ok;
};

std::string modeText(Question question) {
    // Both tests are needed: the host may supply no strings, and shareTexts hands over null
    // getters for a type it does not know. Calling through either would be undefined behaviour, so
    // the answer is an empty string.
    auto strings = kpx::HostStrings();
    return strings && question ? ((*strings).*question)() : std::string();
}

// One row per mode that shares the common panel code. Sharing has no row, because its texts depend
// on the share type and its panel may carry a list of options.
struct SelectionMode {
    std::int32_t mode;
    const std::string& (*panelId)();
    PanelTexts texts;
    // Both actions are plain selector strings, so the compiler does not notice when one stops
    // matching its handler's name. Rename them together.
    const char* cancelAction;
    const char* confirmAction;
    // Delete and duplicate reload the grid around their panel; the copy does not.
    bool reloadsGrid;
};

const SelectionMode* selectionModeFor(std::int32_t mode) {
    using S = KPXOrganizerViewStrings;
    // Built on the first call and kept for the life of the program, so the pointers returned below
    // stay valid.
    static const SelectionMode modes[] = {
        {KPXOrganizerView::kModeDelete, &KPXOrganizerView::deletePanelId,
         {&S::organizerViewDeleteConfirmationTitle, &S::organizerViewDeleteConfirmationMessage,
          &S::organizerViewDeleteConfirmationCancelButton, &S::organizerViewDeleteConfirmationOkButton},
         "cancelDeleteButtonClick:", "confirmDeleteButtonClick:", true},
        {KPXOrganizerView::kModeDuplicate, &KPXOrganizerView::duplicatePanelId,
         {&S::organizerViewDuplicateConfirmationTitle, &S::organizerViewDuplicateConfirmationMessage,
          &S::organizerViewDuplicateConfirmationCancelButton, &S::organizerViewDuplicateConfirmationOkButton},
         "cancelDuplicateButtonClick:", "confirmDuplicateButtonClick:", true},
        {KPXOrganizerView::kModeSave, &KPXOrganizerView::savePanelId,
         {&S::organizerViewSaveConfirmationTitle, &S::organizerViewSaveConfirmationMessage,
          &S::organizerViewSaveConfirmationCancelButton, &S::organizerViewSaveConfirmationOkButton},
         "cancelSaveButtonClick:", "confirmSaveButtonClick:", false},
    };
    for (const auto& m : modes) {
        if (m.mode == mode) return &m;
    }
    // Browsing and sharing end here. showSelectionPanel then shows nothing, and hideSelectionPanel
    // leaves out the reload.
    return nullptr;
}

PanelTexts shareTexts(std::int32_t shareType) {
    using S = KPXOrganizerViewStrings;
    switch (shareType) {
        case 0:
            return {&S::organizerViewShareSaveToAlbumConfirmationTitle, &S::organizerViewShareSaveToAlbumConfirmationMessage,
                    &S::organizerViewShareSaveToAlbumConfirmationCancelButton,
                    &S::organizerViewShareSaveToAlbumConfirmationOkButton};
        case 1:
            return {&S::organizerViewShareViaEmailConfirmationTitle, &S::organizerViewShareViaEmailConfirmationMessage,
                    &S::organizerViewShareViaEmailConfirmationCancelButton,
                    &S::organizerViewShareViaEmailConfirmationOkButton};
        case 2:
            return {&S::organizerViewShareViaOthersConfirmationTitle, &S::organizerViewShareViaOthersConfirmationMessage,
                    &S::organizerViewShareViaOthersConfirmationCancelButton,
                    &S::organizerViewShareViaOthersConfirmationOkButton};
        // An unknown type yields four null getters. modeText turns them into empty strings, so the
        // panel is still built, but without words.
        default:
            return {nullptr, nullptr, nullptr, nullptr};
    }
}

}  // namespace

// Answers from organizerMode_ alone and does not look for a panel on the screen.
bool KPXOrganizerView::isShowingSelectionConfirmationDialog() const {
    return organizerMode_ == kModeDelete || organizerMode_ == kModeDuplicate || organizerMode_ == kModeSave ||
           organizerMode_ == kModeShare;
}

std::int32_t KPXOrganizerView::adjustOffsetForConfirmationPanel() const {
    // Room added below the tiles so that the last row can be scrolled clear of the panel: 135 in
    // layout type 1, otherwise 85.
    return KPXViewConstants::layoutType() == 1 ? 135 : 85;
}

void KPXOrganizerView::adjustGridForConfirmationPanel(bool show) {
    auto grid = gridView();
    if (!grid) return;
    // Showing sets the margin at once; hiding lets it shrink in an animation.
    if (show) {
        grid->setExtraBottomMargin(adjustOffsetForConfirmationPanel());
        return;
    }
    // The block captures the local grid pointer by reference, so it has to run before this
    // function returns. It must not be stored for later as it stands.
    ui::View::animateWithDuration(kPanelMarginHideDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState,
                                  [&] { grid->setExtraBottomMargin(0); });
}

// Gives null for browsing or an unknown mode, and a button may itself be absent, so callers test
// the result. The copy mode belongs to the cloud button.
std::shared_ptr<ui::Button> KPXOrganizerView::modeButtonOf(const KPXOrganizerView& view, std::int32_t mode) {
    switch (mode) {
        case kModeDelete: return view.deleteButton();
        case kModeDuplicate: return view.duplicateButton();
        case kModeSave: return view.cloudButton();
        case kModeShare: return view.shareButton();
        default: return nullptr;
    }
}

void KPXOrganizerView::disableButtons(bool disable) {
    // These four follow the flag whatever their selection state, since none of them is the button
    // of a selection mode.
    for (const auto& button : {footerNewItemButton(), footerItemCameraButton(), leftArrowButton(), rightArrowButton()}) {
        if (button) button->setEnabled(!disable);
    }
    // The selected button of the current mode stays usable, so the mode can be left through it.
    for (const auto& button : {deleteButton(), duplicateButton(), shareButton(), cloudButton(), settingsButton()}) {
        if (button && !button->isSelected()) button->setEnabled(!disable);
    }
}

void KPXOrganizerView::enableButtons(const ns::Variant&) {
    // Sent by a panel once it is hidden. If another mode has begun by then, its own panel needs
    // the controls disabled, so they are released in browsing mode only. Whoever closes a panel
    // must therefore also set the mode back to browsing.
    if (organizerMode_ == kModeBrowsing) disableButtons(false);
}

KPXOrganizerItemSet KPXOrganizerView::selectedItems() const {
    auto grid = gridView();
    // Returned by value, so a caller can keep the items and then clear the grid's selection.
    // Without a grid the set is empty.
    return grid ? grid->selectedTiles() : KPXOrganizerItemSet{};
}

void KPXOrganizerView::showActivityBlocker() {
    auto app = ui::Application::sharedApplication();
    KPXActivityBlocker::show(app ? app->keyWindow() : nullptr);
}

// --- Delete, duplicate and copy ------------------------------------------------------------------------------

void KPXOrganizerView::enterOrLeaveSelectionMode(std::int32_t mode) {
    auto button = modeButtonOf(*this, mode);
    // The same button enters and leaves its mode. A tap on the duplicate button while deleting
    // matches neither branch and is ignored.
    if (organizerMode_ == mode) {
        // The mode changes before the panel goes, so the notification sent by hideSelectionPanel
        // already finds the view browsing.
        organizerMode_ = kModeBrowsing;
        if (button) button->setSelected(false);
        hideSelectionPanel(mode);
    } else if (organizerMode_ == kModeBrowsing) {
        organizerMode_ = mode;
        // Must precede showSelectionPanel: that calls disableButtons, which spares a button only
        // if it is already selected.
        if (button) button->setSelected(true);
        showSelectionPanel(mode);
    }
}

void KPXOrganizerView::showSelectionPanel(std::int32_t mode) {
    const SelectionMode* m = selectionModeFor(mode);
    auto panel = m ? KPXConfirmationPanel::createConfirmationPanelWithId(m->panelId()) : nullptr;
    if (!panel) return;
    // The counterpart of disableButtons(true) below: the controls come back when the panel reports
    // that it is hidden, not when hiding begins.
    panel->setActionTargetWhenHidden(shared_from_this(), "enableButtons:");
    addSubview(panel);
    // Button 1 cancels and carries no count; button 2 confirms and shows the number of chosen
    // items. The count set further down must use the same index 2.
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(modeText(m->texts.cancel), 1, m->cancelAction,
                                                                          false);
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(modeText(m->texts.ok), 2, m->confirmAction, true);
    disableButtons(true);
    panel->setHeader(modeText(m->texts.title));
    panel->setInfo(modeText(m->texts.message));
    // Takes over a selection that already exists: with three tiles chosen, the panel opens with 3
    // instead of waiting for the next tap.
    panel->setConfirmationCountForButtonIndex(static_cast<std::int32_t>(selectedItems().size()), 2);
    adjustGridForConfirmationPanel(true);
    panel->showPanelWithParentFrameAnimated(true, bounds(), true);
    if (m->reloadsGrid) notifyItemsDidChange();
}

void KPXOrganizerView::hideSelectionPanel(std::int32_t mode) {
    adjustGridForConfirmationPanel(false);
    // The view keeps no pointer to its panel, so hiding goes by the parent view and not by a
    // particular panel.
    KPXConfirmationPanel::hidePanelsForViewParentFrameAnimated(*this, bounds(), true);
    const SelectionMode* m = selectionModeFor(mode);
    if (m && m->reloadsGrid) notifyItemsDidChange();
}

// The common end for a cancelled mode and for one whose work the controller reports as finished.
// Unlike enterOrLeaveSelectionMode it does not look at the current mode, so the caller must name
// the right one.
void KPXOrganizerView::endSelectionMode(std::int32_t mode) {
    hideSelectionPanel(mode);
    organizerMode_ = kModeBrowsing;
    if (auto button = modeButtonOf(*this, mode)) button->setSelected(false);
}

void KPXOrganizerView::deleteButtonClick(const ns::Variant&) { enterOrLeaveSelectionMode(kModeDelete); }

void KPXOrganizerView::duplicateButtonClick(const ns::Variant&) { enterOrLeaveSelectionMode(kModeDuplicate); }

void KPXOrganizerView::saveButtonClick(const ns::Variant&) { enterOrLeaveSelectionMode(kModeSave); }

// Dispatched by name, so "saveButtonClick:" has to stay a registered selector of the view even if
// no button uses it directly.
void KPXOrganizerView::cloudButtonClick(const ns::Variant& sender) { performSelector("saveButtonClick:", sender); }

void KPXOrganizerView::cancelDeleteButtonClick(const ns::Variant&) { endSelectionMode(kModeDelete); }

void KPXOrganizerView::cancelDuplicateButtonClick(const ns::Variant&) { endSelectionMode(kModeDuplicate); }

void KPXOrganizerView::cancelSaveButtonClick(const ns::Variant&) { endSelectionMode(kModeSave); }

void KPXOrganizerView::confirmDeleteButtonClick(const ns::Variant&) {
    showActivityBlocker();
    // A delay of 0 still waits for a later pass of the run loop. That lets the blocker be drawn
    // before the deletion occupies the main thread.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), "deleteSelectedItems", 0);
}

void KPXOrganizerView::deleteSelectedItems() {
    // Copied before the selection is cleared below; read afterwards, the set would be empty and
    // nothing would be deleted.
    const KPXOrganizerItemSet items = selectedItems();
    showActivityBlocker();
    if (auto grid = gridView()) grid->clearTileSelectionSet();
    // The controller is preferred, and the view's own action of the same name is the fallback.
    // Either way the mode stays on until deleteItemsFinished is called, which also takes the
    // blocker away.
    if (auto controller = organizerController()) {
        controller->deleteItemsAction(items);
    } else {
        deleteItemsAction(items);
    }
}

void KPXOrganizerView::confirmDuplicateButtonClick(const ns::Variant&) {
    // As with deletion, the items are read before the selection is cleared, but the work starts
    // directly and not through the run loop.
    const KPXOrganizerItemSet items = selectedItems();
    showActivityBlocker();
    if (auto grid = gridView()) grid->clearTileSelectionSet();
    if (auto controller = organizerController()) {
        controller->duplicateItemsAction(items);
    } else {
        duplicateItemsAction(items);
    }
}

// The copy shows no blocker and leaves the tiles selected. That is why saveItemsFinished has no
// blocker to hide.
void KPXOrganizerView::confirmSaveButtonClick(const ns::Variant&) {
    const KPXOrganizerItemSet items = selectedItems();
    if (auto controller = organizerController()) {
        controller->saveItemsAction(items);
    } else {
        saveItemsAction(items);
    }
}

void KPXOrganizerView::deleteItemsFinished() {
    KPXActivityBlocker::hide();
    endSelectionMode(kModeDelete);
}

void KPXOrganizerView::duplicateItemsFinished() {
    KPXActivityBlocker::hide();
    endSelectionMode(kModeDuplicate);
    // Comes last, when endSelectionMode has already begun to remove the bottom margin and has
    // notified of the changed items.
    if (auto grid = gridView()) grid->scrollViewToTop(true);
}

void KPXOrganizerView::saveItemsFinished() { endSelectionMode(kModeSave); }

// --- Sharing ----------------------------------------------------------------------------------------------

void KPXOrganizerView::shareButtonClick(const ns::Variant&) {
    // A second tap leaves the mode, as for the other buttons. Entering takes two steps: the share
    // panel opens first, and sharePanelButtonClicked sets the mode once a type is picked.
    if (organizerMode_ == kModeShare) {
        hideShareConfirmationPanel();
        organizerMode_ = kModeBrowsing;
        if (auto button = shareButton()) button->setSelected(false);
    } else if (organizerMode_ == kModeBrowsing) {
        showSharePanelAnimated(true, true);
    }
}

void KPXOrganizerView::sharePanelButtonClicked(int shareType) {
    auto controller = organizerController();
    isMultipleOptionsAvailableForSharing_ = controller && controller->isMultipleOptionsAvailableForSharing(shareType);
    // The list is refreshed only when the controller offers options. A list left from an earlier
    // type does no harm, because it is read only if the flag is set.
    if (isMultipleOptionsAvailableForSharing_) optionsList_ = controller->getOptionsListForSharing(shareType);
    // Options announced but delivered as an empty list fall back to the plain panel, so no empty
    // drop-down appears.
    if (optionsList_.empty()) isMultipleOptionsAvailableForSharing_ = false;
    // Set before the confirmation panel disables the controls, because enableButtons would release
    // them again if it ran while the view was browsing.
    organizerMode_ = kModeShare;
    if (sharePanelView_) sharePanelView_->showDialogAnimated(false, true);
    showShareConfirmationPanelWithOptions(shareType, isMultipleOptionsAvailableForSharing_);
}

void KPXOrganizerView::showShareConfirmationPanelWithOptions(std::int32_t shareType, bool withOptions) {
    // Kept in a member because shareSelectedItems runs later from the run loop and receives no
    // arguments.
    currentShareType_ = shareType;
    auto grid = gridView();
    // Type 1, the e-mail share, takes several items; the other types limit the grid to one.
    // hideShareConfirmationPanel lifts the limit again.
    if (grid) grid->setMultiSelect(shareType == 1);
    std::shared_ptr<KPXConfirmationPanel> panel;
    if (withOptions) {
        auto optionsPanel = KPXConfirmationPanelWithOptions::createConfirmationPanelWithId(sharePanelId());
        if (optionsPanel) optionsPanel->setDropDownOptionsList(optionsList_);
        // Both kinds of panel go on as the base type. The options are set before this, as the base
        // pointer gives no access to them.
        panel = optionsPanel;
    } else {
        panel = KPXConfirmationPanel::createConfirmationPanelWithId(sharePanelId());
    }
    if (!panel) return;
    panel->setActionTargetWhenHidden(shared_from_this(), "enableButtons:");
    addSubview(panel);
    const PanelTexts texts = shareTexts(shareType);
    panel->setHeader(modeText(texts.title));
    panel->setInfo(modeText(texts.message));
    // Read back from the grid, so the confirm button shows a number only where several items can
    // be chosen; without a grid it shows none.
    const bool counted = grid && grid->multiSelect();
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(modeText(texts.cancel), 1, "cancelShareButtonClick:",
                                                                          false);
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(
        modeText(texts.ok), 2, withOptions ? "confirmShareButtonWithOptionsClick:" : "confirmShareButtonClick:", counted);
    disableButtons(true);
    adjustGridForConfirmationPanel(true);
    panel->showPanelWithParentFrameAnimated(true, bounds(), true);
    panel->setConfirmationCountForButtonIndex(static_cast<std::int32_t>(selectedItems().size()), 2);
    notifyItemsDidChange();
}

void KPXOrganizerView::confirmShareButtonWithOptionsClick(const ns::Variant& sender) {
    // The selected option has to be stored before the call below schedules the share, which reads
    // it. If the sender is not a panel with options, the stored format stays as it was.
    if (auto panel = std::dynamic_pointer_cast<KPXConfirmationPanelWithOptions>(sender.object())) {
        currentShareFormat_ = panel->getSelectedOption();
    }
    confirmShareButtonClick(sender);
}

void KPXOrganizerView::confirmShareButtonClick(const ns::Variant&) {
    showActivityBlocker();
    // Deferred like the deletion, so that the blocker can appear first.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), "shareSelectedItems", 0);
}

void KPXOrganizerView::shareSelectedItems() {
    // Read before the selection is cleared, since the clearing would empty it.
    const KPXOrganizerItemSet items = selectedItems();
    showActivityBlocker();
    if (auto grid = gridView()) grid->clearTileSelectionSet();
    auto controller = organizerController();
    switch (currentShareType_) {
        case 1:
            if (controller) {
                controller->shareItemsViaEmailActionFormatType(items, currentShareFormat_);
            } else {
                // With no controller nobody would report the end, so it is reported here;
                // otherwise the blocker would stay up.
                shareItemsFinished();
            }
            break;
        case 2:
            if (controller) {
                controller->shareItemsViaOthersActionFormatType(items, currentShareFormat_);
            } else {
                shareItemsFinished();
            }
            break;
        default:
            // Nothing takes an album share here: end it at once, or its blocker would never go away.
            shareItemsFinished();
            break;
    }
}

void KPXOrganizerView::hideShareConfirmationPanel() {
    adjustGridForConfirmationPanel(false);
    KPXConfirmationPanel::hidePanelsForViewParentFrameAnimated(*this, bounds(), true);
    // Undoes the single selection that a share type may have set, so that delete, duplicate and
    // copy can take several items again.
    if (auto grid = gridView()) grid->setMultiSelect(true);
    notifyItemsDidChange();
}

void KPXOrganizerView::cancelShareButtonClick(const ns::Variant&) {
    hideShareConfirmationPanel();
    organizerMode_ = kModeBrowsing;
    if (auto button = shareButton()) button->setSelected(false);
}

// Called when a share has ended, and by shareSelectedItems itself when nobody takes the items. It
// does the work of a cancel and also removes the blocker.
void KPXOrganizerView::shareItemsFinished() {
    KPXActivityBlocker::hide();
    hideShareConfirmationPanel();
    organizerMode_ = kModeBrowsing;
    if (auto button = shareButton()) button->setSelected(false);
}
