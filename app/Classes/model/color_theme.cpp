/*
 * Keeps every property of a theme in the managed object's keyed values, so the accessors only
 * convert types and the class has no fields of its own. New themes are inserted through the
 * context, and awakeFromInsert gives them their defaults; duplicate then overwrites the colours
 * alone, which is why a copy keeps its own guid and date.
 */
#include "app/Classes/model/color_theme.h"

#include "app/Classes/model/model_storage_models.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"

namespace {
// The index is not range-checked: 4 gives "themeColor5", while 5 would give "themeColor6", a key
// outside the five handled here.
std::string colorKey(int index) { return "themeColor" + std::to_string(index + 1); }
}  // namespace

ColorThemePtr ColorTheme::addTheme(const std::shared_ptr<store::ManagedObjectContext>& context) {
    if (!context) return nullptr;
    return std::dynamic_pointer_cast<ColorTheme>(
        context->insertNewObjectForEntityForName(model_storage_models::kColorThemeEntity));
}

ColorThemePtr ColorTheme::duplicate(const std::shared_ptr<store::ManagedObjectContext>& context,
                                    const ColorThemePtr& theme, ns::ErrorPtr*) {
    // A null theme still inserts a new one, which keeps its white defaults; a null context gives a
    // null copy.
    ColorThemePtr copy = addTheme(context);
    if (copy && theme)
        for (int i = 0; i < 5; ++i) copy->setThemeColor(i, theme->themeColor(i));
    return copy;
}

void ColorTheme::awakeFromInsert() {
    // The base class goes first, before the defaults are written through the keyed setters.
    ManagedObject::awakeFromInsert();
    setGuid(kpx::GuidString());
    setCreationDate(ns::Date::now());
    for (int i = 0; i < 5; ++i) setThemeColor(i, KPXColorValue::colorWithRedGreenBlue(1, 1, 1));
    setIsDeletePending(0);
    setThemeID(0);
}

std::string ColorTheme::guid() { return valueForKey("guid").stringValue(); }
void ColorTheme::setGuid(const std::string& guid) { setValueForKey("guid", ns::Variant(guid)); }
ns::Date ColorTheme::creationDate() { return valueForKey("creationDate").value().dateValue(); }
void ColorTheme::setCreationDate(ns::Date date) { setValueForKey("creationDate", ns::Variant(ns::Value(date))); }
KPXColorValuePtr ColorTheme::themeColor(int index) { return valueForKey(colorKey(index)).objectAs<KPXColorValue>(); }
void ColorTheme::setThemeColor(int index, const KPXColorValuePtr& color) { setValueForKey(colorKey(index), ns::Variant(color)); }
std::int32_t ColorTheme::themeID() { return static_cast<std::int32_t>(valueForKey("themeID").integerValue()); }
void ColorTheme::setThemeID(std::int32_t id) { setValueForKey("themeID", ns::Variant(id)); }
std::int32_t ColorTheme::isDeletePending() {
    return static_cast<std::int32_t>(valueForKey("isDeletePending").integerValue());
}
void ColorTheme::setIsDeletePending(std::int32_t pending) { setValueForKey("isDeletePending", ns::Variant(pending)); }
