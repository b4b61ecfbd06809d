#pragma once
// The colour themes, newest first, with and without those marked for deletion on the service. Every
// change made through the collection raises the observable "changeCount" once; the collection never
// saves: callers save through the application model.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/model/color_theme.h"
#include "platform/foundation/object.h"
#include "platform/store/fetch_request.h"

class ModelStorage;

// One theme as a completed synchronisation brought it back. The sync engine turns each of the
// service's colours into its space (HSB or not) and three components.
struct ColorThemeRecord {
    struct Color {
        bool isHSB = false;
        std::array<float, 3> components{};
    };
    std::int32_t themeID = 0;
    ns::Date creationDate;
    std::vector<Color> colorValues;
};

class ColorThemes : public ns::Object {
public:
    explicit ColorThemes(std::shared_ptr<ModelStorage> storage);

    int numberOfThemes();
    ColorThemePtr getThemeAtIndex(int index);
    int numberOfThemesIncludingPendingDeletes();
    ColorThemePtr getThemeAtIndexIncludingPendingDeletes(int index);

    ColorThemePtr addTheme();
    void removeTheme(const ColorThemePtr& theme);
    ColorThemePtr duplicateTheme(const ColorThemePtr& theme, ns::ErrorPtr* error);
    void scheduleRemoveTheme(const ColorThemePtr& theme);
    ColorThemePtr getThemeWithGuid(const std::string& guid);
    void replaceExistingThemes(const std::vector<ColorThemeRecord>& records);
    // Deletes every theme; leaves the caches and changeCount to the caller.
    void removeExistingThemes();

    void clearCache();
    void fetchCache();
    void fetchCacheIncludingPendingDeletes();

    std::int32_t changeCount() const { return changeCount_; }
    void setChangeCount(std::int32_t count);

private:
    void changed();
    std::optional<std::vector<ColorThemePtr>> fetch(std::optional<store::FetchRequest>& request, bool includePending);

    std::shared_ptr<ModelStorage> storage_;
    std::optional<store::FetchRequest> request_;
    std::optional<store::FetchRequest> requestIncludePendingDeletes_;
    std::optional<store::FetchRequest> requestWithGuid_;
    std::optional<std::vector<ColorThemePtr>> cachedThemes_;
    std::optional<std::vector<ColorThemePtr>> cachedThemesIncludePendingDeletes_;
    std::int32_t changeCount_ = 0;
};
