/*
 * Keeps a tree of views and the matching tree of layers in step. Geometry and appearance live in
 * the layer, while subview order, superview links and recognisers live in the view. Insertion and
 * removal call the will-hooks before the links change and the did-hooks afterwards. The layer
 * calls back into the view to draw and lay out, hit testing walks the subviews from front to back,
 * and a change of size passes down the tree through the autoresizing masks.
 */
#include "platform/uikit/view.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/transaction.h"
#include "platform/uikit/gesture_recognizer.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

namespace ui {

namespace {
// Set just for the duration of drawLayerInContext, so currentContext answers null outside drawing;
// each thread has its own.
thread_local cg::Context* drawingContext = nullptr;
}

View::View(const cg::Rect& frame) : View(frame, ca::Layer::make()) {}

View::View(const cg::Rect& frame, ca::LayerPtr layer) : layer_(std::move(layer)) {
    layer_->setOwnerDelegate(this);
    layer_->setContentsScale(Screen::mainScreen()->scale());
    // Actions are disabled so that the first frame is not animated when a view is made inside an
    // animation.
    ca::Transaction::begin();
    ca::Transaction::setDisableActions(true);
    layer_->setFrame(frame.standardized());
    ca::Transaction::commit();
    // Every view is asked to draw once; one that does not override drawRect ends up without content.
    layer_->setNeedsDisplay();
}

// The layer and the recognisers are shared and may outlive the view, so the plain pointers they
// were given to it are cleared here.
View::~View() {
    layer_->setOwnerDelegate(nullptr);
    for (auto& r : recognizers_) r->setViewForRecognizer(nullptr);
}

// Geometry.

void View::setFrame(const cg::Rect& frame) {
    cg::Size old = bounds().size;
    layer_->setFrame(frame.standardized());
    // Compared after the layer has taken the frame. A pure move leaves the size alone, so the
    // subviews keep their frames and nothing is redrawn.
    if (old != bounds().size) {
        resizeSubviewsWithOldSize(old);
        if (contentMode_ == ViewContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setBounds(const cg::Rect& bounds) {
    cg::Size old = this->bounds().size;
    layer_->setBounds(bounds);
    // A change of the bounds origin alone, as in scrolling, does not resize the subviews.
    if (old != bounds.size) {
        resizeSubviewsWithOldSize(old);
        if (contentMode_ == ViewContentMode::Redraw) setNeedsDisplay();
    }
}

void View::setCenter(cg::Point center) { layer_->setPosition(center); }
void View::setTransform(const cg::AffineTransform& t) { layer_->setAffineTransform(t); }
void View::setAlpha(double alpha) { layer_->setOpacity(static_cast<float>(alpha)); }
void View::setHidden(bool hidden) { layer_->setHidden(hidden); }
void View::setBackgroundColor(std::optional<cg::Color> color) { layer_->setBackgroundColor(color); }

void View::setContentMode(ViewContentMode mode) {
    contentMode_ = mode;
    ca::ContentsGravity g = ca::ContentsGravity::Resize;
    switch (mode) {
        case ViewContentMode::ScaleToFill:
        // Redraw stretches like ScaleToFill; the difference is made in setFrame and setBounds,
        // which ask for a new drawing when the size changes.
        case ViewContentMode::Redraw: g = ca::ContentsGravity::Resize; break;
        case ViewContentMode::ScaleAspectFit: g = ca::ContentsGravity::ResizeAspect; break;
        case ViewContentMode::ScaleAspectFill: g = ca::ContentsGravity::ResizeAspectFill; break;
        case ViewContentMode::Center: g = ca::ContentsGravity::Center; break;
        case ViewContentMode::Top: g = ca::ContentsGravity::Top; break;
        case ViewContentMode::Bottom: g = ca::ContentsGravity::Bottom; break;
        case ViewContentMode::Left: g = ca::ContentsGravity::Left; break;
        case ViewContentMode::Right: g = ca::ContentsGravity::Right; break;
        case ViewContentMode::TopLeft: g = ca::ContentsGravity::TopLeft; break;
        case ViewContentMode::TopRight: g = ca::ContentsGravity::TopRight; break;
        case ViewContentMode::BottomLeft: g = ca::ContentsGravity::BottomLeft; break;
        case ViewContentMode::BottomRight: g = ca::ContentsGravity::BottomRight; break;
    }
    layer_->setContentsGravity(g);
}

// Depth first, starting with the view itself. Tags start at 0, so a search for 0 usually ends at
// the receiver.
ViewPtr View::viewWithTag(int tag) {
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (auto& s : subviews_)
        if (auto v = s->viewWithTag(tag)) return v;
    return nullptr;
}

// Keeps the origin. The default sizeThatFits returns the current size, so this changes nothing
// until a subclass overrides it.
void View::sizeToFit() {
    cg::Size s = sizeThatFits(bounds().size);
    cg::Rect f = frame();
    setFrame(cg::Rect(f.origin, s));
}

// Autoresizing: each flexible dimension of the superview's change is shared among the flexible parts.

void View::resizeSubviewsWithOldSize(cg::Size oldSize) {
    if (!autoresizesSubviews_) return;
    // Iterates over a copy, because setFrame is virtual and an override may change the subviews.
    auto subs = subviews_;
    for (auto& s : subs) s->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Splits delta among the flexible parts in proportion to their present lengths. With delta 100,
// lead 20, size 60 and trail 20, where size and trail are flexible, the weight is 80 and size
// grows by 100 * 60 / 80 = 75 to 135. The other 25 falls to the trailing margin, which needs no
// computing because lead and size already fix the frame.
void share(double delta, double& lead, double& size, double& trail, bool fl, bool fs, bool ft) {
    double weight = (fl ? lead : 0) + (fs ? size : 0) + (ft ? trail : 0);
    int count = fl + fs + ft;
    if (count == 0) return;
    double dl = 0, ds = 0;
    if (weight > 0) {
        if (fl) dl = delta * lead / weight;
        if (fs) ds = delta * size / weight;
    } else {
        // When the flexible parts are all zero long there is no proportion to follow, so they get
        // equal shares.
        if (fl) dl = delta / count;
        if (fs) ds = delta / count;
    }
    lead += dl;
    size += ds;
    trail = 0;
}
}  // namespace

// Runs after the superview has its new bounds; oldSize is what those bounds measured before. With
// an old width of 320, a subview at 10 and 300 wide has a right margin of 10; if the superview
// grows to 480 and just the width is flexible, it becomes 460 wide.
void View::resizeWithOldSuperviewSize(cg::Size oldSize) {
    auto parent = superview();
    if (!parent || autoresizingMask_ == ViewAutoresizingNone) return;
    cg::Size newSize = parent->bounds().size;
    cg::Rect f = frame();
    // Margins are measured from the superview's bounds origin, which is not zero when it is
    // scrolled; the origin is added back at the end.
    double left = f.origin.x - parent->bounds().origin.x, width = f.size.width;
    double right = oldSize.width - left - width;
    double top = f.origin.y - parent->bounds().origin.y, height = f.size.height;
    double bottom = oldSize.height - top - height;
    unsigned m = autoresizingMask_;
    share(newSize.width - oldSize.width, left, width, right, m & ViewAutoresizingFlexibleLeftMargin,
          m & ViewAutoresizingFlexibleWidth, m & ViewAutoresizingFlexibleRightMargin);
    share(newSize.height - oldSize.height, top, height, bottom, m & ViewAutoresizingFlexibleTopMargin,
          m & ViewAutoresizingFlexibleHeight, m & ViewAutoresizingFlexibleBottomMargin);
    // A superview that shrinks by more than the flexible parts can give up would leave a negative
    // size, hence the clamp.
    setFrame(cg::Rect(left + parent->bounds().origin.x, top + parent->bounds().origin.y, std::max(0.0, width),
                      std::max(0.0, height)));
}

// The hierarchy.

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    // Holds the ancestor that v points to, since the pointer from superview() ends with each loop
    // step.
    std::shared_ptr<View> top;
    while (auto s = v->superview()) {
        top = s;
        v = s.get();
    }
    // The root of the tree decides: a view in a detached tree has no window, and a window answers
    // itself.
    if (auto w = dynamic_cast<const Window*>(v))
        return std::static_pointer_cast<Window>(const_cast<Window*>(w)->shared_from_this());
    return nullptr;
}

void View::notifyWindowChange(Window* newWindow) {
    willMoveToWindow(newWindow);
    // The list is copied because a hook may add or remove subviews. A view hears of the change
    // before its descendants.
    for (auto& s : std::vector<ViewPtr>(subviews_)) s->notifyWindowChange(newWindow);
}

namespace {
void didMove(View& v) {
    v.didMoveToWindow();
    for (auto& s : std::vector<ViewPtr>(v.subviews())) didMove(*s);
}
}  // namespace

// The shared path of the insertions. It refuses null, the view itself and any of its ancestors,
// which would close a loop in the tree. The index counts positions with the view already taken out
// of its old place.
void View::insertSubviewAt(const ViewPtr& view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    ViewPtr keep = view;
    auto oldParent = view->superview();
    // Both windows are found before any link changes, because window() climbs the superview links.
    std::shared_ptr<Window> oldWindow = view->window();
    std::shared_ptr<Window> newWindow = window();
    // A move within the same superview skips the superview hooks, and the window hooks run just
    // when the window differs.
    if (oldParent.get() != this) view->willMoveToSuperview(this);
    if (oldWindow != newWindow) view->notifyWindowChange(newWindow.get());
    if (oldParent) {
        auto& sibs = oldParent->subviews_;
        auto it = std::find(sibs.begin(), sibs.end(), view);
        if (it != sibs.end()) {
            if (oldParent.get() != this) oldParent->willRemoveSubview(view.get());
            sibs.erase(it);
        }
    }
    // Clamped after the erase, which may have made this list one shorter.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    // Layers follow the views' order; a view may hold extra layers of its own below its subviews' layers.
    const ca::Layer* above = index + 1 < subviews_.size() ? subviews_[index + 1]->layer_.get() : nullptr;
    if (above) layer_->insertSublayerBelow(view->layer_, above);
    else layer_->addSublayer(view->layer_);
    if (oldParent.get() != this) {
        view->didMoveToSuperview();
        didAddSubview(view.get());
    }
    // Comes after the links are set, so that window() answers the new window inside
    // didMoveToWindow.
    if (oldWindow != newWindow) didMove(*view);
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::addSubview(const ViewPtr& view) { insertSubviewAt(view, subviews_.size()); }

// Here the index counts with the view still in place, so it drops by one when the view moves up
// from before it. In A, B, C, moving A to 2 gives 1; with A taken out, the result is B, A, C.
void View::insertSubviewAtIndex(const ViewPtr& view, std::size_t index) {
    if (view && view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t at = static_cast<std::size_t>(it - subviews_.begin());
        if (at < index) --index;
    }
    insertSubviewAt(view, index);
}

void View::insertSubviewAboveSubview(const ViewPtr& view, const View* sibling) {
    ViewPtr keep = view;
    // The view is taken out first so that the sibling's position is counted without it. Putting A
    // above B in A, B, C finds B at 0 in B, C and inserts at 1. An unknown sibling puts the view
    // in front.
    if (view && view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        view->superview_.reset();
    }
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    std::size_t i = it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1;
    insertSubviewAt(view, i);
}

void View::insertSubviewBelowSubview(const ViewPtr& view, const View* sibling) {
    ViewPtr keep = view;
    if (view && view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        view->superview_.reset();
    }
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    // An unknown sibling sends the view to the back, whereas the method above sends it to the
    // front.
    std::size_t i = it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin());
    insertSubviewAt(view, i);
}

void View::exchangeSubviewAtIndex(std::size_t a, std::size_t b) {
    if (a >= subviews_.size() || b >= subviews_.size() || a == b) return;
    std::swap(subviews_[a], subviews_[b]);
    // Rebuilds the layer list with just these two exchanged, so extra layers among the sublayers
    // keep their places.
    std::vector<ca::LayerPtr> layers;
    for (auto& l : layer_->sublayers()) layers.push_back(l);
    auto la = subviews_[a]->layer_, lb = subviews_[b]->layer_;
    for (auto& l : layers) {
        if (l == la) l = lb;
        else if (l == lb) l = la;
    }
    layer_->setSublayers(layers);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    // The superview's list may hold the last reference, and the view must live until its did-hooks
    // have run.
    ViewPtr keep = std::static_pointer_cast<View>(shared_from_this());
    std::shared_ptr<Window> oldWindow = window();
    // These hooks run while the view is still linked, so they can reach the old superview and
    // window; the did-hooks below find neither.
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(nullptr);
    auto& sibs = parent->subviews_;
    sibs.erase(std::remove(sibs.begin(), sibs.end(), keep), sibs.end());
    superview_.reset();
    layer_->removeFromSuperlayer();
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (oldWindow) didMove(*this);
}

// The last subview is the frontmost, so the view and its layer both move to the end of their
// lists.
void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
    layer_->addSublayer(v->layer_);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    ViewPtr v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
    layer_->insertSublayerAtIndex(v->layer_, 0);
}

// A view counts as its own descendant. insertSubviewAt relies on the climb to refuse loops, and
// Event::touchesForView to include touches in the view itself.
bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v;) {
        if (v == view) return true;
        auto s = v->superview();
        v = s.get();
    }
    return false;
}

// Drawing and layout.

void View::drawRect(const cg::Rect&) { ca::detail::drewNothing = true; }

cg::Context* View::currentContext() { return drawingContext; }

void View::drawLayerInContext(ca::Layer&, cg::Context& ctx) {
    // The previous context is put back afterwards, so a drawRect that causes another layer to draw
    // continues in its own context.
    cg::Context* outer = drawingContext;
    drawingContext = &ctx;
    ctx.saveGState();
    drawRect(ctx.clipBoundingBox());
    ctx.restoreGState();
    drawingContext = outer;
}

void View::layoutSublayersOfLayer(ca::Layer&) {
    // Layout code may drop the last reference to this view, so one is held until the controller's
    // second call.
    auto keep = shared_from_this();
    // A controller's view tells its controller around its own layout.
    auto controller = std::dynamic_pointer_cast<ViewController>(controller_.lock());
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
}

// Hit testing and coordinates.

ViewPtr View::hitTest(cg::Point point, Event* event) {
    // A view refused here takes its whole subtree with it, however its subviews are set.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    // Subviews are not asked about a point outside the view, even where they stick out beyond it.
    if (!pointInside(point, event)) return nullptr;
    auto subs = subviews_;
    // Later subviews lie in front, so going backwards lets the topmost one win; the view itself is
    // the answer when no subview takes the point.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        cg::Point p = (*it)->convertPointFromView(point, this);
        if (auto hit = (*it)->hitTest(p, event)) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

bool View::pointInside(cg::Point point, Event*) const { return bounds().contains(point); }

namespace {
const ca::Layer* layerOf(const View* v) { return v ? v->layer().get() : nullptr; }
}  // namespace

// A null view means the window: the root of the layer tree the view is in.
cg::Point View::convertPointToView(cg::Point p, const View* view) const {
    return layer_->convertPointToLayer(p, layerOf(view));
}
cg::Point View::convertPointFromView(cg::Point p, const View* view) const {
    return layer_->convertPointFromLayer(p, layerOf(view));
}
cg::Rect View::convertRectToView(const cg::Rect& r, const View* view) const {
    return layer_->convertRectToLayer(r, layerOf(view));
}
cg::Rect View::convertRectFromView(const cg::Rect& r, const View* view) const {
    return layer_->convertRectFromLayer(r, layerOf(view));
}

// Gesture recognisers.

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
    if (!r) return;
    // A recogniser belongs to one view at a time, so it leaves the old one first. Adding it again
    // to the same view makes no second entry.
    if (auto old = r->view(); old && old.get() != this) old->removeGestureRecognizer(r);
    if (std::find(recognizers_.begin(), recognizers_.end(), r) == recognizers_.end()) recognizers_.push_back(r);
    r->setViewForRecognizer(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), r);
    if (it == recognizers_.end()) return;
    // Erasing may release the last reference, and the recogniser is still needed for the call that
    // clears its view.
    auto keep = *it;
    recognizers_.erase(it);
    keep->setViewForRecognizer(nullptr);
}

// A view with a living controller passes on to it; the superview is next when there is none or it
// has gone.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto c = controller_.lock()) return c;
    return superview();
}

}  // namespace ui
