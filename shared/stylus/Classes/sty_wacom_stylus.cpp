#include "shared/stylus/Classes/sty_wacom_stylus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/stylus/Classes/sty_adapter_pressure.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
std::shared_ptr<TrackedTouches> tracker() {
    auto kit = WacomManager::getManager();
    return kit ? kit->currentlyTrackedTouches() : nullptr;
}

bool wacomIsCurrent() {
    auto current = STYStylusManager::instance()->currentPressureStylus();
    return current && current->brand() == STYStylusBrandWacom;
}

bool contains(const ui::TouchSet& touches, const ui::TouchPtr& touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}
}  // namespace

STYWacomStylus::STYWacomStylus(const WacomDevicePtr& device, bool isConnected)
    : isConnected_(isConnected), pen_(device) {
    setBrand(STYStylusBrandWacom);
    setName(device ? device->getName() : std::nullopt);
    setIsPressureStylus(true);
    setIdlePressure(0.0f);
    setMaxPressure(1.0f);
    setRawPressure(0.0f);
    setPressure(0.0f);
    STYStylus::setBatteryLevel(0);
    setSupportsPalmRejection(true);
    if (device) uuidString_ = device->getUUIDAsNSString().value_or("");
    changeStylusState(STYStylusStateDisconnected);
}

WacomDevicePtr STYWacomStylus::pen() const {
    if (!isConnected_) return pen_;
    auto kit = WacomManager::getManager();
    return kit ? kit->getSelectedDevice() : nullptr;
}

std::string STYWacomStylus::UUID() const {
    if (uuidString_.empty()) {
        if (auto device = pen()) uuidString_ = device->getUUIDAsNSString().value_or("");
    }
    return uuidString_;
}

void STYWacomStylus::start() {
    if (stylusState() == STYStylusStateConnectedStopped) changeStylusState(STYStylusStateConnectedActive);
}

void STYWacomStylus::stop() {
    if (stylusState() == STYStylusStateConnectedActive) changeStylusState(STYStylusStateConnectedStopped);
}

// The stylus events already put the pressure in 0..1, so it is filtered as it is.
float STYWacomStylus::getFilteredPressureWithTimestamp(cg::Point, double timestamp, float, bool isNewStroke,
                                                       bool useFilter) {
    filteredPressure_ = filterBrandPressure(lowPassFilter_, lowPassFilterLevel(), pressure(),
                                            singlePrecisionMilliseconds(timestamp), timeStamp_, isNewStroke, useFilter);
    return filteredPressure_;
}

ui::TouchPtr STYWacomStylus::getPalmRejectionStylusTouch(const ui::TouchSet& touches) {
    auto tracked = tracker();
    if (!tracked) return nullptr;
    for (const auto& touch : tracked->getTouches())
        if (contains(touches, touch)) return touch;
    return nullptr;
}

namespace {
enum class TrackerStep { Add, Move, Remove };

void feedTracker(TrackerStep step, const ui::TouchSet& touches, const ui::Event* event) {
    auto tracked = tracker();
    if (!tracked) return;
    auto view = STYStylusManager::instance()->registeredView();
    const ui::TouchSet known = event ? event->touchesForView(view.get()) : ui::TouchSet{};
    switch (step) {
        case TrackerStep::Add: tracked->addTouches(touches, known, view); break;
        case TrackerStep::Move: tracked->moveTouches(touches, known, view); break;
        case TrackerStep::Remove: tracked->removeTouches(touches, known, view); break;
    }
}
}  // namespace

void STYWacomStylus::touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
    feedTracker(TrackerStep::Add, touches, event);
}

void STYWacomStylus::touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
    feedTracker(TrackerStep::Move, touches, event);
}

void STYWacomStylus::touchesEndedOrCancelledWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
    feedTracker(TrackerStep::Remove, touches, event);
}

void STYWacomStylus::stylusEvent(const WacomStylusEvent& event) {
    const int type = event.getType();
    // The battery is the device's own, whichever brand the manager is following.
    if (type == WacomStylusEventTypeBatteryLevel) {
        setBatteryLevel(static_cast<int>(event.getBatteryLevel()));
        return;
    }
    if (!wacomIsCurrent()) return;
    switch (type) {
        case WacomStylusEventTypeButtonDown:
            changeStylusButtonPressed(static_cast<int>(event.getButton()), true);
            break;
        case WacomStylusEventTypeButtonUp:
            changeStylusButtonPressed(static_cast<int>(event.getButton()), false);
            break;
        case WacomStylusEventTypePressure: pressureEvent(event.getPressure()); break;
        default: break;
    }
}

// The pressure reported is the previous event's, so a stroke's last sample before lift-off is not the
// near-zero value of the lift itself; the tip follows the current event.
void STYWacomStylus::pressureEvent(float eventPressure) {
    auto device = pen();
    const int minimum = device ? device->getMinimumPressure() : 0;
    const int maximum = device ? device->getMaximumPressure() : 0;

    // A device reporting bounds with no range between them would divide by zero; its stored value, clipped
    // at the maximum, can never rise above the minimum, so it reports no pressure. Either way the reported
    // pressure stays within 0..1.
    float raw = 0.0f;
    if (maximum > minimum) raw = static_cast<float>(previousWacomPressure_) / static_cast<float>(maximum - minimum);
    raw = std::clamp(raw, 0.0f, 1.0f);
    setRawPressure(raw);
    setPressure(raw);

    // A pressure that is not a number reads as no pressure; truncation of it would be undefined.
    float clipped = std::isnan(eventPressure) ? static_cast<float>(minimum)
                                              : std::min(eventPressure, static_cast<float>(maximum));
    clipped = std::max(clipped, static_cast<float>(std::numeric_limits<int>::min()));
    const int value = static_cast<int>(std::trunc(clipped));

    const bool tipDown = value > minimum;
    if (tipDown != isApplyingPressure()) changeIsApplyingPressure(tipDown);
    previousWacomPressure_ = value;
}
