/*
 * Builds and runs a panel with a header, an info text, two buttons with optional count badges and
 * a close button. A panel is made through a registered builder, then given its target, selectors,
 * texts and counts, and slid into its parent. Clicks go to the target with the panel as argument,
 * and do not hide it by themselves. Hiding slides the panel out, notifies the same target, removes
 * the panel from its parent and drops the target, after which clicks reach nobody.
 */
#include "framework/Classes/uikit/kpx_confirmation_panel.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/graphics/text.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace {

// Space between a button's caption and its badge; layoutButton counts it as part of the centred
// group.
constexpr cg::Float kBadgeGap = 5;
const cg::Color kDisabledBadgeText = cg::Color::rgb(165 / 255.0, 165 / 255.0, 165 / 255.0, 1);

// Shared by the badge label and by the width measurement that has to do without a label, so both
// use the same size.
cg::Font badgeFont() { return KPXViewConstants::uiBoldFontWithSize(12); }

std::shared_ptr<ui::Label> makeLabel(const cg::Rect& frame, const cg::Font& font) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(0));
    label->setBackgroundColor(cg::Color::clear());
    return label;
}

}  // namespace

KPXConfirmationPanel::KPXConfirmationPanel(const cg::Rect& frame) : ui::View(frame) {}

void KPXConfirmationPanel::registerInterfaceFiles() {
    // The parts must exist before the actions are connected: connectActions locks the button
    // members that buildParts fills and silently skips those that are empty.
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        auto panel = std::make_shared<KPXConfirmationPanel>(cg::Rect{0, 0, 400, 130});
        buildParts(*panel);
        panel->connectActions();
        return panel;
    });
}

void KPXConfirmationPanel::buildParts(KPXConfirmationPanel& panel) {
    const cg::Float w = panel.bounds().width();
    const cg::Float h = panel.bounds().height();
    panel.setBackgroundColor(cg::Color::clear());
    // The border is a full-size view behind the rest. The two white strips are inset by 5 at the
    // left, right and top, and what stays uncovered is the visible frame. At the built height of
    // 130 the info strip spans 5 to 75 and the button strip 75 to 130, so they meet without a gap
    // and no border shows at the bottom.
    auto border = ui::View::make({0, 0, w, h});
    border->setBackgroundColor(KPXViewConstants::panelBorderColor());
    panel.addSubview(border);

    auto info = ui::View::make({5, 5, w - 10, 70});
    info->setBackgroundColor(cg::Color::gray(1));
    panel.addSubview(info);
    auto header = makeLabel({15, 8, w - 60, 20}, KPXViewConstants::uiBoldFontWithSize(15));
    info->addSubview(header);
    auto infoText = makeLabel({15, 30, w - 40, 34}, KPXViewConstants::uiNormalFontWithSize(13));
    infoText->setNumberOfLines(2);
    infoText->setLineBreakMode(cg::LineBreakMode::WordWrap);
    info->addSubview(infoText);
    auto close = std::make_shared<ui::Button>(cg::Rect{w - 45, 5, 30, 30});
    close->setTitle("\u00d7", ui::ControlStateNormal);
    close->setTitleColor(cg::Color::gray(0.3), ui::ControlStateNormal);
    // Stays hidden until showCloseButtonWithSelector asks for it.
    close->setHidden(true);
    info->addSubview(close);

    auto buttons = ui::View::make({5, h - 55, w - 10, 55});
    buttons->setBackgroundColor(cg::Color::gray(1));
    panel.addSubview(buttons);
    // Two equal buttons with gaps of 10 before, between and after them. At a panel width of 400
    // the strip is 390 wide and each button (400 - 10 - 30) / 2 = 180, placed at x 10 and x 200.
    const cg::Float bw = (w - 10 - 30) / 2;
    for (int index : {1, 2}) {
        auto b = std::make_shared<ui::Button>(cg::Rect{10 + (index - 1) * (bw + 10), 5, bw, 40});
        const std::string stem = "kpx_btn_medium";
        b->setBackgroundImage(ui::Image::imageNamed(stem + "_normal.png"), ui::ControlStateNormal);
        b->setBackgroundImage(ui::Image::imageNamed(stem + "_highlighted.png"), ui::ControlStateHighlighted);
        b->setBackgroundImage(ui::Image::imageNamed(stem + "_disabled.png"), ui::ControlStateDisabled);
        buttons->addSubview(b);
        auto label = makeLabel({b->frame().minX(), 15, bw, 20}, KPXViewConstants::uiBoldFontWithSize(13));
        label->setTextColor(cg::Color::gray(1));
        // The caption is a sibling lying over the button, not a child of it, so it must let
        // touches through or the button could not be pressed there. The badge is treated the same
        // way below.
        label->setUserInteractionEnabled(false);
        buttons->addSubview(label);
        auto count = ui::View::make({b->frame().maxX() - 40, 13, 26, 22});
        count->setUserInteractionEnabled(false);
        // The left corner, then the ground to the badge's right edge, whose rounding is the badge's own:
        // the ground follows the badge's width, so the count's text always lies on it.
        auto background = ui::View::make({6, 0, 20, 22});
        background->setBackgroundColor(cg::Color::gray(1));
        background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        auto corner = ui::View::make({0, 0, 6, 22});
        corner->setBackgroundColor(cg::Color::gray(1));
        auto countLabel = makeLabel({0, 0, 26, 22}, badgeFont());
        countLabel->setTextAlignment(cg::TextAlignment::Center);
        countLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        // The label goes in last so that its text is drawn over both ground pieces.
        for (const auto& part : std::vector<ui::ViewPtr>{background, corner, countLabel}) count->addSubview(part);
        kpx::UIViewApplyRoundedCornersMaskWithBorder(*count, 6, cg::Color::clear(), 0);
        // Shown only when setButtonLabelForButtonIndexWithSelectorShowConfirmationCount is told to
        // show the count.
        count->setHidden(true);
        buttons->addSubview(count);
        (index == 1 ? panel.button1 : panel.button2) = b;
        (index == 1 ? panel.button1Label : panel.button2Label) = label;
        (index == 1 ? panel.countView1 : panel.countView2) = Badge{count, countLabel, background, corner};
    }
    // The panel's subviews keep these parts alive. The members that other methods lock are weak
    // references, which is why each use checks for null.
    panel.borderView = border;
    panel.infoContainer = info;
    panel.headerLabel = header;
    panel.infoLabel = infoText;
    panel.closeButton = close;
    panel.buttonContainer = buttons;
}

// The names registered here must match those passed to addTarget. These are the panel's own fixed
// selectors; the caller's selectors are kept apart and looked up when a click arrives.
void KPXConfirmationPanel::connectActions() {
    registerSelector("button1Click:", [this](const ns::Variant& s) { button1Click(s); });
    registerSelector("button2Click:", [this](const ns::Variant& s) { button2Click(s); });
    registerSelector("closeButtonClick:", [this](const ns::Variant& s) { closeButtonClick(s); });
    const auto self = weakSelf();
    if (auto b = button1.lock()) b->addTarget(self, "button1Click:", ui::ControlEventTouchUpInside);
    if (auto b = button2.lock()) b->addTarget(self, "button2Click:", ui::ControlEventTouchUpInside);
    if (auto b = closeButton.lock()) b->addTarget(self, "closeButtonClick:", ui::ControlEventTouchUpInside);
}

std::shared_ptr<KPXConfirmationPanel> KPXConfirmationPanel::createConfirmationPanelWithId(const std::string& identifier) {
    // The builder is registered on first use, so callers need no setup call beforehand. The result
    // is null when the loaded interface is not a panel.
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    auto panel = std::dynamic_pointer_cast<KPXConfirmationPanel>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
    if (panel) panel->setIdentifier(identifier);
    return panel;
}

void KPXConfirmationPanel::setIdentifier(const std::string& identifier) {
    identifier_ = identifier;
    identifierObject_ = &identifier;
}

std::shared_ptr<KPXConfirmationPanel> KPXConfirmationPanel::panelInViewWithId(const ui::View& view,
                                                                            const std::string& identifier) {
    for (const auto& sub : view.subviews()) {
        auto panel = std::dynamic_pointer_cast<KPXConfirmationPanel>(sub);
        if (panel && panel->identifierObject_ == &identifier) return panel;
    }
    return nullptr;
}

void KPXConfirmationPanel::hidePanelsForViewParentFrameAnimated(const ui::View& view, const cg::Rect& parentFrame,
                                                                bool animated) {
    // The loop runs over a copy because an unanimated hide removes the panel from this view at
    // once, which would otherwise change the list being walked.
    const std::vector<ui::ViewPtr> subs = view.subviews();
    for (const auto& sub : subs)
        if (auto panel = std::dynamic_pointer_cast<KPXConfirmationPanel>(sub))
            panel->showPanelWithParentFrameAnimated(false, parentFrame, animated);
}

void KPXConfirmationPanel::reorientPanelsForViewParentFrameAlignRightAlignTo(const ui::View& view,
                                                                             const cg::Rect& parentFrame,
                                                                             bool alignRight, cg::Point alignTo) {
    const std::vector<ui::ViewPtr> subs = view.subviews();
    for (const auto& sub : subs) {
        auto panel = std::dynamic_pointer_cast<KPXConfirmationPanel>(sub);
        if (!panel) continue;
        // Must come before the reposition below, which reads the offset. With alignTo.x at 1000
        // and a panel 400 wide the left edge becomes 600, while alignTo.y becomes the distance
        // from the parent's bottom.
        if (alignRight) panel->setTargetPositionOffset({alignTo.x - panel->frame().width(), alignTo.y});
        panel->showReOrientedPanel(parentFrame);
    }
}

// Despite the name, this target also receives the button and close clicks. It is held strongly
// until the panel has been hidden.
void KPXConfirmationPanel::setActionTargetWhenHidden(std::shared_ptr<ns::Object> target,
                                                     const ns::Selector& hidePanelSelector) {
    target_ = std::move(target);
    hidePanelSelector_ = hidePanelSelector;
}

// x is the panel's left edge in the parent, and y the space left between the panel's bottom and
// the parent's bottom. Once set, the offset replaces both the centring and the default margin, and
// nothing here switches it off again.
void KPXConfirmationPanel::setTargetPositionOffset(cg::Point offset) {
    panelOffset_ = offset;
    usePanelOffset_ = true;
}

void KPXConfirmationPanel::setHeader(const std::string& text) {
    if (auto label = headerLabel.lock()) label->setText(text);
}

void KPXConfirmationPanel::setInfo(const std::string& text) {
    auto label = infoLabel.lock();
    if (!label) return;
    const std::string trimmed = ns::trimmingWhitespaceAndNewlines(text);
    label->setText(trimmed);
    // Measured without a width limit to get a line height, which then caps the wrapped text at two
    // lines, the number the label was built to show.
    const cg::Float lineHeight = cg::measureText(trimmed, label->font()).height;
    auto container = infoContainer.lock();
    const cg::Float width = container ? container->bounds().width() : label->frame().width();
    const cg::Size size =
        cg::measureText(trimmed, label->font(), {width, 2 * lineHeight}, cg::LineBreakMode::WordWrap);
    const cg::Rect f = label->frame();
    label->setFrame({f.minX(), f.minY(), size.width, size.height});
}

void KPXConfirmationPanel::setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(
    const std::string& text, int index, const ns::Selector& selector, bool showCount) {
    (isFirst(index) ? button1Selector_ : button2Selector_) = selector;
    auto label = buttonLabel(index);
    if (label) label->setText(text);
    // Badge visibility and caption width are settled before layoutButton runs, because it reads
    // both to centre the group.
    if (auto badgeView = badge(index).view.lock()) badgeView->setHidden(!showCount);
    if (label) {
        const cg::Rect f = label->frame();
        label->setFrame({f.minX(), f.minY(), cg::measureText(text, label->font()).width, f.height()});
    }
    layoutButton(index);
}

void KPXConfirmationPanel::showCloseButtonWithSelector(bool show, const ns::Selector& selector) {
    if (auto b = closeButton.lock()) b->setHidden(!show);
    closeButtonSelector_ = selector;
}

void KPXConfirmationPanel::setMinimumConfirmationCountForButtonIndex(std::int32_t minimum, int index) {
    (isFirst(index) ? minConfirmationCount1_ : minConfirmationCount2_) = minimum;
}

void KPXConfirmationPanel::enableButtonForButtonIndex(bool enable, int index) {
    if (auto b = button(index)) b->setEnabled(enable);
}

void KPXConfirmationPanel::setConfirmationCountForButtonIndex(std::int32_t count, int index) {
    // The minimum itself is enough: with a minimum of 2, a count of 1 disables the button and
    // greys the badge text, and a count of 2 enables it.
    const bool enough = count >= (isFirst(index) ? minConfirmationCount1_ : minConfirmationCount2_);
    enableButtonForButtonIndex(enough, index);
    const Badge& b = badge(index);
    auto label = b.label.lock();
    if (label) label->setTextColor(enough ? cg::Color::gray(0) : kDisabledBadgeText);
    auto view = b.view.lock();
    // The enabled state applies with or without a badge, but a hidden badge keeps its old text and
    // width. Show the badge first, then set the count.
    if (!view || view->isHidden()) return;
    const std::string text = ns::format("%d", count);
    if (label) label->setText(text);
    const cg::Float corner = b.corner.lock() ? b.corner.lock()->frame().width() : 0;
    const cg::Float textWidth = cg::measureText(text, label ? label->font() : badgeFont()).width;
    const cg::Rect f = view->frame();
    // One corner width is added on each side of the text: a text 14 wide with corners of 6 gives a
    // badge 26 wide.
    view->setFrame({f.minX(), f.minY(), textWidth + 2 * corner, f.height()});
    if (label) {
        // Read only after the badge was resized, since the label's flexible width follows the
        // badge and the new width has to be kept.
        const cg::Rect lf = label->frame();
        const cg::Float y = kpx::CurrentOSVersionIs7_0OrLater() ? (KPXViewConstants::layoutType() == 1 ? -1 : -2) : 0;
        label->setFrame({lf.minX(), y, lf.width(), lf.height()});
    }
    layoutButton(index);
}

// Centres the caption, or caption, gap and badge as one group, over the button. For a button 180
// wide at x 10, a caption of 80 and a badge of 26, the margin is floor((180 - 80 - 26 - 5) / 2) =
// 34, so the caption starts at 44 and the badge at 129. Without a badge the margin is 50.
void KPXConfirmationPanel::layoutButton(int index) {
    auto b = button(index);
    auto label = buttonLabel(index);
    if (!b || !label) return;
    auto view = badge(index).view.lock();
    const bool badgeShown = view && !view->isHidden();
    const cg::Float bw = b->frame().width();
    const cg::Float lw = label->frame().width();
    const cg::Float gap = badgeShown ? std::floor((bw - lw - view->frame().width() - kBadgeGap) / 2)
                                     : std::floor((bw - lw) / 2);
    cg::Rect lf = label->frame();
    lf.origin.x = b->frame().minX() + gap;
    label->setFrame(lf);
    // A hidden badge is moved along too, but takes no part in the centring.
    if (view) {
        cg::Rect vf = view->frame();
        vf.origin.x = lf.maxX() + kBadgeGap;
        view->setFrame(vf);
    }
}

void KPXConfirmationPanel::showPanelWithParentFrameAnimated(bool show, const cg::Rect& parent, bool animated) {
    const cg::Float w = frame().width();
    const cg::Float h = frame().height();
    // The place outside the visible area: the start of a show, and the source of the y a hide ends
    // at.
    cg::Rect off{0, 0, w, h};
    if (animatesFromTop_) {
        off.origin = {parent.width() - w + 5, -h};
    } else {
        off.origin.x = usePanelOffset_ ? std::floor(panelOffset_.x) : std::floor(parent.width() / 2 - w / 2);
        off.origin.y = show ? parent.height() : ui::Screen::mainScreen()->applicationFrame().height();
    }
    // Repeating the current state does nothing, so a second hide neither moves the panel nor
    // notifies the target again. The flag changes before the animation starts, which covers calls
    // made while it runs.
    if (show == shown_) return;
    shown_ = show;
    cg::Float margin = KPXViewConstants::layoutType() == 1 ? 60 : 0;
    if (usePanelOffset_) margin = panelOffset_.y;
    // A show starts from the outside place, whereas a hide starts wherever the panel stands and
    // keeps its x.
    if (show) setFrame(off);
    // In a parent 1000 high, a panel 130 high with a margin of 60 comes to rest at y = 810.
    const cg::Rect end = show ? cg::Rect{off.minX(), std::floor(parent.height() - h - margin), w, h}
                              : cg::Rect{frame().minX(), off.minY(), w, h};
    // The animation blocks hold this strong reference, so the panel outlives the slide even if its
    // owner lets go. The panel must already be owned by a shared pointer.
    auto self = std::static_pointer_cast<KPXConfirmationPanel>(shared_from_this());
    if (animated) {
        ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, [self, end] { self->setFrame(end); },
                                      [self, show](bool) {
                                          if (!show) self->hidePanelView();
                                      });
        return;
    }
    setFrame(end);
    if (!show) hidePanelView();
}

void KPXConfirmationPanel::hidePanelView() {
    // The target's handler or the removal below may drop the last outside reference, so the panel
    // holds itself until the method returns. The target is told first, while the panel has not yet
    // been removed from its parent.
    auto keepAlive = shared_from_this();
    if (target_ && !hidePanelSelector_.empty() && target_->respondsToSelector(hidePanelSelector_))
        target_->performSelector(hidePanelSelector_, ns::Variant(std::static_pointer_cast<ns::Object>(keepAlive)));
    removeFromSuperview();
    // A hidden panel is done with; letting go of the target breaks the cycle when the target owns the parent.
    target_.reset();
}

void KPXConfirmationPanel::showReOrientedPanel(const cg::Rect& parent) {
    // This tests the view's hidden flag, not whether the panel was slid in. The move is immediate
    // and uses the resting place of a show, except that the x used for panels coming from the top
    // is not applied.
    if (isHidden()) return;
    cg::Float margin = KPXViewConstants::layoutType() == 1 ? 60 : 0;
    if (usePanelOffset_) margin = panelOffset_.y;
    const cg::Float w = frame().width();
    const cg::Float h = frame().height();
    const cg::Float x = usePanelOffset_ ? panelOffset_.x : parent.width() / 2 - w / 2;
    setFrame({std::floor(x), std::floor(parent.height() - h - margin), w, h});
}

void KPXConfirmationPanel::send(const ns::Selector& selector, const ns::Variant& sender) {
    // Clicks from anything but a button are ignored. The target receives the panel rather than the
    // button, and the extra reference keeps the panel alive if the handler removes it.
    if (!sender.objectAs<ui::Button>()) return;
    auto keepAlive = shared_from_this();
    if (target_ && !selector.empty() && target_->respondsToSelector(selector))
        target_->performSelector(selector, ns::Variant(std::static_pointer_cast<ns::Object>(keepAlive)));
}

// The selectors are read at the time of the click, so changing one later needs no rewiring of the
// buttons.
void KPXConfirmationPanel::button1Click(const ns::Variant& sender) { send(button1Selector_, sender); }
void KPXConfirmationPanel::button2Click(const ns::Variant& sender) { send(button2Selector_, sender); }
void KPXConfirmationPanel::closeButtonClick(const ns::Variant& sender) { send(closeButtonSelector_, sender); }
