/*
 * Converts a touch's stored window location into a view's coordinates, and picks out of an event
 * the touches that belong to a view, a window or a recogniser. The filters walk the event's set in
 * order, so results keep arrival order.
 */
#include "platform/uikit/touch.h"

#include <algorithm>
#include <atomic>

#include "platform/uikit/gesture_recognizer.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"

namespace ui {

namespace {
std::atomic<std::uint64_t> nextIdentifier{1};
}

Touch::Touch() : identifier_(nextIdentifier++) {}

// The location is stored in window coordinates, which is what the null source view passed to the
// conversion stands for.
cg::Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

cg::Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& w : routing_.recognizers)
        if (auto r = w.lock()) out.push_back(r);
    return out;
}

// A touch whose hit view is gone is left out; one in a subview counts for its ancestors too.
TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (auto& t : touches_)
        if (auto v = t->view(); v && view && v->isDescendantOfView(view)) out.push_back(t);
    return out;
}

TouchSet Event::touchesForWindow(const Window* window) const {
    TouchSet out;
    for (auto& t : touches_)
        if (t->window().get() == window) out.push_back(t);
    return out;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
    TouchSet out;
    for (auto& t : touches_)
        for (auto& w : const_cast<Touch&>(*t).routing().recognizers)
            if (w.lock().get() == recognizer) out.push_back(t);
    return out;
}

}  // namespace ui
