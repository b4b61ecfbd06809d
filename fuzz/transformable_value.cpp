// The object store's transformable values: the keyed archives its colour, theme and palette columns
// hold, decoded as the store decodes them, with every class the application registers for them (the
// colour classes under their current and their earlier names, and the legacy store's images). Any
// bytes decode to a value or to nothing; a colour that decodes archives again and decodes to the same
// colour.
#include <cstring>

#include "app/Classes/model/archived_color_names.h"
#include "app/Classes/model/model_storage_migration.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "fuzz/harness.h"
#include "platform/foundation/keyed_archive.h"

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkColorRoundTrip(const KPXColorValuePtr& color) {
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(ns::Variant(color));
    DORVO_FUZZ_CHECK(archive.has_value(), "a decoded colour does not archive");
    auto again = ns::KeyedUnarchiver::unarchiveObjectWithData(*archive).objectAs<KPXColorValue>();
    DORVO_FUZZ_CHECK(again != nullptr, "an archived colour does not decode");
    DORVO_FUZZ_CHECK(again->colorSpace() == color->colorSpace(), "a colour changes its space when archived");
    for (int i = 0; i < 3; ++i)
        DORVO_FUZZ_CHECK(sameBits(again->component(i), color->component(i)), "a colour changes when archived");
}

void registerClasses() {
    static const bool registered = [] {
        registerArchivedColorNames();
        ModelStorageUIImage::registerClass();
        return true;
    }();
    (void)registered;
}

}  // namespace

DORVO_FUZZ_TARGET(transformable_value) {
    registerClasses();
    const ns::Data bytes(data, data + size);
    ns::ErrorPtr error;
    const ns::Variant value = ns::KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    if (auto color = value.objectAs<KPXColorValue>()) checkColorRoundTrip(color);

    // The legacy store's thumbnails are archived images under the platform's old class name.
    const auto before = ns::KeyedUnarchiver::classWideClassName("UIImage");
    ns::KeyedUnarchiver::setClassWideClassName(ModelStorageUIImage::kClassName, "UIImage");
    ns::KeyedUnarchiver::unarchiveObjectWithData(bytes);
    ns::KeyedUnarchiver::setClassWideClassName(before, "UIImage");
    return 0;
}
