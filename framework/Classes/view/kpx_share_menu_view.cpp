/*
 * Builds a drop-down with two rows and turns a tap on one into a share type for the delegate. A
 * row carries a selector name, make() ties that name to a method, and the method passes its number
 * to report().
 */
#include "framework/Classes/view/kpx_share_menu_view.h"

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/view/kpx_menu_rows.h"

std::shared_ptr<KPXShareMenuView> KPXShareMenuView::make() {
    auto menu = std::make_shared<KPXShareMenuView>();
    // The closures hold a raw pointer because a shared one, kept by the menu itself, would never
    // let the menu go.
    menu->registerSelector("saveToAlbumsButtonAction:", [raw = menu.get()](const ns::Variant& s) {
        raw->saveToAlbumsButtonAction(s);
    });
    menu->registerSelector("shareViaEmailButtonAction:", [raw = menu.get()](const ns::Variant& s) {
        raw->shareViaEmailButtonAction(s);
    });
    menu->registerSelector("shareViaOthersButtonAction:", [raw = menu.get()](const ns::Variant& s) {
        raw->shareViaOthersButtonAction(s);
    });
    menu->init();
    return menu;
}

ui::ViewPtr KPXShareMenuView::createContentView() {
    contentView_ = kpx::MakeMenuScrollArea();
    staticContentView_ = kpx::MakeMenuSheet();
    contentView_->addSubview(staticContentView_);
    shareViaEmailBtn_ = kpx::MakeMenuRowButton({15, 20, 290, 40}, weakSelf(), "shareViaEmailButtonAction:");
    staticContentView_->addSubview(shareViaEmailBtn_);
    shareViaOthers_ = kpx::MakeMenuRowButton({15, 70, 290, 40}, weakSelf(), "shareViaOthersButtonAction:");
    staticContentView_->addSubview(shareViaOthers_);
    setStrings();
    return contentView_;
}

void KPXShareMenuView::setStrings() {
    auto strings = kpx::HostStrings();
    // Without host strings the titles stay as they are; the checks below allow a call before the
    // rows exist.
    if (!strings) return;
    if (shareViaEmailBtn_)
        shareViaEmailBtn_->setTitle(strings->organizerViewShareMenuShareViaEmailBtn(), ui::ControlStateNormal);
    if (shareViaOthers_)
        shareViaOthers_->setTitle(strings->organizerViewShareMenuShareViaOthersBtn(), ui::ControlStateNormal);
}

void KPXShareMenuView::report(int shareType) {
    // The delegate is held weakly, so a choice made after it is gone is dropped.
    if (auto d = delegate()) d->sharePanelButtonClicked(shareType);
}

void KPXShareMenuView::saveToAlbumsButtonAction(const ns::Variant&) { report(0); }
void KPXShareMenuView::shareViaEmailButtonAction(const ns::Variant&) { report(1); }
void KPXShareMenuView::shareViaOthersButtonAction(const ns::Variant&) { report(2); }
