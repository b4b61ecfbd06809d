#pragma once
// A column title of a sortable list's header, with the sort arrow 10 points after the title text.

#include "platform/uikit/button.h"

class TavexAssetraSortableListHeaderButton : public ui::Button {
public:
    using ui::Button::Button;

    static constexpr double kArrowGap = 10;

    // 1 shows the up arrow, -1 the down arrow, anything else none.
    void setSortOrder(int order);
    int sortOrder() const { return sortOrder_; }

    void layoutSubviews() override;

private:
    int sortOrder_ = 0;
};
