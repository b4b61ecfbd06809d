/*
 * Serves indexed reads from two lazily filled caches, one without the themes marked for deletion
 * and one with them. Each mutating call drops both caches, works on the storage's context and then
 * raises the change count, so an observer reacting to the new count fetches a fresh list. The
 * fetch requests are built once and reused, while lookup by guid bypasses the caches. Without a
 * context, reads give zero or null.
 */
#include "app/Classes/model/color_themes.h"

#include "app/Classes/model/model_storage.h"
#include "app/Classes/model/model_storage_models.h"
#include "platform/store/predicate.h"

namespace {
store::FetchRequest newestFirst() {
    store::FetchRequest request(model_storage_models::kColorThemeEntity);
    request.setSortDescriptors({{"creationDate", false}});
    return request;
}

// Null covers a failed fetch, a negative index and one past the end: with three themes, 2 is the
// last valid index.
ColorThemePtr themeAt(const std::optional<std::vector<ColorThemePtr>>& themes, int index) {
    if (!themes || index < 0 || index >= static_cast<int>(themes->size())) return nullptr;
    return (*themes)[static_cast<std::size_t>(index)];
}
}  // namespace

ColorThemes::ColorThemes(std::shared_ptr<ModelStorage> storage) : storage_(std::move(storage)) {
    declareProperty("changeCount", [this] { return ns::Variant(changeCount_); });
}

int ColorThemes::numberOfThemes() {
    // An empty store is cached as an empty vector and not queried again; nullopt, left by
    // clearCache or a failed fetch, makes the next read try once more.
    if (!cachedThemes_) fetchCache();
    return cachedThemes_ ? static_cast<int>(cachedThemes_->size()) : 0;
}

ColorThemePtr ColorThemes::getThemeAtIndex(int index) {
    if (!cachedThemes_) fetchCache();
    return themeAt(cachedThemes_, index);
}

int ColorThemes::numberOfThemesIncludingPendingDeletes() {
    if (!cachedThemesIncludePendingDeletes_) fetchCacheIncludingPendingDeletes();
    return cachedThemesIncludePendingDeletes_ ? static_cast<int>(cachedThemesIncludePendingDeletes_->size()) : 0;
}

ColorThemePtr ColorThemes::getThemeAtIndexIncludingPendingDeletes(int index) {
    if (!cachedThemesIncludePendingDeletes_) fetchCacheIncludingPendingDeletes();
    return themeAt(cachedThemesIncludePendingDeletes_, index);
}

ColorThemePtr ColorThemes::addTheme() {
    // The caches must be gone before changed() runs, or an observer asking for the count during
    // the notice would get the old list.
    clearCache();
    ColorThemePtr theme = ColorTheme::addTheme(storage_->context());
    changed();
    return theme;
}

void ColorThemes::removeTheme(const ColorThemePtr& theme) {
    clearCache();
    if (theme && storage_->context()) storage_->context()->deleteObject(theme);
    changed();
}

ColorThemePtr ColorThemes::duplicateTheme(const ColorThemePtr& theme, ns::ErrorPtr* error) {
    clearCache();
    ColorThemePtr copy = ColorTheme::duplicate(storage_->context(), theme, error);
    changed();
    return copy;
}

// The theme stays in the store with its mark set, so it leaves the plain list but remains in the
// list that includes pending deletions. removeTheme is what deletes the object itself.
void ColorThemes::scheduleRemoveTheme(const ColorThemePtr& theme) {
    clearCache();
    if (theme) theme->setIsDeletePending(1);
    changed();
}

ColorThemePtr ColorThemes::getThemeWithGuid(const std::string& guid) {
    if (!storage_->context()) return nullptr;
    if (!requestWithGuid_) requestWithGuid_.emplace(model_storage_models::kColorThemeEntity);
    // Replaces the predicate of the previous lookup. Nothing filters on isDeletePending, so a
    // theme marked for deletion is found too; if several share the guid, the first one returned
    // wins.
    requestWithGuid_->setPredicate(store::Predicate::equal("guid", ns::Value(guid)));
    auto themes = storage_->context()->executeFetchRequest(*requestWithGuid_, nullptr);
    if (!themes || themes->empty()) return nullptr;
    return std::dynamic_pointer_cast<ColorTheme>(themes->front());
}

void ColorThemes::replaceExistingThemes(const std::vector<ColorThemeRecord>& records) {
    // Everything local goes first, pending deletions included. Each record then becomes a new
    // theme with a fresh guid, so a guid noted before this call no longer finds its theme.
    removeExistingThemes();
    for (const ColorThemeRecord& record : records) {
        ColorThemePtr theme = ColorTheme::addTheme(storage_->context());
        if (!theme) break;
        theme->setThemeID(record.themeID);
        theme->setCreationDate(record.creationDate);
        theme->setIsDeletePending(0);
        // Three colours fill indices 0 to 2 and leave 3 and 4 white; of seven colours the last two
        // are ignored.
        for (std::size_t i = 0; i < record.colorValues.size() && i < 5; ++i) {
            const auto& c = record.colorValues[i].components;
            theme->setThemeColor(static_cast<int>(i),
                                 record.colorValues[i].isHSB ? KPXColorValue::colorWithHueSaturationBrightness(c[0], c[1], c[2])
                                                             : KPXColorValue::colorWithRedGreenBlue(c[0], c[1], c[2]));
        }
    }
    // Done once after the whole batch, so observers get one change however many records there are.
    clearCache();
    changed();
}

void ColorThemes::removeExistingThemes() {
    if (!storage_->context()) return;
    auto themes = storage_->context()->executeFetchRequest(store::FetchRequest(model_storage_models::kColorThemeEntity), nullptr);
    if (!themes) return;
    for (const auto& theme : *themes) storage_->context()->deleteObject(theme);
}

void ColorThemes::clearCache() {
    cachedThemes_.reset();
    cachedThemesIncludePendingDeletes_.reset();
}

void ColorThemes::fetchCache() { cachedThemes_ = fetch(request_, false); }

void ColorThemes::fetchCacheIncludingPendingDeletes() {
    cachedThemesIncludePendingDeletes_ = fetch(requestIncludePendingDeletes_, true);
}

std::optional<std::vector<ColorThemePtr>> ColorThemes::fetch(std::optional<store::FetchRequest>& request,
                                                             bool includePending) {
    if (!storage_ || !storage_->context()) return std::nullopt;
    // The predicate is fixed when the request is first built, so a given request slot must always
    // be passed with the same includePending value.
    if (!request) {
        request = newestFirst();
        if (!includePending) request->setPredicate(store::Predicate::equal("isDeletePending", ns::Value(0)));
    }
    auto objects = storage_->context()->executeFetchRequest(*request, nullptr);
    if (!objects) return std::nullopt;
    std::vector<ColorThemePtr> themes;
    for (const auto& object : *objects)
        if (auto theme = std::dynamic_pointer_cast<ColorTheme>(object)) themes.push_back(theme);
    return themes;
}

void ColorThemes::setChangeCount(std::int32_t count) {
    changeValueForKey("changeCount", [&] { changeCount_ = count; });
}

void ColorThemes::changed() { setChangeCount(changeCount_ + 1); }
