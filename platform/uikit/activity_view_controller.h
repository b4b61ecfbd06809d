#pragma once
// The share sheet: a panel listing the activities that can act on the items (the application's own first,
// then the built-in ones the desktop offers, less the excluded types) and a Cancel button. Choosing one
// prepares and runs it; when it finishes the sheet goes away (modal or in a popover) and the completion
// handler hears the activity's type and whether it completed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/activity.h"
#include "platform/uikit/button.h"

namespace ui {

class ActivityViewController : public ViewController {
public:
    ActivityViewController(std::vector<ActivityItem> items, std::vector<ActivityPtr> applicationActivities);

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types);
    // The type ("" for none) and whether the activity completed; ("", false) when the sheet was cancelled.
    using CompletionHandler = std::function<void(const std::string& activityType, bool completed)>;
    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // What the sheet offers, in order.
    std::vector<ActivityPtr> activities() const;
    // The button of an offered activity (after the view loaded).
    std::shared_ptr<Button> buttonForActivity(const Activity& activity) const;
    std::shared_ptr<Button> cancelButton() const { return cancel_; }

    // The user's choices (the sheet's buttons call these).
    void chooseActivity(const ActivityPtr& activity);
    void cancel();

    void loadView() override;

    static constexpr cg::Float kRowHeight = 50;
    static constexpr cg::Float kWidth = 320;

private:
    void rebuild();
    void finish(const std::string& type, bool completed);

    std::vector<ActivityItem> items_;
    std::vector<ActivityPtr> applicationActivities_;
    std::vector<ActivityPtr> builtIn_;
    std::vector<std::string> excluded_;
    CompletionHandler completion_;
    std::vector<std::pair<ActivityPtr, std::shared_ptr<Button>>> buttons_;
    std::shared_ptr<Button> cancel_;
    bool finished_ = false;
};

using ActivityViewControllerPtr = std::shared_ptr<ActivityViewController>;

}  // namespace ui
