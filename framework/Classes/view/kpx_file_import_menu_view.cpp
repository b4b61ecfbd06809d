/*
 * Lays out the file import menu by hand as a title with a column of buttons below it. The factory
 * runs build, which stacks the offered sources and, on the phone, a cancel button, and leaves the
 * bottom of the last source in lastButtonY_. Custom buttons and the phone sheet are both measured
 * from that value, so the sheet has to be positioned after the last custom button is added. On the
 * phone the border view moves inside the clipping view, and that is what shows or hides the sheet.
 */
#include "framework/Classes/view/kpx_file_import_menu_view.h"

#include <algorithm>

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

constexpr cg::Float kFimInitialHeight = 280;
constexpr cg::Float kFimMargin = 20;
constexpr cg::Float kFimButtonWidth = 280;
constexpr cg::Float kFimButtonHeight = 40;
constexpr cg::Float kFimButtonGap = 10;
constexpr cg::Float kFimTitleGap = 18;
constexpr cg::Float kFimCancelGap = 15;
constexpr cg::Float kFimCancelBlock = 55;
constexpr cg::Float kFimCustomButtonStep = 50;
constexpr cg::Float kFimCustomCancelGap = 20;
constexpr cg::Float kFimSheetTopMargin = 5;
constexpr cg::Float kFimContentInset = 5;
constexpr float kFimFontSize = 15;

// Takes a pointer to member, so a caller names only the text it wants. Without host strings the
// text is empty, and the title or button is still created.
std::string fileImportMenuText(std::string (KPXFileImportMenuStrings::*question)() const) {
    auto strings = kpx::HostStrings();
    return strings ? ((*strings).*question)() : std::string();
}

}  // namespace

std::shared_ptr<KPXFileImportMenuView> KPXFileImportMenuView::makeWithSkyvaultPhotoLibraryCameraGoogleFlickr(
    bool skyvault, bool photoLibrary, bool camera, bool google, bool flickr) {
    auto view = std::make_shared<KPXFileImportMenuView>();
    // The constructor alone leaves the subview pointers null; build has to run before
    // addCustomButton or positionFileImportMenuView, which dereference them.
    view->build(skyvault, photoLibrary, camera, google, flickr);
    return view;
}

KPXFileImportMenuView::KPXFileImportMenuView() : ui::View(cg::Rect{0, 0, kWidth, kFimInitialHeight}) {}

void KPXFileImportMenuView::styleMenuButton(ui::Button& button) {
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateDisabled})
        button.setTitleColor(cg::Color::gray(1), state);
    button.setFont(KPXViewConstants::uiBoldFontWithSize(kFimFontSize));
    button.setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_normal.png"), ui::ControlStateNormal);
    button.setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_disabled.png"), ui::ControlStateDisabled);
}

std::shared_ptr<ui::Button> KPXFileImportMenuView::makeButton(cg::Float y, const std::string& title) {
    auto button = std::make_shared<ui::Button>(cg::Rect{kFimMargin, y, kFimButtonWidth, kFimButtonHeight});
    styleMenuButton(*button);
    button->setTitle(title, ui::ControlStateNormal);
    contentView_->addSubview(button);
    return button;
}

void KPXFileImportMenuView::build(bool skyvault, bool photoLibrary, bool camera, bool google, bool flickr) {
    // The layout decides whether borderView_ and cancelButton_ exist at all, so later methods test
    // this stored answer instead of asking again.
    isIpadLayout_ = KPXViewConstants::layoutType() == 1;
    setBackgroundColor(cg::Color::clear());
    setUserInteractionEnabled(true);

    const cg::Rect whole = bounds();
    clippingView_ = ui::View::make(whole);
    clippingView_->setClipsToBounds(true);
    contentView_ = std::make_shared<ui::ScrollView>(whole);
    contentView_->setContentSize(whole.size);
    contentView_->setBackgroundColor(cg::Color::gray(1));
    contentView_->setAccessibilityLabel(kScrollViewAccessibilityLabel);
    if (isIpadLayout_) {
        clippingView_->addSubview(contentView_);
    } else {
        borderView_ = ui::View::make(whole);
        borderView_->setBackgroundColor(KPXViewConstants::panelBorderColor());
        clippingView_->addSubview(borderView_);
        borderView_->addSubview(contentView_);
    }

    const auto titleFont = KPXViewConstants::uiBoldFontWithSize(kFimFontSize);
    titleView_ = std::make_shared<ui::Label>(cg::Rect{kFimMargin, kFimMargin, kFimButtonWidth, kFimButtonHeight});
    titleView_->setText(fileImportMenuText(&KPXFileImportMenuStrings::fileImportMenuTitleString));
    titleView_->setFont(titleFont);
    titleView_->setTextColor(cg::Color::gray(0));
    titleView_->setBackgroundColor(cg::Color::clear());
    const cg::Float needed = cg::measureText(titleView_->text(), titleFont, {kFimButtonWidth, kFimButtonHeight},
                                             titleView_->lineBreakMode())
                                 .height;
    // Capped at 40 points, so a long title cannot push the buttons down any further.
    const cg::Float titleHeight = std::min(needed, kFimButtonHeight);
    titleView_->setFrame({kFimMargin, kFimMargin, kFimButtonWidth, titleHeight});
    contentView_->addSubview(titleView_);

    cg::Float y = kFimMargin + titleHeight + kFimTitleGap;
    // Moves y to the bottom of each button it places; a source that is not offered takes no room
    // and leaves a null pointer. With a title 18 points high y starts at 20 + 18 + 18 = 56, so
    // five sources run from 56 to 96, 106 to 146 and on to 296.
    auto place = [&](bool offered, cg::Float gap, std::string (KPXFileImportMenuStrings::*text)() const) {
        if (!offered) return std::shared_ptr<ui::Button>();
        auto button = makeButton(y + gap, fileImportMenuText(text));
        y = button->frame().maxY();
        return button;
    };
    skyvaultButton_ = place(skyvault, 0, &KPXFileImportMenuStrings::fileImportMenuSkyvaultButtonString);
    photoLibraryButton_ = place(photoLibrary, kFimButtonGap, &KPXFileImportMenuStrings::fileImportMenuPhotoLibraryButtonString);
    cameraButton_ = place(camera, kFimButtonGap, &KPXFileImportMenuStrings::fileImportMenuCameraButtonString);
    googleButton_ = place(google, kFimButtonGap, &KPXFileImportMenuStrings::fileImportMenuGoogleButtonString);
    flickrButton_ = place(flickr, kFimButtonGap, &KPXFileImportMenuStrings::fileImportMenuFlickrButtonString);

    lastButtonY_ = static_cast<float>(y);
    cg::Float height = y + kFimMargin;
    if (!isIpadLayout_) {
        // Cancel is not counted in lastButtonY_, so custom buttons can go in above it. It ends at
        // y + 15 + 40, and the extra 55 in height keeps the 20-point margin below it.
        cancelButton_ = makeButton(y + kFimCancelGap, fileImportMenuText(&KPXFileImportMenuStrings::fileImportMenuCancelButtonString));
        cancelButton_->setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_focused.png"), ui::ControlStateNormal);
        height += kFimCancelBlock;
    }

    addSubview(clippingView_);
    const cg::Rect frame{0, 0, kWidth, height};
    contentView_->setFrame(frame);
    if (borderView_) borderView_->setFrame(frame);
    clippingView_->setFrame(frame);
    setFrame(frame);
}

void KPXFileImportMenuView::setTitle(const std::string& title) {
    if (titleView_) titleView_->setText(title);
}

// The new button starts 10 below the last entry and ends 50 below it, just where lastButtonY_
// moves to. From 296 it spans 306 to 346, and cancel moves to 366.
std::shared_ptr<ui::Button> KPXFileImportMenuView::addCustomButton(const std::string& zstring) {
    auto button = makeButton(lastButtonY_ + kFimButtonGap, kpx::LocalizeZString(zstring));
    lastButtonY_ += static_cast<float>(kFimCustomButtonStep);
    if (cancelButton_) cancelButton_->setFrame({kFimMargin, lastButtonY_ + kFimCustomCancelGap, kFimButtonWidth, kFimButtonHeight});
    cg::Rect grown = contentView_->frame();
    grown.size.height += kFimCustomButtonStep;
    contentView_->setFrame(grown);
    clippingView_->setFrame(grown);
    setFrame(grown);
    return button;
}

void KPXFileImportMenuView::positionFileImportMenuView(const cg::Rect& bounds) {
    if (isIpadLayout_) return;
    // The view covers the whole bounds, which lets touchesBegan see touches beside the sheet.
    setFrame(bounds);
    const cg::Float width = bounds.width();
    const cg::Float screenHeight = bounds.height();
    const cg::Float cancelHeight = cancelButton_ ? cancelButton_->frame().height() : 0;
    // With lastButtonY_ at 296 this is 296 + 20 + 40 + 20 = 376. On a 480-point screen the limit
    // is 400, so the sheet is 381 high and starts at y 99. One custom button makes it 426, over
    // the limit, and the sheet takes the full height without a top border.
    const cg::Float needed = lastButtonY_ + kFimMargin + cancelHeight + kFimMargin;
    const bool tall = needed > screenHeight * 5 / 6;
    const cg::Float topMargin = tall ? 0 : kFimSheetTopMargin;
    const cg::Float sheet = tall ? screenHeight : needed + kFimSheetTopMargin;
    clippingView_->setFrame({(width - kPhoneSheetWidth) / 2, screenHeight - sheet, kPhoneSheetWidth, sheet});
    // While the view is hidden the panel waits one sheet height down, outside the clip, until
    // showMenuView(true) raises it.
    borderView_->setFrame({0, isHidden() ? sheet : 0, kPhoneSheetWidth, sheet});
    contentView_->setFrame({kFimContentInset, topMargin, kWidth, sheet - topMargin});
    contentView_->setContentSize({kWidth, needed});
    // Only a full-height sheet can be too short for its column; the other case is 5 points taller
    // than needed.
    if (needed > sheet) contentView_->flashScrollIndicators();
}

void KPXFileImportMenuView::showMenuView(bool show) {
    if (isIpadLayout_ || !borderView_) return;
    cg::Rect frame = borderView_->frame();
    frame.origin.y = show ? 0 : clippingView_->frame().height();
    borderView_->setFrame(frame);
}

// A touch on the sheet belongs to one of its subviews, so only the bare surround matches this
// view. Sending the cancel button's own event gives both ways of cancelling the same handler, and
// returning after the first match keeps two fingers from cancelling twice.
void KPXFileImportMenuView::touchesBegan(const ui::TouchSet& touches, ui::Event*) {
    if (isIpadLayout_ || !cancelButton_) return;
    for (const auto& touch : touches)
        if (touch && touch->view().get() == this) {
            cancelButton_->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            return;
        }
}

void KPXFileImportMenuView::touchesMoved(const ui::TouchSet&, ui::Event*) {}
void KPXFileImportMenuView::touchesEnded(const ui::TouchSet&, ui::Event*) {}
void KPXFileImportMenuView::touchesCancelled(const ui::TouchSet&, ui::Event*) {}
