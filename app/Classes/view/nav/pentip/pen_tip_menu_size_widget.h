#pragma once
// The pen-tip menu's size preview: a white disc in a grey ring with the brush tip drawn in its middle at the
// size being set. Display only.

#include <memory>

#include "app/Classes/view/nav/sliders/size_indicator.h"
#include "platform/uikit/view.h"

class PenTipMenuSizeWidget : public ui::View {
public:
    // Use make: the tip view is added once the widget is shared.
    explicit PenTipMenuSizeWidget(const cg::Rect& frame);
    static std::shared_ptr<PenTipMenuSizeWidget> make(const cg::Rect& frame);

    float size() const { return size_; }
    // Redraws the tip at this size.
    void setSize(float size);
    const std::shared_ptr<SizeIndicator>& sizeIndicator() const { return sizeIndicator_; }

    void drawRect(const cg::Rect& rect) override;

private:
    std::shared_ptr<SizeIndicator> createSizeIndicator(const cg::Rect& frame);

    float size_ = 0;
    std::shared_ptr<SizeIndicator> sizeIndicator_;
};
