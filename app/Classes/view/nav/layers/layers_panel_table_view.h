#pragma once
// The layers panel's table. It holds back touches on its rows (so that a drag may still become a scroll or a
// row move) except when the touch lands on a slider, whose drag must start at once.

#include "platform/uikit/table_view.h"

class LayersPanelTableView : public ui::TableView {
public:
    using ui::TableView::TableView;

    void awakeFromNib() { delaysTouches_ = true; }
    bool delaysContentTouches() const override { return delaysTouches_; }
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;

private:
    bool delaysTouches_ = true;
};
