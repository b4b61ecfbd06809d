/*
 * Builds the title bar and switches it between two states, root and below root. The frames
 * recorded once the interface has been fitted to the header are the base for both states, so
 * repeated switching does not add up offsets. The back button is hidden through its alpha, and
 * that alpha also decides whether a tap on the title counts as back. Both kinds of tap end in one
 * method, which tells the weakly held delegate.
 */
#include "assetkit/source/views/tavex_assetra_browser_header.h"

#include "assetkit/source/core/device_idiom.h"
#include "platform/uikit/control.h"

namespace {

// The header's interface: a dark bar with the back button at its left, the title beside it and the
// activity indicator at its right.
ui::ViewPtr buildBrowserHeaderInterface(bool pad, ui::ButtonPtr& back, ui::ButtonPtr& title,
                                        std::shared_ptr<ui::ActivityIndicatorView>& indicator) {
    const double width = pad ? 768 : 320, height = pad ? 54 : 44;
    auto container = ui::View::make({0, 0, width, height});
    container->setBackgroundColor(cg::Color::gray(0.18));
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    const cg::Font font{"HelveticaNeue-Bold", pad ? 18.0 : 16.0};
    back = std::make_shared<ui::Button>(cg::Rect(8, (height - 32) / 2, pad ? 70 : 60, 32));
    back->setTitle("\u2039", ui::ControlStateNormal);
    back->setFont({"HelveticaNeue-Bold", pad ? 26.0 : 22.0});
    back->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    back->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    title = std::make_shared<ui::Button>(cg::Rect(16, (height - 32) / 2, width - 80, 32));
    title->setFont(font);
    title->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    title->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    title->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    indicator->setFrame({width - 40, (height - 20) / 2, 20, 20});
    indicator->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    // Title and back button overlap, as they start at x 16 and x 8. The back button is added later
    // so that it lies on top.
    container->addSubview(title);
    container->addSubview(back);
    container->addSubview(indicator);
    return container;
}

}  // namespace

std::shared_ptr<TavexAssetraBrowserHeader> TavexAssetraBrowserHeader::make(const cg::Rect& frame) {
    // The interface is loaded after construction because its targets need weakSelf, which works
    // only once a shared_ptr owns the header.
    auto header = std::make_shared<TavexAssetraBrowserHeader>(frame);
    header->awakeFromInterface();
    return header;
}

void TavexAssetraBrowserHeader::awakeFromInterface() {
    auto container = buildBrowserHeaderInterface(assetra::mui::IsPadIdiom(), backButton_, titleButton_, activityIndicator_);
    container->setFrame(bounds());
    addSubview(container);
    registerSelector("header_back_button_clicked:", [this](const ns::Variant& s) { header_back_button_clicked(s.object()); });
    registerSelector("header_title_button_clicked:", [this](const ns::Variant& s) { header_title_button_clicked(s.object()); });
    backButton_->addTarget(weakSelf(), "header_back_button_clicked:", ui::ControlEventTouchUpInside);
    titleButton_->addTarget(weakSelf(), "header_title_button_clicked:", ui::ControlEventTouchUpInside);
    wasRootLevel_ = true;
    // Recorded after the container was fitted to the bounds, so these are the positions in the
    // real header and not in the nominal one.
    originalTitleFrame_ = titleButton_->frame();
    originalBackButtonFrame_ = backButton_->frame();
    // The header starts in the root state, matching wasRootLevel_. A first AdjustViews(true)
    // therefore returns early and leaves these frames as they are.
    backButton_->setAlpha(0);
}

void TavexAssetraBrowserHeader::UpdateWithTitleIs_root(const std::string& title, bool isRoot) {
    // The title is set even when the level stays the same, as when moving from one subfolder to
    // another.
    titleButton_->setTitle(title, ui::ControlStateNormal);
    AdjustViews(isRoot);
}

void TavexAssetraBrowserHeader::AdjustViews(bool isRoot) {
    // Frames are touched only when the level really changes.
    if (isRoot == wasRootLevel_) return;
    wasRootLevel_ = isRoot;
    cg::Rect title = titleButton_->frame();
    // Only the origin goes back to the recorded one. The width stays the current one, since the
    // title grows and shrinks with the header.
    title.origin = originalTitleFrame_.origin;
    cg::Rect back = originalBackButtonFrame_;
    // The change takes effect at once even if the caller is inside an animation block.
    ui::View::performWithoutAnimation([&] {
        if (isRoot) {
            backButton_->setAlpha(0);
            // At root the invisible button is moved to the left so that its right edge lies 6
            // inside the title's start: on the phone 16 + 6 - 60 = -38.
            back.origin.x = originalTitleFrame_.origin.x + 6 - originalBackButtonFrame_.size.width;
        } else {
            backButton_->setAlpha(1);
            // Below root the title makes room for the button, less 6: on the phone it starts at 16
            // + 60 - 6 = 70, on the pad at 80. The button itself returns to its recorded frame.
            title.origin.x = title.origin.x + originalBackButtonFrame_.size.width - 6;
        }
        backButton_->setFrame(back);
        titleButton_->setFrame(title);
    });
}

void TavexAssetraBrowserHeader::animate_activity_indicator(bool animate) {
    if (animate)
        activityIndicator_->startAnimating();
    else
        activityIndicator_->stopAnimating();
}

void TavexAssetraBrowserHeader::header_back_button_clicked(const ns::ObjectPtr& sender) {
    if (auto d = delegate_.lock()) d->header_back_button_clicked(sender);
}

void TavexAssetraBrowserHeader::header_title_button_clicked(const ns::ObjectPtr& sender) {
    // At root the back button's alpha is 0, so a tap on the title does nothing there.
    if (backButton_->alpha() > 0) header_back_button_clicked(sender);
}
