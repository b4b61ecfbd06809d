#pragma once
// A stored five-colour theme (entity "ColorTheme"): a fresh theme is white, with a new guid, the
// current time, no service id and no pending deletion.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/error.h"
#include "platform/store/managed_object.h"
#include "platform/store/managed_object_context.h"

class ColorTheme;
using ColorThemePtr = std::shared_ptr<ColorTheme>;

class ColorTheme : public store::ManagedObject {
public:
    static ColorThemePtr addTheme(const std::shared_ptr<store::ManagedObjectContext>& context);
    // A new theme with the five colours of `theme` and its own guid, date and ids. `error` is never set.
    static ColorThemePtr duplicate(const std::shared_ptr<store::ManagedObjectContext>& context,
                                   const ColorThemePtr& theme, ns::ErrorPtr* error);

    void awakeFromInsert() override;

    std::string guid();
    void setGuid(const std::string& guid);
    ns::Date creationDate();
    void setCreationDate(ns::Date date);
    // index 0 to 4 for themeColor1 to themeColor5.
    KPXColorValuePtr themeColor(int index);
    void setThemeColor(int index, const KPXColorValuePtr& color);
    std::int32_t themeID();
    void setThemeID(std::int32_t id);
    std::int32_t isDeletePending();
    void setIsDeletePending(std::int32_t pending);
};
