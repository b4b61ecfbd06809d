/*
 * Routes photo picker requests through one static slot that holds the current presenter. A new
 * request empties the slot, fills it with a popover or a modal presenter and forwards the call;
 * rotation and dismissal calls go to whatever the slot holds and do nothing when it is empty. The
 * popover presenter keeps picker and popover in separate members, so a rotation can drop the
 * popover and later wrap the same picker in a new one. The will-rotate call has to come before the
 * did-rotate call, which does nothing while a popover is still held.
 */
#include "framework/Classes/uikit/kpx_image_picker.h"

#include "framework/Classes/iosplus/kpx_device_functions.h"

namespace {

constexpr int kSourceCamera = 1;

// Returned by reference, so callers refill or empty the slot through it. A popover closed by the
// user empties its presenter's members but not this slot.
std::shared_ptr<KPXImagePickerImpl>& live() {
    static std::shared_ptr<KPXImagePickerImpl> presenter;
    return presenter;
}

// The delegate is passed on as a weak pointer: the caller has to keep it alive for as long as it
// wants answers.
std::shared_ptr<ui::ImagePickerController> makePicker(int source, std::weak_ptr<ui::ImagePickerControllerDelegate> delegate) {
    auto picker = ui::ImagePickerController::make();
    // The desktop has no camera and keeps the library for it.
    picker->setSourceType(static_cast<ui::ImagePickerControllerSourceType>(source));
    picker->setDelegate(std::move(delegate));
    return picker;
}

}  // namespace

// --- Modal ------------------------------------------------------------------------------------------

void KPXModalImagePickerImpl::presentPickerForFromRectSourceDelegatePermittedArrowDirection(
    const ui::ViewControllerPtr& controller, const cg::Rect&, int source,
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate, unsigned) {
    if (!controller) return;
    controller->presentViewController(makePicker(source, std::move(delegate)), true);
}

// The modal presenter remembers no picker, so it asks the controller whether it presents anything
// and has that dismissed.
void KPXModalImagePickerImpl::dismissPickerFor(const ui::ViewControllerPtr& controller) {
    if (controller && controller->presentedViewController()) controller->dismissViewControllerAnimated(true);
}

// --- Popover ----------------------------------------------------------------------------------------

void KPXPopoverImagePickerImpl::showHeldPicker(const ui::ViewControllerPtr& controller, const cg::Rect& rect,
                                               unsigned arrowDirections) {
    currentPopover_ = std::make_shared<ui::PopoverController>(currentPicker_);
    // shared_from_this() needs a shared owner, which the class functions provide by creating the
    // presenter with make_shared.
    currentPopover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(shared_from_this()));
    currentPopover_->presentPopoverFromRect(rect, controller->view(), arrowDirections, true);
}

void KPXPopoverImagePickerImpl::presentPickerForFromRectSourceDelegatePermittedArrowDirection(
    const ui::ViewControllerPtr& controller, const cg::Rect& rect, int source,
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate, unsigned arrowDirections) {
    // A presenter that still holds a picker ignores a second request, even while a rotation has
    // its popover down.
    if (currentPicker_ || !controller) return;
    currentPicker_ = makePicker(source, std::move(delegate));
    showHeldPicker(controller, rect, arrowDirections);
}

void KPXPopoverImagePickerImpl::willRotatePickerFor(const ui::ViewControllerPtr&) {
    if (!currentPicker_ || !currentPopover_) return;
    // The delegate goes first, so this dismissal cannot be taken for the user's, which would drop
    // the picker and report a cancel. The picker stays held for the did-rotate call.
    currentPopover_->setDelegate({});
    currentPopover_->dismissPopoverAnimated(true);
    currentPopover_.reset();
}

void KPXPopoverImagePickerImpl::didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                                  const cg::Rect& rect,
                                                                                  unsigned arrowDirections) {
    if (!currentPicker_ || currentPopover_ || !controller) return;
    showHeldPicker(controller, rect, arrowDirections);
}

void KPXPopoverImagePickerImpl::dismissPickerFor(const ui::ViewControllerPtr&) {
    if (currentPopover_) {
        currentPopover_->dismissPopoverAnimated(true);
        currentPopover_->setDelegate({});
        currentPopover_.reset();
    }
    currentPicker_.reset();
}

void KPXPopoverImagePickerImpl::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // A message from a popover that has since been dropped or replaced must not touch the current
    // picker.
    if (&popover != currentPopover_.get()) return;
    // The delegate may drop this presenter while it answers.
    auto keep = shared_from_this();
    // Both members are emptied before the delegate is called, so it finds no leftover state if it
    // calls back in. The local pointer keeps the picker alive for the call.
    currentPopover_.reset();
    auto picker = std::move(currentPicker_);
    // The user closed the picker without a picture: its delegate hears the cancel, as from its Cancel button.
    if (auto delegate = picker ? picker->pickerDelegate().lock() : nullptr) delegate->imagePickerControllerDidCancel(*picker);
}

// --- Class functions --------------------------------------------------------------------------------

void KPXImagePicker::presentPickerForFromRectSourceDelegatePermittedArrowDirection(
    const ui::ViewControllerPtr& controller, const cg::Rect& rect, int source,
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate, unsigned arrowDirections) {
    live().reset();
    // On the pad, source 2 gets the popover and source 1 the modal presenter; on the phone both
    // are modal.
    if (kpx::UIDeviceCurrentDeviceIsPad() && source != kSourceCamera)
        live() = std::make_shared<KPXPopoverImagePickerImpl>();
    else
        live() = std::make_shared<KPXModalImagePickerImpl>();
    // Held here while it works: a presenter replaced during its own call stays alive to the end of it.
    auto presenter = live();
    presenter->presentPickerForFromRectSourceDelegatePermittedArrowDirection(controller, rect, source, std::move(delegate),
                                                                             arrowDirections);
}

void KPXImagePicker::willRotatePickerFor(const ui::ViewControllerPtr& controller) {
    if (auto presenter = live()) presenter->willRotatePickerFor(controller);
}

void KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                       const cg::Rect& rect, unsigned arrowDirections) {
    if (auto presenter = live()) presenter->didRotatePickerForFromRectPermittedArrowDirection(controller, rect, arrowDirections);
}

void KPXImagePicker::dismissPickerFor(const ui::ViewControllerPtr& controller) {
    // The copy keeps the presenter alive through its own dismissal, whatever happens to the slot
    // meanwhile.
    auto presenter = live();
    if (!presenter) return;
    presenter->dismissPickerFor(controller);
    live().reset();
}

std::shared_ptr<KPXImagePickerImpl> KPXImagePicker::instance() { return live(); }
