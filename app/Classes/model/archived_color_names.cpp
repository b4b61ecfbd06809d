/*
 * Teaches the keyed unarchiver two old class names: each gets a factory and a redirect to the KPX
 * class that decodes its entries.
 */
#include "app/Classes/model/archived_color_names.h"

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

namespace {
// The comma expression runs the registration while statics are initialised; the constant exists
// only to trigger it.
[[maybe_unused]] const bool registeredAtLoad = (registerArchivedColorNames(), true);
}  // namespace

void registerArchivedColorNames() {
    KPXColorValue::registerForKeyedUnarchiving();
    ns::KeyedUnarchiver::registerClass("ColorSpace", [](ns::KeyedUnarchiver&) {
        return ns::Variant(std::make_shared<ColorSpace>());
    });
    ns::KeyedUnarchiver::registerClass("ColorValue", [](ns::KeyedUnarchiver&) {
        return ns::Variant(std::make_shared<ColorValue>());
    });
    ns::KeyedUnarchiver::registerClassForKeyedUnarchiver("ColorSpace", ColorSpace::classForKeyedUnarchiver());
    ns::KeyedUnarchiver::registerClassForKeyedUnarchiver("ColorValue", ColorValue::classForKeyedUnarchiver());
}
