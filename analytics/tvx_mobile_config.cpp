/*
 * Loads the configuration file and the user's stored choices into one shared object, and offers
 * free functions to read and change it. The first call to sharedInstance creates and loads the
 * object; later calls return the same one. The privacy status, visitor id, lifetime value and
 * keep-alive flag can change afterwards and are guarded by atomics or a mutex, while the other
 * members read from the file stay as loaded and need no lock. The free setters for the first three
 * also write user defaults, from which the next load takes them.
 */
#include "analytics/tvx_mobile_config.h"

#include "analytics/tvx_analytics_worker.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/foundation/user_defaults.h"

namespace {

// A static inside a function is made at first use, so it is ready even if the configuration is
// asked for during static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch the slot only with sharedMutex held, as sharedInstance and the reset do.
std::shared_ptr<TVXMobileConfig>& sharedSlot() {
    static std::shared_ptr<TVXMobileConfig> config;
    return config;
}

// Answers null when there is no file or the section is missing or not a dictionary. The pointer
// leads into object, so it is valid only while that dictionary lives.
const ns::Value* member(const std::optional<ns::Dictionary>& object, const char* section, const char* key) {
    if (!object) return nullptr;
    auto found = object->find(section);
    if (found == object->end() || !found->second.isDictionary()) return nullptr;
    return found->second.find(key);
}

// The file is expected to use the documented types; a value of another type leaves the default.
void readString(const ns::Value* value, std::string& into) {
    if (value && value->isString()) into = value->stringValue();
}

void readBool(const ns::Value* value, bool& into) {
    if (value && value->isNumber()) into = value->boolValue();
}

void readDouble(const ns::Value* value, double& into) {
    if (value && value->isNumber()) into = value->realValue();
}

void readUnsigned(const ns::Value* value, unsigned& into) {
    if (value && value->isNumber()) {
        double number = value->realValue();
        // Clamps before the cast, because converting a double outside the range of unsigned is
        // undefined: -5 gives 0, 50.9 gives 50 and 5000000000 gives 4294967295.
        into = number <= 0 ? 0u : number >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(number);
    }
}

void store(const ns::Value& value, const std::string& key) {
    auto defaults = ns::UserDefaults::standard();
    defaults->setObject(value, key);
    defaults->synchronize();
}

}  // namespace

std::shared_ptr<TVXMobileConfig> TVXMobileConfig::sharedInstance() {
    // The lock is held through load, so other threads never see a half-loaded object. The mutex is
    // not recursive: nothing that load calls may come back to sharedInstance.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        // The constructor is private, which rules out std::make_shared.
        slot.reset(new TVXMobileConfig());
        slot->load();
    }
    return slot;
}

void TVXMobileConfig::resetSharedInstanceForTesting() {
    std::lock_guard lock(sharedMutex());
    // Callers that still hold the old pointer keep the old object alive and go on using its
    // values.
    sharedSlot().reset();
}

std::optional<ns::Dictionary> TVXMobileConfig::loadConfig() {
    std::string path = ns::Bundle::main()->pathForResource("TVXMobileConfig", "json");
    if (path.empty()) {
        TVXLogErrorFormat("Config - Unable to find config file.");
        return std::nullopt;
    }
    ns::ErrorPtr error;
    auto bytes = ns::readFile(path, &error);
    if (!bytes) {
        TVXLogErrorFormat("Config - Unable to load config file (%@)", error ? error->localizedDescription() : "");
        return std::nullopt;
    }
    // The view borrows the bytes without copying them, so they must stay alive until parsing
    // returns.
    auto json = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
    if (!json) {
        TVXLogErrorFormat("Config - Unable to parse config file (%@)", error ? error->localizedDescription() : "");
        return std::nullopt;
    }
    // An array or a bare value is valid JSON and sets no error, so it is refused separately with a
    // text of its own.
    if (!json->isDictionary()) {
        TVXLogErrorFormat("Config - Unable to parse config file (%@)", "the file does not hold a JSON object");
        return std::nullopt;
    }
    return json->dictionaryValue();
}

// Overwrites the members' defaults only where the file has a usable value. Without a file the
// three features stay off, and the privacy status is OptOut unless a stored choice says otherwise.
void TVXMobileConfig::load() {
    auto defaults = ns::UserDefaults::standard();
    userIdentifier_ = defaults->stringForKey(kTVXVisitorIDDefaultsKey);
    TVXDecimal lifetime = TVXDecimal::fromString(defaults->stringForKey(kTVXLifetimeValueDefaultsKey).value_or("0"));
    // Stored text that is not a number counts as 0, so that later sums do not start from a value
    // that is no number.
    lifetimeValue_ = lifetime.isNotANumber() ? TVXDecimal() : lifetime;
    TVXMobileConfigSetDebugLogging(false);

    auto file = loadConfig();
    // The version stands at the top level and not in a section, so member cannot look it up.
    if (file) readString(file->count("version") ? &file->at("version") : nullptr, version_);
    readString(member(file, "analytics", "rsids"), reportSuiteIDs_);
    readString(member(file, "analytics", "server"), trackingServer_);
    readString(member(file, "analytics", "charset"), characterSet_);
    readBool(member(file, "analytics", "ssl"), ssl_);
    readBool(member(file, "analytics", "offlineEnabled"), offlineTrackingEnabled_);
    readDouble(member(file, "analytics", "lifecycleTimeout"), lifecycleTimeout_);
    readUnsigned(member(file, "analytics", "batchLimit"), batchLimit_);
    lifecycleKeepAlive_ = false;

    // 0 is no valid status; it marks that no stored choice has been found, and only then is the
    // file's default read.
    unsigned status = 0;
    ns::Value stored = defaults->objectForKey(kTVXPrivacyStatusDefaultsKey);
    if (stored.isNumber()) {
        std::int64_t value = stored.integerValue();
        // Only the setter writes the key; a value it would have refused is no stored choice.
        if (value >= kTVXPrivacyStatusOptIn && value <= kTVXPrivacyStatusUnknown) status = static_cast<unsigned>(value);
    }
    if (status == 0) {
        const ns::Value* text = member(file, "analytics", "privacyDefault");
        status = TVXPrivacyStatusFromString(text && text->isString() ? std::optional(text->stringValue()) : std::nullopt);
    }
    // Must come after both sources and after offlineEnabled is read: a stored 3 also becomes 2 if
    // the file no longer allows offline tracking. The change stays in memory and is not written to
    // user defaults.
    if (status == kTVXPrivacyStatusUnknown && !offlineTrackingEnabled_) {
        TVXLogWarningFormat(
            "Analytics - Default privacy status cannot be Unknown when offline tracking is disabled, overriding to OptOut");
        status = kTVXPrivacyStatusOptOut;
    }
    privacyStatus_ = status;

    if (const ns::Value* poi = member(file, "analytics", "poi")) pointsOfInterest_ = *poi;
    // The timeout of 2 seconds applies only when there is a target section; without one it stays
    // 0.
    if (file && file->count("target") && file->at("target").isDictionary()) {
        readString(member(file, "target", "clientCode"), clientCode_);
        defaultLocationTimeout_ = 2.0;
        readDouble(member(file, "target", "timeout"), defaultLocationTimeout_);
        readString(member(file, "target", "domainSuffix"), targetDomainSuffix_);
    }
    if (file && file->count("cohortix") && file->at("cohortix").isDictionary()) {
        readString(member(file, "cohortix", "server"), vqsServer_);
    }
}

std::optional<std::string> TVXMobileConfig::userIdentifier() const {
    // The copy is made under the lock, so a setter on another thread cannot change the text while
    // it is read.
    std::lock_guard lock(mutex_);
    return userIdentifier_;
}

void TVXMobileConfig::setUserIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    userIdentifier_ = std::move(identifier);
}

TVXDecimal TVXMobileConfig::lifetimeValue() const {
    std::lock_guard lock(mutex_);
    return lifetimeValue_;
}

void TVXMobileConfig::setLifetimeValue(const TVXDecimal& value) {
    std::lock_guard lock(mutex_);
    lifetimeValue_ = value;
}

bool TVXMobileConfig::usingAnalytics() {
    // Threads that arrive together wait for one result. Keeping it is right only because the
    // report suites do not change after loading.
    std::call_once(analyticsOnce_, [this] { usingAnalytics_ = !reportSuiteIDs_.empty(); });
    return usingAnalytics_;
}

bool TVXMobileConfig::usingTarget() {
    std::call_once(targetOnce_, [this] { usingTarget_ = !clientCode_.empty(); });
    return usingTarget_;
}

bool TVXMobileConfig::usingCohortix() {
    std::call_once(cohortixOnce_, [this] { usingCohortix_ = !vqsServer_.empty(); });
    return usingCohortix_;
}

unsigned TVXPrivacyStatusFromString(const std::optional<std::string>& text) {
    // The match is exact, and an absent text equals neither word, so "OptedIn" and a missing
    // default both give 3.
    if (text == "optedin") return kTVXPrivacyStatusOptIn;
    if (text == "optedout") return kTVXPrivacyStatusOptOut;
    return kTVXPrivacyStatusUnknown;
}

unsigned TVXMobileConfigGetPrivacyStatus() { return TVXMobileConfig::sharedInstance()->privacyStatus(); }

bool TVXMobileConfigMayConnect() { return TVXMobileConfigGetPrivacyStatus() == kTVXPrivacyStatusOptIn; }

void TVXMobileConfigSetPrivacyStatus(unsigned status) {
    auto config = TVXMobileConfig::sharedInstance();
    if (status == kTVXPrivacyStatusUnknown && !config->offlineTrackingEnabled()) {
        TVXLogWarningFormat("Analytics - Cannot set privacy status to unknown when offline tracking is disabled.");
        return;
    }
    if (status < kTVXPrivacyStatusOptIn || status > kTVXPrivacyStatusUnknown) {
        TVXLogWarningFormat("Analytics - Invalid privacy status was ignored(%d)", static_cast<long long>(status));
        return;
    }
    // The new status is in place before the worker is called, so a worker that asks for it after
    // kick already sees 1. A refused status returns earlier and changes neither memory nor user
    // defaults.
    config->setPrivacyStatus(status);
    store(ns::Value(static_cast<int>(status)), kTVXPrivacyStatusDefaultsKey);
    if (status == kTVXPrivacyStatusOptOut) TVXAnalyticsWorker::sharedInstance()->clearAllHits();
    if (status == kTVXPrivacyStatusOptIn) TVXAnalyticsWorker::sharedInstance()->kick();
}

std::optional<std::string> TVXMobileConfigGetUserIdentifier() { return TVXMobileConfig::sharedInstance()->userIdentifier(); }

void TVXMobileConfigSetUserIdentifier(const std::optional<std::string>& identifier) {
    auto config = TVXMobileConfig::sharedInstance();
    store(identifier ? ns::Value(*identifier) : ns::Value(), kTVXVisitorIDDefaultsKey);
    config->setUserIdentifier(identifier);
}

TVXDecimal TVXMobileConfigGetLifetimeValue() { return TVXMobileConfig::sharedInstance()->lifetimeValue(); }

void TVXMobileConfigSetLifetimeValue(const TVXDecimal& value) {
    auto config = TVXMobileConfig::sharedInstance();
    // Memory and user defaults get the same corrected value, so the next load restores what is in
    // use now.
    TVXDecimal kept = value.isNotANumber() ? TVXDecimal() : value;
    store(ns::Value(kept.stringValue()), kTVXLifetimeValueDefaultsKey);
    config->setLifetimeValue(kept);
}

bool TVXMobileConfigGetLifecycleKeepAlive() { return TVXMobileConfig::sharedInstance()->lifecycleKeepAlive(); }
// Held in memory only, so it must be set again in each run.
void TVXMobileConfigSetLifecycleKeepAlive(bool on) { TVXMobileConfig::sharedInstance()->setLifecycleKeepAlive(on); }

bool TVXMobileUsingAnalytics() { return TVXMobileConfig::sharedInstance()->usingAnalytics(); }
bool TVXMobileUsingTarget() { return TVXMobileConfig::sharedInstance()->usingTarget(); }
bool TVXMobileUsingCohortix() { return TVXMobileConfig::sharedInstance()->usingCohortix(); }
