/*
 * Holds the state shared by all stylus brands and makes it observable by name. Every setter hands
 * its assignment to changeValueForKey under the same key that the constructor declares with a
 * getter, so key and field must stay paired. The change methods for state, buttons and tip go one
 * step further and tell the delegate after the value is stored. Brand classes override the queries
 * whose answers depend on their hardware, such as pressure and range.
 */
#include "shared/stylus/Classes/sty_stylus.h"

#include "platform/quartz/animation.h"
#include "platform/uikit/view.h"

namespace {
const char* const kStylusState = "stylusState";
const char* const kIsButton1Pressed = "isButton1Pressed";
const char* const kIsButton2Pressed = "isButton2Pressed";
const char* const kIsApplyingPressure = "isApplyingPressure";
const char* const kIdlePressure = "idlePressure";
const char* const kMaxPressure = "maxPressure";
const char* const kPressure = "pressure";
const char* const kBatteryLevel = "batteryLevel";
const char* const kTouchTypeChangedCounter = "touchTypeChangedCounter";

// This is the default limit; a brand with another one overrides isInRange, as the Pogo stylus does
// with -80.
constexpr int kWeakestInRangeSignal = -65;
}  // namespace

STYStylus::STYStylus() {
    // Each getter reads the field when it is asked, so the declarations stay valid through later
    // changes. They capture this and must not outlive the object.
    declareProperty("brand", [this] { return ns::Variant(brand_); });
    declareProperty("name", [this] { return ns::Variant(name()); });
    declareProperty(kIdlePressure, [this] { return ns::Variant(idlePressure_); });
    declareProperty(kMaxPressure, [this] { return ns::Variant(maxPressure_); });
    declareProperty("rawPressure", [this] { return ns::Variant(rawPressure_); });
    declareProperty(kPressure, [this] { return ns::Variant(pressure_); });
    declareProperty(kIsApplyingPressure, [this] { return ns::Variant(isApplyingPressure_); });
    declareProperty(kIsButton1Pressed, [this] { return ns::Variant(isButton1Pressed_); });
    declareProperty(kIsButton2Pressed, [this] { return ns::Variant(isButton2Pressed_); });
    declareProperty(kBatteryLevel, [this] { return ns::Variant(batteryLevel()); });
    declareProperty(kTouchTypeChangedCounter, [this] { return ns::Variant(touchTypeChangedCounter_); });
    declareProperty(kStylusState, [this] { return ns::Variant(stylusState_); });
}

void STYStylus::setBrand(int brand) {
    changeValueForKey("brand", [&] { brand_ = brand; });
}

void STYStylus::setName(std::string name) {
    changeValueForKey("name", [&] { name_ = std::move(name); });
}

void STYStylus::setIdlePressure(float level) {
    changeValueForKey(kIdlePressure, [&] { idlePressure_ = level; });
}

void STYStylus::setMaxPressure(float level) {
    changeValueForKey(kMaxPressure, [&] { maxPressure_ = level; });
}

void STYStylus::setRawPressure(float value) {
    changeValueForKey("rawPressure", [&] { rawPressure_ = value; });
}

void STYStylus::setPressure(float value) {
    changeValueForKey(kPressure, [&] { pressure_ = value; });
}

void STYStylus::setBatteryLevel(int level) {
    changeValueForKey(kBatteryLevel, [&] { batteryLevel_ = level; });
}

void STYStylus::setNameOrDefault(const std::optional<std::string>& name, const std::string& defaultName) {
    const std::string& wanted = name ? *name : defaultName;
    // Comparing first keeps a repeated name from raising a change notice. A missing name falls
    // back to the default, but an empty one that is present is used as it is.
    if (wanted != name_) setName(wanted);
}

void STYStylus::setBatteryLevelIfChanged(int level) {
    if (level != batteryLevel_) setBatteryLevel(level);
}

void STYStylus::setTouchTypeChangedCounter(int counter) {
    changeValueForKey(kTouchTypeChangedCounter, [&] { touchTypeChangedCounter_ = counter; });
}

void STYStylus::changeIdlePressure(float) { setIdlePressure(idlePressure_); }

void STYStylus::changeMaxPressure(float) { setMaxPressure(maxPressure_); }

float STYStylus::getFilteredPressure(cg::Point point, float maxStrokeSize, bool isNewStroke, bool useFilter) {
    // The call is virtual, so a brand only has to override the version with a timestamp; the media
    // clock supplies the time here.
    return getFilteredPressureWithTimestamp(point, ca::mediaTime(), maxStrokeSize, isNewStroke, useFilter);
}

// Without a brand's own override, every touch counts as full pressure.
float STYStylus::getFilteredPressureWithTimestamp(cg::Point, double, float, bool, bool) { return 1.0f; }

bool STYStylus::isInRange() const {
    const int signal = RSSI().value_or(0);
    // A missing signal is read as 0 and counts as in range; otherwise -65 passes and -66 does not.
    return signal == 0 || signal >= kWeakestInRangeSignal;
}

cg::Point STYStylus::locationInView(const ui::TouchPtr& touch, const ui::View* view) const {
    // A null touch gives a default point rather than a crash.
    return touch ? touch->locationInView(view) : cg::Point{};
}

void STYStylus::changeStylusState(int state) {
    // The state is stored before the delegate hears of it, so a delegate that reads it back gets
    // the new one. Nothing compares old and new: setting the same state again notifies again.
    changeValueForKey(kStylusState, [&] { stylusState_ = state; });
    if (auto d = delegate()) d->stylusStateChanged(state);
}

void STYStylus::changeStylusButtonPressed(int button, bool pressed) {
    // Any number other than 1 lands in the second button's flag, while the delegate still receives
    // the number as given.
    if (button == 1) {
        changeValueForKey(kIsButton1Pressed, [&] { isButton1Pressed_ = pressed; });
    } else {
        changeValueForKey(kIsButton2Pressed, [&] { isButton2Pressed_ = pressed; });
    }
    if (auto d = delegate()) d->stylusButtonPressed(button, pressed);
}

void STYStylus::changeIsApplyingPressure(bool pressed) {
    // As with the state, an unchanged value is still announced, so callers who want one notice per
    // press must check first, as the Pogo manager does.
    changeValueForKey(kIsApplyingPressure, [&] { isApplyingPressure_ = pressed; });
    if (auto d = delegate()) d->stylusTipPressed(pressed);
}
