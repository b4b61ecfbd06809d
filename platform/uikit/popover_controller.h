#pragma once
// A popover: a controller's view in a panel next to a rectangle of another view, over the window. A tap
// outside the panel (and outside the passthrough views) dismisses it after asking the delegate.

#include <memory>
#include <vector>

#include "platform/uikit/control.h"
#include "platform/uikit/view_controller.h"

namespace ui {

class PopoverController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1 << 0,     // the panel hangs below the rectangle
    PopoverArrowDirectionDown = 1 << 1,   // the panel stands above it
    PopoverArrowDirectionLeft = 1 << 2,   // the panel is to its right
    PopoverArrowDirectionRight = 1 << 3,  // the panel is to its left
    PopoverArrowDirectionAny = 0xF,
    PopoverArrowDirectionUnknown = 0xFFFFFFFF,
};

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    // Only after a dismissal by the user, as on the platform; dismissing in code does not call it.
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public ns::Object {
public:
    explicit PopoverController(ViewControllerPtr content);
    ~PopoverController() override;

    const ViewControllerPtr& contentViewController() const { return content_; }
    void setContentViewController(ViewControllerPtr content) { content_ = std::move(content); }
    cg::Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(cg::Size size) { contentSize_ = size; }
    std::weak_ptr<PopoverControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }
    // Views that keep taking touches while the popover is shown.
    void setPassthroughViews(std::vector<ViewPtr> views) { passthrough_ = std::move(views); }

    // Shows the panel beside `rect` (in `view`'s coordinates), with the first allowed direction that fits
    // the window, else the allowed one with the most room, kept inside the window.
    void presentPopoverFromRect(const cg::Rect& rect, const ViewPtr& view, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return overlay_ != nullptr; }
    // The direction chosen, Unknown while not shown.
    unsigned popoverArrowDirection() const { return direction_; }
    // The panel's frame in window coordinates while shown.
    cg::Rect panelFrame() const;

    // The popover showing `content` now, if any (content that closes its own popover asks for it).
    static std::shared_ptr<PopoverController> popoverShowing(const ViewController& content);

    static constexpr cg::Float kArrowLength = 13;
    static constexpr cg::Size kDefaultContentSize{320, 480};

private:
    class Overlay;
    void tappedOutside();

    ViewControllerPtr content_;
    cg::Size contentSize_ = kDefaultContentSize;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::vector<ViewPtr> passthrough_;
    std::shared_ptr<View> overlay_;
    ViewPtr panel_;
    unsigned direction_ = PopoverArrowDirectionUnknown;
};

using PopoverControllerPtr = std::shared_ptr<PopoverController>;

}  // namespace ui
