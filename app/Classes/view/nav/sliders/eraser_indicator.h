#pragma once
// Draws the eraser as a white disc of its size, scaled to the view, with a faint outline while it fits.

#include <memory>

#include "platform/foundation/observer_token.h"
#include "platform/uikit/view.h"

class EraserIndicator : public ui::View {
public:
    explicit EraserIndicator(const cg::Rect& frame);
    // Takes the scale from the final width, starts observing the eraser size and draws it.
    void awakeFromNib();

    // Points per unit of eraser size.
    float aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(float ratio) { aspectRatio_ = ratio; }
    cg::Rect circle() const { return circle_; }
    cg::Rect circleBorder() const { return circleBorder_; }
    float circleBorderAlpha() const { return circleBorderAlpha_; }
    void setCircleBorderAlpha(float alpha) { circleBorderAlpha_ = alpha; }

    void setEraserIndicator();
    void resizeEraserIndicator() { setEraserIndicator(); }

    void drawRect(const cg::Rect& rect) override;

private:
    float aspectRatio_ = 0;
    cg::Rect circle_;
    cg::Rect circleBorder_;
    float circleBorderAlpha_ = 1.0f;
    ns::ObserverToken observation_;
};
