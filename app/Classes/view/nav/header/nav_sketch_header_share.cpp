// The header's side of the share dialog, the e-mail settings panel and the share sheet: the dialog is made
// with the first share and sees the header through a small adapter.

#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/share/nav_share_dialog.h"

namespace {

// The header as the share dialog and the share sheet see it. Holds the header weakly: the header keeps it.
class HeaderShareHost : public NavShareDialogHost {
public:
    explicit HeaderShareHost(std::weak_ptr<NavSketchHeaderView> header) : header_(std::move(header)) {}

    ui::ViewPtr shareAnchorView() override { return header_.lock(); }
    cg::Rect shareButtonFrame() override {
        auto header = header_.lock();
        auto button = header ? header->shareButton() : nullptr;
        return button ? button->convertRectToView(button->bounds(), header.get()) : cg::Rect{};
    }
    cg::Rect shareParentBounds() override {
        auto header = header_.lock();
        return header ? header->parentBounds() : cg::Rect{};
    }
    std::shared_ptr<ui::ViewController> shareOwningViewController() override {
        auto header = header_.lock();
        return header ? header->owningViewController() : nullptr;
    }
    void sharePopoverShowingChanged(bool showing) override {
        if (auto header = header_.lock()) header->setSharePopoverShowing(showing);
    }
    std::shared_ptr<ui::Button> shareButton() override {
        auto header = header_.lock();
        return header ? header->shareButton() : nullptr;
    }
    ui::ViewPtr headerBar() override {
        auto header = header_.lock();
        return header ? header->headerToolbar() : nullptr;
    }
    bool isFullScreenAnimationInProgress() override {
        auto header = header_.lock();
        return !header || header->fullScreenAnimationInProgress();
    }
    bool isNavHeaderVisible() override {
        auto header = header_.lock();
        return header && header->navHeaderVisible();
    }
    bool commitOpenTitleEdit() override {
        auto header = header_.lock();
        if (!header || !header->isEditingTitle()) return true;
        return header->commitSketchEditTitleRenameWithNewName(header->sketchTitleEdit()->text());
    }
    std::shared_ptr<NavBarDelegate> shareNavBarDelegate() override {
        auto header = header_.lock();
        return header ? header->navBarDelegate() : nullptr;
    }

private:
    std::weak_ptr<NavSketchHeaderView> header_;
};

}  // namespace

void NavSketchHeaderView::openShareDialogFromShareButton() {
    if (!shareDialog_) {
        shareHost_ = std::make_shared<HeaderShareHost>(selfPtr());
        shareDialog_ = NavShareDialog::make(shareHost_);
    }
    shareDialog_->toggleShareDialog();
}

// The dialog hears the broadcast itself, sparing itself by the same rule.
void NavSketchHeaderView::hideSharePanelsForBroadcast() {}

void NavSketchHeaderView::shareLayoutDidChange() {
    if (shareDialog_) shareDialog_->headerDidLayout();
}

void NavSketchHeaderView::shareDidRotate() {
    if (shareDialog_) shareDialog_->didRotate();
}
