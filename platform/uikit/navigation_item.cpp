/*
 * Stores what one controller contributes to a navigation bar and reports changes through a single
 * handler. The setters store the value and then call changed(), without comparing it with the old
 * one. Bar button items are given a handler of their own that leads to the same changed(), so a
 * change to a button reaches the bar as well.
 */
#include "platform/uikit/navigation_item.h"

namespace ui {

void NavigationItem::changed() {
    if (changed_) changed_();
}

void NavigationItem::watch(const BarButtonItemPtr& item) {
    if (!item) return;
    // The item owns its buttons, so a strong pointer in their handlers would form a cycle and
    // neither would be freed.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    item->setChangeHandler([weak] {
        if (auto self = std::static_pointer_cast<NavigationItem>(weak.lock())) self->changed();
    });
}

void NavigationItem::setChangeHandler(std::function<void()> handler) {
    changed_ = std::move(handler);
    watch(backItem_);
    for (auto& i : left_) watch(i);
    for (auto& i : right_) watch(i);
}

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(ViewPtr view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setPrompt(const std::string& prompt) {
    prompt_ = prompt;
    changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
    backItem_ = std::move(item);
    watch(backItem_);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBack_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
    supplementBack_ = supplement;
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool animated) {
    std::vector<BarButtonItemPtr> items;
    // A null item gives an empty list, which clears the left side.
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    left_ = std::move(items);
    for (auto& i : left_) watch(i);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool animated) {
    std::vector<BarButtonItemPtr> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    right_ = std::move(items);
    for (auto& i : right_) watch(i);
    changed();
}

}  // namespace ui
