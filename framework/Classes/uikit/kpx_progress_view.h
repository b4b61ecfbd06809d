#pragma once
// Progress bars: one drawn from stretchable images, one flat in two colours. The progress is not clamped:
// above 1 the bar runs past the track.

#include "platform/graphics/color.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

class KPXProgressView : public ui::View {
public:
    explicit KPXProgressView(const cg::Rect& frame = {});

    float progress() const { return progress_; }
    void setProgress(float progress);
    void drawRect(const cg::Rect& rect) override;

private:
    float progress_ = 0;
    ui::ImagePtr track_;
    ui::ImagePtr fullBar_;
    ui::ImagePtr partialBar_;
};

class KPXStraightCornersProgressView : public ui::View {
public:
    explicit KPXStraightCornersProgressView(const cg::Rect& frame = {});

    float progress() const { return progress_; }
    void setProgress(float progress);
    const cg::Color& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const cg::Color& color);
    const cg::Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const cg::Color& color);
    void drawRect(const cg::Rect& rect) override;

private:
    float progress_ = 0;
    cg::Color progressTint_ = cg::Color::gray(0);
    cg::Color trackTint_ = cg::Color::gray(1);
};
