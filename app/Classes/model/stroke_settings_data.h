#pragma once
// What one brush slot paints with: type, colour, opacity, size, tip shape, taper, fitting fidelity and
// finger-speed response. Every field announces its changes to key-value observers (the flyouts and
// menus observe "instance.appData.activeBrushSettings.<field>"); the range-bound fields are clamped by
// their setters. Records have no equality: AppData tells the active slot by identity.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class StrokeSettingsData;
using StrokeSettingsDataPtr = std::shared_ptr<StrokeSettingsData>;

class StrokeSettingsData : public ns::Object {
public:
    StrokeSettingsData();

    const std::string& brushType() const { return brushType_; }
    void setBrushType(std::string brushType);
    const KPXColorValuePtr& color() const { return color_; }
    void setColor(KPXColorValuePtr color);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    float taperLength() const { return taperLength_; }
    void setTaperLength(float taperLength);
    float fidelity() const { return fidelity_; }
    void setFidelity(float fidelity);
    // 0 none; 1 and 2 the width follows the finger's speed in opposite senses.
    std::int32_t velocityType() const { return velocityType_; }
    void setVelocityType(std::int32_t velocityType);
    float brushSize() const { return brushSize_; }
    void setBrushSize(float brushSize);
    float brushYScale() const { return brushYScale_; }
    void setBrushYScale(float brushYScale);
    float brushAngle() const { return brushAngle_; }
    void setBrushAngle(float brushAngle);

    // Copies every field (sharing the colour object) from another record; nothing for none or itself.
    void copySettingsFrom(const StrokeSettingsDataPtr& other);

    // Keep 0, 1 and 2; anything else becomes 0.
    static std::int32_t velocityTypeFromNSInteger(std::int64_t value);
    static std::int64_t NSIntegerFromVelocityType(std::int32_t value);

    // {"brushType", "opacity", "brushSize", "color", "taperLength", "brushYScale", "brushAngle",
    //  "velocityType", "fidelity"}.
    ns::Dictionary toDictionary() const;
    // Changes only the fields whose key is present, through the setters (so clamping applies); a colour
    // that does not read leaves the colour unchanged.
    void fromDictionary(const ns::Value& dictionary);

private:
    std::string brushType_;
    KPXColorValuePtr color_;
    float opacity_ = 0;
    float taperLength_ = 0;
    float fidelity_ = 0;
    std::int32_t velocityType_ = 0;
    float brushSize_ = 0;
    float brushYScale_ = 0;
    float brushAngle_ = 0;
};

// Settings values as the platform's number conversions read them: numbers, and texts that start with one.
namespace settings_values {
float floatValue(const ns::Value& value);
std::int64_t integerValue(const ns::Value& value);
// Clamps into [minimum, maximum]; a value that is not a number becomes the maximum.
float clamped(float value, float minimum, float maximum);
}  // namespace settings_values
