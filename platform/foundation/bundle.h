#pragma once
// The application's resource folder: images, the information dictionary and the localised string
// tables ("<language>.lproj/<table>.strings").

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/strings_file.h"
#include "platform/foundation/value.h"

namespace ns {

// The user's languages, most wanted first, in the platform's form ("fr", "pt-BR"), from LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG; "en" when none is set.
std::vector<std::string> preferredLanguages();

class Bundle {
public:
    // The lookup behind localizedStringForKey(): key, value (the default), table ("" for "Localizable").
    using LocalizedStringLookup =
        std::function<std::string(const Bundle&, const std::string&, const std::string&, const std::string&)>;

    explicit Bundle(std::string resourcePath, std::string developmentLocalization = "en");

    // The application's resources: $DORVO_RESOURCES when set, else the "resources" folder next to the
    // executable, else the build tree's resource folder, which holds the data files of the source tree's
    // "resources" and the generated images (tests and uninstalled builds).
    static std::shared_ptr<Bundle> main();
    // Replaces the main bundle (tests; nullptr goes back to the default).
    static void setMain(std::shared_ptr<Bundle> bundle);

    const std::string& resourcePath() const { return resourcePath_; }
    const std::string& developmentLocalization() const { return developmentLocalization_; }

    // "<name>.<type>" in `subdirectory` (or the top), else in the preferred localisation's folder
    // there; "" when there is none. `type` may be empty when the name carries its extension.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& subdirectory = {}) const;

    // The localisations the bundle holds (its ".lproj" folders), sorted.
    std::vector<std::string> localizations() const;
    // Those of them the user wants, best first, ending with the development localisation when the
    // bundle has it; empty when the bundle has none.
    std::vector<std::string> preferredLocalizations() const;

    // "Info.plist" at the top of the resource folder; empty when missing or unreadable.
    const Dictionary& infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const;

    // The translation of `key` in `table` ("" means "Localizable"); without one, `value`, or the key
    // itself when `value` is empty. Goes through the exchangeable lookup.
    std::string localizedStringForKey(const std::string& key, const std::string& value,
                                      const std::string& table = {}) const;
    // The same from this bundle's own tables only: the preferred localisation's table, then the
    // development localisation's.
    std::string ownLocalizedStringForKey(const std::string& key, const std::string& value,
                                         const std::string& table = {}) const;

    // Installs a lookup for every bundle and returns the one it replaces, which the new lookup may
    // call to fall back (language packs do). Lookups may run on any thread.
    static LocalizedStringLookup exchangeLocalizedStringLookup(LocalizedStringLookup lookup);

private:
    std::shared_ptr<const StringTable> table(const std::string& localization, const std::string& name) const;

    std::string resourcePath_;
    std::string developmentLocalization_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::shared_ptr<const StringTable>> tables_;
    mutable std::unique_ptr<Dictionary> info_;
};

}  // namespace ns
