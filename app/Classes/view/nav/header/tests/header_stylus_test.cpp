// The header's stylus controls over a scripted stylus layer: the button's image, the readouts, the blink,
// the stylus menu and the pressure sliders.

#include "app/Classes/view/nav/header/tests/header_fixture.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace header_testing {
namespace {

// A stylus whose kit takes the idle and maximum pressure it is given.
class AdjustableStylus : public stylustest::FakeStylus {
public:
    using FakeStylus::FakeStylus;
    // The level is stored at once, with no device to confirm it, so a test can read it back right
    // after asking for it.
    void changeIdlePressure(float level) override { setIdlePressure(level); }
    void changeMaxPressure(float level) override { setMaxPressure(level); }
};

// A brand whose disconnection never completes, so a stylus can still report state 4 when Bluetooth goes off.
class SlowBrand : public stylustest::FakeBrandManager {
public:
    using FakeBrandManager::FakeBrandManager;
    void disconnectBrandStylus(const STYStylusPtr& stylus) override { calls.push_back("disconnect " + stylus->UUID()); }
    // The stylus joins the list before the change is announced, so that whoever reacts to the
    // announcement finds it there.
    std::shared_ptr<AdjustableStylus> discoverAdjustable(const std::string& uuid) {
        auto stylus = std::make_shared<AdjustableStylus>(brand(), uuid);
        styli.push_back(stylus);
        announceChange();
        return stylus;
    }
};

// Runs each test against a new stylus manager, fed by a fake radio and a fake brand. The manager,
// the brand registrations, the hardware model and the radio source are shared by the whole
// process, so they are put back afterwards to keep one test's state out of the next.
class StylusControlsTest : public HeaderTest {
protected:
    void SetUp() override {
        HeaderTest::SetUp();
        STYStylusManager::resetInstanceForTesting();
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        // The brand registered below is offered only where isBluetoothLEiPad holds, so the
        // hardware model is fixed here and not taken from the machine running the test.
        cb::setHardwareModelForTesting("iPad3,1");
        radio = std::make_shared<stylustest::FakeRadio>();
        cb::setCentralStateSource(radio);
        STYStylusBrandManagerClasses::registerClass(STYStylusBrandPogo,
                                                    {[] { return STYStylusManager::isBluetoothLEiPad(); }, [this] {
                                                         // The factory stores the brand it makes in the
                                                         // fixture. A test that resets the manager thus finds
                                                         // the new manager's brand in this field without
                                                         // registering the class again.
                                                         brand = std::make_shared<SlowBrand>(STYStylusBrandPogo);
                                                         return brand;
                                                     }});
        manager = STYStylusManager::instance();
        // Lets work queued while the manager was created finish before the test begins.
        ns::RunLoop::main().runUntilIdle();
        listener = NotificationCenters::viewCenter()->addObserver(
            NavNotification::kName, nullptr, [this](const ns::Notification& n) {
                // Only hide-all broadcasts are noted, each by the panel it spares. Other commands
                // sent through the same notification are ignored.
                if (NavNotification::isHideAll(n)) heardExcludes.push_back(NavNotification::command(n, NavNotification::kExclude));
            });
    }
    void TearDown() override {
        // The listener's callback captures the fixture, so it is removed before anything else is
        // taken down.
        listener.remove();
        // The header goes before the stylus, the brand and the manager whose changes it follows.
        if (header) header->removeFromSuperview();
        header.reset();
        stylus.reset();
        brand.reset();
        manager.reset();
        STYStylusManager::resetInstanceForTesting();
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        cb::setCentralStateSource(nullptr);
        cb::setHardwareModelForTesting(std::nullopt);
        HeaderTest::TearDown();
    }

    // The stylus layer started, with or without the wish to connect; a stylus taken to `state` (1, 2 or 4;
    // 0 leaves none); then Bluetooth switched off when asked.
    void stage(bool wish, int state, bool bluetoothOff = false) {
        // The wish is set before the manager starts, so that the start already sees it.
        manager->setShouldConnectToFirstAvailableStylus(wish);
        manager->initiate();
        // Work queued by the start is run before a stylus is brought in.
        ns::RunLoop::main().runUntilIdle();
        if (state > 0) moveStylusTo(state);
        // The radio goes off last, after the stylus has reached its state. This order is what
        // gives a connected stylus with Bluetooth off.
        if (bluetoothOff) radio->change(cb::CentralManagerStatePoweredOff);
    }
    void moveStylusTo(int state) {
        // Only the first call discovers a stylus. Later calls move the same one on, and they act
        // only for the connected state.
        if (!stylus) {
            manager->fromDictionary({{STYStylusManager::kStylusPressCountDataKey, ns::Value(ns::Dictionary{{"PEN-A", ns::Value(30)}})}});
            // Decides where the new stylus stops once it is found: at pairing when that is asked
            // for, otherwise at connecting, which is also the way to the connected state.
            brand->connectingState = state == STYStylusStatePairing ? STYStylusStatePairing : STYStylusStateConnecting;
            stylus = brand->discoverAdjustable("PEN-A");
        }
        // The stylus itself only gets as far as connected and stopped. The manager has to take it
        // on to active, which the check below confirms.
        if (state == STYStylusStateConnectedActive) stylus->changeStylusState(STYStylusStateConnectedStopped);
        ASSERT_EQ(manager->pressureStylusState(), state);
    }
    // Looks at the layer's running animations, not at the header's flag. The flag is up as soon as
    // a blink is wanted, the animation only once the run loop has started it.
    bool blinking() const { return !header->connectedView()->layer()->animationKeys().empty(); }

    std::shared_ptr<stylustest::FakeRadio> radio;
    std::shared_ptr<SlowBrand> brand;
    std::shared_ptr<STYStylusManager> manager;
    std::shared_ptr<AdjustableStylus> stylus;
    ns::ObserverToken listener;
    std::vector<std::string> heardExcludes;
};

TEST_F(StylusControlsTest, ButtonImageAndReadoutsTable) {
    const struct Case {
        bool wish;
        int state;
        bool bluetoothOff;
        bool preference;
        const char* prefix;
        bool readouts;
    } cases[] = {
        {false, 0, false, false, "btn_stylus_disconnected", false},
        {false, 0, true, true, "btn_stylus_disconnected", false},
        {true, 0, true, false, "btn_stylus_alert_disconnected", false},
        {true, 2, false, true, "btn_stylus_disconnected", false},
        {true, 4, false, false, "btn_stylus_connected", false},
        {true, 4, false, true, "btn_stylus_connected", true},
        // Bluetooth off while the stylus still reports state 4: the alert wins, the readouts stay.
        {true, 4, true, true, "btn_stylus_alert_disconnected", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wish " << c.wish << " state " << c.state << " off " << c.bluetoothOff
                                        << " preference " << c.preference);
        if (header) header->removeFromSuperview();
        // Without this moveStylusTo would keep the previous row's stylus and not discover one with
        // the new manager's brand.
        stylus.reset();
        // A row may have left the radio off, so it is switched on again before the next manager is
        // made.
        radio->value = cb::CentralManagerStatePoweredOn;
        STYStylusManager::resetInstanceForTesting();
        manager = STYStylusManager::instance();
        // Starts from off, so that a row wanting the readouts makes a real change later on, with
        // the header already watching.
        setPreference("prefEnableStylusPressureIndicator", false);
        // The header is made after the new manager and before the stylus moves, so what it shows
        // comes from following this manager's changes.
        makeHeader();
        ASSERT_FALSE(header->stylusButton()->isHidden());
        stage(c.wish, c.state, c.bluetoothOff);
        // The setting's change reaches the header through its observation.
        setPreference("prefEnableStylusPressureIndicator", c.preference, "isStylusPressureIndicatorEnabled");
        // Checks that the row was really staged, above all the last one, where state 4 has to
        // outlive the radio.
        EXPECT_EQ(manager->pressureStylusState(), c.state);
        EXPECT_EQ(header->stylusButton()->imagePrefix(), c.prefix);
        // The readouts need both a connected stylus and the preference: state 2 with the
        // preference on shows none, nor does state 4 with it off.
        EXPECT_EQ(!header->pressureIndicatorsView()->isHidden(), c.readouts);
    }
}

TEST_F(StylusControlsTest, TheIndicatorBlinksWhileConnectingAndStopsAfter) {
    makeHeader();
    stage(true, 0);
    for (int connecting : {STYStylusStatePairing, STYStylusStateConnecting}) {
        SCOPED_TRACE(connecting);
        // The stylus exists by now and moveStylusTo would leave it in pairing, so its state is
        // changed directly.
        if (connecting == STYStylusStateConnecting) {
            stylus->changeStylusState(STYStylusStateConnecting);
        } else {
            moveStylusTo(connecting);
        }
        EXPECT_TRUE(header->isAnimatingStylusIcon());
        EXPECT_FALSE(header->connectedView()->isHidden());
        // The blink starts from the run loop, so a short step is needed before the layer carries
        // an animation.
        host->step(0.05);
        EXPECT_TRUE(blinking());
    }
    moveStylusTo(STYStylusStateConnectedActive);
    EXPECT_FALSE(header->isAnimatingStylusIcon());
    EXPECT_TRUE(header->connectedView()->isHidden());
    EXPECT_FALSE(blinking());
    EXPECT_EQ(header->stylusButton()->imagePrefix(), "btn_stylus_connected");
}

TEST_F(StylusControlsTest, AStartStillPendingIsCancelled) {
    makeHeader();
    stage(true, STYStylusStateConnecting);
    // The flag is already up although no time has passed and nothing blinks yet.
    EXPECT_TRUE(header->isAnimatingStylusIcon());
    // Connected before the run loop came round to start the blink.
    moveStylusTo(STYStylusStateConnectedActive);
    // Long enough for a start that was still waiting to fire, had it not been cancelled.
    host->step(0.5);
    EXPECT_FALSE(blinking());
    // Full opacity shows that no blink has faded the indicator.
    EXPECT_EQ(header->connectedView()->alpha(), 1);
}

TEST_F(StylusControlsTest, TheMenuOpensFromTheButtonAndHidesTheIndicatorUntilItsButtonClosesIt) {
    makeHeader();
    stage(true, STYStylusStateConnecting);
    host->step(0.05);
    ASSERT_FALSE(header->connectedView()->isHidden());

    tap(*header->stylusButton());
    const auto& menu = header->stylusMenuView();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->superview().get(), header.get());
    EXPECT_TRUE(header->stylusButton()->isSelected());
    EXPECT_FALSE(menu->isHidden());
    const auto table = menu->contentView();
    ASSERT_TRUE(table);
    EXPECT_EQ(menu->dialogContentView(), table);
    // Fitted to the room under the header: it is ample, so the content is the table's own size.
    EXPECT_EQ(table->contentSize(), table->frame().size);
    // The menu's top right corner is at the screen's right edge, 1024 on the pad, directly under
    // the bar.
    EXPECT_EQ(menu->topRightPosition(), cg::Point(1024, header->headerToolbar()->frame().height()));
    // Opening the menu tells the other panels to close and names the stylus panel as the
    // exception, so the header does not close its own menu on hearing it.
    EXPECT_EQ(heardExcludes, std::vector<std::string>{NavNotification::kStylusPanel});
    // Hidden while the menu is open; the blink itself goes on.
    EXPECT_TRUE(header->connectedView()->isHidden());
    EXPECT_TRUE(header->isAnimatingStylusIcon());
    host->step(0.5);

    // A touch outside the menu passes by it: the menu stays until its button closes it.
    host->tap(window, {300, 300});
    host->step(0.5);
    EXPECT_FALSE(menu->isHidden());
    EXPECT_TRUE(header->stylusButton()->isSelected());
    tap(*header->stylusButton());
    host->step(0.5);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_FALSE(header->stylusButton()->isSelected());
    // The stylus is still connecting, so the indicator comes back when the menu closes.
    EXPECT_FALSE(header->connectedView()->isHidden());

    // Opened again and closed from the button; the menu is the same one.
    tap(*header->stylusButton());
    host->step(0.5);
    EXPECT_EQ(header->stylusMenuView(), menu);
    EXPECT_FALSE(menu->isHidden());
    tap(*header->stylusButton());
    host->step(0.5);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_FALSE(header->stylusButton()->isSelected());
    // The table is kept from one opening to the next and not built again.
    EXPECT_EQ(menu->contentView(), table);
}

TEST_F(StylusControlsTest, AnotherPanelsBroadcastClosesTheMenuButItsOwnDoesNot) {
    makeHeader();
    // Opened without animation, so the menu is in place before the first broadcast.
    header->showStylusMenuAnimated(true, false);
    NavMainView::hideAllPanelsExcept(NavNotification::kStylusPanel);
    host->step(0.5);
    EXPECT_TRUE(header->stylusButton()->isSelected());
    NavMainView::hideAllPanelsExcept(NavNotification::kSharePanel);
    host->step(0.5);
    EXPECT_TRUE(header->stylusMenuView()->isHidden());
    EXPECT_FALSE(header->stylusButton()->isSelected());
}

TEST_F(StylusControlsTest, TheButtonWaitsForTheBarsAnimation) {
    makeHeader();
    // Asking for the mode the bar is already in still counts as a running animation. No time is
    // stepped before the tap, so the button must neither build the menu nor send a broadcast.
    header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeShown, true, 0);
    tap(*header->stylusButton());
    EXPECT_FALSE(header->stylusMenuView());
    EXPECT_TRUE(heardExcludes.empty());
}

TEST_F(StylusControlsTest, TheSlidersSetTheStylusAndTheLabelsFollow) {
    makeHeader();
    setPreference("prefEnableStylusPressureIndicator", true, "isStylusPressureIndicatorEnabled");
    stage(true, STYStylusStateConnectedActive);
    ASSERT_FALSE(header->pressureIndicatorsView()->isHidden());

    header->idlePressureSlider()->setValue(0.25f);
    // Setting the value in code sends no action, as in UIKit, so the action a finger would cause
    // is sent by hand.
    header->idlePressureSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_FLOAT_EQ(stylus->idlePressure(), 0.25f);
    EXPECT_EQ(header->idlePressureLabel()->text(), "idle:0.25");

    header->maxPressureSlider()->setValue(0.875f);
    header->maxPressureSlider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_FLOAT_EQ(stylus->maxPressure(), 0.875f);
    // The label has two decimals, so 0.875 reads as 0.88 while the stylus keeps the exact level.
    EXPECT_EQ(header->maxPressureLabel()->text(), "max:0.88");

    // The stylus's own changes move the sliders.
    stylus->setIdlePressure(0.125f);
    EXPECT_FLOAT_EQ(header->idlePressureSlider()->value(), 0.125f);

    // The bar shows the raw pressure; the label both.
    stylus->setRawPressure(0.5f);
    stylus->setPressure(0.4f);
    // The two pressures differ on purpose, 0.5 raw and 0.4 mapped, so a bar fed with the wrong one
    // would fail here.
    EXPECT_FLOAT_EQ(header->currentPressureIndicator()->progress(), 0.5f);
    EXPECT_EQ(header->currentPressureLabel()->text(), "raw:0.50  mapped:0.40");
    // The sliders show only their thumbs.
    EXPECT_TRUE(header->idlePressureSlider()->minimumTrackImageForState(ui::ControlStateNormal));
    EXPECT_TRUE(header->maxPressureSlider()->maximumTrackImageForState(ui::ControlStateNormal));
}

}  // namespace
}  // namespace header_testing
