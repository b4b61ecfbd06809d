/*
 * Turns one long-press recognizer on the window into a drag between views. Each gesture event
 * finds the innermost view under the finger and climbs its superviews to the nearest draggable or
 * droppable one. The manager is itself a view: being in the root view is what marks a drag as
 * running, and the drag image is its subview. A window has to be set first, and a source starts
 * its drag from inside the callback it gets when the press begins. Locations passed to the
 * protocols are in the root view's coordinates.
 */
#include "framework/Classes/uikit/kpx_drag_manager.h"

#include "platform/uikit/screen.h"
#include "platform/uikit/view_controller.h"

namespace {

// A cast across to the protocol; null for a null view and for a view that does not implement it.
KPXDroppable* droppable(const ui::ViewPtr& view) { return dynamic_cast<KPXDroppable*>(view.get()); }

}  // namespace

std::shared_ptr<KPXDragManager> KPXDragManager::instance() {
    static const std::shared_ptr<KPXDragManager> shared = [] {
        auto manager = std::make_shared<KPXDragManager>(ui::Screen::mainScreen()->bounds());
        // A raw pointer suffices, since the static reference keeps the manager for the whole run,
        // and it avoids the manager owning itself.
        manager->registerSelector("handleDragGestureRecognizer:", [raw = manager.get()](const ns::Variant& sender) {
            if (auto r = sender.objectAs<ui::GestureRecognizer>()) raw->handleDragGestureRecognizer(*r);
        });
        return manager;
    }();
    return shared;
}

KPXDragManager::KPXDragManager(const cg::Rect& frame) : ui::View(frame) {}

void KPXDragManager::initializeWithWindow(const ui::WindowPtr& window) {
    // Without this the previous window would go on reporting presses to the manager. A null window
    // therefore just detaches it.
    if (window_ && recognizer_) window_->removeGestureRecognizer(recognizer_);
    window_ = window;
    if (!window) return;
    auto self = std::static_pointer_cast<KPXDragManager>(shared_from_this());
    recognizer_ = std::make_shared<ui::LongPressGestureRecognizer>(self, "handleDragGestureRecognizer:");
    recognizer_->setMinimumPressDuration(kPressDuration);
    recognizer_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
    // The views beneath go on getting their touches while the press is being recognized.
    recognizer_->setCancelsTouchesInView(false);
    window->addGestureRecognizer(recognizer_);
}

ui::ViewPtr KPXDragManager::rootView() const {
    if (!window_) return nullptr;
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(window_->rootViewController());
    return controller ? controller->view() : nullptr;
}

// Fills the fields first and joins the root view last, since that step makes dragInProgress()
// true. Without a root view the fields are set but no drag runs.
void KPXDragManager::beginDragDragImageDataDataType(const ui::ViewPtr& src, const ui::ViewPtr& image,
                                                    const ns::Variant& data, const std::string& type) {
    srcView_ = src;
    dragImageView_ = image;
    dragData_ = data;
    dragDataType_ = type;
    if (image) addSubview(image);
    if (auto root = rootView()) root->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
}

// Takes a point in root view coordinates; gives the zero point when there is no root view or no
// target view.
cg::Point KPXDragManager::convertDragDropLocationToView(cg::Point point, const ui::View* view) const {
    auto root = rootView();
    if (!root || !view) return {};
    return view->convertPointFromView(point, root.get());
}

void KPXDragManager::dragEnteredDroppableLocation() {
    // Drag images that do not implement KPXDragging are passed over, and so is a missing one.
    if (auto image = dynamic_cast<KPXDragging*>(dragImageView_.get())) image->dragManagerEnter(*this);
}

void KPXDragManager::dragExitedDroppableLocation() {
    if (auto image = dynamic_cast<KPXDragging*>(dragImageView_.get())) image->dragManagerExit(*this);
}

void KPXDragManager::clearDrag() {
    // Leaving the superview drops a reference to the manager; this one keeps it alive until the
    // fields below are reset.
    auto keepAlive = shared_from_this();
    if (dragImageView_) dragImageView_->removeFromSuperview();
    removeFromSuperview();
    srcView_.reset();
    dragImageView_.reset();
    dragData_ = ns::Variant();
    dragDataType_.clear();
    currentDropView_.reset();
}

ui::ViewPtr KPXDragManager::findLeafView(cg::Point point) {
    auto root = rootView();
    if (!root) return nullptr;
    // During a drag the manager lies over the root view and claims each touch, so a plain hit test
    // would find the manager itself. The flag makes hitTest step aside, together with the drag
    // image, for this one search.
    isLookingForLeafView_ = true;
    ui::ViewPtr leaf = root->hitTest(point, nullptr);
    isLookingForLeafView_ = false;
    return leaf;
}

ui::ViewPtr KPXDragManager::findDraggableView(const ui::ViewPtr& view) {
    // Starts with the view itself, so of nested draggable views the innermost wins.
    for (ui::ViewPtr v = view; v; v = v->superview())
        if (dynamic_cast<KPXDraggable*>(v.get())) return v;
    return nullptr;
}

ui::ViewPtr KPXDragManager::findDroppableView(const ui::ViewPtr& view) {
    for (ui::ViewPtr v = view; v; v = v->superview())
        if (droppable(v)) return v;
    return nullptr;
}

void KPXDragManager::centreImageOn(cg::Point location) {
    if (!dragImageView_) return;
    // The location is in root coordinates, while a subview's centre is measured in the manager's
    // own.
    dragImageView_->setCenter(convertPointFromView(location, rootView().get()));
}

void KPXDragManager::handleDragGestureRecognizer(ui::GestureRecognizer& recognizer) {
    auto keepAlive = shared_from_this();
    auto root = rootView();
    const cg::Point location = recognizer.locationInView(root.get());
    const ui::ViewPtr leaf = findLeafView(location);
    switch (recognizer.state()) {
        case ui::GestureRecognizerState::Began: {
            // The source may decline; whether it called beginDrag shows only in dragInProgress()
            // afterwards. Centring at once puts the image under the finger before the first move.
            if (auto source = findDraggableView(leaf)) {
                dynamic_cast<KPXDraggable*>(source.get())->dragManagerStartDraggingInViewAtLocation(*this, leaf, location);
            }
            if (dragInProgress()) centreImageOn(location);
            break;
        }
        case ui::GestureRecognizerState::Changed: {
            if (!dragInProgress()) break;
            centreImageOn(location);
            const ui::ViewPtr target = findDroppableView(leaf);
            // Going from A straight to B sends exit to A, then enter to B; B hears its first move
            // at the next event. Over no droppable view only the exit is sent.
            if (target == currentDropView_) {
                if (target)
                    droppable(target)->dragManagerMoveSrcViewDataDataTypeAtLocation(*this, srcView_, dragData_,
                                                                                    dragDataType_, location);
            } else {
                // The local copy keeps the old view alive during the call, even if the callback
                // clears the drag.
                if (auto old = currentDropView_)
                    droppable(old)->dragManagerExitSrcViewDataDataTypeAtLocation(*this, srcView_, dragData_,
                                                                                dragDataType_, location);
                currentDropView_ = target;
                if (target)
                    droppable(target)->dragManagerEnterSrcViewDataDataTypeAtLocation(*this, srcView_, dragData_,
                                                                                    dragDataType_, location);
            }
            break;
        }
        case ui::GestureRecognizerState::Ended: {
            // The drop goes to the view under the finger now. With none there, the view entered
            // last hears an exit instead.
            const ui::ViewPtr target = findDroppableView(leaf);
            if (target) {
                droppable(target)->dragManagerAcceptDropDataDataTypeAtLocation(*this, srcView_, dragData_,
                                                                              dragDataType_, location);
            } else if (auto current = currentDropView_) {
                droppable(current)->dragManagerExitSrcViewDataDataTypeAtLocation(*this, srcView_, dragData_,
                                                                                dragDataType_, location);
            }
            // Clearing waits until after the callbacks because they receive references to the
            // manager's own fields. The check covers a callback that has already cleared the drag.
            if (dragInProgress()) clearDrag();
            break;
        }
        case ui::GestureRecognizerState::Cancelled:
            if (dragInProgress()) clearDrag();
            break;
        default:
            break;
    }
}

ui::ViewPtr KPXDragManager::hitTest(cg::Point point, ui::Event*) {
    if (isLookingForLeafView_) return nullptr;
    // While in the root view the manager takes new touches for itself, so neither the views below
    // nor the drag image get them.
    return std::static_pointer_cast<ui::View>(shared_from_this());
}

bool KPXDragManager::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                                        ui::GestureRecognizer&) {
    // Other recognizers, such as scrolling, may run beside the press until a drag has started.
    return !dragInProgress();
}
