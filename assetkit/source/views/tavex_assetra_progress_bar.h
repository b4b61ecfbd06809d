#pragma once
// A bar that fills the done part of its width with the kit's blue; the rest shows what lies behind it.

#include "platform/uikit/view.h"

class TavexAssetraProgressBar : public ui::View {
public:
    using ui::View::View;

    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }

    void drawRect(const cg::Rect& rect) override;

private:
    float progress_ = 0;
};
