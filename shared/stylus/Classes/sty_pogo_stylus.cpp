/*
 * Answers questions about one pen from two sources: live ones such as signal and connection go to
 * the kit's peripheral, while pressure and tip state come from fields the manager fills in from
 * the kit's reports. Because the kit's objects are held weakly, each method locks its pointer
 * first and has an answer ready for when the object is gone. start and stop only move between the
 * two connected states and do nothing in any other.
 */
#include "shared/stylus/Classes/sty_pogo_stylus.h"

#include <algorithm>
#include <cstdio>

#include "platform/quartz/animation.h"
#include "shared/stylus/Classes/sty_adapter_pressure.h"

namespace {
constexpr float kFullPressure = 0.9f;

std::string uuidText(const std::array<std::uint8_t, 16>& bytes) {
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, which gives the usual groups of 8-4-4-4-12 hex
        // digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}
}  // namespace

STYPogoStylus::STYPogoStylus(const std::shared_ptr<T1Peripheral>& peripheral, const std::shared_ptr<T1PogoPen>& pen,
                             const std::shared_ptr<T1PogoManager>& manager)
    : manager_(manager), pen_(pen), peripheral_(peripheral) {
    setBrand(STYStylusBrandPogo);
    setName(peripheral ? peripheral->productName() : std::nullopt);
    setIsPressureStylus(true);
    setIdlePressure(0.0f);
    setMaxPressure(kFullPressure);
    setRawPressure(0.0f);
    setPressure(0.0f);
    // The qualified call writes the level unconditionally; this class's own setBatteryLevel skips
    // a level equal to the stored one.
    if (peripheral) STYStylus::setBatteryLevel(peripheral->batteryLevel());
    setSupportsPalmRejection(true);
    changeStylusState(STYStylusStateDisconnected);
}

std::string STYPogoStylus::UUID() const {
    auto p = peripheral();
    auto parent = p ? p->parentPeripheral() : nullptr;
    auto identifier = parent ? parent->UUID() : std::nullopt;
    return identifier ? uuidText(*identifier) : std::string();
}

std::optional<int> STYPogoStylus::RSSI() const {
    auto p = peripheral();
    if (!p) return std::nullopt;
    // A connected pen gets the limit itself, so isInRange holds for it whatever the radio
    // measures.
    if (p->isConnected()) return kWeakestInRangeSignal;
    return p->RSSI();
}

bool STYPogoStylus::isInRange() const {
    const int signal = RSSI().value_or(0);
    // An unknown signal becomes 0 and counts as near; otherwise -80 passes and -81 does not.
    return signal == 0 || signal >= kWeakestInRangeSignal;
}

bool STYPogoStylus::canConnect() const {
    auto p = peripheral();
    const bool busy = p && (p->isConnected() || p->isBeingConnected());
    // A busy peripheral can still be chosen when its pen object is here, since the manager then
    // completes the connection without asking the kit to connect.
    return !busy || pen() != nullptr;
}

bool STYPogoStylus::isConnectedOrPairing() const {
    auto p = peripheral();
    return p && p->isConnected();
}

void STYPogoStylus::start() {
    if (stylusState() == STYStylusStateConnectedStopped) changeStylusState(STYStylusStateConnectedActive);
}

void STYPogoStylus::stop() {
    if (stylusState() == STYStylusStateConnectedActive) changeStylusState(STYStylusStateConnectedStopped);
}

float STYPogoStylus::getFilteredPressureWithTimestamp(cg::Point, double, float, bool isNewStroke, bool useFilter) {
    // With the maximum at 0.9, a pressure of 0.45 gives 0.5, and 1.0 is clipped to 0.9 and gives
    // 1.
    const float base = std::min(pressure(), maxPressure()) / maxPressure();
    filteredPressure_ = filterBrandPressure(lowPassFilter_, lowPassFilterLevel(), base, ca::mediaTime() * 1000.0,
                                            timeStamp_, isNewStroke, useFilter);
    return filteredPressure_;
}

bool STYPogoStylus::touchIsStylus(const ui::TouchPtr& touch) const {
    auto kit = manager_.lock();
    return kit && touch && kit->touchIsPen(touch);
}

ui::TouchPtr STYPogoStylus::getPalmRejectionStylusTouch(const ui::TouchSet& touches) {
    if (!isApplyingPressure()) return nullptr;
    for (const auto& touch : touches)
        if (touchIsStylus(touch)) return touch;
    return nullptr;
}
