#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"
#include "platform/uikit/key_input.h"
#include "platform/uikit/text_field.h"

namespace {

using namespace ui;

struct AlertRecorder : AlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { calls.push_back("clicked " + std::to_string(i)); }
    void alertViewWillPresent(AlertView&) override { calls.push_back("willPresent"); }
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
};

TEST(AlertViewTest, PressingAButtonTellsTheDelegateAndGivesTheKeysBack) {
    host::HeadlessHost host;
    auto main = host.makeWindow({0, 0, 320, 480});
    auto delegate = std::make_shared<AlertRecorder>();
    std::weak_ptr<AlertView> weak;
    {
        auto alert = AlertView::make("Sign out?", "Your drawings stay on this device.", delegate, "Cancel", {"Sign Out"});
        weak = alert;
        EXPECT_EQ(alert->numberOfButtons(), 2);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Sign Out");
        alert->show();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->alertWindow()->windowLevel(), WindowLevelAlert);
        EXPECT_EQ(Application::sharedApplication()->keyWindow(), alert->alertWindow());
    }
    auto alert = weak.lock();
    ASSERT_TRUE(alert) << "a shown alert keeps itself alive";
    auto window = alert->alertWindow();
    cg::Rect r = alert->buttons()[1]->convertRectToView(alert->buttons()[1]->bounds(), nullptr);
    host.tap(window, {r.midX(), r.midY()});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent", "clicked 1", "didDismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), main);
    alert.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(AlertViewTest, DismissingInCodeSkipsTheClick) {
    host::HeadlessHost host;
    host.makeWindow({0, 0, 320, 480});
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = AlertView::make("Syncing", "", delegate, "", {});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->addButtonWithTitle("OK"), 0);
    alert->show();
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent", "didDismiss 0"}));
}

// A keyboard user answers an alert without the pointer: the keys reach it through the first responder, as
// the host sends them, and the field that was being typed in gets them back.
TEST(AlertViewTest, ReturnAndEscapeAnswerTheAlertAndTheKeysGoBack) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        bool escape;
        std::vector<std::string> calls;  // empty: the key is not taken and the alert stays
    };
    const std::vector<Case> cases = {
        {"Cancel", {"Sign Out"}, false, {"willPresent", "clicked 1", "didDismiss 1"}},
        {"Cancel", {"Sign Out"}, true, {"willPresent", "clicked 0", "didDismiss 0"}},
        {"OK", {}, false, {"willPresent", "clicked 0", "didDismiss 0"}},
        {"OK", {}, true, {"willPresent", "clicked 0", "didDismiss 0"}},
        {"", {"Retry", "Delete"}, false, {"willPresent", "clicked 0", "didDismiss 0"}},
        {"", {"Retry"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel + (c.escape ? " escape" : " return"));
        host::HeadlessHost host;
        auto main = host.makeWindow({0, 0, 320, 480});
        auto field = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
        main->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        auto delegate = std::make_shared<AlertRecorder>();
        auto alert = AlertView::make("Title", "Message", delegate, c.cancel, c.others);
        alert->show();
        const bool taken = c.escape ? sendEditingKeyToFirstResponder(EditingKey::Escape) : sendReturnToFirstResponder();
        if (c.calls.empty()) {
            EXPECT_FALSE(taken);
            EXPECT_TRUE(alert->isVisible());
            EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent"}));
            alert->dismissWithClickedButtonIndex(0, false);
        } else {
            EXPECT_TRUE(taken);
            EXPECT_FALSE(alert->isVisible());
            EXPECT_EQ(delegate->calls, c.calls);
        }
        EXPECT_TRUE(field->isFirstResponder());
    }
}

}  // namespace
