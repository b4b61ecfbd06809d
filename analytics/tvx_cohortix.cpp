/*
 * Builds a signal URL from traits and stored ids, sends it if the user has opted in, and turns the
 * JSON answer into partner requests, a user id and a profile. TVXCohortixSubmitSignal hands the
 * request's answer to handleAnswer, and the id stored there goes into the next URL. The shared
 * state is read from user defaults on demand and written back by the setters. The functions that
 * use it lock its plain mutex themselves, so none of them may be called while it is held.
 */
#include "analytics/tvx_cohortix.h"

#include <mutex>

#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_query_string.h"
#include "analytics/tvx_server_address.h"
#include "platform/foundation/json.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/asynchronous_request.h"
#include "platform/net/url.h"

namespace {

struct CohortixState {
    std::mutex mutex;
    // Tells "not read yet" from "read, and there is none", which an empty userId alone cannot. The
    // profile has no such flag, so while there is none each get asks user defaults again.
    bool userIdLoaded = false;
    std::optional<std::string> userId;
    std::optional<ns::Dictionary> profile;
    std::optional<std::string> dpid;
    std::optional<std::string> dpuuid;
    std::optional<std::string> urlPrefix;
};

CohortixState& cohortixState() {
    static CohortixState state;
    return state;
}

std::string audienceServerOrigin() {
    auto config = TVXMobileConfig::sharedInstance();
    return TVXServerOrigin(config->vqsServer(), config->ssl());
}

std::string urlPrefix() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    // Built once and kept until TVXCohortixResetForTesting, so later signals reuse the server and
    // ssl setting of the first.
    if (!state.urlPrefix) state.urlPrefix = audienceServerOrigin() + "/event?";
    return *state.urlPrefix;
}

// Dots in a name become underscores before encoding: "user.type" with the text "new" gives
// "&c_user_type=new". Names that differ only there, such as "a.b" and "a_b", both go out as
// "c_a_b".
std::string customUrlVariables(const ns::Dictionary& data) {
    std::string text;
    for (const auto& [key, value] : data) {
        if (!value.isString() && !value.isNumber()) continue;
        std::string name = key;
        for (char& c : name)
            if (c == '.') c = '_';
        text += "&c_" + TVXURLEncode(name) + "=" + TVXURLEncode(TVXValueText(value));
    }
    return text;
}

std::string dataProviderUrlVariables() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    if (!state.userIdLoaded) {
        state.userIdLoaded = true;
        state.userId = ns::UserDefaults::standard()->stringForKey(kTVXCohortixUserIdDefaultsKey);
    }
    std::string text;
    if (state.userId && !state.userId->empty()) text += "&d_uuid=" + TVXURLEncode(*state.userId);
    // The provider pair goes out only when both halves are non-empty; one alone stays in the state
    // unsent.
    if (state.dpid && !state.dpid->empty() && state.dpuuid && !state.dpuuid->empty())
        text += "&d_dpid=" + TVXURLEncode(*state.dpid) + "&d_dpuuid=" + TVXURLEncode(*state.dpuuid);
    return text;
}

// The search resumes behind the inserted text, so a replacement that contains the sought text is
// not matched again. The sought text must not be empty.
std::string replacingAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A partner call the device may make: https, or the audience server's own scheme and host.
bool mayForward(const net::URL& url, const std::optional<net::URL>& server) {
    if (url.scheme() == "https") return true;
    // Without a parsed server address only https passes.
    return server && url.scheme() == server->scheme() && url.host() == server->host();
}

// Missing or null 'dests' passes without a log line. Entries are judged one by one, so a bad one
// is skipped and the rest still go out. A failed request is only logged and never reaches the
// signal's callback.
void forwardDestinations(const ns::Value& dests) {
    if (!dests.isArray()) {
        if (!dests.isNull()) TVXLogWarningFormat("Cohortix - 'dests' is not a list, skipping it");
        return;
    }
    const auto server = net::URL::URLWithString(audienceServerOrigin());
    for (const ns::Value& entry : dests.arrayValue()) {
        if (!entry.isDictionary()) {
            TVXLogWarningFormat("Cohortix - skipping 'dests' entry that is not an object (%@)", entry);
            continue;
        }
        const auto& fields = entry.dictionaryValue();
        auto c = fields.find("c");
        if (c == fields.end() || c->second.isNull()) continue;
        std::string target = TVXValueText(c->second);
        auto url = net::URL::URLWithString(target);
        if (!url || !mayForward(*url, server)) {
            TVXLogWarningFormat("Cohortix - skipping 'dests' request (%@)", target);
            continue;
        }
        TVXLogDebugFormat("Cohortix - fowarding 'dests' request (%@)", target);
        net::URLRequest request(*url);
        request.setMaximumResponseBodySize(kTVXCohortixDestinationMaximumBytes);
        // The rule holds for every hop, not only the address the answer named.
        request.setRedirectCheck([server](const net::URL&, const net::URL& to) { return mayForward(to, server); });
        net::sendAsynchronousRequest(request, [target](const net::HTTPURLResponsePtr&, const ns::Data&, const ns::ErrorPtr& error) {
            if (error) TVXLogDebugFormat("Cohortix - 'dests' request failed (%@): %@", target, error->localizedDescription());
        });
    }
}

// An entry {"cn": "sport", "cv": "golf"} becomes profile["sport"] = "golf"; a repeated name keeps
// its last value. A missing list gives an empty profile, not nothing, so handleAnswer then
// replaces the stored one with it.
ns::Dictionary profileFrom(const ns::Value& stuff) {
    ns::Dictionary profile;
    if (!stuff.isArray()) {
        if (!stuff.isNull()) TVXLogWarningFormat("Cohortix - 'stuff' is not a list, skipping it");
        return profile;
    }
    for (const ns::Value& entry : stuff.arrayValue()) {
        if (!entry.isDictionary()) continue;
        const auto& fields = entry.dictionaryValue();
        auto name = fields.find("cn");
        auto value = fields.find("cv");
        // A segment without a value has nothing to keep.
        if (name == fields.end() || name->second.isNull() || value == fields.end() || value->second.isNull()) continue;
        profile[TVXValueText(name->second)] = value->second;
    }
    return profile;
}

void handleAnswer(const net::HTTPURLResponsePtr& response, const ns::Data& body, const ns::ErrorPtr& error,
                  const TVXCohortixCallback& callback) {
    if (!response) {
        TVXLogWarningFormat("Cohortix - No response from server (%@)", error ? error->localizedDescription() : "");
        if (callback) callback(std::nullopt);
        return;
    }
    ns::ErrorPtr parseError;
    auto answer = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), &parseError);
    if (!answer || !answer->isDictionary()) {
        TVXLogWarningFormat("Cohortix - Unable to read returned json (%@)",
                            parseError ? parseError->localizedDescription() : "not an object");
        if (callback) callback(std::nullopt);
        return;
    }
    const auto& fields = answer->dictionaryValue();
    auto field = [&](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? ns::Value() : it->second;
    };
    // The user may have opted out while the signal was on its way.
    if (TVXMobileConfigMayConnect()) forwardDestinations(field("dests"));
    ns::Value uuid = field("uuid");
    // An answer whose uuid is missing, or neither text nor number, clears the stored id.
    TVXCohortixSetUuid(uuid.isString() || uuid.isNumber() ? std::optional(TVXValueText(uuid)) : std::nullopt);
    ns::Dictionary profile = profileFrom(field("stuff"));
    TVXLogDebugFormat("Cohortix - response (%@)", ns::Value(profile));
    // Stored before the callback runs, and with the lock released again, so the callback may
    // itself call TVXCohortixGetVisitorProfile.
    TVXCohortixSetVisitorProfile(profile);
    if (callback) callback(profile);
}

}  // namespace

std::optional<std::string> TVXCohortixBuildSchemaRequestURL(const ns::Dictionary& data) {
    std::string text = urlPrefix() + customUrlVariables(data) + dataProviderUrlVariables() +
                       "&d_ptfm=ios&d_dst=1&d_rtbd=json";
    // Each part begins with '&', so a signal without traits or ids reads "/event?&d_ptfm=ios" here
    // and "/event?d_ptfm=ios" afterwards.
    text = replacingAll(text, "?&", "?");
    if (!net::URL::URLWithString(text)) return std::nullopt;
    return text;
}

// A failure before the request leaves runs the callback on the caller's thread before this
// returns, so the caller must not hold a lock the callback needs.
void TVXCohortixSubmitSignal(const ns::Dictionary& data, TVXCohortixCallback callback) {
    if (!TVXMobileConfigMayConnect()) {
        TVXLogDebugFormat("Cohortix - signal not sent, the user has not opted in");
        if (callback) callback(std::nullopt);
        return;
    }
    auto text = TVXCohortixBuildSchemaRequestURL(data);
    auto url = text ? net::URL::URLWithString(*text) : std::nullopt;
    if (!url) {
        TVXLogWarningFormat("Cohortix - Unable to create NSURLRequest object");
        if (callback) callback(std::nullopt);
        return;
    }
    // The same traits and ids give the same URL, so a locally cached answer could otherwise bring
    // back an older user id and profile.
    net::URLRequest request(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setMaximumResponseBodySize(kTVXCohortixAnswerMaximumBytes);
    double timeout = TVXMobileConfig::sharedInstance()->defaultLocationTimeout();
    // A timeout of zero or less keeps the request's own default.
    if (timeout > 0) request.setTimeoutInterval(timeout);
    TVXLogDebugFormat("Cohortix - request (%@)", *text);
    net::sendAsynchronousRequest(request, [callback = std::move(callback)](const net::HTTPURLResponsePtr& response,
                                                                           const ns::Data& body,
                                                                           const ns::ErrorPtr& error) {
        handleAnswer(response, body, error, callback);
    });
}

std::optional<ns::Dictionary> TVXCohortixGetVisitorProfile() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    if (!state.profile) state.profile = ns::UserDefaults::standard()->dictionaryForKey(kTVXCohortixProfileDefaultsKey);
    return state.profile;
}

// Nothing as the argument removes the stored profile even when memory holds none, since user
// defaults may have one that was not read yet.
void TVXCohortixSetVisitorProfile(const std::optional<ns::Dictionary>& profile) {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    auto defaults = ns::UserDefaults::standard();
    if (!profile) {
        state.profile.reset();
        defaults->removeObjectForKey(kTVXCohortixProfileDefaultsKey);
    } else {
        if (state.profile == profile) return;
        state.profile = profile;
        defaults->setObject(ns::Value(*profile), kTVXCohortixProfileDefaultsKey);
    }
    defaults->synchronize();
}

void TVXCohortixSetUuid(const std::optional<std::string>& uuid) {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    // An unchanged id skips the write, but only once the stored one was read. Before that an empty
    // userId proves nothing: without the flag, clearing the id in a new process would return here
    // and leave the old one in user defaults.
    if (state.userIdLoaded && state.userId == uuid) return;
    state.userIdLoaded = true;
    state.userId = uuid;
    auto defaults = ns::UserDefaults::standard();
    if (uuid) {
        defaults->setString(*uuid, kTVXCohortixUserIdDefaultsKey);
    } else {
        defaults->removeObjectForKey(kTVXCohortixUserIdDefaultsKey);
    }
    defaults->synchronize();
}

// Both ids change under one lock, so a URL built meanwhile never pairs an old id with a new one.
// Passing nothing clears that id.
void TVXCohortixSetDpidAndDpuuid(const std::optional<std::string>& dpid, const std::optional<std::string>& dpuuid) {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    state.dpid = dpid;
    state.dpuuid = dpuuid;
}

std::optional<std::string> TVXCohortixGetDpid() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    return state.dpid;
}

std::optional<std::string> TVXCohortixGetDpuuid() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    return state.dpuuid;
}

// User defaults stay untouched: the next use reads the user id and profile from there and rebuilds
// the URL prefix, while the data provider ids are gone until set again.
void TVXCohortixResetForTesting() {
    auto& state = cohortixState();
    std::lock_guard lock(state.mutex);
    state.userIdLoaded = false;
    state.userId.reset();
    state.profile.reset();
    state.dpid.reset();
    state.dpuuid.reset();
    state.urlPrefix.reset();
}
