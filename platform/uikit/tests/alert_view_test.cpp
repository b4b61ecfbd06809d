/*
 * Checks how an alert takes the keys, reports its outcome to a delegate and gives the keys back.
 * The tests show alerts on a headless host and answer them by a tap, in code, or with Return and
 * Escape sent to the first responder, then compare the delegate's calls in order. Where a text
 * field lies underneath, it must be first responder again once the alert has gone, even if the
 * alert was raised while that field was refusing to end editing.
 */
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

// Writes each callback and its button index into one list, so a single comparison checks the
// order, the index and that no extra call came.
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
        // The strong reference ends with this block, so the lock below succeeds only if something
        // other than the test holds the alert.
        weak = alert;
        // The cancel button takes index 0 and the other titles follow it, so "Sign Out" is button
        // 1.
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
    // Converting to a null view gives window coordinates, which is what the tap needs.
    cg::Rect r = alert->buttons()[1]->convertRectToView(alert->buttons()[1]->bounds(), nullptr);
    host.tap(window, {r.midX(), r.midY()});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent", "clicked 1", "didDismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(Application::sharedApplication()->keyWindow(), main);
    // The test's own reference has to go first; the weak one then expires only if dismissal also
    // ended whatever kept the alert alive.
    alert.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(AlertViewTest, DismissingInCodeSkipsTheClick) {
    host::HeadlessHost host;
    host.makeWindow({0, 0, 320, 480});
    auto delegate = std::make_shared<AlertRecorder>();
    auto alert = AlertView::make("Syncing", "", delegate, "", {});
    // Without a cancel title there is no cancel button and the index is -1, so the first button
    // added afterwards gets index 0.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->addButtonWithTitle("OK"), 0);
    alert->show();
    // The index given here reaches didDismiss, but no "clicked 0" comes before it as it would
    // after a tap.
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
    // Return presses the first of the other buttons, or the cancel button if there are no others:
    // 1 for Cancel with Sign Out, 0 for OK alone, 0 for Retry with Delete. Escape presses the
    // cancel button, and with no cancel title it is not taken.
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
            // The alert that ignored Escape is closed in code, so the check on the field after
            // this branch holds for that case too.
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

namespace {

using namespace ui;

// A title field that refuses a taken name when asked to end editing, and says why in an alert, as the
// organizer's tiles do: the alert shows over the field still being edited, the field is asked once, Return
// answers the alert, and the field, still editing, takes the keys again.
struct RefusingTitle : TextFieldDelegate {
    int asked = 0;
    std::shared_ptr<AlertView> alert;
    bool textFieldShouldReturn(TextField& field) override {
        // Resigning is what leads to textFieldShouldEndEditing, so each Return that reaches the
        // field raises asked by one.
        field.resignFirstResponder();
        return true;
    }
    bool textFieldShouldEndEditing(TextField& field) override {
        ++asked;
        if (field.text() != "taken") return true;
        alert = AlertView::make("", "Duplicate, please enter a different name.", {}, "OK", {});
        // This runs inside the field's own resignation, before the refusal is returned. If showing
        // the alert made the field resign again, asked would reach 2 and a second alert would be
        // made.
        alert->show();
        return false;
    }
};

TEST(AlertViewTest, AnAlertShownAsAFieldRefusesToEndEditingLeavesItEditing) {
    host::HeadlessHost host;
    auto main = host.makeWindow({0, 0, 320, 480});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    auto title = std::make_shared<RefusingTitle>();
    field->setDelegate(title);
    main->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(sendTextToFirstResponder("taken"));
    ASSERT_TRUE(sendReturnToFirstResponder());
    ASSERT_TRUE(title->alert);
    EXPECT_TRUE(title->alert->isVisible()) << "the refusal is explained";
    EXPECT_EQ(title->asked, 1) << "asked once, not again by the alert";
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(sendReturnToFirstResponder()) << "the alert takes Return";
    EXPECT_FALSE(title->alert->isVisible());
    EXPECT_EQ(title->asked, 1);
    // Deleting one letter turns "taken" into "take", which the delegate accepts, so the next
    // Return asks a second time and the field lets go.
    ASSERT_TRUE(sendDeleteBackwardToFirstResponder()) << "the field takes the keys again";
    EXPECT_EQ(field->text(), "take");
    ASSERT_TRUE(sendReturnToFirstResponder());
    EXPECT_EQ(title->asked, 2);
    EXPECT_FALSE(field->isFirstResponder()) << "a free name ends the editing";
}

}  // namespace
