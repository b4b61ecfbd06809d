/*
 * Shows the sort arrow on a column title and places title and arrow by hand. setSortOrder picks
 * the image and asks for a layout pass, in which layoutSubviews sets the two side by side by the
 * title's alignment. Room for the arrow is counted even when none is shown, so a title stays put
 * when sorting starts or ends.
 */
#include "assetkit/source/views/tavex_assetra_sortable_list_header_button.h"

#include "platform/uikit/control.h"

namespace {

const ui::ImagePtr& sortArrowUp() {
    static const ui::ImagePtr image = ui::Image::imageNamed("sort_arrow_up");
    return image;
}

}  // namespace

// The ascending arrow, which also gives the room every title leaves for an arrow.
const ui::ImagePtr& SortAscendingImage() {
    static const ui::ImagePtr image = ui::Image::imageNamed("sort_arrow_down");
    return image;
}

void TavexAssetraSortableListHeaderButton::setSortOrder(int order) {
    sortOrder_ = order;
    setImage(order == 1 ? sortArrowUp() : order == -1 ? SortAscendingImage() : nullptr, ui::ControlStateNormal);
    setNeedsLayout();
    setNeedsDisplay();
}

void TavexAssetraSortableListHeaderButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    const ui::ImagePtr& arrow = SortAscendingImage();
    const cg::Size arrowSize = arrow ? arrow->size() : cg::Size();
    const double a = arrowSize.width, B = bounds().size.width;
    auto label = titleLabel();
    auto arrowView = imageView();
    cg::Rect title = label->frame();
    const double t = title.size.width;
    double labelX = 0, arrowX = t + kArrowGap;
    // With a button 100 wide, an arrow of 10 and a title of 40, right alignment puts the title at
    // 40 and the arrow at 90, centering puts them at 20 and 70, and left alignment at 0 and 50.
    switch (label->textAlignment()) {
        case cg::TextAlignment::Right:
            arrowX = B - a;
            labelX = B - t - a - kArrowGap;
            break;
        case cg::TextAlignment::Center:
            labelX = B / 2 - (a + t + kArrowGap) / 2;
            arrowX = labelX + t + kArrowGap;
            break;
        default:
            break;
    }
    title.origin.x = labelX;
    label->setFrame(title);
    arrowView->setFrame({arrowX, arrowView->frame().origin.y, arrowSize.width, arrowSize.height});
}
