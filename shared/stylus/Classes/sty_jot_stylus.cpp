/*
 * Turns the kit's integer pressure into the stylus's 0 to 1 range and smooths it on request. Touch
 * updates store rawPressure and pressure; a later filtered-pressure request reads the stored
 * pressure and does not look at the point it was given. Alongside, the identifiers of reported
 * touches are kept in a set, from which the palm rejection lookup picks the stylus's touch. The
 * kit is held weakly, so naming also works once it is gone.
 */
#include "shared/stylus/Classes/sty_jot_stylus.h"

#include <algorithm>
#include <array>

#include "shared/stylus/Classes/sty_adapter_pressure.h"
#include "shared/stylus/Classes/sty_jot_writing_style.h"

namespace {
constexpr float kStartPressure = 0.001f;
constexpr float kIdleLevel = 0.25f;

struct ModelEntry {
    const char* name;
    const char* suffix;
};
// One row index serves two unrelated lookups: modelName reads the first column by model number,
// writingStyleSuffix the second by style number. Row 3 is both Jot Script and (LU), so reordering
// rows changes both.
constexpr std::array<ModelEntry, 6> kModels = {{
    {"JotModelUndefined", " (RU)"},
    {"Jot BT21", " (RM)"},
    {"Adonit Jot Touch 4", " (RD)"},
    {"Adonit Jot Script", " (LU)"},
    {"JotModelJTPP", " (LM)"},
    {"JotModelMighty", " (LD)"},
}};
}  // namespace

std::string STYJotStylus::modelName(unsigned model) {
    return model < kModels.size() ? kModels[model].name : "Jot Unknown";
}

std::string STYJotStylus::writingStyleSuffix(unsigned style) {
    return style < kModels.size() ? kModels[style].suffix : " (Unknown)";
}

STYJotStylus::STYJotStylus(const std::shared_ptr<JotStylusManager>& kit) : kit_(kit) {
    setBrand(STYStylusBrandJot);
    setIsPressureStylus(true);
    setIdlePressure(kIdleLevel);
    setMaxPressure(1.0f);
    setRawPressure(kStartPressure);
    setPressure(kStartPressure);
    STYStylus::setBatteryLevel(-1);
    setSupportsPalmRejection(true);
    setName(std::nullopt);
    changeStylusState(STYStylusStateDisconnected);
    lowPassFilter_ = std::make_unique<STYLowPassFilter>();
    lowPassFilter_->setRC(lowPassFilterLevel());
}

void STYJotStylus::setName(const std::optional<std::string>& name) {
    if (name) {
        setNameOrDefault(name, *name);
        return;
    }
    // Without a kit both numbers fall back to 0, which gives JotModelUndefined and, with a chosen
    // style, (RU).
    auto kit = kit_.lock();
    std::string built = modelName(kit ? kit->preferredStylusModel() : 0);
    if (jotWritingStyleIsChosen()) built += writingStyleSuffix(kit ? kit->writingStyle() : 0);
    setNameOrDefault(built, built);
}

void STYJotStylus::start() {
    // Acts on a stopped stylus alone, so a start during pairing or connecting cannot skip ahead to
    // active.
    if (stylusState() == STYStylusStateConnectedStopped) changeStylusState(STYStylusStateConnectedActive);
}

void STYJotStylus::stop() {
    if (stylusState() == STYStylusStateConnectedActive) changeStylusState(STYStylusStateConnectedStopped);
}

cg::Point STYJotStylus::locationInView(const ui::TouchPtr& touch, const ui::View* view) const {
    auto jotTouch = JotTouch::jotTouchFor(touch);
    return jotTouch ? jotTouch->locationInView(view) : cg::Point{};
}

float STYJotStylus::getFilteredPressureWithTimestamp(cg::Point, double timestamp, float, bool isNewStroke,
                                                     bool useFilter) {
    // Even a stylus at rest gives a little pressure.
    const float base = static_cast<float>(static_cast<double>(pressure()) * 0.999 + 0.001);
    filteredPressure_ = filterBrandPressure(lowPassFilter_, lowPassFilterLevel(), base,
                                            singlePrecisionMilliseconds(timestamp), timeStamp_, isNewStroke, useFilter);
    return filteredPressure_;
}

ui::TouchPtr STYJotStylus::getPalmRejectionStylusTouch(const ui::TouchSet& touches) {
    for (const auto& touch : touches)
        if (touch && palmRejectionStylusTouches_.contains(touch->identifier())) return touch;
    return nullptr;
}

void STYJotStylus::addStylusTouches(const JotTouchSet& touches) {
    for (const auto& jotTouch : touches)
        if (auto touch = jotTouch ? jotTouch->touch() : nullptr) palmRejectionStylusTouches_.insert(touch->identifier());
}

void STYJotStylus::removeStylusTouches(const JotTouchSet& touches) {
    for (const auto& jotTouch : touches)
        if (auto touch = jotTouch ? jotTouch->touch() : nullptr) palmRejectionStylusTouches_.erase(touch->identifier());
}

void STYJotStylus::updatePressure(const JotTouchSet& touches) {
    // The first touch alone sets the pressure; an empty list or a null first entry leaves the last
    // one standing.
    if (touches.empty() || !touches.front()) return;
    const unsigned kitPressure = touches.front()->pressure();
    if (isIdlePressure_) {
        previousJotPressure_ = kitPressure;
        isIdlePressure_ = false;
    }
    // After a reset, kit pressures 500, 900 and 1200 are reported as 500, 500 and 900.
    const float raw = static_cast<float>(previousJotPressure_) / kKitFullPressure;
    setRawPressure(raw);
    // With idle 0.25 and full 1.0, a raw 0.625 is 0.375 above idle over a range of 0.75, so 0.5.
    const double above = std::max(static_cast<double>(raw) - static_cast<double>(idlePressure()), 0.0);
    const double range = static_cast<double>(maxPressure()) - static_cast<double>(idlePressure());
    // The user may set the full level at or below the idle level: then anything above idle is full
    // pressure, and idle itself none, rather than a division by zero.
    const double level = range > 0.0 ? above / range : (above > 0.0 ? 1.0 : 0.0);
    setPressure(static_cast<float>(std::clamp(level, 0.0, 1.0)));
    previousJotPressure_ = kitPressure;
}

void STYJotStylus::resetPressureToIdle(unsigned unconnectedPressure) {
    const float raw = static_cast<float>(unconnectedPressure) / kKitFullPressure;
    // The idle and full levels are not applied here: 2047 gives 1.0 and 0 gives 0.
    // previousJotPressure_ can stay as it is, since the flag makes the next update overwrite it.
    setRawPressure(raw);
    setPressure(raw);
    isIdlePressure_ = true;
}
