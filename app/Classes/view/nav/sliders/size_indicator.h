#pragma once
// Draws the active brush's tip as a shape: its size (scaled to the view), and on request its y-scale and
// angle, in the brush's colour with a faint white outline, or as a grey shape without one. It follows the
// active brush by observation; screens that set the size themselves turn autoSize off.

#include <memory>

#include "platform/foundation/observer_token.h"
#include "platform/uikit/view.h"

class SizeIndicator : public ui::View {
public:
    explicit SizeIndicator(const cg::Rect& frame);
    // A view made in code, set up and observing.
    static std::shared_ptr<SizeIndicator> make(const cg::Rect& frame);
    // The common set-up, for a view placed by an interface file once it has its final width.
    void awakeFromNib();

    float scaleAdjust() const { return scaleAdjust_; }
    // Points per unit of brush size; recomputes the shape.
    void setScaleAdjust(float scale);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }
    bool showActualBrush() const { return showActualBrush_; }
    void setShowActualBrush(bool show) { showActualBrush_ = show; }
    bool displayGrayShape() const { return displayGrayShape_; }
    void setDisplayGrayShape(bool gray) { displayGrayShape_ = gray; }
    float brushSize() const { return brushSize_; }
    // With autoSize off, recomputes the shape for this size.
    void setBrushSize(float size);
    cg::Rect circle() const { return circle_; }
    cg::Rect circleBorder() const { return circleBorder_; }
    float circleAlpha() const { return circleAlpha_; }

    // Recomputes the shape from the model and the properties and asks for a redraw.
    void setSizeIndicator();
    void pauseUpdates() { removeObservers(); }
    void resumeUpdates();
    void addObservers();
    void removeObservers();
    bool isObserving() const { return !observations_.empty(); }

    void drawRect(const cg::Rect& rect) override;

private:
    void commonSetUp();

    float scaleAdjust_ = 0;
    bool autoSize_ = true;
    bool showActualBrush_ = false;
    bool displayGrayShape_ = false;
    float brushSize_ = 0;
    cg::Rect circle_;
    cg::Rect circleBorder_;
    float circleAlpha_ = 1.0f;
    std::vector<ns::ObserverToken> observations_;
};
