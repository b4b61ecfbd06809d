/*
 * Runs the organizer screen: a header strip, a grid of tiles and a footer, with taps passed on to
 * the organizer controller. Buttons reach their handlers by selector name, so registerActions()
 * must run before bindOutlets() wires them. Item changes only mark an update as pending;
 * layoutSubviews() does the reload, unless updates are deferred. Header state, the folder name and
 * the phone's scrolled strip all meet in updateHeaderDisplay(). While a title is edited, touches
 * and the keyboard are handled around that tile.
 */
#include "framework/Classes/view/kpx_organizer_view.h"

#include <cstdio>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"
#include "platform/foundation/format.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"
#include "platform/uikit/popover_controller.h"
#include "platform/uikit/text_field.h"

namespace {

bool isPhone() { return KPXViewConstants::layoutType() == 0; }

// Takes the wanted string as a member function pointer, so the check for absent host strings is
// made once here and gives empty text.
std::string organizerText(std::string (KPXOrganizerViewStrings::*question)() const) {
    auto strings = kpx::HostStrings();
    return strings ? ((*strings).*question)() : std::string();
}

ns::Value userInfoValue(const ns::Notification& notification, const char* key) {
    const ns::Dictionary& info = notification.userInfo();
    const auto found = info.find(key);
    // A missing key gives an empty value, letting each caller supply its own default.
    return found == info.end() ? ns::Value() : found->second;
}

// The keyboard's animation: its duration and the view animation options of its curve.
std::pair<double, unsigned> keyboardAnimation(const ns::Notification& notification) {
    const double duration =
        static_cast<float>(userInfoValue(notification, ui::KeyboardAnimationDurationUserInfoKey).realValue(0));
    const auto curve = userInfoValue(notification, ui::KeyboardAnimationCurveUserInfoKey).integerValue(0);
    // UIKit's animation options keep the curve from bit 16 up, so curve 2 becomes 0x20000. A curve
    // outside 0 to 3 is left out, as shifted it could set bits with other meanings.
    const unsigned options = (curve >= 0 && curve <= 3) ? static_cast<unsigned>(curve) << 16 : 0;
    return {duration, options};
}

}  // namespace

const std::string& KPXOrganizerView::tileReuseIdentifier() {
    static const std::string identifier = "ItemTileView";
    return identifier;
}

const std::string& KPXOrganizerView::deletePanelId() {
    static const std::string identifier = "DeleteConfirmationPanel";
    return identifier;
}

const std::string& KPXOrganizerView::duplicatePanelId() {
    static const std::string identifier = "DuplicateConfirmationPanel";
    return identifier;
}

const std::string& KPXOrganizerView::savePanelId() {
    static const std::string identifier = "SaveConfirmationPanel";
    return identifier;
}

const std::string& KPXOrganizerView::sharePanelId() {
    static const std::string identifier = "ShareConfirmationPanel";
    return identifier;
}

cg::Color KPXOrganizerView::backgroundGrey() {
    const double grey = 38.0 / 255.0;
    return cg::Color::rgb(grey, grey, grey, 1.0);
}

std::int32_t KPXOrganizerView::thumbnailSize() { return KPXViewConstants::layoutType() == 1 ? 145 : 86; }

// Thirty points more than the thumbnail in both layouts: 175 over 145, and 116 over 86.
std::int32_t KPXOrganizerView::tileSize() { return KPXViewConstants::layoutType() == 1 ? 175 : 116; }

std::shared_ptr<KPXOrganizerView> KPXOrganizerView::make(const cg::Rect& frame) {
    auto view = std::make_shared<KPXOrganizerView>(frame);
    // Kept out of the constructor because initView() calls shared_from_this(), which needs a
    // shared owner already in place.
    view->initView();
    return view;
}

KPXOrganizerView::KPXOrganizerView(const cg::Rect& frame) : ui::View(frame) {}

KPXOrganizerView::~KPXOrganizerView() {
    keyboardObservers_.clear();
    detachCloudObservers();
}

// --- A. Construction -------------------------------------------------------------------------------

void KPXOrganizerView::initView() {
    // Comes first so that the names the buttons are wired to already have handlers.
    registerActions();
    const Outlets outlets = buildInterface(bounds());
    bindOutlets(outlets);
    addSubview(outlets.rootView);
    outlets.rootView->setFrame(bounds());
    organizerMode_ = kModeBrowsing;
    isHeaderScrolled_ = false;
    currentShareFormat_ = 0;
    isMultipleOptionsAvailableForSharing_ = false;

    auto self = std::static_pointer_cast<KPXOrganizerView>(shared_from_this());
    if (auto grid = gridView()) {
        grid->setDataSource(std::weak_ptr<KPXGridViewDelegate>(self));
        grid->setMultiSelect(true);
        grid->setBackgroundColor(backgroundGrey());
    }
    setBackgroundColor(backgroundGrey());
    setGridMetrics();

    auto& center = ns::NotificationCenter::defaultCenter();
    // Held weakly so that the notification center does not keep the view alive.
    const std::weak_ptr<KPXOrganizerView> weak = self;
    keyboardObservers_.push_back(center->addObserver(ui::KeyboardWillShowNotification, nullptr,
                                                    [weak](const ns::Notification& n) {
                                                        if (auto view = weak.lock()) view->keyboardWillShow(n);
                                                    }));
    keyboardObservers_.push_back(center->addObserver(ui::KeyboardWillHideNotification, nullptr,
                                                    [weak](const ns::Notification& n) {
                                                        if (auto view = weak.lock()) view->keyboardWillHide(n);
                                                    }));
    // The did-hide notice needs nothing of this view.

    attachCloudObservers();
    updateCloudButton();
}

void KPXOrganizerView::bindOutlets(const Outlets& o) {
    rootView_ = o.rootView;
    gridView_ = o.gridView;
    headerLabel_ = o.headerLabel;
    toolbarHeaderView_ = o.toolbarHeaderView;
    headerButtonsView_ = o.headerButtonsView;
    cloudButton_ = o.cloudButton;
    shareButton_ = o.shareButton;
    duplicateButton_ = o.duplicateButton;
    deleteButton_ = o.deleteButton;
    settingsButton_ = o.settingsButton;
    leftArrowButton_ = o.leftArrowButton;
    rightArrowButton_ = o.rightArrowButton;
    footerButtonContainer_ = o.footerButtonContainer;
    footerNewItemButton_ = o.footerNewItemButton;
    footerItemCameraButton_ = o.footerItemCameraButton;

    // The view holds its buttons, so a strong target here would make a cycle and neither would be
    // freed.
    const std::weak_ptr<ns::Object> target = weak_from_this();
    const auto wire = [&](const std::shared_ptr<ui::Button>& button, const char* action) {
        // An outlet may be absent; it is then left unwired, and the code that uses it later checks
        // for null too.
        if (button) button->addTarget(target, action, ui::ControlEventTouchUpInside);
    };
    wire(o.footerNewItemButton, "addItemButtonClick:");
    wire(o.footerItemCameraButton, "addItemCameraButtonClick:");
    wire(o.rightArrowButton, "rightArrowButtonClick:");
    wire(o.leftArrowButton, "leftArrowButtonClick:");
    wire(o.settingsButton, "settingsButtonClick:");
    wire(o.shareButton, "shareButtonClick:");
    wire(o.deleteButton, "deleteButtonClick:");
    wire(o.duplicateButton, "duplicateButtonClick:");
    wire(o.cloudButton, "cloudButtonClick:");
}

void KPXOrganizerView::registerActions() {
    // Adapts a member function to a named selector. A name must match the string given to
    // addTarget() letter for letter, colon included, since the compiler cannot check it.
    const auto action = [this](const char* name, void (KPXOrganizerView::*method)(const ns::Variant&)) {
        registerSelector(name, [this, method](const ns::Variant& sender) { (this->*method)(sender); });
    };
    action("addItemButtonClick:", &KPXOrganizerView::addItemButtonClick);
    action("addItemCameraButtonClick:", &KPXOrganizerView::addItemCameraButtonClick);
    action("rightArrowButtonClick:", &KPXOrganizerView::rightArrowButtonClick);
    action("leftArrowButtonClick:", &KPXOrganizerView::leftArrowButtonClick);
    action("settingsButtonClick:", &KPXOrganizerView::settingsButtonClick);
    action("shareButtonClick:", &KPXOrganizerView::shareButtonClick);
    action("deleteButtonClick:", &KPXOrganizerView::deleteButtonClick);
    action("duplicateButtonClick:", &KPXOrganizerView::duplicateButtonClick);
    action("cloudButtonClick:", &KPXOrganizerView::cloudButtonClick);
    action("saveButtonClick:", &KPXOrganizerView::saveButtonClick);
    action("backButtonClick:", &KPXOrganizerView::backButtonClick);
    action("enableButtons:", &KPXOrganizerView::enableButtons);
    action("cancelDeleteButtonClick:", &KPXOrganizerView::cancelDeleteButtonClick);
    action("confirmDeleteButtonClick:", &KPXOrganizerView::confirmDeleteButtonClick);
    action("cancelDuplicateButtonClick:", &KPXOrganizerView::cancelDuplicateButtonClick);
    action("confirmDuplicateButtonClick:", &KPXOrganizerView::confirmDuplicateButtonClick);
    action("cancelSaveButtonClick:", &KPXOrganizerView::cancelSaveButtonClick);
    action("confirmSaveButtonClick:", &KPXOrganizerView::confirmSaveButtonClick);
    action("cancelShareButtonClick:", &KPXOrganizerView::cancelShareButtonClick);
    action("confirmShareButtonClick:", &KPXOrganizerView::confirmShareButtonClick);
    action("confirmShareButtonWithOptionsClick:", &KPXOrganizerView::confirmShareButtonWithOptionsClick);
    // Names without a colon take no sender. notifyHeaderDidChange() calls this one by name through
    // the run loop.
    registerSelector("updateHeaderDisplay", [this] { updateHeaderDisplay(); });
    registerSelector("deleteSelectedItems", [this] { deleteSelectedItems(); });
    registerSelector("shareSelectedItems", [this] { shareSelectedItems(); });
    registerSelector("settingsMenuWillClose", [this] { settingsMenuWillClose(); });
    registerSelector("shareMenuWillClose", [this] { shareMenuWillClose(); });
    registerSelector("cloudMenuWillClose", [this] { cloudMenuWillClose(); });
}

// --- B. Layout and redraw scheduling ------------------------------------------------------------------

void KPXOrganizerView::layoutSubviews() {
    ui::View::layoutSubviews();
    const cg::Size size = bounds().size;
    // Layout also runs for pending item changes, so the header, grid metrics and panels are worked
    // out again only when the size differs from the last one seen.
    if (size.width != lastViewSize_.width || size.height != lastViewSize_.height) {
        lastViewSize_ = size;
        updateHeaderDisplay();
        setGridMetrics();
        KPXConfirmationPanel::reorientPanelsForViewParentFrameAlignRightAlignTo(*this, bounds(), false, {0, 0});
    }
    // While updates are deferred the pending mark is left standing, and setDeferUpdate(false) asks
    // for another layout to use it up.
    if (updatePending_ && !deferUpdate_) {
        if (auto grid = gridView()) grid->reloadData();
        auto controller = organizerController();
        showEmptyFolderLabel(controller && controller->showEmptyFolderMessage());
        // Cleared after the reload, so a change reported from within reloadData() counts as part
        // of this pass and does not ask for another.
        updatePending_ = false;
    }
}

void KPXOrganizerView::notifyItemsDidChange() {
    // Several changes before the next layout cost one reload: the first sets the mark and the rest
    // return here.
    if (updatePending_) return;
    updatePending_ = true;
    setNeedsLayout();
}

void KPXOrganizerView::setDeferUpdate(bool defer) {
    if (defer == deferUpdate_) return;
    deferUpdate_ = defer;
    // A layout that ran during the deferral skipped the reload, so a new one has to be requested
    // or the grid would stay stale.
    if (!defer && updatePending_) setNeedsLayout();
}

// --- C. Header bar -------------------------------------------------------------------------------------

cg::Float KPXOrganizerView::headerBarWidth() const {
    auto area = headerButtonsView();
    return area ? area->frame().size.width : 0;
}

cg::Float KPXOrganizerView::headerBarHeight() const {
    auto area = headerButtonsView();
    return area ? area->frame().size.height : 0;
}

std::optional<std::string> KPXOrganizerView::folderName() const {
    auto controller = organizerController();
    return controller ? controller->folderName() : std::nullopt;
}

void KPXOrganizerView::updateHeaderDisplay() {
    auto strip = toolbarHeaderView();
    auto left = leftArrowButton();
    auto right = rightArrowButton();
    if (isPhone() && strip) {
        cg::Rect frame = strip->frame();
        if (kpx::UIDeviceIsPortraitOrientation()) {
            if (right) right->setHidden(isHeaderScrolled_);
            if (left) left->setHidden(!isHeaderScrolled_);
            frame.origin.x = isHeaderScrolled_ ? -kHeaderScrollDistance : 0;
            // In portrait the phone's strip is wider than the view by the scroll distance, so
            // sliding it left by that distance uncovers its far end without leaving a gap.
            frame.size.width = bounds().size.width + kHeaderScrollDistance;
        } else {
            // In landscape there is nothing to scroll to, so both arrows go. isHeaderScrolled_ is
            // kept, and turning back to portrait restores the earlier position.
            if (right) right->setHidden(true);
            if (left) left->setHidden(true);
            frame.origin.x = 0;
            frame.size.width = bounds().size.width;
        }
        strip->setFrame(frame);
    }
    if (auto area = headerButtonsView()) {
        // Buttons are packed from the right edge leftwards. In a 300-point area with 50-point
        // buttons, settings lands at 250, delete at 200, duplicate at 150, share at 100 and cloud
        // at 50.
        cg::Float edge = area->bounds().maxX();
        for (const auto& button : {settingsButton(), deleteButton(), duplicateButton(), shareButton(), cloudButton()}) {
            if (!button) continue;
            // Only a hidden share button gives up its place, which moves cloud from 50 to 100 in
            // that example; any other hidden button still takes its width.
            if (button == shareButton() && button->isHidden()) continue;
            cg::Rect frame = button->frame();
            frame.origin.x = edge - frame.size.width;
            button->setFrame(frame);
            edge = frame.origin.x;
        }
    }
    updateHeaderLabel();
}

void KPXOrganizerView::notifyHeaderDidChange() {
    // A delay of 0 leaves the work to a later turn of the main run loop, so the caller finishes
    // its own changes before the header is read again.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), "updateHeaderDisplay", 0);
}

void KPXOrganizerView::updateHeaderLabel() {
    const std::optional<std::string> name = folderName();
    // Having a name is what marks a folder; without one the general header label shows instead.
    // The back button and name label are therefore not built until a folder is first shown.
    if (name) initBackButtonAndFolderName();
    if (backButton_) backButton_->setHidden(!name);
    if (folderNameLabel_) {
        folderNameLabel_->setHidden(!name);
        folderNameLabel_->setText(name.value_or(std::string()));
    }
    if (auto label = headerLabel()) {
        label->setText(organizerText(&KPXOrganizerViewStrings::organizerViewHeaderLabel));
        label->setHidden(name.has_value());
    }
}

void KPXOrganizerView::initBackButtonAndFolderName() {
    auto strip = toolbarHeaderView();
    // The button must be built before the label, whose position and width use the button's frame.
    // Both are built once; later calls leave them as they are.
    if (!backButton_) {
        backButton_ = std::make_shared<ui::Button>();
        auto normal = ui::Image::imageNamed("kpx_btn_back_normal.png");
        backButton_->setImage(normal, ui::ControlStateNormal);
        backButton_->setImage(ui::Image::imageNamed("kpx_btn_back_highlighted.png"), ui::ControlStateHighlighted);
        const cg::Size size = normal ? normal->size() : cg::Size{};
        // Centred vertically: a 30-point image in a 44-point bar sits at y 7.
        backButton_->setFrame({0, (headerBarHeight() - size.height) * 0.5, size.width, size.height});
        if (strip) strip->addSubview(backButton_);
        backButton_->addTarget(weak_from_this(), "backButtonClick:", ui::ControlEventTouchUpInside);
    }
    if (!folderNameLabel_) {
        folderNameLabel_ = std::make_shared<ui::Label>();
        folderNameLabel_->setTextColor(cg::Color::gray(1));
        folderNameLabel_->setBackgroundColor(std::nullopt);
        folderNameLabel_->setFont(KPXViewConstants::uiBoldFontWithSize(15));
        folderNameLabel_->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
        cg::Float width = 0;
        if (!isPhone()) {
            auto area = headerButtonsView();
            width = (area ? area->frame().origin.x : 0) - 10;
        } else {
            auto right = rightArrowButton();
            width = headerBarWidth() - (right ? right->frame().size.width : 0) - backButton_->frame().size.width;
        }
        folderNameLabel_->setFrame({backButton_->frame().size.width, 0, width, headerBarHeight()});
        if (strip) strip->addSubview(folderNameLabel_);
    }
}

void KPXOrganizerView::setHeaderScrolledAnimated(bool scrolled, bool animated) {
    // Tapping the arrow for the current state changes nothing and starts no animation.
    if (scrolled == isHeaderScrolled_) return;
    isHeaderScrolled_ = scrolled;
    if (auto left = leftArrowButton()) left->setHidden(!scrolled);
    if (auto right = rightArrowButton()) right->setHidden(scrolled);
    auto strip = toolbarHeaderView();
    if (!strip) return;
    cg::Rect frame = strip->frame();
    frame.origin.x = scrolled ? -kHeaderScrollDistance : 0;
    if (animated) {
        // The block captures locals by reference, so it must run before this call returns, as
        // UIKit's animation blocks do.
        ui::View::animateWithDuration(kHeaderScrollDuration, [&] { strip->setFrame(frame); });
    } else {
        strip->setFrame(frame);
    }
}

void KPXOrganizerView::rightArrowButtonClick(const ns::Variant&) { setHeaderScrolledAnimated(true, true); }

void KPXOrganizerView::leftArrowButtonClick(const ns::Variant&) { setHeaderScrolledAnimated(false, true); }

void KPXOrganizerView::backButtonClick(const ns::Variant&) {
    // Folders can be left only while browsing; in the other modes the tap is ignored, as it is for
    // the two add buttons.
    if (organizerMode_ != kModeBrowsing) return;
    if (auto controller = organizerController()) controller->popFolderAction();
}

void KPXOrganizerView::updateShareButtonDisplay(bool show) {
    // Set before the header is laid out, because updateHeaderDisplay() reads the hidden state to
    // decide whether share takes up room.
    if (auto button = shareButton()) button->setHidden(!show);
    updateHeaderDisplay();
}

// --- D. Footer --------------------------------------------------------------------------------------

void KPXOrganizerView::addItemButtonClick(const ns::Variant&) {
    if (organizerMode_ != kModeBrowsing) return;
    if (auto controller = organizerController()) controller->newItemAction();
    // The new item is requested first; then the old selection is dropped and the grid jumps to the
    // top without animation.
    if (auto grid = gridView()) {
        grid->clearTileSelectionSet();
        grid->scrollViewToTop(false);
    }
}

void KPXOrganizerView::addItemCameraButtonClick(const ns::Variant&) {
    if (organizerMode_ != kModeBrowsing) return;
    if (auto controller = organizerController()) controller->newItemFromImportAction();
    if (auto grid = gridView()) {
        grid->clearTileSelectionSet();
        grid->scrollViewToTop(false);
    }
}

void KPXOrganizerView::updateNewItemFooterButtonDisplayWithShowNewItemShowNewItemFromFilePicker(
    bool showNewItem, bool showNewItemFromFilePicker) {
    auto newItem = footerNewItemButton();
    auto import = footerItemCameraButton();
    if (newItem) newItem->setHidden(!showNewItem);
    if (import) import->setHidden(!showNewItemFromFilePicker);
    // With both buttons shown they stand side by side from the left edge: a 60-point new-item
    // button puts import at x 60.
    if (showNewItem && showNewItemFromFilePicker) {
        if (newItem) {
            cg::Rect f = newItem->frame();
            f.origin.x = 0;
            newItem->setFrame(f);
        }
        if (import) {
            cg::Rect f = import->frame();
            f.origin.x = newItem ? newItem->frame().size.width : 0;
            import->setFrame(f);
        }
        return;
    }
    auto footer = footerButtonContainer();
    // Only the size is used, so the centre is in the container's own coordinates: 320 by 44 gives
    // (160, 22). Both buttons get it, which does no harm since at most one is visible here.
    const cg::Rect area = footer ? footer->frame() : cg::Rect{};
    const cg::Point centre{area.size.width * 0.5, area.size.height * 0.5};
    if (newItem) newItem->setCenter(centre);
    if (import) import->setCenter(centre);
}

// --- E. Empty-folder message ----------------------------------------------------------------------------

void KPXOrganizerView::showEmptyFolderLabel(bool show) {
    // The label is built the first time a folder proves empty; hiding it before then creates
    // nothing.
    if (show && !emptyFolderLabel_) {
        const cg::Rect b = bounds();
        // An 80-point band around the middle: in a view 480 high it runs from y 200 to 280.
        // updateEmptyFolderLabel() repeats the same offset of 40, so the two must change together.
        emptyFolderLabel_ = std::make_shared<ui::Label>(cg::Rect{0, b.size.height * 0.5 - 40, b.size.width, 80});
        // The text may come from a downloaded language pack: formatting it with no arguments prints any
        // placeholder it holds as written instead of reading arguments that are not there.
        emptyFolderLabel_->setText(ns::format(organizerText(&KPXOrganizerViewStrings::organizerViewEmptyFolderLabel)));
        emptyFolderLabel_->setTextColor(kpx::UIColorWithHex(0xFFFFFF, 0.3f));
        emptyFolderLabel_->setFont(KPXViewConstants::uiNormalFontWithSize(18));
        emptyFolderLabel_->setBackgroundColor(std::nullopt);
        emptyFolderLabel_->setLineBreakMode(cg::LineBreakMode::WordWrap);
        emptyFolderLabel_->setNumberOfLines(0);
        emptyFolderLabel_->setTextAlignment(cg::TextAlignment::Center);
        addSubview(emptyFolderLabel_);
    }
    if (emptyFolderLabel_) emptyFolderLabel_->setHidden(!show);
}

void KPXOrganizerView::updateEmptyFolderLabel() {
    if (!emptyFolderLabel_) return;
    cg::Rect f = emptyFolderLabel_->frame();
    f.origin.y = bounds().size.height * 0.5 - 40;
    f.size.width = bounds().size.width;
    emptyFolderLabel_->setFrame(f);
}

// --- F. Rotation -----------------------------------------------------------------------------------------

void KPXOrganizerView::willRotateInterface() {
    // An open image picker prepares for the rotation.
    if (auto controller = organizerController()) KPXImagePicker::willRotatePickerFor(controller);
    if (cloudPanelView_) updateCloudMenuDisplay();
    if (settingsMenuView_) updateSettingsMenuDisplay();
    if (sharePanelView_) updateShareMenuDisplay();
    // Deferral is lifted for the rotation so that a pending reload can happen in its layout
    // passes. The flag tells didRotateInterface() to put the deferral back.
    if (deferUpdate_) {
        setDeferUpdate(false);
        deferUpdateAfterRotate_ = true;
    }
    if (emptyFolderLabel_) updateEmptyFolderLabel();
}

void KPXOrganizerView::didRotateInterface() {
    // An open picker's popover anchors on the import button again (any arrow direction).
    auto import = footerItemCameraButton();
    // The button's rectangle is turned into this view's coordinates; without a button the anchor
    // is an empty rectangle.
    const cg::Rect anchor = import ? import->convertRectToView(import->bounds(), this) : cg::Rect{};
    if (auto controller = organizerController()) {
        KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(controller, anchor, ui::PopoverArrowDirectionAny);
    }
    // Only a deferral that willRotateInterface() lifted is restored; one that was already off
    // stays off.
    if (deferUpdateAfterRotate_) {
        setDeferUpdate(true);
        deferUpdateAfterRotate_ = false;
    }
}

// --- G. Touches while a title is edited ---------------------------------------------------------------

ui::ViewPtr KPXOrganizerView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    auto tile = currentTileBeingEdited();
    // While a title is edited, a touch in this view outside the edit field is claimed by the view
    // itself. Buttons and tiles under the finger do not react, and touchesEnded() gets the touch
    // instead.
    if (hit && tile && tile->documentTitleEdit() && hit != tile->documentTitleEdit() &&
        (hit.get() == this || hit->isDescendantOfView(this))) {
        return std::static_pointer_cast<ui::View>(shared_from_this());
    }
    return hit;
}

void KPXOrganizerView::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    if (auto tile = currentTileBeingEdited()) {
        // Giving up first responder ends the editing. The touch is used up by this and is not
        // passed on to the base class.
        if (tile->documentTitleEdit()) tile->documentTitleEdit()->resignFirstResponder();
        return;
    }
    ui::View::touchesEnded(touches, event);
}

// --- H. Keyboard --------------------------------------------------------------------------------------

void KPXOrganizerView::keyboardWillShow(const ns::Notification& notification) {
    auto tile = currentTileBeingEdited();
    auto grid = gridView();
    // A keyboard raised for something other than a tile's title leaves the grid alone.
    if (!tile || !grid) return;
    const std::string frameText =
        userInfoValue(notification, ui::KeyboardFrameBeginUserInfoKey).stringValue(std::string());
    const cg::Rect keyboard = convertRectToView(ui::rectFromString(frameText), nullptr);
    const auto [duration, options] = keyboardAnimation(notification);
    cg::Rect frame = grid->frame();
    // The grid gives up the keyboard's height but not the footer's, which the keyboard covers: 480
    // high with a 44-point header and a 216-point keyboard leaves 220.
    frame.size.height = bounds().size.height - headerBarHeight() - keyboard.size.height;
    ui::View::animateWithDuration(duration, 0, options, [&] { grid->setFrame(frame); });
    // Done after the grid has its smaller frame, so that visible means above the keyboard. The
    // tile's rectangle must be in the grid's coordinates.
    grid->scrollRectToVisible(tile->convertRectToView(tile->bounds(), grid.get()), false);
    // Scrolling stays off until the keyboard hides, so the tile being edited cannot be dragged out
    // of sight.
    grid->setScrollEnabled(false);
}

void KPXOrganizerView::keyboardWillHide(const ns::Notification& notification) {
    auto grid = gridView();
    // Unlike keyboardWillShow(), this does not ask for an edited tile: editing may already be
    // over, and the grid must still get its height and scrolling back.
    if (!grid) return;
    const auto [duration, options] = keyboardAnimation(notification);
    cg::Rect frame = grid->frame();
    // The footer counts again once the keyboard is gone: 480 less 44 for the header and 44 for the
    // footer gives 392.
    frame.size.height = bounds().size.height - (footerBarHeight() + headerBarHeight());
    ui::View::animateWithDuration(duration, 0, options, [&] { grid->setFrame(frame); });
    grid->setScrollEnabled(true);
}
