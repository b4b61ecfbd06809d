/*
 * Finds resource files, information dictionary entries and translated strings under one folder.
 * The environment gives the wanted languages, which are matched against the ".lproj" folders
 * present, and that order drives both file and string lookups. Strings pass through a replaceable
 * lookup shared by all bundles, whose default searches the bundle's own tables. One process-wide
 * mutex guards the main bundle and that lookup, while each bundle's own mutex guards its cached
 * tables and dictionary.
 */
#include "platform/foundation/bundle.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/property_list.h"
#include "dorvo_build_paths.h"

namespace fs = std::filesystem;

namespace ns {

namespace {

// "pt_BR.UTF-8" gives "pt-BR" and "de_DE@euro" gives "de-DE". The suffix is cut before the test
// for "C", so "C.UTF-8" also counts as no language.
std::string languageFromLocaleName(std::string name) {
    auto cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX") return {};
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string defaultResourcePath() {
    // A variable that is set but empty is ignored. A value is taken as it stands, without checking
    // that the folder exists.
    if (const char* env = std::getenv("DORVO_RESOURCES"); env && *env) return env;
    std::error_code ec;
    std::string beside = executableFolder();
    if (!beside.empty() && fs::is_directory(fs::path(beside) / "resources", ec)) {
        return (fs::path(beside) / "resources").string();
    }
    return DORVO_BUILD_RESOURCES_DIR;
}

// A static inside a function is built on first use, so the slots and their mutex also work for
// callers that run during static initialisation.
std::mutex& globalsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Bundle>& mainSlot() {
    static std::shared_ptr<Bundle> bundle;
    return bundle;
}

// Held by shared pointer so that a caller can take its own reference under the lock and run the
// function after letting go.
std::shared_ptr<const Bundle::LocalizedStringLookup>& lookupSlot() {
    static std::shared_ptr<const Bundle::LocalizedStringLookup> lookup =
        std::make_shared<const Bundle::LocalizedStringLookup>(
            [](const Bundle& bundle, const std::string& key, const std::string& value, const std::string& table) {
                // Must be the bundle's own search: localizedStringForKey() would come straight
                // back here without end.
                return bundle.ownLocalizedStringForKey(key, value, table);
            });
    return lookup;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    auto add = [&out](const std::string& name) {
        std::string language = languageFromLocaleName(name);
        // A repeated language keeps its first, most wanted place.
        if (!language.empty() && std::find(out.begin(), out.end(), language) == out.end()) out.push_back(language);
    };
    // LANGUAGE is a list and only counts when a locale is chosen at all, as gettext has it.
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    // The first non-empty one of LC_ALL, LC_MESSAGES and LANG counts. With LANG=C and LANGUAGE=fr
    // the chosen locale names no language, so the list is skipped and the result is "en".
    std::string chosen = lcAll && *lcAll ? lcAll : lcMessages && *lcMessages ? lcMessages : lang ? lang : "";
    if (const char* list = std::getenv("LANGUAGE"); list && *list && !languageFromLocaleName(chosen).empty()) {
        std::string all = list;
        std::size_t start = 0;
        // Empty pieces, as in "fr::de" or after a final colon, reach add() and are dropped there.
        while (start <= all.size()) {
            auto colon = all.find(':', start);
            add(all.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    // The locale follows the list: LANGUAGE=pt_BR:pt with LANG=en_US.UTF-8 gives "pt-BR", "pt",
    // "en-US".
    add(chosen);
    if (out.empty()) out.push_back("en");
    return out;
}

Bundle::Bundle(std::string resourcePath, std::string developmentLocalization)
    : resourcePath_(std::move(resourcePath)), developmentLocalization_(std::move(developmentLocalization)) {}

std::shared_ptr<Bundle> Bundle::main() {
    std::lock_guard<std::mutex> lock(globalsMutex());
    // Made under the lock, so threads that ask at the same time share one bundle. After
    // setMain(nullptr) the next call works out the default path afresh.
    if (!mainSlot()) mainSlot() = std::make_shared<Bundle>(defaultResourcePath());
    return mainSlot();
}

void Bundle::setMain(std::shared_ptr<Bundle> bundle) {
    std::lock_guard<std::mutex> lock(globalsMutex());
    mainSlot() = std::move(bundle);
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code forms a missing or unreadable folder yields an empty list instead of an
    // exception.
    for (fs::directory_iterator it(resourcePath_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".lproj" && it->is_directory(ec)) out.push_back(path.stem().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    std::vector<std::string> available = localizations();
    std::vector<std::string> out;
    // True only when the name is present and newly added, so no localisation appears twice.
    auto take = [&](const std::string& name) {
        if (std::find(available.begin(), available.end(), name) != available.end() &&
            std::find(out.begin(), out.end(), name) == out.end()) {
            out.push_back(name);
            return true;
        }
        return false;
    };
    for (const std::string& language : preferredLanguages()) {
        std::string underscored = language;
        std::replace(underscored.begin(), underscored.end(), '-', '_');
        // Folders may be spelt "pt-BR.lproj" or "pt_BR.lproj". A regional match skips the plain
        // language, so "pt" is tried only when neither spelling was taken.
        if (take(language) || take(underscored)) continue;
        take(language.substr(0, language.find('-')));
    }
    take(developmentLocalization_);
    return out;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& subdirectory) const {
    std::string file = type.empty() ? name : name + "." + type;
    if (file.empty()) return {};
    std::error_code ec;
    fs::path base = fs::path(resourcePath_) / subdirectory;
    // An unlocalised file wins over any localised one of the same name.
    if (fs::is_regular_file(base / file, ec)) return (base / file).string();
    for (const std::string& localization : preferredLocalizations()) {
        fs::path localized = base / (localization + ".lproj") / file;
        if (fs::is_regular_file(localized, ec)) return localized.string();
    }
    return {};
}

const Dictionary& Bundle::infoDictionary() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The empty dictionary is stored before reading, so a missing or malformed file is not tried
    // again. info_ is never replaced afterwards, which keeps the returned reference valid after
    // the lock is released, for as long as the bundle lives.
    if (!info_) {
        info_ = std::make_unique<Dictionary>();
        if (auto bytes = readFile((fs::path(resourcePath_) / "Info.plist").string())) {
            if (auto value = propertyListFromData(*bytes); value && value->isDictionary()) {
                *info_ = value->dictionaryValue();
            }
        }
    }
    return *info_;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    const Dictionary& info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? Value() : it->second;
}

std::shared_ptr<const StringTable> Bundle::table(const std::string& localization, const std::string& name) const {
    const std::string cacheKey = localization + "/" + name;
    {
        // The lock covers only the cache search, so reading and parsing a table does not hold up
        // other threads.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = tables_.find(cacheKey);
        if (it != tables_.end()) return it->second;
    }
    std::shared_ptr<const StringTable> loaded;
    fs::path path = fs::path(resourcePath_) / (localization + ".lproj") / (name + ".strings");
    if (auto bytes = readFile(path.string())) {
        if (auto parsed = parseStringsFile(*bytes)) loaded = std::make_shared<const StringTable>(std::move(*parsed));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Two threads may have loaded the same table; emplace keeps the first and both return it. A
    // null pointer is cached too, so a missing table is not sought on disk again.
    return tables_.emplace(cacheKey, loaded).first->second;
}

std::string Bundle::ownLocalizedStringForKey(const std::string& key, const std::string& value,
                                             const std::string& tableName) const {
    const std::string name = tableName.empty() ? "Localizable" : tableName;
    // The fallback works key by key: a French table without the key passes the search on to the
    // next localisation.
    for (const std::string& localization : preferredLocalizations()) {
        if (auto found = table(localization, name)) {
            auto it = found->find(key);
            if (it != found->end()) return it->second;
        }
    }
    return value.empty() ? key : value;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& tableName) const {
    std::shared_ptr<const LocalizedStringLookup> lookup;
    {
        // The lookup runs after this block, without the lock, because it may call Bundle::main(),
        // which takes the same non-recursive mutex. The copied pointer keeps the function alive if
        // another thread exchanges it meanwhile.
        std::lock_guard<std::mutex> lock(globalsMutex());
        lookup = lookupSlot();
    }
    return (*lookup)(*this, key, value, tableName);
}

Bundle::LocalizedStringLookup Bundle::exchangeLocalizedStringLookup(LocalizedStringLookup lookup) {
    std::lock_guard<std::mutex> lock(globalsMutex());
    // Copied rather than moved, as a thread may still be running the old function through its own
    // pointer.
    LocalizedStringLookup previous = *lookupSlot();
    lookupSlot() = std::make_shared<const LocalizedStringLookup>(std::move(lookup));
    return previous;
}

}  // namespace ns
