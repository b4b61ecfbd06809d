// The stylus menu over the stylus manager with scripted brands and radio: rows and table, the status decision,
// Bluetooth-off dimming, the battery, the switches and the observations.

#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"

#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "platform/graphics/text.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

// The manager, the scripted brands and the radio come from the base fixture. The tests change
// these and read the menu's views, or work the menu's switches and read the manager.
class StylusMenuTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        // The expected texts below are string keys such as stylusDropDownLabelString, so the tests
        // do not depend on a translation.
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
    }
    void TearDown() override {
        menu.reset();
        StylusManagerTest::TearDown();
    }
    // The menu takes over the manager's state when it is made. What is set before this call shows
    // at once, as in StatusFollowsTheStylus, where a stylus is wanted first.
    std::shared_ptr<KPXStylusDropDownMenu> open() {
        menu = KPXStylusDropDownMenu::make();
        parent->addSubview(menu);
        return menu;
    }
    int rows() const { return menu->contentView()->numberOfRowsInSection(0); }
    float tableHeight() const { return menu->contentView()->frame().height(); }
    // Which status sub-view shows: "scanning", "ready", "warning" or "none".
    std::string shownStatus() const {
        // The first view in this order that is not hidden wins, and its label text follows the
        // word, as in "ready Pen A".
        const auto& s = *menu->statusView();
        if (!s.stylusScanningView()->isHidden()) return "scanning " + s.stylusScanningLabel()->text();
        if (!s.stylusReadyView()->isHidden()) return "ready " + s.stylusReadyLabel()->text();
        if (!s.bluetoothWarningView()->isHidden()) return "warning " + s.bluetoothWarningLabel()->text();
        return "none";
    }
    // True only when each part is dimmed or disabled. False does not mean that all of them are
    // back to normal, so the tests check that part by part. An alpha of 0.5 is exact in a float
    // and can be compared directly.
    bool dimmed() const {
        return !menu->stylusSwitch()->isEnabled() && menu->stylusLabel()->alpha() == 0.5f &&
               menu->pressureSensitiveStylusView()->alpha() == 0.5f && menu->palmRejectionView()->alpha() == 0.5f &&
               !menu->palmRejectionSwitch()->isEnabled();
    }

    ui::ViewPtr parent = ui::View::make({0, 0, 1024, 768});
    std::shared_ptr<KPXStylusDropDownMenu> menu;
};

TEST_F(StylusMenuTest, RowsAndTable) {
    open();
    const auto& table = menu->contentView();
    EXPECT_EQ(menu->dialogContentView(), table);
    EXPECT_EQ(table->accessibilityLabel(), "StylusScrollView");
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_FALSE(table->allowsSelection());
    EXPECT_FALSE(menu->autoDismiss());
    EXPECT_EQ(menu->pressureSensitiveStylusView()->frame(), cg::Rect(0, 0, 320, 54));
    EXPECT_EQ(menu->stylusLabel()->frame(), cg::Rect(20, 20, 200, 14));
    EXPECT_EQ(menu->stylusLabel()->text(), "stylusDropDownLabelString");
    // The switch is centred in the 54 point row, rounded to a whole point: a height of 30 would
    // give a y of 12. The size is read from the switch, so the test does not fix it.
    const cg::Size switchSize = menu->stylusSwitch()->frame().size;
    EXPECT_EQ(menu->stylusSwitch()->frame(),
              cg::Rect(223, std::round((54 - switchSize.height) * 0.5f), switchSize.width, switchSize.height));
    EXPECT_EQ(menu->palmRejectionSwitch()->frame(), menu->stylusSwitch()->frame());
    EXPECT_EQ(menu->statusView()->frame(), cg::Rect(0, 0, 320, 54));

    // Stylus off, Bluetooth on: two rows.
    EXPECT_FALSE(menu->isShowingStatusViewRow());
    EXPECT_EQ(rows(), 2);
    // The table is 54 points for each row plus 1: 2 * 54 + 1 = 109, and with the status row 3 * 54
    // + 1 = 163.
    EXPECT_EQ(tableHeight(), 109);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->reuseIdentifier(), "PalmRejectionRow");
    // Palm rejection only with the stylus switched on.
    EXPECT_FALSE(menu->palmRejectionSwitch()->isEnabled());
    EXPECT_EQ(menu->palmRejectionView()->alpha(), 0.5f);

    // Switched on from the menu: the manager takes it, the status row joins, looking for a stylus.
    menu->stylusSwitch()->setOn(true);
    // Setting the value in code does not send the event, so the test sends it to stand for the
    // user's touch.
    menu->stylusSwitch()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_TRUE(manager->shouldConnectToFirstAvailableStylus());
    manager->initiate();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(tableHeight(), 163);
    // Lays out the table after the row was added, so that the cells are in place before they are
    // looked up.
    table->layoutSubviews();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->reuseIdentifier(), "StatusRow");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->reuseIdentifier(), "PalmRejectionRow");
    EXPECT_EQ(shownStatus(), "scanning stylusDropDownStatusLookingLabelString");
    EXPECT_TRUE(menu->statusView()->activityIndicator()->isAnimating());
    EXPECT_TRUE(menu->palmRejectionSwitch()->isEnabled());

    // Palm rejection from the menu and from elsewhere.
    menu->palmRejectionSwitch()->setOn(true);
    menu->palmRejectionSwitch()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_TRUE(manager->isPalmRejectionOn());
    // The other direction: the change is made on the manager, and the menu's observation moves the
    // switch.
    manager->setIsPalmRejectionOn(false);
    EXPECT_FALSE(menu->palmRejectionSwitch()->isOn());

    // The same value again changes nothing.
    menu->showStatusRow(true);
    EXPECT_EQ(rows(), 3);
    // Switched off elsewhere: the row leaves.
    manager->setShouldConnectToFirstAvailableStylus(false);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(menu->stylusSwitch()->isOn());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(tableHeight(), 109);
}

TEST_F(StylusMenuTest, StatusFollowsTheStylus) {
    wantStylus();
    open();
    EXPECT_EQ(shownStatus(), "scanning stylusDropDownStatusLookingLabelString");
    // The label starts 10 points right of the spinner and is as wide as its text.
    const auto& status = *menu->statusView();
    EXPECT_EQ(status.stylusScanningLabel()->frame().minX(), status.activityIndicator()->frame().maxX() + 10);
    EXPECT_EQ(status.stylusScanningLabel()->frame().width(),
              cg::measureText("stylusDropDownStatusLookingLabelString", status.stylusScanningLabel()->font()).width);

    // Makes the scripted stylus begin in the pairing state, so that pairing and connecting can be
    // checked as separate steps.
    brands[STYStylusBrandPogo]->connectingState = STYStylusStatePairing;
    setPressCounts({{"PEN-A", ns::Value(30)}});
    auto stylus = brands[STYStylusBrandPogo]->discover("PEN-A");
    // The manager's state is asserted before the menu's text, so a failure shows which of the two
    // is at fault.
    ASSERT_EQ(manager->pressureStylusState(), STYStylusStatePairing);
    EXPECT_EQ(shownStatus(), "scanning stylusDropDownStatusPairingLabelString");
    stylus->changeStylusState(STYStylusStateConnecting);
    ASSERT_EQ(manager->pressureStylusState(), STYStylusStateConnecting);
    EXPECT_EQ(shownStatus(), "scanning stylusDropDownStatusConnectingLabelString");

    stylus->setName("Pen A");
    stylus->setBatteryLevel(80);
    stylus->changeStylusState(STYStylusStateConnectedStopped);  // the manager starts it: state 4
    ASSERT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(shownStatus(), "ready Pen A");
    EXPECT_EQ(status.stylusReadyLabel()->frame().minX(), status.checkboxButton()->frame().maxX() + 10);
    EXPECT_EQ(status.percentageLabel()->text(), "80%");

    // Battery levels.
    struct Case {
        int level;
        const char* text;
        bool red;
        float fill;
    };
    // The fill is the level divided by 100, but low charges are raised to 0.25 so that a bar stays
    // visible: 10 and 20 both give 0.25, while 30 gives 0.3. The raise does not apply to -1, which
    // gives -0.01. Red covers 10 and -1 but not 20.
    const Case cases[] = {{80, "80%", false, 0.8f}, {10, "10%", true, 0.25f}, {20, "20%", false, 0.25f},
                          {30, "30%", false, 0.3f}, {-1, "", true, -0.01f}};
    const auto& fill = *status.batteryProgressView();
    const cg::Rect outline = status.batteryView()->frame();
    EXPECT_EQ(outline.origin, cg::Point(260, 22));
    // The fill sits 3 points inside the outline at the left, top and bottom, and 5 at the right: 8
    // off the width and 6 off the height.
    EXPECT_EQ(fill.frame(), cg::Rect(263, 25, outline.width() - 8, outline.height() - 6));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        stylus->setBatteryLevel(c.level);
        EXPECT_EQ(status.percentageLabel()->text(), c.text);
        EXPECT_EQ(fill.progressTintColor(), c.red ? kpx::UIColorWithHex(0xFF0000, 1) : cg::Color::gray(0));
        EXPECT_FLOAT_EQ(fill.progress(), c.fill);
        const float width = cg::measureText(c.text, status.percentageLabel()->font()).width;
        // The label's right edge stays 4 points left of the battery, at 256, so a longer text
        // grows to the left.
        EXPECT_EQ(status.percentageLabel()->frame(), cg::Rect(260 - 4 - width, 24, width, 8));
    }
    // 0 empties the text and leaves the rest.
    stylus->setBatteryLevel(30);
    const cg::Rect placed = status.percentageLabel()->frame();
    stylus->setBatteryLevel(0);
    EXPECT_EQ(status.percentageLabel()->text(), "");
    EXPECT_FLOAT_EQ(fill.progress(), 0.3f);
    EXPECT_EQ(status.percentageLabel()->frame(), placed);
}

TEST_F(StylusMenuTest, BluetoothOffWarnsAndDimsUntilItIsBack) {
    manager->initiate();
    ns::RunLoop::main().runUntilIdle();
    open();
    ASSERT_FALSE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(rows(), 2);
    // The radio as the manager hears it while it watches Bluetooth.
    auto central = cb::CentralManager::make(manager);
    // Changing the radio alone does not tell the manager, so the callback is made by hand. The run
    // loop is then drained so that the menu has caught up before the checks.
    auto radioSays = [&](int state) {
        radio->change(state);
        manager->centralManagerDidUpdateState(*central);
        ns::RunLoop::main().runUntilIdle();
    };
    radioSays(cb::CentralManagerStatePoweredOff);
    // The status row appears although the stylus is switched off, because it has to carry the
    // warning.
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(tableHeight(), 163);
    EXPECT_EQ(shownStatus(), "warning stylusDropDownBluetoothString");
    EXPECT_TRUE(dimmed());
    const auto& status = *menu->statusView();
    EXPECT_EQ(status.bluetoothWarningLabel()->frame().minX(), status.bluetoothWarningImageView()->frame().maxX() + 10);

    radioSays(cb::CentralManagerStatePoweredOn);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(tableHeight(), 109);
    EXPECT_TRUE(menu->stylusSwitch()->isEnabled());
    EXPECT_EQ(menu->stylusLabel()->alpha(), 1);
    EXPECT_EQ(menu->pressureSensitiveStylusView()->alpha(), 1);
    // The palm row stays dimmed while the stylus is off.
    EXPECT_EQ(menu->palmRejectionView()->alpha(), 0.5f);
}

TEST_F(StylusMenuTest, ObservationsRegisterOnceAndFitTheRoom) {
    open();
    EXPECT_TRUE(menu->observing());
    // A second call must not register again. That shows further down, where a single
    // removeObservers is enough to stop the menu from following the manager.
    menu->addObservers();
    int tableUpdates = 0;
    // Counts the changes announced to this separate observation, not redraws of the table. Options
    // of 0 ask for no initial call, so the count starts at 0 and one set makes it 1.
    auto counter = ns::observeKeyPath(STYStylusManager::classObject(), "instance.isPalmRejectionOn", 0,
                                      [&](const ns::KeyValueChange&) { ++tableUpdates; });
    manager->setIsPalmRejectionOn(true);
    EXPECT_EQ(tableUpdates, 1);
    EXPECT_TRUE(menu->palmRejectionSwitch()->isOn());
    menu->removeObservers();
    EXPECT_FALSE(menu->observing());
    manager->setIsPalmRejectionOn(false);
    // The manager is now off, but the switch keeps its last value because nothing is observed any
    // more.
    EXPECT_TRUE(menu->palmRejectionSwitch()->isOn());
    menu->addObservers();

    // Room to spare: the content is the table's size; too little: twice the height less the room.
    const auto& table = menu->contentView();
    menu->setTopRightPosition({1024, 44});
    menu->updateStylusMenuOrientation();
    EXPECT_EQ(table->contentSize(), cg::Size(320, 109));
    // The parent is 768 high, so a top of 700 leaves room for 68 of the table's 109 points. The
    // missing 41 are added to the content, which makes it 150 high.
    menu->setTopRightPosition({1024, 700});
    menu->updateStylusMenuOrientation();
    EXPECT_EQ(table->contentSize(), cg::Size(320, 109 + (109 - 68)));
}

}  // namespace
}  // namespace stylustest
