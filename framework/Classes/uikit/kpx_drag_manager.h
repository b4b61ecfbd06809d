#pragma once
// The application's one drag and drop. A press held 0.3 s in the main window asks the nearest draggable
// view under the finger to start a drag; the drag image then follows the finger above everything, droppable
// views hear it enter, move over and leave them, and the droppable view under the finger at release gets
// the drop. Views take part by deriving from the protocols below. Payload types are strings that sources and
// targets agree on.

#include <memory>
#include <string>

#include "platform/foundation/variant.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"

class KPXDragManager;

class KPXDraggable {
public:
    virtual ~KPXDraggable() = default;
    // The source decides; to start a drag it calls beginDrag before returning. `view` is the innermost view
    // under the finger, `location` in the root view's coordinates.
    virtual void dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                           cg::Point location) = 0;
};

class KPXDroppable {
public:
    virtual ~KPXDroppable() = default;
    virtual void dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                                const ns::Variant& data, const std::string& type,
                                                                cg::Point location) = 0;
    virtual void dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                               const ns::Variant& data, const std::string& type,
                                                               cg::Point location) = 0;
    virtual void dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                               const ns::Variant& data, const std::string& type,
                                                               cg::Point location) = 0;
    // Also sent when no drag is in progress: the source and data are then nil and the type empty.
    virtual void dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                              const ns::Variant& data, const std::string& type,
                                                              cg::Point location) = 0;
};

class KPXDragging {
public:
    virtual ~KPXDragging() = default;
    virtual void dragManagerEnter(KPXDragManager& manager) = 0;
    virtual void dragManagerExit(KPXDragManager& manager) = 0;
};

class KPXDragManager : public ui::View, public ui::GestureRecognizerDelegate {
public:
    static std::shared_ptr<KPXDragManager> instance();
    explicit KPXDragManager(const cg::Rect& frame);

    void initializeWithWindow(const ui::WindowPtr& window);
    void beginDragDragImageDataDataType(const ui::ViewPtr& src, const ui::ViewPtr& image, const ns::Variant& data,
                                        const std::string& type);
    cg::Point convertDragDropLocationToView(cg::Point point, const ui::View* view) const;
    void dragEnteredDroppableLocation();
    void dragExitedDroppableLocation();
    bool dragInProgress() const { return superview() != nullptr; }
    void clearDrag();

    ui::ViewPtr findLeafView(cg::Point point);
    static ui::ViewPtr findDraggableView(const ui::ViewPtr& view);
    static ui::ViewPtr findDroppableView(const ui::ViewPtr& view);
    // The view of the window's root controller; drags live and are measured there.
    ui::ViewPtr rootView() const;

    void handleDragGestureRecognizer(ui::GestureRecognizer& recognizer);

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                            ui::GestureRecognizer&) override;

    const ui::WindowPtr& window() const { return window_; }
    const ui::ViewPtr& srcView() const { return srcView_; }
    const ui::ViewPtr& dragImageView() const { return dragImageView_; }
    const ns::Variant& dragData() const { return dragData_; }
    const std::string& dragDataType() const { return dragDataType_; }
    const ui::ViewPtr& currentDropView() const { return currentDropView_; }
    bool isLookingForLeafView() const { return isLookingForLeafView_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& recognizer() const { return recognizer_; }

    static constexpr double kPressDuration = 0.3;

private:
    void centreImageOn(cg::Point location);

    ui::WindowPtr window_;
    ui::ViewPtr srcView_;
    ui::ViewPtr dragImageView_;
    ns::Variant dragData_;
    std::string dragDataType_;
    ui::ViewPtr currentDropView_;
    bool isLookingForLeafView_ = false;
    std::shared_ptr<ui::LongPressGestureRecognizer> recognizer_;
};
