/*
 * Builds the views of a long-button menu: a scrolling area, a sheet of fixed height and the row
 * buttons. Each function returns a new view attached to nothing, so the caller nests them and
 * chooses the row frames.
 */
#include "framework/Classes/view/kpx_menu_rows.h"

#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace kpx {

std::shared_ptr<ui::ScrollView> MakeMenuScrollArea() {
    auto area = std::make_shared<ui::ScrollView>(cg::Rect{0, 0, kMenuWidth, kMenuSheetHeight});
    // Content as large as the frame leaves nothing to scroll at the starting size; the rows scroll
    // once the area becomes shorter than 130 points.
    area->setContentSize({kMenuWidth, kMenuSheetHeight});
    area->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                              ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    area->setAutoresizesSubviews(true);
    area->setShowsVerticalScrollIndicator(true);
    area->setScrollEnabled(true);
    area->setClipsToBounds(true);
    area->setBounces(true);
    area->setUserInteractionEnabled(true);
    area->setBackgroundColor(cg::Color::gray(1));
    return area;
}

ui::ViewPtr MakeMenuSheet() {
    auto sheet = ui::View::make({0, 0, kMenuWidth, kMenuSheetHeight});
    // Only the width follows the parent; the height stays at 130.
    sheet->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    sheet->setAutoresizesSubviews(true);
    sheet->setClipsToBounds(true);
    // Clear, so that the white of the scrolling area shows between the rows.
    sheet->setBackgroundColor(cg::Color::clear());
    return sheet;
}

std::shared_ptr<ui::Button> MakeMenuRowButton(const cg::Rect& frame, std::weak_ptr<ns::Object> target,
                                              const ns::Selector& action) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_normal.png"), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_highlighted.png"), ui::ControlStateHighlighted);
    button->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    button->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    // Under layout 0 the row stretches with its parent; under any other it keeps the width of the
    // given frame.
    button->setAutoresizingMask(KPXViewConstants::layoutType() == 0 ? ui::ViewAutoresizingFlexibleWidth
                                                                    : ui::ViewAutoresizingNone);
    button->addTarget(std::move(target), action, ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace kpx
