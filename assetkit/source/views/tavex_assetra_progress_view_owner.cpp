/*
 * Builds the progress panel in code, sizes it for pad or phone, and keeps its title, bar and
 * Cancel button in step with the owner's state. The factory method makes the owner, builds the
 * views, then stores the delegate and mode, and picks the texts last. Later progress values go
 * straight to the bar, while a tap on Cancel travels through a registered selector to the
 * delegate, which is held weakly and may be gone.
 */
#include "assetkit/source/views/tavex_assetra_progress_view_owner.h"

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/localize.h"
#include "assetkit/source/core/session.h"
#include "platform/uikit/control.h"

namespace {

constexpr const char* kUploadingTitle = "$$$/AssetraMui/ProgressView/UploadingFiles=Copying Files...";
constexpr const char* kDownloadingTitle = "$$$/AssetraMui/ProgressView/DownloadingFiles=Downloading Files...";
constexpr const char* kCancelTitle = "$$$/AssetraMui/Button/Title/Cancel=Cancel";

}  // namespace

std::shared_ptr<TavexAssetraProgressViewOwner> TavexAssetraProgressViewOwner::createWithOwnerMode(
    std::weak_ptr<TavexAssetraProgressViewDelegate> delegate, bool uploadMode) {
    auto owner = std::make_shared<TavexAssetraProgressViewOwner>();
    // The views are built after make_shared, not in a constructor, because wiring Cancel needs
    // weakSelf(), which must refer to an owner already held by a shared pointer.
    owner->loadProgressView();
    owner->delegate_ = std::move(delegate);
    owner->uploadMode_ = uploadMode;
    // Runs last: it writes into the label and button made above and picks the title by
    // uploadMode_.
    owner->Localize();
    return owner;
}

void TavexAssetraProgressViewOwner::loadProgressView() {
    const bool pad = assetra::mui::IsPadIdiom();
    const double width = pad ? 300 : 260, height = pad ? 112 : 100, margin = pad ? 16 : 12;
    contentView_ = ui::View::make({0, 0, width, height});
    contentView_->setBackgroundColor(cg::Color::gray(0.12, 0.94));
    contentView_->layer()->setCornerRadius(8);
    contentView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin);

    titleLabel_ = std::make_shared<ui::Label>(cg::Rect(margin, 10, width - 2 * margin, 22));
    titleLabel_->setTextColor(cg::Color::gray(1));
    titleLabel_->setBackgroundColor(cg::Color::clear());
    titleLabel_->setFont({"HelveticaNeue-Bold", pad ? 15.0 : 13.0});
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    contentView_->addSubview(titleLabel_);

    // The bar's own background is the track the blue fills.
    progressBar_ = std::make_shared<TavexAssetraProgressBar>(cg::Rect(margin, 42, width - 2 * margin, 8));
    progressBar_->setBackgroundColor(cg::Color::gray(0.35));
    contentView_->addSubview(progressBar_);

    // Centred, with 12 points left below it: on a pad x is (300 - 100) / 2 = 100 and y is 112 - 44
    // = 68, so the button ends at 100 of 112.
    cancelButton_ = std::make_shared<ui::Button>(cg::Rect((width - 100) / 2, height - 44, 100, 32));
    cancelButton_->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    cancelButton_->setBackgroundColor(cg::Color::gray(0.25));
    cancelButton_->layer()->setCornerRadius(5);
    registerSelector("cancel_button_clicked:", [this](const ns::Variant& sender) { cancel_button_clicked(sender.object()); });
    cancelButton_->addTarget(weakSelf(), "cancel_button_clicked:", ui::ControlEventTouchUpInside);
    contentView_->addSubview(cancelButton_);
}

void TavexAssetraProgressViewOwner::Localize() {
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    assetra::mui::Localize(localization, *titleLabel_, uploadMode_ ? kUploadingTitle : kDownloadingTitle, false);
    assetra::mui::Localize(localization, *cancelButton_, kCancelTitle, false);
}

void TavexAssetraProgressViewOwner::updateProgress(float progress) {
    // Needs the bar from loadProgressView. An equal value returns early, so frequent reports of
    // the same progress cost no redraw.
    if (progress == progressBar_->progress()) return;
    progressBar_->setProgress(progress);
    progressBar_->setNeedsDisplay();
}

void TavexAssetraProgressViewOwner::cancel_button_clicked(const ns::ObjectPtr& sender) {
    if (auto d = delegate()) d->cancelProgressView(sender);
}
