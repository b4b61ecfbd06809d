#pragma once
// The bar above a navigation controller's content: a stack of navigation items of which the top one shows
// its title (or title view) in the middle, its left items (or a back button titled after the item below)
// on the left and its right items on the right. The back button pops the top item, after asking the
// delegate.

#include <map>
#include <memory>
#include <vector>

#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/navigation_item.h"

namespace ui {

class NavigationBar;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void navigationBarDidPushItem(NavigationBar&, NavigationItem&) {}
    virtual bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void navigationBarDidPopItem(NavigationBar&, NavigationItem&) {}
};

enum class BarStyle { Default, Black, BlackTranslucent };

class NavigationBar : public View {
public:
    explicit NavigationBar(const cg::Rect& frame = {});

    const std::vector<NavigationItemPtr>& items() const { return items_; }
    // Without the delegate: the bar shows exactly these.
    void setItems(std::vector<NavigationItemPtr> items, bool animated = false);
    void pushNavigationItem(const NavigationItemPtr& item, bool animated);
    // The popped item; null when the delegate refused or only one item was left.
    NavigationItemPtr popNavigationItemAnimated(bool animated);
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    // The item below the top one.
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }

    std::weak_ptr<NavigationBarDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> d) { delegate_ = std::move(d); }
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    std::optional<cg::Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<cg::Color> color);

    // What the bar shows now (null when absent): the back button, the title label and each item's view.
    std::shared_ptr<Button> backButton() const { return back_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    ViewPtr viewForItem(const BarButtonItem& item) const;

    void layoutSubviews() override;
    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, kHeight}; }

    static constexpr cg::Float kHeight = 44;

private:
    void rebuild();
    void backTapped();
    void watch(const NavigationItemPtr& item);
    ViewPtr makeView(const BarButtonItemPtr& item);

    std::vector<NavigationItemPtr> items_;
    std::weak_ptr<NavigationBarDelegate> delegate_;
    BarStyle style_ = BarStyle::Default;
    std::optional<cg::Color> tint_;
    std::vector<ViewPtr> shown_;
    std::map<const BarButtonItem*, ViewPtr> itemViews_;
    std::shared_ptr<Button> back_;
    std::shared_ptr<Label> titleLabel_;
    cg::Size builtSize_;
};

using NavigationBarPtr = std::shared_ptr<NavigationBar>;

}  // namespace ui
