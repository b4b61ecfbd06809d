#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"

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

}  // namespace
