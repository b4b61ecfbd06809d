#pragma once
// Downloadable language packs: string tables for one locale fetched from a configured server and stored
// in Library/Caches, so texts can be corrected or translated without a new build. Once the shared
// instance exists, every localised-string lookup of every bundle looks in the loaded pack first and
// falls back to the bundle's own tables.
//
// Configuration, loading, deletion and downloads belong to the main thread. Lookups may come from any
// thread: the loaded pack is an immutable dictionary replaced whole, so a lookup sees the old pack or the
// new one, never a released one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "shared/dld/src/dld_downloader.h"

// The table consulted by lookups that name none.
inline constexpr const char* kDldDefaultContext = "en_us||osxstring||Localizable.strings";
inline constexpr const char* kDldLastCheckDateKey = "dld_lastCheckDate";
inline constexpr const char* kDldLocaleKey = "dldLocale";
inline constexpr const char* kDldLanguagePackLoadedKey = "languagePackLoaded";

class Dld : public DldDownloaderDelegate, public std::enable_shared_from_this<Dld> {
public:
    static constexpr std::int32_t kDefaultQuietPeriod = 7 * 24 * 60 * 60;

    // The shared instance, made on first use; making it puts the pack-first lookup in front of every
    // bundle's lookup for the rest of the process.
    static std::shared_ptr<Dld> shared();
    // Replaces the shared instance with a fresh one (tests: each runs in its own data root). The lookup
    // stays installed and consults whichever instance is shared at the time.
    static void resetSharedForTesting();

    // Loads the stored pack when `force` is set or a downloaded one waits; a stored file that no longer
    // reads as a dictionary is removed.
    void loadResources(bool force);
    // Asks the server for a newer pack, unless disabled or inside the quiet period.
    void downloadResources();
    // Outside the quiet period and no download running.
    bool canUpdate() const;
    // Deletes the packs of all the user's preferred languages; when that worked the quiet period is
    // lifted, so the next check goes to the server.
    void deleteAllLanguagePacks();
    // Deletes one stored pack (and lets go of the loaded one); false only when removing the file failed.
    bool deleteLanguagePack(const std::string& locale);

    // The key's value in the loaded pack's default table, or in the named table: the entry of exactly that
    // name, else the last of those whose names end in "<table>.strings". Any thread.
    std::optional<std::string> getResource(const std::string& key);
    std::optional<std::string> getResourceByTable(const std::string& table, const std::string& key);

    // The time of the last completed check. Setting any date records the current time; none removes it.
    std::optional<ns::Date> lastCheckDate() const;
    void setLastCheckDate(const std::optional<ns::Date>& date);

    // The locale in use: the configured one, the "dldLocale" user default, the first preferred language,
    // else "en"; only plain names (letters, digits, "-", "_") are taken, since it names a file and a URL.
    std::string effectiveLocale() const;
    // Where the stored pack and the download in progress of a locale live.
    std::string packPath(const std::string& locale) const;
    std::string temporaryPackPath(const std::string& locale) const;

    std::shared_ptr<const ns::Dictionary> dictionary() const;
    const std::shared_ptr<DldDownloader>& downloader() const { return downloader_; }

    bool newResourcesAvailableForLoad() const { return newResourcesAvailableForLoad_; }
    bool autoLoadResources() const { return autoLoadResources_; }
    void setAutoLoadResources(bool on) { autoLoadResources_ = on; }
    bool autoDownloadResources() const { return autoDownloadResources_; }
    void setAutoDownloadResources(bool on) { autoDownloadResources_ = on; }
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool on) { isEnabled_ = on; }
    // Nothing is logged while this is off, which is how the application runs.
    bool logMessages() const { return logMessages_; }
    void setLogMessages(bool on) { logMessages_ = on; }
    std::int32_t quietPeriod() const { return quietPeriod_; }
    void setQuietPeriod(std::int32_t seconds) { quietPeriod_ = seconds; }

    std::string url() const;
    void setUrl(std::string url);
    std::optional<std::string> locale() const;
    void setLocale(std::optional<std::string> locale);
    std::string defaultContext() const;
    void setDefaultContext(std::string context);
    std::string defaultStoragePath() const;
    void setDefaultStoragePath(std::string path);

    void downloadSuccess(const std::string& path) override;
    void downloadError(const ns::ErrorPtr& error) override;
    void fileNotModified() override;

    Dld();

private:
    static std::shared_ptr<Dld> make();
    bool insideQuietPeriod() const;
    // Any thread: starts a check on the main thread when lookups may start one.
    void downloadIfAutomatic();
    std::optional<ns::Date> storedPackModificationDate(const std::string& locale) const;
    void setPack(std::shared_ptr<const ns::Dictionary> pack);
    void writeLanguagePackLoaded(bool loaded);

    mutable std::mutex mutex_;  // the pack and the texts below
    std::shared_ptr<const ns::Dictionary> dictionary_;
    std::string url_;
    std::optional<std::string> locale_;
    std::string defaultContext_;
    std::string defaultStoragePath_;

    std::shared_ptr<DldDownloader> downloader_;
    std::atomic<bool> newResourcesAvailableForLoad_{false};
    std::atomic<bool> autoLoadResources_{false};
    std::atomic<bool> autoDownloadResources_{false};
    std::atomic<bool> isEnabled_{true};
    std::atomic<bool> logMessages_{false};
    std::atomic<std::int32_t> quietPeriod_{kDefaultQuietPeriod};
};
