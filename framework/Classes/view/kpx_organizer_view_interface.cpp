// The organizer view's interface file: the header strip with its title and action buttons, the grid and the
// footer, laid out for the device. On the phone the strip is wider than the screen and its arrows (fixed
// at the screen's edges) scroll it sideways to the action buttons.

#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "platform/uikit/image.h"

namespace {

// Builds the organizer's whole view tree from the size of one rectangle and hands the pieces back
// in an Outlets value. The grid goes in first; the header strip, the phone's arrows and the footer
// follow as its siblings under the root view, so they lie above it. Frames are computed once for
// the starting size, and the autoresizing masks keep the edges in place afterwards. In the pad
// layout no arrows are made, so code using those outlets must expect them to be unset.
constexpr cg::Float kHeaderHeight = 44;
constexpr cg::Float kFooterHeight = 40;
constexpr cg::Float kHeaderButtonWidth = 55;
constexpr cg::Float kArrowWidth = 44;
constexpr cg::Float kFooterButtonWidth = 160;

// File names are built from the stem: "kpx_btn_organizer_share" gives
// "kpx_btn_organizer_share_normal.png" and so on, so each stem needs its full set of pictures.
std::shared_ptr<ui::Button> imageButton(const std::string& stem, const cg::Rect& frame, bool withSelected) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setImage(ui::Image::imageNamed(stem + "_normal.png"), ui::ControlStateNormal);
    button->setImage(ui::Image::imageNamed(stem + "_highlighted.png"), ui::ControlStateHighlighted);
    button->setImage(ui::Image::imageNamed(stem + "_disabled.png"), ui::ControlStateDisabled);
    if (withSelected) {
        button->setImage(ui::Image::imageNamed(stem + "_selected.png"), ui::ControlStateSelected);
        // Selected and highlighted together count as a state of their own, as in UIKit. Without
        // this picture, a selected button would fall back to its normal look while pressed.
        button->setImage(ui::Image::imageNamed(stem + "_selected.png"),
                         ui::ControlStateSelected | ui::ControlStateHighlighted);
    }
    return button;
}

}  // namespace

KPXOrganizerView::Outlets KPXOrganizerView::buildInterface(const cg::Rect& bounds) {
    const bool phone = KPXViewConstants::layoutType() == 0;
    const cg::Float w = bounds.size.width;
    const cg::Float h = bounds.size.height;
    Outlets o;

    o.rootView = ui::View::make({0, 0, w, h});
    o.rootView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    o.rootView->setBackgroundColor(backgroundGrey());

    // The grid fills what the header and footer leave: a height of 480 gives 480 - 44 - 40 = 396,
    // from y 44 down to the footer at 440. With only its width and height flexible, it takes up
    // the whole of a size change.
    o.gridView = KPXGridView::make({0, kHeaderHeight, w, h - kHeaderHeight - kFooterHeight});
    o.gridView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    o.rootView->addSubview(o.gridView);

    // Header: the strip, with the title at its left and the action buttons' area at its right end.
    o.toolbarHeaderView = ui::View::make({0, 0, w, kHeaderHeight});
    o.toolbarHeaderView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    o.toolbarHeaderView->setBackgroundColor(cg::Color::gray(0.08));
    o.rootView->addSubview(o.toolbarHeaderView);

    // On a phone 320 wide the label gets 320 - 88 = 232 and ends at x 244, clear of the right
    // arrow, which starts at 276.
    o.headerLabel = std::make_shared<ui::Label>(cg::Rect{12, 0, phone ? w - 2 * kArrowWidth : 320, kHeaderHeight});
    o.headerLabel->setFont(KPXViewConstants::uiBoldFontWithSize(phone ? 17 : 20));
    o.headerLabel->setTextColor(cg::Color::gray(1));
    o.headerLabel->setBackgroundColor(std::nullopt);
    o.toolbarHeaderView->addSubview(o.headerLabel);

    // On the pad five buttons of 55 make an area of 275, so a width of 768 puts it at x 493. On
    // the phone the area is as wide as the screen and starts at x 0; the flexible left margin
    // keeps it at the right end when the strip is widened.
    const cg::Float areaWidth = phone ? w : 5 * kHeaderButtonWidth;
    o.headerButtonsView = ui::View::make({w - areaWidth, 0, areaWidth, kHeaderHeight});
    o.headerButtonsView->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    o.toolbarHeaderView->addSubview(o.headerButtonsView);

    // All five buttons get this same frame and so start on top of each other; spreading them out
    // is left to later layout.
    const cg::Rect buttonFrame{0, 0, kHeaderButtonWidth, kHeaderHeight};
    // The cloud button starts with the "off" pictures and none for the selected state;
    // setCloudButtonImages replaces them and adds that one.
    o.cloudButton = imageButton("kpx_btn_Sync-off", buttonFrame, false);
    o.shareButton = imageButton("kpx_btn_organizer_share", buttonFrame, true);
    o.duplicateButton = imageButton("kpx_btn_organizer_duplicate", buttonFrame, true);
    o.deleteButton = imageButton("kpx_btn_organizer_delete", buttonFrame, true);
    o.settingsButton = imageButton("kpx_btn_organizer_settings", buttonFrame, true);
    for (const auto& button : {o.cloudButton, o.shareButton, o.duplicateButton, o.deleteButton, o.settingsButton}) {
        o.headerButtonsView->addSubview(button);
    }

    if (phone) {
        o.leftArrowButton = imageButton("kpx_btn_organizer_arrow_left", {0, 0, kArrowWidth, kHeaderHeight}, false);
        // The strip starts unscrolled, so there is nothing to go back to yet.
        o.leftArrowButton->setHidden(true);
        // The arrows belong to the root view, not to the strip; inside the strip they would slide
        // away with it.
        o.rootView->addSubview(o.leftArrowButton);
        o.rightArrowButton =
            imageButton("kpx_btn_organizer_arrow_right", {w - kArrowWidth, 0, kArrowWidth, kHeaderHeight}, false);
        o.rightArrowButton->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
        o.rootView->addSubview(o.rightArrowButton);
    }

    // Footer: new document and new document from an import, side by side from the left.
    o.footerButtonContainer = ui::View::make({0, h - kFooterHeight, w, kFooterHeight});
    // The flexible top margin keeps the footer at the bottom edge when the height changes.
    o.footerButtonContainer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                 ui::ViewAutoresizingFlexibleTopMargin);
    o.footerButtonContainer->setBackgroundColor(cg::Color::gray(0.08));
    o.rootView->addSubview(o.footerButtonContainer);
    o.footerNewItemButton = imageButton("kpx_btn_organizer_new", {0, 0, kFooterButtonWidth, kFooterHeight}, false);
    o.footerButtonContainer->addSubview(o.footerNewItemButton);
    // This outlet holds the import button. It starts where the first button ends, and together the
    // two take 320 in width.
    o.footerItemCameraButton =
        imageButton("kpx_btn_organizer_import", {kFooterButtonWidth, 0, kFooterButtonWidth, kFooterHeight}, false);
    o.footerButtonContainer->addSubview(o.footerItemCameraButton);
    return o;
}
