/*
 * Turns the items and the two activity lists into rows of buttons and carries the user's choice
 * through to one reported outcome. Both loadView and a later change of the exclusions go through
 * rebuild, which asks activities() which rows to make. A tap leads to chooseActivity, which hooks
 * up the activity's finish handler before starting it. That handler and cancel() both end in
 * finish(), where finished_ lets only the first outcome through. The button and activity callbacks
 * hold the sheet weakly.
 */
#include "platform/uikit/activity_view_controller.h"

#include <algorithm>

#include "platform/uikit/popover_controller.h"

namespace ui {

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<ActivityPtr> applicationActivities)
    : items_(std::move(items)),
      applicationActivities_(std::move(applicationActivities)),
      builtIn_{std::make_shared<SaveToPicturesActivity>()} {}

void ActivityViewController::setExcludedActivityTypes(std::vector<std::string> types) {
    excluded_ = std::move(types);
    // Before the view loads there are no rows to refresh; loadView builds them later from the
    // types stored here.
    if (isViewLoaded()) rebuild();
}

std::vector<ActivityPtr> ActivityViewController::activities() const {
    std::vector<ActivityPtr> offered;
    for (const auto* list : {&applicationActivities_, &builtIn_}) {
        for (const auto& a : *list) {
            if (!a) continue;
            const std::string type = a->activityType();
            // An activity with an empty type cannot be excluded, even when the excluded list holds
            // an empty string.
            if (!type.empty() && std::find(excluded_.begin(), excluded_.end(), type) != excluded_.end()) continue;
            if (a->canPerformWithActivityItems(items_)) offered.push_back(a);
        }
    }
    return offered;
}

std::shared_ptr<Button> ActivityViewController::buttonForActivity(const Activity& activity) const {
    // Matches by object address, so another activity of the same type finds no button.
    for (const auto& [a, b] : buttons_) {
        if (a.get() == &activity) return b;
    }
    return nullptr;
}

void ActivityViewController::loadView() {
    // The height is provisional: rebuild needs a view to add rows to and sets the real height at
    // the end.
    setView(View::make({0, 0, kWidth, kRowHeight}));
    view()->setBackgroundColor(cg::Color::gray(0.94));
    rebuild();
}

void ActivityViewController::rebuild() {
    for (auto& [a, b] : buttons_) b->removeFromSuperview();
    buttons_.clear();
    if (cancel_) cancel_->removeFromSuperview();
    const ViewPtr& v = view();
    // The sheet owns its buttons, so a strong capture in their actions would form a cycle and keep
    // the sheet alive for good.
    std::weak_ptr<ViewController> weak = self();
    cg::Float y = 0;
    for (const auto& activity : activities()) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setTitle(activity->activityTitle(), ControlStateNormal);
        if (auto image = activity->activityImage()) button->setImage(image, ControlStateNormal);
        button->setFrame({10, y + 5, v->bounds().width() - 20, kRowHeight - 10});
        button->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
        std::weak_ptr<Activity> weakActivity = activity;
        button->addAction(
            [weak, weakActivity](Control&) {
                auto sheet = std::static_pointer_cast<ActivityViewController>(weak.lock());
                if (auto a = weakActivity.lock(); sheet && a) sheet->chooseActivity(a);
            },
            ControlEventTouchUpInside);
        v->addSubview(button);
        buttons_.emplace_back(activity, button);
        y += kRowHeight;
    }
    cancel_ = Button::buttonWithType(ButtonType::RoundedRect);
    cancel_->setTitle("Cancel", ControlStateNormal);
    cancel_->setFrame({10, y + 5, v->bounds().width() - 20, kRowHeight - 10});
    cancel_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    cancel_->addAction(
        [weak](Control&) {
            if (auto sheet = std::static_pointer_cast<ActivityViewController>(weak.lock())) sheet->cancel();
        },
        ControlEventTouchUpInside);
    v->addSubview(cancel_);
    y += kRowHeight;
    // Modal, the sheet sits at the bottom of the screen; in a popover it asks for its own size.
    cg::Rect f = v->frame();
    // The Cancel row counts too: two activities give y = 3 * 50 = 150.
    v->setFrame({f.minX(), f.minY(), f.width(), y});
}

void ActivityViewController::chooseActivity(const ActivityPtr& activity) {
    if (!activity || finished_) return;
    auto keep = self();
    std::weak_ptr<ViewController> weak = keep;
    const std::string type = activity->activityType();
    // The handler is set before anything runs, so an activity that finishes inside performActivity
    // is still heard. The type is copied in, so the handler need not reach back to the activity.
    activity->setFinishHandler([weak, type](bool completed) {
        if (auto sheet = std::static_pointer_cast<ActivityViewController>(weak.lock())) sheet->finish(type, completed);
    });
    activity->prepareWithActivityItems(items_);
    // An activity with its own controller is only presented; performActivity is skipped, and the
    // sheet waits for the finish handler.
    if (ViewControllerPtr custom = activity->activityViewController()) {
        presentViewController(custom, true);
        return;
    }
    activity->performActivity();
}

void ActivityViewController::cancel() { finish({}, false); }

void ActivityViewController::finish(const std::string& type, bool completed) {
    if (finished_) return;
    // Set before the dismissals and the callback, so a repeated finish or cancel from within them
    // does nothing.
    finished_ = true;
    auto keep = self();
    // The activity's own controller goes first, without animation, leaving the sheet's own
    // dismissal as the visible one.
    if (presentedViewController()) dismissViewControllerAnimated(false);
    if (auto popover = PopoverController::popoverShowing(*this)) {
        popover->dismissPopoverAnimated(true);
    } else if (presentingViewController()) {
        dismissViewControllerAnimated(true);
    }
    // Calls a copy, so the handler may replace completion_ without destroying the function that is
    // running.
    if (auto handler = completion_) handler(type, completed);
}

}  // namespace ui
