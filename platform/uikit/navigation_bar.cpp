/*
 * Draws a bar from a stack of navigation items: the top one supplies the title and buttons, the
 * one below it the back button's title. Changes to the stack, the colours or a watched item lead
 * to rebuild, which discards the views it placed before and lays out new ones for the current
 * size. Push and pop ask the delegate first and tell it afterwards, and the back button takes the
 * same path as a pop from code. Buttons are placed before the title, which gets the room they
 * leave.
 */
#include "platform/uikit/navigation_bar.h"

#include <algorithm>

namespace ui {

namespace {

constexpr cg::Float kMargin = 6;
constexpr cg::Float kGap = 6;
constexpr cg::Float kButtonHeight = 30;
constexpr cg::Float kMinButtonWidth = 50;
const cg::Font kButtonFont = cg::Font::boldSystemFont(13);
const cg::Font kTitleFont = cg::Font::boldSystemFont(17);

}  // namespace

// Reaches rebuild during construction, when weak_from_this is still empty; with no items yet,
// rebuild returns before it needs it.
NavigationBar::NavigationBar(const cg::Rect& frame) : View(frame) { setBarStyle(BarStyle::Default); }

void NavigationBar::setBarStyle(BarStyle style) {
    style_ = style;
    // A tint overrides the style, so the style is only remembered here and takes effect when the
    // tint is cleared.
    if (tint_) return;
    setBackgroundColor(style == BarStyle::Default ? cg::Color::gray(0.82) : cg::Color::gray(0.08));
    rebuild();
}

void NavigationBar::setTintColor(std::optional<cg::Color> color) {
    tint_ = color;
    // tint_ is already empty by now, so setBarStyle gets past its early return and restores the
    // style's own background.
    if (color) setBackgroundColor(*color);
    else setBarStyle(style_);
    rebuild();
}

void NavigationBar::watch(const NavigationItemPtr& item) {
    // An item can outlive the bar, so its handler holds the bar weakly and does nothing once it is
    // gone.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    item->setChangeHandler([weak] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->rebuild();
    });
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool) {
    for (auto& old : items_) {
        // Items that leave the bar lose their handler, so later changes to them no longer rebuild
        // it.
        if (std::find(items.begin(), items.end(), old) == items.end()) old->setChangeHandler(nullptr);
    }
    items_.clear();
    for (auto& item : items) {
        // Nulls and repeats are skipped: A, B, A becomes A, B.
        if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) continue;
        watch(item);
        items_.push_back(item);
    }
    rebuild();
}

void NavigationBar::pushNavigationItem(const NavigationItemPtr& item, bool) {
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    // Delegate callbacks may release the bar; this keeps it alive until the method ends.
    auto keep = shared_from_this();
    auto d = delegate_.lock();
    if (d && !d->navigationBarShouldPushItem(*this, *item)) return;
    watch(item);
    items_.push_back(item);
    rebuild();
    if (d) d->navigationBarDidPushItem(*this, *item);
}

NavigationItemPtr NavigationBar::popNavigationItemAnimated(bool) {
    // The bottom item is never popped, so one item or none gives null, as does a refusal by the
    // delegate.
    if (items_.size() < 2) return nullptr;
    auto keep = shared_from_this();
    NavigationItemPtr top = items_.back();
    auto d = delegate_.lock();
    if (d && !d->navigationBarShouldPopItem(*this, *top)) return nullptr;
    // The delegate may have changed the items itself (a navigation controller pops its controller).
    if (items_.empty() || items_.back() != top) return top;
    // Reached only if the delegate left the top item in place. If it removed the item itself, the
    // method has already returned it without a second removal or a did-pop call.
    items_.pop_back();
    top->setChangeHandler(nullptr);
    rebuild();
    if (d) d->navigationBarDidPopItem(*this, *top);
    return top;
}

// Goes through the ordinary pop, so the delegate can refuse a tap as well.
void NavigationBar::backTapped() { popNavigationItemAnimated(true); }

ViewPtr NavigationBar::viewForItem(const BarButtonItem& item) const {
    auto it = itemViews_.find(&item);
    return it == itemViews_.end() ? nullptr : it->second;
}

ViewPtr NavigationBar::makeView(const BarButtonItemPtr& item) {
    // A custom view is used as it is, with its own frame, and the same view comes back on each
    // rebuild; other items get a new button.
    if (item->customView()) return item->customView();
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFont(kButtonFont);
    cg::Float width = item->width();
    if (item->image()) {
        button->setImage(item->image(), ControlStateNormal);
        if (width <= 0) width = item->image()->size().width + 16;
    } else {
        button->setTitle(item->title(), ControlStateNormal);
        // An item's own width wins if above zero. Otherwise a title measuring 60 gives 80, and one
        // measuring 24 gives the minimum of 50 instead of 44.
        if (width <= 0) width = std::max(kMinButtonWidth, cg::measureText(item->title(), kButtonFont).width + 20);
    }
    if (item->style() == BarButtonItemStyle::Done) button->setBackgroundColor(cg::Color::rgb(0.2, 0.45, 0.9));
    // Dark text suits only the light default bar; a dark or tinted bar gets white.
    button->setTitleColor(cg::Color::gray(style_ == BarStyle::Default && !tint_ ? 0.1 : 1), ControlStateNormal);
    button->setTitleColor(cg::Color::gray(0.5), ControlStateDisabled);
    button->setEnabled(item->isEnabled());
    button->setFrame({0, 0, width, kButtonHeight});
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addAction(
        [weakItem](Control&) {
            if (auto i = weakItem.lock()) i->sendAction();
        },
        ControlEventTouchUpInside);
    return button;
}

void NavigationBar::layoutSubviews() {
    // Rebuilding adds subviews, which asks for layout again: only a new size calls for it here.
    if (bounds().size != builtSize_) rebuild();
}

void NavigationBar::rebuild() {
    for (auto& v : shown_) {
        // A custom view may have been moved to another parent since the last build, and must not
        // be pulled out of there.
        if (v->superview().get() == this) v->removeFromSuperview();
    }
    shown_.clear();
    // The map is keyed by raw item pointers, so old entries must not stay after their items may
    // have gone.
    itemViews_.clear();
    back_.reset();
    titleLabel_.reset();
    // Recorded before any subview is added and before the early return, so the layout passes that
    // follow see a matching size and don't rebuild again.
    builtSize_ = bounds().size;
    NavigationItemPtr top = topItem();
    if (!top) return;
    const cg::Rect b = bounds();
    // Sets the position only, centring vertically: a 30-high button in a 44-high bar sits 7 down.
    // Listing the view in shown_ is what lets the next rebuild remove it.
    auto place = [&](const ViewPtr& v, cg::Float x) {
        cg::Rect f = v->frame();
        v->setFrame({x, b.minY() + std::round((b.height() - f.height()) / 2), f.width(), f.height()});
        addSubview(v);
        shown_.push_back(v);
    };

    cg::Float left = b.minX() + kMargin;
    NavigationItemPtr below = backItem();
    // The item's own left buttons replace the back button unless it asks for both.
    if (below && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton())) {
        std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        if (title.empty()) title = "Back";
        back_ = Button::buttonWithType(ButtonType::RoundedRect);
        back_->setFont(kButtonFont);
        back_->setTitle(title, ControlStateNormal);
        back_->setTitleColor(cg::Color::gray(style_ == BarStyle::Default && !tint_ ? 0.1 : 1), ControlStateNormal);
        back_->setFrame({0, 0, std::max(kMinButtonWidth, cg::measureText(title, kButtonFont).width + 24), kButtonHeight});
        std::weak_ptr<ns::Object> weak = weak_from_this();
        back_->addAction(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->backTapped();
            },
            ControlEventTouchUpInside);
        place(back_, left);
        // left is the first free x: after an 80-wide back button it is 6 + 80 + 6 = 92.
        left += back_->frame().width() + kGap;
    }
    for (const auto& item : top->leftBarButtonItems()) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) continue;
        if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            // A fixed space moves the edge by its own width, with no gap added. Flexible spaces
            // are skipped.
            left += item->width();
            continue;
        }
        ViewPtr v = makeView(item);
        itemViews_[item.get()] = v;
        place(v, left);
        left += v->frame().width() + kGap;
    }
    cg::Float right = b.maxX() - kMargin;
    // Works inwards from the right edge, so the first item is outermost. On a bar 320 wide, right
    // starts at 314; a 50-wide button goes at 264 and right becomes 258.
    for (const auto& item : top->rightBarButtonItems()) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) continue;
        if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            right -= item->width();
            continue;
        }
        ViewPtr v = makeView(item);
        itemViews_[item.get()] = v;
        place(v, right - v->frame().width());
        right -= v->frame().width() + kGap;
    }

    // The title is centred on the bar when it fits there, else in the room between the buttons.
    if (top->titleView()) {
        const ViewPtr& tv = top->titleView();
        cg::Float w = std::min(tv->frame().width(), std::max<cg::Float>(0, right - left));
        cg::Float x = std::clamp(b.midX() - w / 2, left, std::max(left, right - w));
        tv->setFrame({x, tv->frame().minY(), w, tv->frame().height()});
        place(tv, x);
        // With a title view there is no title label, so titleLabel_ stays null.
        return;
    }
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(kTitleFont);
    titleLabel_->setText(top->title());
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setLineBreakMode(cg::LineBreakMode::TruncateTail);
    titleLabel_->setTextColor(cg::Color::gray(style_ == BarStyle::Default && !tint_ ? 0.15 : 1));
    titleLabel_->setBackgroundColor(std::nullopt);
    // Zero when the buttons on both sides meet or overlap.
    const cg::Float room = std::max<cg::Float>(0, right - left);
    const cg::Float w = std::min(room, cg::measureText(top->title(), kTitleFont).width + 4);
    // With left 92 and right 258 on a 320-wide bar, a title 100 wide stays centred at 110, while
    // one 150 wide would start at 85 and is moved to 92. The inner max keeps the upper bound from
    // falling below left, which std::clamp requires.
    const cg::Float x = std::clamp(b.midX() - w / 2, left, std::max(left, right - w));
    titleLabel_->setFrame({0, 0, w, 24});
    place(titleLabel_, x);
}

}  // namespace ui
