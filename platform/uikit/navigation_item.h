#pragma once
// What a navigation bar shows for one controller: its title (or a title view), the buttons on either side
// and the back button the next controller's bar shows for it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/bar_button_item.h"

namespace ui {

class NavigationItem : public ns::Object {
public:
    explicit NavigationItem(const std::string& title = "") : title_(title) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // Shown in place of the title when set.
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt);

    // The back button shown while a later item is on top; null means one titled after this item.
    const BarButtonItemPtr& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(BarButtonItemPtr item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // Left items replace the back button unless they supplement it.
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool supplement);

    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    // The first is the outermost (rightmost).
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    // For the bar that shows the item: called after every visible change, the items' own included.
    void setChangeHandler(std::function<void()> handler);

private:
    void changed();
    void watch(const BarButtonItemPtr& item);

    std::string title_;
    ViewPtr titleView_;
    std::string prompt_;
    BarButtonItemPtr backItem_;
    bool hidesBack_ = false;
    bool supplementBack_ = false;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
    std::function<void()> changed_;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

}  // namespace ui
