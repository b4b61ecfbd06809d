/*
 * Answers the program's string lookups from a downloaded language pack first and from the previous
 * bundle lookup when the pack has no entry. Asking for the shared instance installs that lookup,
 * and a lookup may in turn start a download once the quiet period is over. The downloader reports
 * back through the callbacks at the end, which store a new pack on disk and, with automatic
 * loading, swap it into memory. Otherwise loadResources brings it in later. The pack in memory is
 * replaced whole and never edited, so readers can keep using the one they hold.
 */
#include "shared/dld/src/dld.h"

#include <cmath>
#include <utility>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/format.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/user_defaults.h"
#include "shared/dld/src/dld_locale.h"
#include "shared/dld/src/dld_unescape.h"

namespace {

std::mutex& sharedMutex() {
    // A local static is built on first use, so the shared instance can be asked for even while
    // other globals are still being initialised.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Dld>& sharedSlot() {
    static std::shared_ptr<Dld> instance;
    return instance;
}

std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standard(); }

const std::shared_ptr<ns::FileManager>& files() { return ns::FileManager::defaultManager(); }

// The pack in a file, when the file reads as a dictionary property list.
std::shared_ptr<const ns::Dictionary> readPack(const std::string& path) {
    // Null stands alike for an unreadable file, data that is no property list and a top level that
    // is no dictionary.
    auto bytes = ns::readFile(path);
    if (!bytes) return nullptr;
    auto value = ns::propertyListFromData(*bytes);
    if (!value || !value->isDictionary()) return nullptr;
    return std::make_shared<const ns::Dictionary>(value->dictionaryValue());
}

std::optional<std::string> stringEntry(const ns::Value& table, const std::string& key) {
    // An entry that is not a string counts as missing, so the bundle's own text is used instead.
    const ns::Value* entry = table.find(key);
    if (!entry || !entry->isString()) return std::nullopt;
    return entry->stringValue();
}

// The pack-first lookup behind every bundle's localizedStringForKey.
void installLookup() {
    static std::once_flag once;
    // Installing twice would chain the lookup onto itself and ask the pack twice for each missing
    // key.
    std::call_once(once, [] {
        // The previous lookup is known only once the exchange returns, but the new one must
        // already refer to it. The shared holder is captured first and filled afterwards.
        auto fallback = std::make_shared<ns::Bundle::LocalizedStringLookup>();
        *fallback = ns::Bundle::exchangeLocalizedStringLookup(
            [fallback](const ns::Bundle& bundle, const std::string& key, const std::string& value,
                       const std::string& table) -> std::string {
                // The instance is fetched at each lookup rather than captured, so one put in place
                // by resetSharedForTesting is used from then on.
                auto dld = Dld::shared();
                auto found = table.empty() ? dld->getResource(key) : dld->getResourceByTable(table, key);
                if (found) return *found;
                return (*fallback)(bundle, key, value, table);
            });
    });
}

}  // namespace

Dld::Dld() : defaultStoragePath_(ns::paths::cachesDirectory()) {}

std::shared_ptr<Dld> Dld::make() {
    auto dld = std::make_shared<Dld>();
    // The downloader needs a weak pointer to its delegate, which exists only once a shared_ptr
    // owns the object, so the constructor can't do this. Being weak, it also avoids an ownership
    // cycle with downloader_.
    dld->downloader_ = DldDownloader::make(std::weak_ptr<DldDownloaderDelegate>(dld));
    return dld;
}

std::shared_ptr<Dld> Dld::shared() {
    std::shared_ptr<Dld> dld;
    {
        std::lock_guard lock(sharedMutex());
        if (!sharedSlot()) sharedSlot() = make();
        dld = sharedSlot();
    }
    // Runs after the lock is released: the mutex is not recursive, and the installed lookup comes
    // back through shared().
    installLookup();
    return dld;
}

void Dld::resetSharedForTesting() {
    std::shared_ptr<Dld> old;
    {
        std::lock_guard lock(sharedMutex());
        // The slot goes straight from the old instance to a new one, and the old connection is
        // cancelled outside the lock.
        old = std::exchange(sharedSlot(), make());
    }
    if (old && old->downloader_) old->downloader_->cancelCurrentConnection();
}

// --- Properties ---------------------------------------------------------------------------------------

std::string Dld::url() const {
    // The getters return copies made under the lock, so a caller never holds a reference to a
    // string that another thread is replacing.
    std::lock_guard lock(mutex_);
    return url_;
}
void Dld::setUrl(std::string url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
}
std::optional<std::string> Dld::locale() const {
    std::lock_guard lock(mutex_);
    return locale_;
}
void Dld::setLocale(std::optional<std::string> locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
}
std::string Dld::defaultContext() const {
    std::lock_guard lock(mutex_);
    return defaultContext_;
}
void Dld::setDefaultContext(std::string context) {
    std::lock_guard lock(mutex_);
    defaultContext_ = std::move(context);
}
std::string Dld::defaultStoragePath() const {
    std::lock_guard lock(mutex_);
    return defaultStoragePath_;
}
void Dld::setDefaultStoragePath(std::string path) {
    std::lock_guard lock(mutex_);
    defaultStoragePath_ = std::move(path);
}
std::shared_ptr<const ns::Dictionary> Dld::dictionary() const {
    std::lock_guard lock(mutex_);
    return dictionary_;
}
void Dld::setPack(std::shared_ptr<const ns::Dictionary> pack) {
    std::shared_ptr<const ns::Dictionary> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(dictionary_, std::move(pack));
    }
    // The old pack goes when its last reader lets go of it, outside the lock.
}

std::string Dld::effectiveLocale() const {
    return dld::chooseLocale(locale(), defaults()->stringForKey(kDldLocaleKey), ns::preferredLanguages());
}
std::string Dld::packPath(const std::string& locale) const {
    // With the locale "de" the pack is de.plist in the storage folder, and the download goes to
    // de.tmp.plist beside it. The locale goes into the path unchecked, so names from outside need
    // a check first.
    return ns::format("%@/%@.plist", defaultStoragePath(), locale);
}
std::string Dld::temporaryPackPath(const std::string& locale) const {
    return ns::format("%@/%@.tmp.plist", defaultStoragePath(), locale);
}

// --- Lookups ------------------------------------------------------------------------------------------

std::optional<std::string> Dld::getResource(const std::string& key) {
    std::optional<std::string> answer;
    if (auto pack = dictionary()) {
        if (auto table = pack->find(defaultContext()); table != pack->end()) answer = stringEntry(table->second, key);
    }
    // The answer is settled before a download may start, so new strings can show up only in later
    // lookups.
    downloadIfAutomatic();
    return answer;
}

std::optional<std::string> Dld::getResourceByTable(const std::string& table, const std::string& key) {
    std::optional<std::string> answer;
    if (auto pack = dictionary()) {
        // An exact table name ends the search even when it lacks the key; the suffix search is for
        // packs without that name.
        if (auto exact = pack->find(table); exact != pack->end()) {
            answer = stringEntry(exact->second, key);
        } else {
            // The table "Main" also finds a pack entry named "en.lproj/Main.strings".
            const std::string suffix = table + ".strings";
            for (const auto& [name, entries] : *pack) {
                if (ns::hasSuffix(name, suffix)) answer = stringEntry(entries, key);
            }
        }
    }
    downloadIfAutomatic();
    return answer;
}

void Dld::downloadIfAutomatic() {
    // Every lookup passes through here, so the quiet period and the running download are what keep
    // it from starting one request per string.
    if (!isEnabled_ || !autoDownloadResources_ || !canUpdate()) return;
    if (ns::RunLoop::isMainThread()) {
        downloadResources();
        return;
    }
    // The weak pointer lets the instance go while the block waits. Several lookups may post before
    // the first block runs, so canUpdate is asked again on the main thread.
    std::weak_ptr<Dld> weakSelf = weak_from_this();
    ns::RunLoop::main().post([weakSelf] {
        if (auto self = weakSelf.lock()) {
            if (self->canUpdate()) self->downloadResources();
        }
    });
}

// --- Checks -------------------------------------------------------------------------------------------

std::optional<ns::Date> Dld::lastCheckDate() const {
    ns::Value value = defaults()->objectForKey(kDldLastCheckDateKey);
    // A stored value of another type counts as no check at all, so it can't hold back a download.
    if (!value.isDate()) return std::nullopt;
    return value.dateValue();
}

void Dld::setLastCheckDate(const std::optional<ns::Date>& date) {
    if (date) {
        defaults()->setObject(ns::Date::now(), kDldLastCheckDateKey);
    } else {
        defaults()->removeObjectForKey(kDldLastCheckDateKey);
    }
}

bool Dld::insideQuietPeriod() const {
    auto last = lastCheckDate();
    if (!last) return false;
    // Whole seconds count: with a period of 60, 59.9 seconds is still quiet and 60.2 is not. The
    // absolute value matters when the clock was set back, as a negative time would stay below the
    // limit until the clock caught up.
    const double elapsed = std::trunc(std::fabs(ns::Date::now().secondsSinceReferenceDate - last->secondsSinceReferenceDate));
    return elapsed < quietPeriod_;
}

bool Dld::canUpdate() const {
    if (insideQuietPeriod()) return false;
    // Without a downloader this still says yes; downloadResources then returns without doing
    // anything.
    return !downloader_ || !downloader_->isDownloading();
}

std::optional<ns::Date> Dld::storedPackModificationDate(const std::string& locale) const {
    // The file's date is the server's, stamped by downloadSuccess, and downloadResources passes it
    // on as the age of the stored copy. No file means no date.
    auto attributes = files()->attributesOfItemAtPath(packPath(locale));
    if (!attributes) return std::nullopt;
    auto it = attributes->find(ns::NSFileModificationDate);
    if (it == attributes->end() || !it->second.isDate()) return std::nullopt;
    return it->second.dateValue();
}

void Dld::downloadResources() {
    if (!isEnabled_ || !downloader_) return;
    // Read once, so that the address, the temporary file and the date all belong to the same
    // language.
    const std::string locale = effectiveLocale();
    const std::string address = ns::format("%@/%@.plist", url(), locale);
    // Checked here as well, because a direct call does not go through canUpdate.
    if (insideQuietPeriod()) return;
    // A refused start leaves no trace, so the next resume tries again.
    downloader_->download(address, temporaryPackPath(locale), storedPackModificationDate(locale));
}

// --- Loading and deleting -----------------------------------------------------------------------------

void Dld::loadResources(bool force) {
    // Unless forced, this does something only after a download has raised the flag, and one call
    // uses the flag up even if no file is found.
    if (!force && !newResourcesAvailableForLoad_) return;
    newResourcesAvailableForLoad_ = false;
    const std::string path = packPath(effectiveLocale());
    if (!files()->fileExistsAtPath(path)) return;
    if (auto pack = readPack(path)) {
        setPack(std::move(pack));
        return;
    }
    // An unreadable pack is removed together with its date, so the next request carries no date
    // for it. The pack in memory stays in use.
    files()->removeItemAtPath(path);
}

bool Dld::deleteLanguagePack(const std::string& locale) {
    // Only a plain name can be a stored pack; anything else could name a file outside the storage folder.
    if (!dld::isPlainLocaleName(locale)) return true;
    const std::string path = packPath(locale);
    // A missing file counts as deleted; false means only that an existing file could not be
    // removed.
    if (files()->fileExistsAtPath(path)) {
        if (!files()->removeItemAtPath(path)) return false;
        setPack(nullptr);
    }
    return true;
}

void Dld::deleteAllLanguagePacks() {
    bool allDeleted = true;
    for (const std::string& language : ns::preferredLanguages()) {
        if (!deleteLanguagePack(language)) allDeleted = false;
    }
    // Forgetting the check date ends the quiet period, so the next request can fetch a pack at
    // once. If a removal failed, the date stays.
    if (allDeleted) setLastCheckDate(std::nullopt);
    writeLanguagePackLoaded(false);
}

void Dld::writeLanguagePackLoaded(bool loaded) { defaults()->setBool(loaded, kDldLanguagePackLoadedKey); }

// --- Downloader callbacks -----------------------------------------------------------------------------

void Dld::fileNotModified() { setLastCheckDate(ns::Date::now()); }

void Dld::downloadError(const ns::ErrorPtr&) {
    // A failed attempt counts as a check too, or each lookup would try again at once while the
    // server can't be reached.
    setLastCheckDate(ns::Date::now());
    writeLanguagePackLoaded(false);
}

void Dld::downloadSuccess(const std::string& temporaryPath) {
    newResourcesAvailableForLoad_ = true;
    setLastCheckDate(ns::Date::now());

    auto downloaded = readPack(temporaryPath);
    // A download that can't be read is thrown away here, before the stored pack or the one in
    // memory is touched.
    if (!downloaded) {
        files()->removeItemAtPath(temporaryPath);
        writeLanguagePackLoaded(false);
        return;
    }
    // readPack returns a constant dictionary, so the strings are unescaped in a copy. This happens
    // before the write, and the stored file can then be loaded as it is.
    ns::Dictionary pack = *downloaded;
    for (auto& [name, table] : pack) {
        // Only strings directly inside a table are changed; other top-level entries and other
        // kinds of value are kept as they came.
        if (!table.isDictionary()) continue;
        for (auto& [key, value] : table.mutableDictionary()) {
            if (value.isString()) value = dld::unescapePackValue(value.stringValue());
        }
    }

    // The new pack replaces the stored one in one step, so a failed write keeps the old pack whole; and
    // the old pack then keeps its own date, or the server would never send the new one again.
    const std::string locale = effectiveLocale();
    const std::string storedPath = packPath(locale);
    auto bytes = ns::dataFromPropertyList(ns::Value(pack), ns::PropertyListFormat::Binary);
    // False both when the pack can't be turned into bytes and when the write fails.
    const bool stored = bytes && ns::writeFileAtomically(storedPath, *bytes);
    writeLanguagePackLoaded(stored);
    if (files()->fileExistsAtPath(temporaryPath) && !files()->removeItemAtPath(temporaryPath)) return;
    if (!stored) return;

    // This must follow the write, which gives the file a local date. The next request then
    // compares the server's own date with the server's, whatever this device's clock says.
    if (const auto& serverDate = downloader_->lastModifiedServer()) {
        files()->setAttributes(ns::Dictionary{{ns::NSFileModificationDate, *serverDate}}, storedPath);
    }
    if (autoLoadResources_) {
        // The pack goes live right here, so a later unforced loadResources has nothing left to do.
        // Without automatic loading the flag stays raised for that call.
        newResourcesAvailableForLoad_ = false;
        // Swapped in one step: a lookup on another thread never finds no pack in between.
        auto loaded = readPack(storedPath);
        // Noted before the move, which leaves the pointer empty.
        const bool loadedOne = loaded != nullptr;
        setPack(std::move(loaded));
        if (loadedOne) writeLanguagePackLoaded(true);
    }
}
