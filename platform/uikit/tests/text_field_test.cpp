/*
 * Drives text fields through direct calls and through the taps and keys of a headless host, then
 * checks text, editing state, delegate calls and keyboard notifications. A recorder delegate logs
 * its callbacks in order and can refuse one replacement or the end of editing, so one list
 * comparison shows both what was asked and when. Fields take part as first responders: focus
 * decides where keys go, and a field that gains focus makes the previous one end first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/text_field.h"

namespace {

using namespace ui;

struct FieldDelegateRecorder : TextFieldDelegate {
    std::vector<std::string> calls;
    // Cleared by a test to veto the end of editing. The question is logged before the answer, so a
    // refused attempt still shows as "shouldEnd" without a "didEnd".
    bool allowEnd = true;
    std::string forbidden;  // replacements refused
    bool textFieldShouldBeginEditing(TextField&) override { calls.push_back("shouldBegin"); return true; }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override { calls.push_back("shouldEnd"); return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange r, const std::string& s) override {
        calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
        // The whole replacement is compared, not searched. A deletion passes an empty replacement,
        // so a test that deletes has to set forbidden to something else first.
        return s != forbidden;
    }
    bool textFieldShouldReturn(TextField&) override { calls.push_back("return"); return true; }
};

class TextFieldTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The current responder is reached through a static call, so focus left by one test could
        // reach the next. The host is a fixture member and still exists here.
        if (auto r = Responder::currentFirstResponder()) r->resignFirstResponder();
    }
    host::HeadlessHost host;
};

TEST_F(TextFieldTest, TypingAsksTheDelegateAndHonoursItsRefusal) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    window->addSubview(field);
    auto delegate = std::make_shared<FieldDelegateRecorder>();
    field->setDelegate(delegate);
    // The log expected at the end starts with "shouldBegin", so the delegate is not asked about
    // this text either.
    field->insertText("x");  // not editing: ignored
    EXPECT_EQ(field->text(), "");

    host.tap(window, {50, 20});
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    field->insertText("Pägé");
    delegate->forbidden = "!";
    field->insertText("!");
    field->deleteBackward();
    // Selects the first character, so the next insertion replaces "P" instead of adding at the
    // caret.
    field->setSelectedRange({0, 1});
    field->insertText("R");
    EXPECT_EQ(field->text(), "Räg");
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
    // Ranges count characters, not UTF-8 bytes: "Pägé" takes 6 bytes but leaves the caret at 4.
    // The refused "!" is asked at 4,0 and changes nothing, deleting asks for 3,1, and "R" replaces
    // 0,1, which gives "Räg" with the caret at 1.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 'Pägé'",
                                                         "change 4,0 '!'", "change 3,1 ''", "change 0,1 'R'"}));
}

TEST_F(TextFieldTest, AVetoedEndKeepsEditing) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto a = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    auto b = std::make_shared<TextField>(cg::Rect{10, 60, 200, 30});
    window->addSubview(a);
    window->addSubview(b);
    auto delegate = std::make_shared<FieldDelegateRecorder>();
    a->setDelegate(delegate);
    ASSERT_TRUE(a->becomeFirstResponder());
    delegate->allowEnd = false;
    EXPECT_FALSE(a->resignFirstResponder());
    // For b to take focus, a must give it up first. The veto on a therefore makes b fail, and
    // neither field changes state.
    EXPECT_FALSE(b->becomeFirstResponder());
    EXPECT_TRUE(a->isEditing());
    EXPECT_FALSE(b->isEditing());
    delegate->allowEnd = true;
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isEditing());
    // Three attempts ask "shouldEnd": the direct resignation, b's failed try and b's successful
    // one. The last alone is followed by "didEnd".
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldEnd", "shouldEnd",
                                                         "shouldEnd", "didEnd"}));
}

TEST_F(TextFieldTest, KeyboardNotificationsAndReturn) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto field = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    window->addSubview(field);
    std::vector<std::string> seen;
    auto center = ns::NotificationCenter::defaultCenter();
    auto record = [&](const ns::Notification& n) { seen.push_back(n.name()); };
    auto t1 = center->addObserver(KeyboardWillShowNotification, nullptr, record);
    auto t2 = center->addObserver(KeyboardWillHideNotification, nullptr, record);
    auto t3 = center->addObserver(KeyboardDidHideNotification, nullptr, record);
    field->becomeFirstResponder();
    field->returnKey();  // nobody listens for end-on-exit: the field keeps editing
    EXPECT_TRUE(field->isEditing());
    int exits = 0;
    // With an action registered for this event, the return key fires it and also ends editing.
    field->addAction([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    field->returnKey();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
    // One hide pair is expected, so the first return key must not have posted any. The list is
    // complete without stepping the host's clock.
    EXPECT_EQ(seen, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardWillHideNotification,
                                              KeyboardDidHideNotification}));
}

TEST_F(TextFieldTest, KeysFromTheHostReachTheFocusedField) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto first = std::make_shared<TextField>(cg::Rect{10, 10, 200, 30});
    auto second = std::make_shared<TextField>(cg::Rect{10, 60, 200, 30});
    window->addSubview(first);
    window->addSubview(second);
    // Nothing focused: the keys go nowhere.
    EXPECT_FALSE(host.typeText("lost"));
    EXPECT_FALSE(host.pressDeleteBackward());
    EXPECT_EQ(first->text(), "");

    host.tap(window, {50, 20});
    ASSERT_TRUE(first->isFirstResponder());
    EXPECT_EQ(ui::firstResponderKeyInput(), first.get());
    // The result tells whether a focused field was there to take the keys.
    EXPECT_TRUE(host.typeText("Sketch 😀"));
    EXPECT_TRUE(host.pressDeleteBackward());  // the emoji is one character
    EXPECT_TRUE(host.typeText("1"));
    // Deleting removes the whole emoji and keeps the space before it, so typing "1" gives "Sketch
    // 1".
    EXPECT_EQ(first->text(), "Sketch 1");

    // A tap on the other field moves the keys there.
    host.tap(window, {50, 70});
    ASSERT_TRUE(second->isFirstResponder());
    host.typeText("two");
    EXPECT_EQ(first->text(), "Sketch 1");
    EXPECT_EQ(second->text(), "two");

    int exits = 0;
    second->addAction([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    EXPECT_TRUE(host.pressReturn());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(second->isEditing());
    // The return key ended editing, which leaves no receiver: typing reports false and the text
    // stays as it was.
    EXPECT_FALSE(host.typeText("after"));
    EXPECT_EQ(second->text(), "two");
}

}  // namespace
