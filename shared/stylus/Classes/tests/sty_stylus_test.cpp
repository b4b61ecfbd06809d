/*
 * Exercises the base stylus and the low-pass filter as plain objects, with no kit behind them. The
 * stylus tests make change calls, then read the getters or compare one text log that a delegate
 * and key-value observers both append to, which shows who was told first. The filter tests rely on
 * state carried between calls: an output depends on the previous one, so the order of the samples
 * matters.
 */
#include "shared/stylus/Classes/sty_stylus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/key_value_observing.h"
#include "shared/stylus/Classes/sty_low_pass_filter.h"
#include "shared/stylus/Classes/tests/fake_brand_manager.h"

namespace {

using stylustest::FakeStylus;

// Writes what the delegate hears into a log it shares with the key-value observers, so order shows.
class LoggingDelegate : public STYStylusDelegate {
public:
    // The log is held by reference and not owned, so the vector has to outlive the delegate's use
    // of it.
    explicit LoggingDelegate(std::vector<std::string>& log) : log(log) {}
    void stylusStateChanged(int state) override { log.push_back("state " + std::to_string(state)); }
    void stylusButtonPressed(int button, bool pressed) override {
        log.push_back("button " + std::to_string(button) + (pressed ? " down" : " up"));
    }
    void stylusTipPressed(bool pressed) override { log.push_back(pressed ? "tip down" : "tip up"); }
    std::vector<std::string>& log;
};

// Appends a line whenever the key is announced. The new value is written as a real number, so a
// set flag reads 1.000000 and state 0 reads 0.000000. The log is captured by reference and must
// outlive the observation; the key is copied into the callback.
ns::ObserverToken logKey(const std::shared_ptr<STYStylus>& stylus, const std::string& key,
                         std::vector<std::string>& log) {
    return ns::observeKeyPath(stylus, key, ns::NSKeyValueObservingOptionNew, [&log, key](const ns::KeyValueChange& c) {
        log.push_back("kvo " + key + "=" + std::to_string(c.newValue.value().realValue()));
    });
}

TEST(STYStylusTest, AFreshStylusHasTheNeutralDefaults) {
    auto stylus = std::make_shared<STYStylus>();
    EXPECT_EQ(stylus->batteryLevel(), -1);
    EXPECT_EQ(stylus->recheckTimestamp(), 0.0);
    EXPECT_EQ(stylus->lowPassFilterLevel(), 0.4f);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_TRUE(stylus->UUID().empty());
    EXPECT_FALSE(stylus->RSSI().has_value());
    EXPECT_TRUE(stylus->canConnect());
    EXPECT_FALSE(stylus->isConnectedOrPairing());
    EXPECT_EQ(stylus->pressureForFinger(), 1.0f);
    EXPECT_EQ(stylus->getFilteredPressure({3, 4}, 10, true, true), 1.0f);
    EXPECT_EQ(stylus->locationInView(nullptr, nullptr), (cg::Point{0, 0}));
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({}), nullptr);
}

TEST(STYStylusTest, RangeFollowsTheSignalStrength) {
    struct Case {
        std::optional<int> rssi;
        bool inRange;
    };
    // The cut lies between -65, still in range, and -66. A missing reading, 0 and a positive value
    // count as in range too, so a stylus without a reading is not shut out.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {-30, true}, {-65, true},
                          {-66, false},         {-90, false}, {5, true}};
    for (const auto& c : cases) {
        FakeStylus stylus(1, "PEN", c.rssi);
        EXPECT_EQ(stylus.isInRange(), c.inRange) << (c.rssi ? std::to_string(*c.rssi) : "nil");
    }
}

TEST(STYStylusTest, ChangesReachObserversBeforeTheDelegateEvenWhenNothingChanged) {
    std::vector<std::string> log;
    auto stylus = std::make_shared<STYStylus>();
    auto delegate = std::make_shared<LoggingDelegate>(log);
    stylus->setDelegate(delegate);
    auto stateToken = logKey(stylus, "stylusState", log);
    auto button2Token = logKey(stylus, "isButton2Pressed", log);
    auto button1Token = logKey(stylus, "isButton1Pressed", log);
    auto tipToken = logKey(stylus, "isApplyingPressure", log);

    stylus->changeStylusState(0);  // already 0
    // Button 1 has its own flag, while 3 and 0 both land on isButton2Pressed. The delegate still
    // gets the number as passed, so 3 down and 0 up set and clear one flag under two numbers.
    stylus->changeStylusButtonPressed(3, true);
    stylus->changeStylusButtonPressed(0, false);
    stylus->changeStylusButtonPressed(1, true);
    stylus->changeIsApplyingPressure(true);

    const std::vector<std::string> expected = {
        "kvo stylusState=0.000000",      "state 0",
        "kvo isButton2Pressed=1.000000", "button 3 down",
        "kvo isButton2Pressed=0.000000", "button 0 up",
        "kvo isButton1Pressed=1.000000", "button 1 down",
        "kvo isApplyingPressure=1.000000", "tip down",
    };
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(stylus->isButton1Pressed());
    EXPECT_FALSE(stylus->isButton2Pressed());
}

TEST(STYStylusTest, WithoutADelegateTheChangesStillHappen) {
    auto stylus = std::make_shared<STYStylus>();
    {
        // The delegate and its log end with this block. The stylus must not keep the delegate
        // alive, or the calls below would write through a reference to a destroyed vector.
        std::vector<std::string> log;
        auto gone = std::make_shared<LoggingDelegate>(log);
        stylus->setDelegate(gone);
    }
    stylus->changeStylusState(STYStylusStateConnecting);
    stylus->changeStylusButtonPressed(2, true);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnecting);
    EXPECT_TRUE(stylus->isButton2Pressed());
}

TEST(STYStylusTest, TheBaseReannouncesItsOwnPressureLevels) {
    auto stylus = std::make_shared<STYStylus>();
    stylus->setIdlePressure(0.25f);
    stylus->setMaxPressure(0.75f);
    std::vector<std::string> log;
    auto idleToken = logKey(stylus, "idlePressure", log);
    auto maxToken = logKey(stylus, "maxPressure", log);
    // The arguments 0.6 and 0.9 are not stored: the base announces the value it already holds, so
    // the log shows 0.25 and 0.75. Both are exact as floats, so EXPECT_EQ can compare them.
    stylus->changeIdlePressure(0.6f);
    stylus->changeMaxPressure(0.9f);
    EXPECT_EQ(log, (std::vector<std::string>{"kvo idlePressure=0.250000", "kvo maxPressure=0.750000"}));
    EXPECT_EQ(stylus->idlePressure(), 0.25f);
    EXPECT_EQ(stylus->maxPressure(), 0.75f);
}

TEST(STYLowPassFilterTest, BlendsTowardTheInputByDeltaTOverRCPlusDeltaT) {
    STYLowPassFilter filter;
    filter.setRC(0.4f);
    // The first sample passes unchanged whatever the time constant.
    EXPECT_EQ(filter.applyFilter(0.8f, 1.0f, true), 0.8f);
    EXPECT_EQ(filter.prevValue(), 0.8f);
    // A zero step keeps the previous output.
    EXPECT_EQ(filter.applyFilter(0.1f, 0.0f, false), 0.8f);
    // A full step moves 1 / 1.4 of the way.
    const float expected = 0.8f + 1.0f / 1.4f * (0.1f - 0.8f);
    // With RC 0.4 and a step of 1 the weight is about 0.714, so the output falls from 0.8 by 0.714
    // * 0.7 to about 0.3.
    EXPECT_NEAR(filter.applyFilter(0.1f, 1.0f, false), expected, 1e-6);
    EXPECT_NEAR(filter.prevValue(), expected, 1e-6);
}

TEST(STYLowPassFilterTest, NoTimeConstantAndNoStepKeepsTheLastOutput) {
    STYLowPassFilter filter;
    EXPECT_EQ(filter.applyFilter(0.3f, 0.0f, false), 0.0f);  // never fed: the initial output
    filter.applyFilter(0.7f, 0.5f, true);
    // No RC is set and the step is zero, so the plain formula would be 0 / 0. The resulting NaN
    // would also spoil later outputs through the stored value, so the filter has to return the
    // previous 0.7.
    const float kept = filter.applyFilter(0.2f, 0.0f, false);
    EXPECT_TRUE(std::isfinite(kept));
    EXPECT_EQ(kept, 0.7f);
    // Any step with no time constant takes the input.
    EXPECT_FLOAT_EQ(filter.applyFilter(0.2f, 0.05f, false), 0.2f);
}

}  // namespace
