/*
 * Uploads a file to cloud storage and then posts a notification naming it, on a worker queue made
 * for each push. Unless another implementation is installed, push starts the queue, makes sure
 * there is a token, and runs sendToSkyvault and postNotification with one shared asset GUID.
 * Either request is retried at most once, after a silent token refresh. The outcome returns
 * through finishOnMain, which runs the completion and then drops the queue. A mutex guards the
 * implementation slot, while the queue map relies on main-thread use.
 */
#include "framework/Classes/control/kpx_push_to_desktop_command.h"

#include <chrono>
#include <mutex>
#include <map>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_account_service.h"
#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/form_encoding.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"

namespace {

// Eight hours, in milliseconds: how long the desktop may take to fetch the asset.
constexpr std::int64_t kExpiryMilliseconds = 28800000;
constexpr const char* kNotificationPath = "/ntf/v1/notifications";
// The HTTP status of a refused notification, in its error's user info.
constexpr const char* kHTTPStatusKey = "HTTPStatusCode";

std::mutex slotMutex;
// Returns a reference into shared state, so hold slotMutex while reading or assigning through it.
std::shared_ptr<IKPXPushToDesktopCommand>& implementationSlot() {
    static std::shared_ptr<IKPXPushToDesktopCommand> slot;
    return slot;
}

// Queues of pushes under way, held until their completion has run.
std::map<const ns::OperationQueue*, std::shared_ptr<ns::OperationQueue>>& pendingQueues() {
    // Has no lock: finishOnMain erases on the main thread, so push must add its entry there too.
    static std::map<const ns::OperationQueue*, std::shared_ptr<ns::OperationQueue>> queues;
    return queues;
}

std::shared_ptr<KPXAccountModel> accountData() {
    const auto model = KPXModel::instance();
    return model ? model->accountData() : nullptr;
}

// Without an account model the production endpoints apply.
KPXEnvironment environment() {
    const auto account = accountData();
    return account ? account->environment() : kKPXEnvironmentProduction;
}

std::string apiKey() {
    const auto account = accountData();
    return account ? account->clientID() : std::string();
}

// A 400 is treated like a 401, so a request refused for another reason also costs one token
// refresh and one retry.
bool isAuthenticationFailure(int status, const ns::ErrorPtr& error) {
    return status == 400 || status == 401 ||
           (error && error->domain() == ns::NSURLErrorDomain && error->code() == net::NSURLErrorUserCancelledAuthentication);
}

// A transport error is kept as it is; a bare 401 without one becomes
// NSURLErrorUserAuthenticationRequired.
ns::ErrorPtr authenticationRequired(const ns::ErrorPtr& transport) {
    return transport ? transport : net::makeURLError(net::NSURLErrorUserAuthenticationRequired, nullptr);
}

// A silent refresh: true when a token is there after it.
bool refreshedSilently(const std::shared_ptr<KPXAccountToken>& token) {
    // A successful refresh is not enough by itself: the retry needs a token to send.
    return token->refresh(false) && token->getToken().has_value();
}

// A status of 0 means that no HTTP response arrived.
struct Reply {
    int status = 0;
    ns::ErrorPtr error;
};

// Blocks the calling thread until the request ends, so it belongs on the push's worker. Both
// requests pass through here and so share the size limit and the origin rule for the key.
Reply send(net::URLRequest request) {
    request.setMaximumResponseBodySize(KPXPushToDesktopCommand::kMaximumAnswerBytes);
    request.setHTTPHeaderFieldsForOriginOnly({KPXPushToDesktopCommand::kAPIKeyHeaderField});
    Reply reply;
    net::HTTPURLResponsePtr response;
    net::URLConnection::sendSynchronousRequest(request, &response, &reply.error);
    if (response) reply.status = response->statusCode();
    return reply;
}

// The push's own worker goes with it: the main thread lets go of its queue once the completion has run, so
// no worker (with the TLS state of its connections) outlives the push.
void finishOnMain(const KPXPushToDesktopCommand::Completion& completion, ns::ErrorPtr error,
                  const ns::OperationQueue* queue) {
    // Captures by value because the worker's block may have ended before this runs. Erasing comes
    // last and on the main thread: the map holds the owning reference, and erasing from the worker
    // could destroy the queue while its own block is running.
    ns::OperationQueue::mainQueue()->addOperationWithBlock([completion, error, queue] {
        if (completion) completion(error);
        pendingQueues().erase(queue);
    });
}

}  // namespace

void KPXPushToDesktopCommand::setImplementation(std::shared_ptr<IKPXPushToDesktopCommand> implementation) {
    std::lock_guard lock(slotMutex);
    implementationSlot() = std::move(implementation);
}

void KPXPushToDesktopCommand::pushToDesktop(const std::string& path, const std::string& name,
                                            const std::string& mimeType, int application, Completion completion) {
    std::shared_ptr<IKPXPushToDesktopCommand> installed;
    {
        std::lock_guard lock(slotMutex);
        // Copies the pointer under the lock and calls it after release. The implementation stays
        // alive if it is replaced meanwhile, and it may call setImplementation itself without a
        // deadlock.
        installed = implementationSlot();
    }
    if (installed) {
        installed->pushToDesktop(path, name, mimeType, application, std::move(completion));
        return;
    }
    push(path, name, mimeType, application, std::move(completion));
}

std::string KPXPushToDesktopCommand::storageBaseURL() { return KPXAccountService::cloudStorageURLFor(environment()); }

std::string KPXPushToDesktopCommand::notificationURL() {
    const ns::Value urls = ns::Bundle::main()->objectForInfoDictionaryKey(kKPXDesktopPushURLsKey);
    // Every environment other than stage reads the production entry.
    const ns::Value& entry = urls[environment() == kKPXEnvironmentStage ? "stage" : "production"];
    // An entry that is not a string gives an empty URL, which push treats as not configured.
    if (!entry.isString()) return {};
    // Trailing slashes are dropped because the notification path starts with one; a base ending in
    // "//" still joins with a single slash.
    auto base = entry.stringValue();
    while (!base.empty() && base.back() == '/') base.pop_back();
    const auto url = net::URL::URLWithString(base + kNotificationPath);
    // The access token travels there: https only, plain http only to this machine.
    if (!url || !net::isSecureOrLoopbackURL(*url) || url->hasUserInfo()) return {};
    return url->absoluteString();
}

void KPXPushToDesktopCommand::push(const std::string& path, const std::string& name, const std::string& mimeType,
                                   int application, Completion completion) {
    const auto model = KPXModel::instance();
    // Looked up before the worker starts and then captured, so one token object serves both
    // requests and lives as long as the block.
    const auto token = model ? model->getAccountToken() : nullptr;
    auto queue = ns::OperationQueue::make();
    const ns::OperationQueue* key = queue.get();
    // The running push's queue is held on the main thread until its completion has run.
    pendingQueues()[key] = queue;
    // Copies the strings, the completion, the token and the raw key, but not the owning queue
    // pointer. The block therefore does not keep its own queue alive, and the map entry must exist
    // before the block is added, as the local pointer ends with this method.
    queue->addOperationWithBlock([=] {
        // Each of the three exits calls this exactly once, so the completion runs once and the
        // queue leaves the map.
        const auto done = [&](const ns::ErrorPtr& error) { finishOnMain(completion, error, key); };
        // Both endpoints are checked before the upload, so no asset is stored that could not be
        // announced.
        if (storageBaseURL().empty() || notificationURL().empty()) {
            done(net::makeURLError(net::NSURLErrorNotConnectedToInternet, nullptr));
            return;
        }
        // A token already present is used without a refresh; if it is refused, the request methods
        // deal with that. Only a missing one is fetched here, with refresh(true), whereas the
        // retries pass false.
        if (!token || (!token->getToken() && !(token->refresh(true) && token->getToken()))) {
            done(net::makeURLError(net::NSURLErrorUserAuthenticationRequired, nullptr));
            return;
        }
        // Links the two requests: the upload goes to "/temp/" plus this GUID, and the payload
        // names "/" plus the same GUID.
        const std::string assetGuid = kpx::GuidString();
        ns::ErrorPtr error = sendToSkyvault(path, mimeType, assetGuid, token, 0);
        // Skipped after a failed upload, since the notification would name an asset that was not
        // accepted.
        if (!error) error = postNotification(name, mimeType, assetGuid, token, application);
        done(error);
    });
}

ns::ErrorPtr KPXPushToDesktopCommand::sendToSkyvault(const std::string& path, const std::string& mimeType,
                                                     const std::string& assetGuid,
                                                     const std::shared_ptr<KPXAccountToken>& token,
                                                     unsigned retryCount) {
    const auto base = net::URL::URLWithString(storageBaseURL());
    const auto url = base ? net::URL::URLWithString(ns::format("/temp/%@", assetGuid), *base) : std::nullopt;
    if (!url) return net::makeURLError(net::NSURLErrorNotConnectedToInternet, nullptr);
    net::URLRequest request(*url);
    request.setHTTPMethod("PUT");
    // Reads the token anew on each attempt, which is how the retry comes to send the refreshed
    // one.
    request.setValueForHTTPHeaderField("Bearer " + token->getToken().value_or(std::string()), "Authorization");
    request.setValueForHTTPHeaderField(apiKey(), kAPIKeyHeaderField);
    request.setValueForHTTPHeaderField(mimeType, "Content-type");
    // The body is given as a path, so the file must stay in place until the last attempt is over.
    request.setHTTPBodyFilePath(path);
    const Reply reply = send(request);
    // Other 2xx answers do not count here: a 204 without an error ends as NSURLErrorUnknown.
    if (!reply.error && (reply.status == 200 || reply.status == 201)) return nullptr;
    if (!isAuthenticationFailure(reply.status, reply.error)) {
        return reply.error ? reply.error : net::makeURLError(net::NSURLErrorUnknown, nullptr);
    }
    // Bounds the recursion. With a start count of 0, a 401 leads to a refresh and a second call
    // with 1; another 401 then returns the authentication error without a further refresh.
    if (retryCount != 0) return authenticationRequired(reply.error);
    if (!refreshedSilently(token)) return authenticationRequired(reply.error);
    // Keeps the GUID, so the second upload goes to the same path and the later notification still
    // matches it.
    return sendToSkyvault(path, mimeType, assetGuid, token, 1);
}

std::string KPXPushToDesktopCommand::payloadText(const std::string& fileName, const std::string& mimeType,
                                                 const std::string& assetGuid, int application,
                                                 std::int64_t nowMilliseconds) {
    // The expiry is an absolute time: nowMilliseconds of 1000 gives 28801000. The id is new on
    // every call, so two payloads for the same asset differ. "[ASSET_PATH]" is sent as literal
    // text and is not filled in here.
    const ns::Dictionary payload{
        {"id", kpx::GuidString()},
        {"expiryTimeStamp", nowMilliseconds + kExpiryMilliseconds},
        {"asset", ns::Dictionary{{"uri", "/" + assetGuid}, {"name", fileName}, {"type", mimeType}}},
        {"source", ns::Dictionary{{"id", [] {
                                       // Without a model or a device GUID the source id is an
                                       // empty string.
                                       const auto model = KPXModel::instance();
                                       const auto guid = model ? model->nonUserIdentifiableDeviceGuid() : std::nullopt;
                                       return guid.value_or(std::string());
                                   }()}}},
        {"targets", ns::Array{ns::Dictionary{
                        {"type", "appLaunch"},
                        {"target", ns::Dictionary{{"identifier", application == 1 ? "VKTR" : "RSTL"},
                                                  {"context", ns::Dictionary{{"args", ns::Array{"[ASSET_PATH]"}}}}}}}}},
    };
    return ns::dataFromJson(ns::Value(payload)).value_or(std::string());
}

ns::ErrorPtr KPXPushToDesktopCommand::postNotification(const std::string& fileName, const std::string& mimeType,
                                                       const std::string& assetGuid,
                                                       const std::shared_ptr<KPXAccountToken>& token, int application,
                                                       unsigned retryCount) {
    // The payload's expiry needs wall-clock milliseconds since the epoch, so this uses
    // system_clock rather than a steady clock.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const auto account = accountData();
    // The payload goes in as a string holding JSON, not as a nested object, so its quotes are
    // escaped when the outer document is written.
    const ns::Dictionary document{
        {"notifications",
         ns::Dictionary{{"notification",
                         ns::Array{ns::Dictionary{
                             {"user-id", account && account->userId() ? *account->userId() : std::string()},
                             {"type", "com.tavex.push.desktop.v1"},
                             {"sub-type", "asset.desktop.push"},
                             {"state", "NEW"},
                             {"payload", payloadText(fileName, mimeType, assetGuid, application, now)}}}}}}};
    const std::string body = ns::dataFromJson(ns::Value(document)).value_or(std::string());
    // Resolved again although push has checked it, because this method is public and can be called
    // directly.
    const auto url = net::URL::URLWithString(notificationURL());
    if (!url) return net::makeURLError(net::NSURLErrorNotConnectedToInternet, nullptr);
    net::URLRequest request(*url);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("Bearer " + token->getToken().value_or(std::string()), "Authorization");
    request.setValueForHTTPHeaderField(apiKey(), kAPIKeyHeaderField);
    request.setValueForHTTPHeaderField("application/json", "Accept");
    // Counts bytes of the encoded text, not characters; the two differ when a file name holds
    // non-ASCII letters in UTF-8.
    request.setValueForHTTPHeaderField(ns::format("%lu", static_cast<unsigned long>(body.size())), "Content-length");
    request.setValueForHTTPHeaderField("application/json", "Content-type");
    request.setHTTPBody(ns::Data(body.begin(), body.end()));
    const Reply reply = send(request);
    // Transport errors unrelated to authentication leave first, so they never trigger a token
    // refresh.
    if (reply.error && !isAuthenticationFailure(reply.status, reply.error)) return reply.error;
    // Only an accepted notification counts as delivered.
    if (!reply.error && reply.status >= 200 && reply.status < 300) return nullptr;
    if (isAuthenticationFailure(reply.status, reply.error)) {
        // The count is tested before the refresh, so a second refusal does not refresh again.
        if (retryCount != 0 || !refreshedSilently(token)) return authenticationRequired(reply.error);
        // The retry builds the whole document afresh, with a new payload id and a later expiry but
        // the same asset GUID.
        return postNotification(fileName, mimeType, assetGuid, token, application, 1);
    }
    // Reached for other statuses without a transport error; a 503, for example, yields
    // NSURLErrorUnknown with 503 in the user info.
    return ns::Error::make(ns::NSURLErrorDomain, net::NSURLErrorUnknown, ns::Dictionary{{kHTTPStatusKey, reply.status}});
}
