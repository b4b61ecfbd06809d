#pragma once
// Presents the platform's photo picker the way the device wants it: on the pad a library or album picker
// lives in a popover anchored to a rectangle; on the phone, and for the camera everywhere, it is presented
// modally over the calling controller. A popover does not survive an interface rotation, so the presenter
// takes it down before one and puts the same picker (with the album being browsed) up again at the new
// anchor afterwards. One presenter is live at a time, driven through the class functions. Main thread only.

#include <memory>

#include "platform/uikit/image_picker_controller.h"
#include "platform/uikit/popover_controller.h"
#include "platform/uikit/view_controller.h"

// Source types are the platform's: 0 photo library, 1 camera, 2 saved photos album.
class KPXImagePickerImpl {
public:
    virtual ~KPXImagePickerImpl() = default;
    virtual void presentPickerForFromRectSourceDelegatePermittedArrowDirection(
        const ui::ViewControllerPtr& controller, const cg::Rect& rect, int source,
        std::weak_ptr<ui::ImagePickerControllerDelegate> delegate, unsigned arrowDirections) = 0;
    virtual void willRotatePickerFor(const ui::ViewControllerPtr& controller) = 0;
    virtual void didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                   const cg::Rect& rect, unsigned arrowDirections) = 0;
    virtual void dismissPickerFor(const ui::ViewControllerPtr& controller) = 0;
};

class KPXModalImagePickerImpl : public KPXImagePickerImpl {
public:
    void presentPickerForFromRectSourceDelegatePermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                       const cg::Rect& rect, int source,
                                                                       std::weak_ptr<ui::ImagePickerControllerDelegate> delegate,
                                                                       unsigned arrowDirections) override;
    void willRotatePickerFor(const ui::ViewControllerPtr&) override {}
    void didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr&, const cg::Rect&, unsigned) override {}
    void dismissPickerFor(const ui::ViewControllerPtr& controller) override;
};

class KPXPopoverImagePickerImpl : public KPXImagePickerImpl,
                                  public ui::PopoverControllerDelegate,
                                  public std::enable_shared_from_this<KPXPopoverImagePickerImpl> {
public:
    void presentPickerForFromRectSourceDelegatePermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                       const cg::Rect& rect, int source,
                                                                       std::weak_ptr<ui::ImagePickerControllerDelegate> delegate,
                                                                       unsigned arrowDirections) override;
    void willRotatePickerFor(const ui::ViewControllerPtr& controller) override;
    void didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr& controller, const cg::Rect& rect,
                                                           unsigned arrowDirections) override;
    void dismissPickerFor(const ui::ViewControllerPtr& controller) override;
    // The user tapped outside.
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    const std::shared_ptr<ui::ImagePickerController>& currentPicker() const { return currentPicker_; }
    const std::shared_ptr<ui::PopoverController>& currentPopover() const { return currentPopover_; }

private:
    void showHeldPicker(const ui::ViewControllerPtr& controller, const cg::Rect& rect, unsigned arrowDirections);

    std::shared_ptr<ui::ImagePickerController> currentPicker_;
    std::shared_ptr<ui::PopoverController> currentPopover_;
};

class KPXImagePicker {
public:
    KPXImagePicker() = delete;

    static void presentPickerForFromRectSourceDelegatePermittedArrowDirection(
        const ui::ViewControllerPtr& controller, const cg::Rect& rect, int source,
        std::weak_ptr<ui::ImagePickerControllerDelegate> delegate, unsigned arrowDirections);
    static void willRotatePickerFor(const ui::ViewControllerPtr& controller);
    static void didRotatePickerForFromRectPermittedArrowDirection(const ui::ViewControllerPtr& controller,
                                                                  const cg::Rect& rect, unsigned arrowDirections);
    static void dismissPickerFor(const ui::ViewControllerPtr& controller);

    // The presenter in use, or null.
    static std::shared_ptr<KPXImagePickerImpl> instance();
};
