/*
 * Builds a two-row menu in a scroll area and sizes it around an optional block from the host.
 * make() registers the tap selectors and then runs init(). A tap goes from its row through the
 * selector to the delegate, which is held weakly, so a tap after it is gone does nothing.
 * updateSettingsCustomView() swaps the block and restacks the rows, and
 * updateSettingsOrientation() works out the height from the block's frame at that moment. Both use
 * the views made by createContentView(), so that has to run first.
 */
#include "framework/Classes/view/settings/kpx_settings_menu_view.h"

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/view/kpx_menu_rows.h"

std::shared_ptr<KPXSettingsMenuView> KPXSettingsMenuView::make() {
    auto menu = std::make_shared<KPXSettingsMenuView>();
    // A shared pointer captured here would let the menu's own handler keep the menu alive, hence
    // the raw one.
    menu->registerSelector("showMyAccountAction:", [raw = menu.get()](const ns::Variant& s) {
        raw->showMyAccountAction(s);
    });
    menu->registerSelector("showPreferencesAction:", [raw = menu.get()](const ns::Variant& s) {
        raw->showPreferencesAction(s);
    });
    menu->init();
    return menu;
}

ui::ViewPtr KPXSettingsMenuView::createContentView() {
    contentView_ = kpx::MakeMenuScrollArea();
    staticContentView_ = kpx::MakeMenuSheet();
    contentView_->addSubview(staticContentView_);
    myAccountButton_ = kpx::MakeMenuRowButton({15, 20, 290, 40}, weakSelf(), "showMyAccountAction:");
    staticContentView_->addSubview(myAccountButton_);
    preferencesButton_ = kpx::MakeMenuRowButton({15, 70, 290, 40}, weakSelf(), "showPreferencesAction:");
    staticContentView_->addSubview(preferencesButton_);
    setStrings();
    return contentView_;
}

void KPXSettingsMenuView::setStrings() {
    auto strings = kpx::HostStrings();
    if (!strings) return;
    if (myAccountButton_)
        myAccountButton_->setTitle(strings->organizerViewSettingsMenuMyAccountButton(), ui::ControlStateNormal);
    if (preferencesButton_)
        preferencesButton_->setTitle(strings->organizerViewSettingsMenuPreferencesButton(), ui::ControlStateNormal);
}

void KPXSettingsMenuView::setAreaHeight(cg::Float height) {
    const cg::Rect f = contentView_->frame();
    contentView_->setFrame({f.minX(), f.minY(), f.width(), height});
}

void KPXSettingsMenuView::updateSettingsCustomView() {
    const cg::Float sheetHeight = staticContentView_->frame().height();
    if (customContentView_) {
        const cg::Rect s = staticContentView_->frame();
        // The rows go back to the top before a new block is asked for, so a delegate that is gone
        // or answers null leaves a plain two-row menu.
        staticContentView_->setFrame({s.minX(), 0, s.width(), s.height()});
        setAreaHeight(sheetHeight);
        customContentView_->removeFromSuperview();
        customContentView_.reset();
        contentView_->setContentSize({contentView_->frame().width(), sheetHeight});
    }
    auto d = settingsMenuDelegate();
    customContentView_ = d ? d->settingsMenuGetCustomContentView(320) : nullptr;
    if (customContentView_) {
        contentView_->addSubview(customContentView_);
        const cg::Rect c = customContentView_->frame();
        customContentView_->setFrame({0, 0, c.width(), c.height()});
        // The rows start where the block ends: a block 100 high puts the sheet at y 100 and makes
        // the area 100 + 130 = 230 high.
        const cg::Rect s = staticContentView_->frame();
        staticContentView_->setFrame({s.minX(), c.height(), s.width(), s.height()});
        setAreaHeight(c.height() + 130);
        contentView_->setContentSize({contentView_->frame().width(), c.height() + 130});
    }
    updateBackgroundViewSize();
}

void KPXSettingsMenuView::updateSettingsOrientation() {
    cg::Float h = 130;
    if (customContentView_) h += customContentView_->frame().height();
    auto parent = superview();
    const cg::Float available = (parent ? parent->bounds().height() : 0) - topRightPosition().y;
    // A menu that nearly fills the room is stretched to fill it: with 400 available, 330 becomes
    // 400, but 300 stays, as it is not above three quarters.
    if (h < available && h > 0.75 * available) h = available;
    setAreaHeight(h);
    updateBackgroundViewSize();
    const cg::Float width = contentView_->frame().width();
    // The area is as tall as the menu and so runs past the room. With h 500 and 400 available, a
    // content height of 600 gives 100 of scrolling, enough to bring the cut-off end into view.
    if (h > available) {
        contentView_->setContentSize({width, h + (h - available)});
        contentView_->flashScrollIndicators();
    } else {
        contentView_->setContentSize({width, h});
    }
}

void KPXSettingsMenuView::showMyAccountAction(const ns::Variant&) {
    if (auto d = settingsMenuDelegate()) d->settingsMenuShowMyAccountAction();
}

void KPXSettingsMenuView::showPreferencesAction(const ns::Variant&) {
    if (auto d = settingsMenuDelegate()) d->settingsMenuShowPreferencesAction();
}
