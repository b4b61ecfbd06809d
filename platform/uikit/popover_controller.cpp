/*
 * Shows a controller's view in a panel on top of a window-sized overlay, and takes both down
 * again. Presenting picks a side of the anchor rectangle, builds the overlay and panel, and
 * records the popover in a list of weak references through which content can find its own popover.
 * The overlay sends outside taps back to the popover, which asks its delegate and then dismisses.
 * overlay_ doubles as the visible flag: it is set only between presenting and dismissing.
 */
#include "platform/uikit/popover_controller.h"

#include <algorithm>

#include "platform/uikit/window.h"

namespace ui {

// Covers the window to catch taps outside the panel; lets touches through over passthrough views.
class PopoverController::Overlay : public View {
public:
    Overlay(const cg::Rect& frame, PopoverController* owner) : View(frame), owner_(owner) {}

    // Returning null over a passthrough view makes the overlay transparent at that point, so the
    // search can go on to the views beneath it. Passthrough views that are not in a window are
    // skipped.
    ViewPtr hitTest(cg::Point point, Event* event) override {
        ViewPtr hit = View::hitTest(point, event);
        if (hit.get() != this) return hit;  // inside the panel
        for (const auto& v : owner_->passthrough_) {
            if (v->window() && v->pointInside(v->convertPointFromView(point, this), event)) return nullptr;
        }
        return hit;
    }
    // The empty handlers stop touches here instead of letting them climb further up the responder
    // chain.
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet& touches, Event*) override {
        // Touches in the panel that its views leave unhandled climb the responder chain to here; only a
        // touch that began on the overlay itself is a tap outside.
        for (const auto& t : touches) {
            if (t->view().get() == this && owner_) {
                owner_->tappedOutside();
                // One outside tap is enough: several fingers lifted together ask the delegate
                // once.
                return;
            }
        }
    }
    void touchesCancelled(const TouchSet&, Event*) override {}

    PopoverController* owner_;
};

PopoverController::PopoverController(ViewControllerPtr content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
    if (overlay_) {
        // The window may keep the overlay alive a little longer, so its raw pointer back to this
        // popover is cleared first. The cast holds because presentPopoverFromRect stores nothing
        // but an Overlay here.
        static_cast<Overlay&>(*overlay_).owner_ = nullptr;
        overlay_->removeFromSuperview();
    }
}

cg::Rect PopoverController::panelFrame() const { return panel_ && overlay_ ? panel_->frame() : cg::Rect{}; }

namespace {

// Weak entries, so being listed does not keep a popover alive. Dismissed popovers stay listed
// until they expire, which is why lookups also test visibility.
std::vector<std::weak_ptr<ns::Object>>& shownPopovers() {
    static std::vector<std::weak_ptr<ns::Object>> shown;
    return shown;
}

}  // namespace

std::shared_ptr<PopoverController> PopoverController::popoverShowing(const ViewController& content) {
    auto& shown = shownPopovers();
    std::erase_if(shown, [](const std::weak_ptr<ns::Object>& w) { return w.expired(); });
    for (const auto& w : shown) {
        // The static cast is valid because only popovers are put in this list.
        auto p = std::static_pointer_cast<PopoverController>(w.lock());
        if (p && p->isPopoverVisible() && p->content_.get() == &content) return p;
    }
    return nullptr;
}

void PopoverController::presentPopoverFromRect(const cg::Rect& rect, const ViewPtr& view, unsigned directions,
                                               bool animated) {
    if (!view || !content_) return;
    std::shared_ptr<Window> window = view->window();
    if (!window) return;
    // Presenting again while shown first takes the old panel down, so there is one overlay at a
    // time and the content sees a matching disappearance.
    if (overlay_) dismissPopoverAnimated(false);
    const cg::Rect bounds = window->bounds();
    // A null target converts to window coordinates, the same space as bounds.
    const cg::Rect anchor = view->convertRectToView(rect, nullptr);
    const cg::Size s = contentSize_;
    // room is the free length between the anchor and the window's edge on that side, less the
    // arrow.
    struct Option { unsigned dir; cg::Rect frame; cg::Float room; };
    const cg::Float a = kArrowLength;
    // The order is the preference: below, above, right, left. In a window 1024 high with the
    // default 480-high panel, an anchor from y 300 to 340 leaves 671 below, so the panel goes
    // there at y 353. An anchor from 600 to 640 leaves only 371 below but 587 above, so with both
    // allowed the panel stands above, at y 107.
    const Option options[] = {
        {PopoverArrowDirectionUp, {anchor.midX() - s.width / 2, anchor.maxY() + a, s.width, s.height},
         bounds.maxY() - anchor.maxY() - a},
        {PopoverArrowDirectionDown, {anchor.midX() - s.width / 2, anchor.minY() - a - s.height, s.width, s.height},
         anchor.minY() - a - bounds.minY()},
        {PopoverArrowDirectionLeft, {anchor.maxX() + a, anchor.midY() - s.height / 2, s.width, s.height},
         bounds.maxX() - anchor.maxX() - a},
        {PopoverArrowDirectionRight, {anchor.minX() - a - s.width, anchor.midY() - s.height / 2, s.width, s.height},
         anchor.minX() - a - bounds.minX()},
    };
    const Option* chosen = nullptr;
    for (const auto& o : options) {
        if (!(directions & o.dir)) continue;
        const cg::Float need = (o.dir & (PopoverArrowDirectionUp | PopoverArrowDirectionDown)) ? s.height : s.width;
        if (o.room >= need) { chosen = &o; break; }
        // Remembers the roomiest side so far in case none fits; on a tie the earlier one stays.
        if (!chosen || o.room > chosen->room) chosen = &o;
    }
    // Reached when the mask allows none of the four directions; the panel then hangs below.
    if (!chosen) chosen = &options[0];
    cg::Rect frame = chosen->frame;
    // Kept inside the window.
    frame.origin.x = std::clamp(frame.origin.x, bounds.minX(), std::max(bounds.minX(), bounds.maxX() - frame.width()));
    // The inner max keeps the upper limit from falling under the lower one, which std::clamp does
    // not allow; a panel taller than the window is aligned to its top edge.
    frame.origin.y = std::clamp(frame.origin.y, bounds.minY(), std::max(bounds.minY(), bounds.maxY() - frame.height()));
    direction_ = chosen->dir;

    overlay_ = std::make_shared<Overlay>(bounds, this);
    overlay_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    panel_ = View::make(frame);
    panel_->setBackgroundColor(cg::Color::gray(1));
    panel_->setClipsToBounds(true);
    const ViewPtr& contentView = content_->view();
    contentView->setFrame(panel_->bounds());
    contentView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    panel_->addSubview(contentView);
    overlay_->addSubview(panel_);
    window->addSubview(overlay_);
    if (animated) {
        overlay_->setAlpha(0);
        View::animateWithDuration(0.2, [&] { overlay_->setAlpha(1); });
    }
    content_->beginAppearanceTransition(true, animated);
    content_->endAppearanceTransition();
    // A popover not owned by a shared_ptr has no weak reference to give and is left out of the
    // list.
    if (auto self = weak_from_this(); !self.expired()) {
        auto& shown = shownPopovers();
        // Comparing owners both ways finds entries for this same object without locking them, so
        // presenting again does not list it twice.
        std::erase_if(shown, [&](const std::weak_ptr<ns::Object>& w) { return !w.owner_before(self) && !self.owner_before(w); });
        shown.push_back(self);
    }
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!overlay_) return;
    // The appearance callbacks and view removal below may release the last outside reference; this
    // one keeps the popover alive until the method ends.
    auto keep = shared_from_this();
    content_->beginAppearanceTransition(false, animated);
    // Asking for view() could load it, so a view that is not loaded is left alone.
    if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
    overlay_->removeFromSuperview();
    // From here on isPopoverVisible() is false, so the content's end-of-transition callback
    // already finds the popover closed.
    overlay_.reset();
    panel_.reset();
    direction_ = PopoverArrowDirectionUnknown;
    content_->endAppearanceTransition();
}

void PopoverController::tappedOutside() {
    // Held across the delegate calls as well, since the delegate may drop its popover in either
    // one and *this is still passed to the second.
    auto keep = shared_from_this();
    auto d = delegate_.lock();
    if (d && !d->popoverControllerShouldDismissPopover(*this)) return;
    dismissPopoverAnimated(true);
    if (d) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace ui
