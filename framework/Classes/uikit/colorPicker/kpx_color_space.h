#pragma once
// The colour space of a colour value. Only two spaces are in use, the shared RGB and HSB objects,
// and spaces are always compared by identity with them; any other space object is "Unknown".

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_xml_element.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class KPXColorSpace;
class KPXColorValue;
using KPXColorSpacePtr = std::shared_ptr<KPXColorSpace>;
using KPXColorValuePtr = std::shared_ptr<KPXColorValue>;

class KPXColorSpace : public ns::Object, public ns::Coding {
public:
    // The shared spaces, made on first use and kept for the process.
    static KPXColorSpacePtr defaultRGB();
    static KPXColorSpacePtr defaultHSB();

    // The shared space named by the element's trimmed text ("RGB" or "HSB"); null otherwise.
    static KPXColorSpacePtr fromXML(const KPXXMLElementPtr& element);
    // The shared space named under "colorSpace"; null for anything else or no dictionary.
    static KPXColorSpacePtr fromDictionary(const ns::Value& dictionary);

    // "RGB", "HSB" or "Unknown".
    std::string name() const;
    // An element "colorSpace" holding the name.
    KPXXMLElementPtr toXML() const;
    // {"colorSpace": name}.
    ns::Dictionary toDictionary() const;

    // The colour expressed in this space, always as a new value with clamped components.
    KPXColorValuePtr convert(const KPXColorValue& value) const;

    // Archived as {"name": "RGB" or "HSB"} (nothing for another space); decoding gives the shared
    // space of that name, and the RGB space for any other or no name.
    std::vector<std::string> classHierarchyForArchiver() const override;
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
};
