// Hardware buttons become clicks, double clicks and long presses.

#include <gtest/gtest.h>

#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

// Starts each test with an active stylus and a recording delegate. Button changes made on the
// stylus pass through the manager, and the gestures it recognises come back as strings such as
// "click 1", "double 1" or "long 1".
class ButtonTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        stylus = connectActiveStylus();
        buttons = std::make_shared<RecordingButtonDelegate>();
        manager->setDelegate(buttons);
    }
    // Press and release happen at the same clock reading, so a click made this way cannot become a
    // long press, and its waiting window starts at the current time.
    void click(int button) {
        stylus->changeStylusButtonPressed(button, true);
        stylus->changeStylusButtonPressed(button, false);
    }
    const std::vector<std::string>& events() const { return buttons->events; }

    std::shared_ptr<FakeStylus> stylus;
    std::shared_ptr<RecordingButtonDelegate> buttons;
};

TEST_F(ButtonTest, WithoutMagicModsEveryReleaseIsAClickAtOnce) {
    click(1);
    // The second click comes 0.1 s after the first. With magic mods that would make a double
    // click. Without them there is no window, and the click count is back at zero after each
    // release.
    advance(0.1);
    click(1);
    click(2);
    EXPECT_EQ(events(), (std::vector<std::string>{"click 1", "click 1", "click 2"}));
    EXPECT_FALSE(manager->wasStylusHardwareButtonPressed());
    EXPECT_EQ(manager->numberOfClicksOnHardwareButton(), 0);
}

TEST_F(ButtonTest, WithMagicModsTwoReleasesInTheWindowMakeOneDoubleClick) {
    stylus->setSupportsMagicMods(true);
    click(1);
    advance(0.2);
    click(1);
    EXPECT_TRUE(events().empty());
    // The window lasts 0.35 s from the first release: 0.2 + 0.15. The second release does not
    // extend it, and its own window, due at 0.55 s, must not report anything more.
    advance(0.15);  // the first release's window ends
    EXPECT_EQ(events(), std::vector<std::string>{"double 1"});
    advance(1.0);
    EXPECT_EQ(events(), std::vector<std::string>{"double 1"}) << "the second window was cancelled";
}

TEST_F(ButtonTest, WithMagicModsALoneClickWaitsForItsWindow) {
    stylus->setSupportsMagicMods(true);
    click(2);
    advance(0.349);
    EXPECT_TRUE(events().empty());
    advance(0.001);
    EXPECT_EQ(events(), std::vector<std::string>{"click 2"});
}

TEST_F(ButtonTest, HoldingFourSecondsIsOneLongPressAndNoClick) {
    stylus->changeStylusButtonPressed(1, true);
    advance(3.99);
    EXPECT_TRUE(events().empty());
    advance(0.01);
    EXPECT_EQ(events(), std::vector<std::string>{"long 1"});
    // The long press has used up this button press, so its release must not add a click.
    stylus->changeStylusButtonPressed(1, false);
    advance(5);
    EXPECT_EQ(events(), std::vector<std::string>{"long 1"});
}

TEST_F(ButtonTest, AReleaseBeforeFourSecondsCancelsTheLongPress) {
    stylus->changeStylusButtonPressed(2, true);
    advance(3.9);
    stylus->changeStylusButtonPressed(2, false);
    // The click was reported on release at 3.9 s. Running past the 4 s mark shows that the
    // long-press timer was stopped.
    advance(5);
    EXPECT_EQ(events(), std::vector<std::string>{"click 2"});
}

TEST_F(ButtonTest, AnotherButtonDuringAWaitingClickDropsBoth) {
    stylus->setSupportsMagicMods(true);
    click(1);
    advance(0.1);
    // Button 2 arrives 0.1 s into button 1's window. The mixed pair is neither a double click nor
    // two single ones, so both are discarded.
    click(2);
    advance(5);
    EXPECT_TRUE(events().empty());
}

TEST_F(ButtonTest, ButtonsWithTheTipDownOrBothButtonsDownProduceNothing) {
    // Both buttons down.
    stylus->changeStylusButtonPressed(1, true);
    // The second button spoils the gesture for both: no release clicks, and neither hold becomes a
    // long press.
    stylus->changeStylusButtonPressed(2, true);
    stylus->changeStylusButtonPressed(2, false);
    stylus->changeStylusButtonPressed(1, false);
    advance(5);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(manager->lastHardwareButtonPressed(), 2);

    // The tip down while a click waits drops it; buttons while it stays down do nothing.
    stylus->setSupportsMagicMods(true);
    click(1);
    stylus->changeIsApplyingPressure(true);
    click(2);
    // Held for 5 s, past the long-press mark, to show that the tip blocks long presses as well as
    // clicks.
    stylus->changeStylusButtonPressed(1, true);
    advance(5);
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(manager->wasStylusHardwareButtonPressed());
}

TEST_F(ButtonTest, ANilDelegateDropsEveryGesture) {
    manager->setDelegate({});
    click(1);
    stylus->changeStylusButtonPressed(2, true);
    advance(5);
    stylus->changeStylusButtonPressed(2, false);
    EXPECT_TRUE(events().empty());
    // The detached recorder would stay empty in any case. These two checks show that the manager
    // still clears its click state when nobody receives the gesture.
    EXPECT_FALSE(manager->wasStylusHardwareButtonPressed());
    EXPECT_EQ(manager->numberOfClicksOnHardwareButton(), 0);
}

}  // namespace
}  // namespace stylustest
