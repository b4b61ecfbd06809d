#pragma once
// The transparent layer over the brush tip that draws its axes and turns drags into settings: a drag that
// starts on either end of the turned axis sets the angle, any other drag sets the y-scale (horizontal start)
// or the size (vertical start). Each change goes to the model as a command while the finger moves.

#include <vector>

#include "platform/foundation/observer_token.h"
#include "platform/graphics/affine_transform.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/view.h"

class BrushShapeControls : public ui::View {
public:
    explicit BrushShapeControls(const cg::Rect& frame);
    // A control layer set up, observing and listening to pans.
    static std::shared_ptr<BrushShapeControls> make(const cg::Rect& frame);

    cg::Rect axesRect() const { return axesRect_; }
    cg::Point axesCenter() const { return center_; }
    const cg::AffineTransform& ctm() const { return ctm_; }
    const cg::AffineTransform& invCtm() const { return invCtm_; }
    cg::Point posAngleRightIcon() const { return posAngleRightIcon_; }
    cg::Rect hitBBoxAngleLeft() const { return hitBBoxAngleLeft_; }
    cg::Rect hitBBoxAngleRight() const { return hitBBoxAngleRight_; }
    cg::Rect hitBBoxAxes() const { return hitBBoxAxes_; }
    bool isDraggingAngle() const { return isDraggingAngle_; }
    bool isDraggingShape() const { return isDraggingShape_; }
    bool isDraggingSize() const { return isDraggingSize_; }

    // The 40 × 40 square centred on a point.
    static cg::Rect hitBBox(cg::Point p);
    void resetCTM();

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void handlePanGesture(ui::PanGestureRecognizer& pan);
    bool didHandleAngle(ui::PanGestureRecognizer& pan);
    bool didHandleAxes(ui::PanGestureRecognizer& pan);
    bool didHandleShape(ui::PanGestureRecognizer& pan);
    bool didHandleSize(ui::PanGestureRecognizer& pan);
    void updateBrushAngle(cg::Point p);
    void setBrushShape(cg::Point p);
    void setBrushSize(cg::Point p);
    void initShapeDrag();
    void initSizeDrag();

    void drawRect(const cg::Rect& rect) override;

private:
    void setUp();
    void drawFixedAxes(cg::Context& ctx);
    void drawArrows(cg::Context& ctx);
    void drawArrow(cg::Context& ctx, float angle, cg::Point arcCenter);

    cg::Rect axesRect_;
    cg::Point center_;
    cg::AffineTransform ctm_;
    cg::AffineTransform invCtm_;
    float initialT_ = 0;
    cg::Point initialTouchXFormed_;
    cg::Point initialTouch_;
    cg::Point posAngleRightIcon_;
    bool didHitAngleLeft_ = false;
    cg::Rect hitBBoxAngleLeft_;
    cg::Rect hitBBoxAngleRight_;
    cg::Rect hitBBoxAxes_;
    bool isDraggingAngle_ = false;
    bool isDraggingShape_ = false;
    bool isDraggingSize_ = false;
    std::vector<ns::ObserverToken> observations_;
};
