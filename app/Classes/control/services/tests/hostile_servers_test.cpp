// Every network client of the application against servers that misbehave on purpose: an endless or
// trickling answer, one just over the client's cap, a cut connection, and redirects to another origin or
// from https into plain http. Each client must end with its own error (never a success), take in no more
// of an answer than its cap, and let no credential reach the other origin.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_cohortix.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_lifecycle_start.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_target.h"
#include "analytics/tvx_target_parameters.h"
#include "analytics/tvx_timed_actions.h"
#include "analytics/tvx_tracking.h"
#include "assetkit/core/network/detail/http/iosx_http_request_impl.h"
#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/download_requests.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/listing_requests.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/tests/storage_test_support.h"
#include "assetkit/source/network/flickr_service.h"
#include "assetkit/source/network/google_service.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/service_transfers.h"
#include "assetkit/source/network/tests/picker_service_fixture.h"
#include "framework/Classes/control/kpx_push_to_desktop_command.h"
#include "framework/Classes/model/kpx_account_service.h"
#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/services/kpx_account_request.h"
#include "identity/tvex_grant.h"
#include "identity/tvex_qis_client.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value_object.h"
#include "platform/net/form_request.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/reachability.h"
#include "platform/uikit/screen.h"
#include "sync/tse_constants.h"
#include "sync/tse_event_poller.h"
#include "sync/tse_sync_engine.h"
#include "testing/answer_bytes_meter.h"
#include "testing/bundle_with_info.h"
#include "testing/fake_reachability_source.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/services/analytics/analytics_collection_service.h"
#include "testing/services/audience/audience_segment_service.h"
#include "testing/services/cloud_storage/asset_storage_double.h"
#include "testing/services/cloud_storage/cloud_storage_double.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/color_theme_service.h"
#include "testing/services/desktop_push_service.h"
#include "testing/services/identity_service.h"
#include "testing/services/image_search_service.h"
#include "testing/services/photo_sharing_service.h"
#include "testing/services/targeting/targeting_service.h"
#include "testing/trusted_test_servers.h"
#include "themes/client/tintra_server_request.h"
#include "themes/client/tintra_service.h"

namespace hostile_servers {

using test_http::Hostility;
using test_http::LoopbackServer;

// How one call of a client ended.
struct Outcome {
    // Set when the client came to an end of its own accord. False means the wait ran out, which
    // the test reports separately from a wrong success.
    bool ended = false;
    bool succeeded = false;
    // Only explains a failed expectation; nothing is decided by it.
    std::string detail;
};

// Serves the main loop until `done`; a generous bound keeps a broken client from hanging the suite.
bool serveUntil(const std::function<bool()>& done) {
    // Measured on the steady clock, so a change of the system time cannot shorten or stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ns::RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    // Runs what is already queued while the caller's locals still exist, since the clients'
    // callbacks write to them by reference.
    ns::RunLoop::main().runUntilIdle();
    // Asked again because the loop also stops at the deadline; the answer tells the two apart.
    // `done` is called many times and must have no side effects.
    return done();
}

template <class Call>
void onWorker(Call call) {
    // For clients whose call blocks its thread. The join keeps the locals captured by the call
    // alive until it ends and makes its writes visible to the caller. The main loop is not served
    // meanwhile, so the call must not wait for it.
    std::thread worker(call);
    worker.join();
}

std::string describe(const ns::ErrorPtr& error) {
    return error ? error->domain() + " " + std::to_string(error->code()) : std::string("no error");
}

// Lines of the system log while it lives.
class CapturedLog {
public:
    // Takes the place of the current sink, and lines are not passed on to it. The lambda holds
    // `this`, so the object must stay where it was made.
    CapturedLog() {
        previous_ = ns::setSystemLogSinkForTesting([this](const std::string& line) {
            // Clients log from worker threads while the test may be searching on the main one.
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    // Puts the previous sink back before the members go away, so no line arrives at a destroyed
    // list. Nested captures must end in reverse order.
    ~CapturedLog() { ns::setSystemLogSinkForTesting(previous_); }
    bool holds(const std::string& text) const {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    ns::SystemLogSink previous_;
    // Mutable so that the const search can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One client with its double: the server it talks to when no secure one is asked for, and one call of it.
class ClientUnderTest {
public:
    virtual ~ClientUnderTest() = default;
    // The test reads this server's requests and makes it misbehave, unless a secure server takes
    // its place for the round.
    virtual LoopbackServer& server() = 0;
    // The paths of the double's that answer with hostility (all when empty).
    virtual std::vector<std::string> hostilePaths() const { return {}; }
    // One call with the client's service at `origin` ("http://127.0.0.1:<port>" or "https://...").
    virtual Outcome run(const std::string& origin) = 0;
};

struct Subject {
    const char* name;
    // The most body bytes the client may take in. It sets the size of the hostile answer as well
    // as the limit checked afterwards.
    std::int64_t cap;
    // A body the client would accept, and below it the status that goes with it, so that a failure
    // is caused by the hostility and not by unusable content.
    std::string acceptableBody;
    int acceptableStatus;
    // Whether the client can be given an https address on this machine (some always speak plain http to
    // a loopback host, so the downgrade cannot be put to them).
    bool takesSecureLoopback;
    // A factory, because each kind of hostility gets a new client with a new double.
    std::function<std::unique_ptr<ClientUnderTest>()> make;
};

// --- the clients ---

class IdentityClient : public ClientUnderTest, public TVEXQISClientDelegate {
public:
    LoopbackServer& server() override { return identity_.server(); }
    Outcome run(const std::string& origin) override {
        auto grant = std::make_shared<TVEXResourceOwnerCredentialsGrant>("dorvo-client", "s3cret", "ada", "pa55word", "",
                                                                         "openid");
        auto client = TVEXQISClient::makeWithGrant(grant, origin + "/qis");
        // The test owns this object through a unique pointer, so the shared pointer made here has
        // a deleter that does nothing. `self` stays in scope for the whole run, so the delegate
        // pointer remains valid even if the client only holds it weakly.
        auto self = std::shared_ptr<TVEXQISClientDelegate>(this, [](TVEXQISClientDelegate*) {});
        client->setDelegate(self);
        client->getAccessTokenWithResourceOwnerCredentialsGrant();
        Outcome outcome;
        // Waits for the report and also for the request to be gone. The in-flight state belongs to
        // the class, not to this client, so a request left over would carry into the next round.
        outcome.ended = serveUntil([&] { return !calls_.empty() && !TVEXQISClient::hasRequestInFlight(); });
        // Detached before returning, so that a late report cannot reach this object.
        client->setDelegate({});
        TVEXQISClient::disposeRequest();
        // Only the first report counts: a token after an error is not a success, and an error
        // after a token does not hide that the answer was accepted.
        outcome.succeeded = !calls_.empty() && calls_.front() == "token";
        outcome.detail = calls_.empty() ? "nothing" : calls_.front();
        return outcome;
    }
    void qisClientDidReceiveAccessToken(TVEXQISClient&) override { calls_.push_back("token"); }
    void qisClientDidReceiveError(TVEXQISClient&, const std::string& message) override { calls_.push_back("error " + message); }

private:
    test_services::IdentityService identity_;
    std::vector<std::string> calls_;
};

// Judges the request by its callback alone: the client must call back, and with an error. What
// value it passes along is not looked at.
class AccountRequestClient : public ClientUnderTest {
public:
    LoopbackServer& server() override { return profile_.server(); }
    Outcome run(const std::string& origin) override {
        Outcome outcome;
        ns::ErrorPtr error;
        bool called = false;
        // The callback writes to this function's locals, which is why the wait below has to come
        // before they are read or go out of scope.
        KPXAccountRequest::queueGetRequestWithPath(
            "profile", "AT-1", origin + "/", "dorvo-client",
            [&](const ns::Value&, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& e) {
                called = true;
                error = e;
            });
        outcome.ended = serveUntil([&] { return called; });
        outcome.succeeded = called && !error;
        outcome.detail = describe(error);
        return outcome;
    }

private:
    test_services::CloudStorageProfileService profile_{"AT-1", "dorvo-client"};
};

// Runs the theme service on a worker thread. There is no wait on the main loop: the callback is
// expected before the call returns, and `ended` is set only inside it, so a call that returns
// without calling back is reported as not ended.
class ThemeClient : public ClientUnderTest {
public:
    LoopbackServer& server() override { return themes_.server(); }
    Outcome run(const std::string& origin) override {
        Outcome outcome;
        ns::ErrorPtr error;
        onWorker([&] {
            TintraService(origin + "/api/v2/", "theme-app-key", "theme-token")
                .getThemesWithStartIndexMaxNumber(0, 20, [&](const ns::Value&, const net::HTTPURLResponsePtr&,
                                                             const ns::ErrorPtr& e) {
                    outcome.ended = true;
                    error = e;
                });
        });
        outcome.succeeded = outcome.ended && !error;
        outcome.detail = describe(error);
        return outcome;
    }

private:
    test_services::ColorThemeService themes_;
};

// A token that is there and never renewed.
class FixedAccountToken : public KPXAccountToken {
public:
    std::optional<std::string> getToken() override { return std::string("push-token"); }
    // Both ways of renewing answer false, so a refused request cannot be tried again with a new
    // token and the command has to end with its error.
    bool refresh(bool) override { return false; }
    bool refreshAsyncShowUI(std::function<void(bool)>, bool) override { return false; }
    std::string baseURL() override { return {}; }
    std::string apiKey() override { return {}; }
};

// Covers two commands with one class: the flag chooses between posting a notification and
// uploading a file. Both block their thread and return their error directly.
class PushClient : public ClientUnderTest {
public:
    explicit PushClient(bool notification) : notification_(notification) {}
    // The bundle installed by run() is process-wide, so it is removed for whatever runs next.
    ~PushClient() override { ns::Bundle::setMain(nullptr); }
    LoopbackServer& server() override { return push_.server(); }
    Outcome run(const std::string& origin) override {
        // Both environments of both address tables point at the origin, so the command reaches the
        // test server whichever it looks up.
        test_support::useBundleWithInfo({{kKPXCloudStorageAPIURLsKey, ns::Dictionary{{"stage", origin}, {"production", origin}}},
                                         {kKPXDesktopPushURLsKey, ns::Dictionary{{"stage", origin}, {"production", origin}}}});
        const std::string file = ns::paths::makeUniqueDirectory("push-") + "/Sketch.dorvo";
        // The upload needs a real file. The temporary stream closes at the end of the statement,
        // so the content is on disk before the worker starts.
        std::ofstream(file, std::ios::binary) << "<fxg>page</fxg>";
        auto token = std::make_shared<FixedAccountToken>();
        Outcome outcome;
        ns::ErrorPtr error;
        onWorker([&] {
            error = notification_ ? KPXPushToDesktopCommand::postNotification("Sketch.dorvo", "application/vnd.dorvo",
                                                                               "ASSET-1", token, 1)
                                  : KPXPushToDesktopCommand::sendToSkyvault(file, "application/vnd.dorvo", "ASSET-1", token, 0);
            // Reached only when the blocking command has returned; a command that never returned
            // would hold up the join instead of reporting false here.
            outcome.ended = true;
        });
        // A null error is the command's way of saying it succeeded.
        outcome.succeeded = !error;
        outcome.detail = describe(error);
        return outcome;
    }

private:
    bool notification_;
    test_services::DesktopPushService push_{"dorvo-client"};
};

// Lists a collection through the storage kit, blocking on a worker thread. The call takes its
// address and token from the provider made for this origin.
class CloudListingClient : public ClientUnderTest {
public:
    LoopbackServer& server() override { return storage_.server(); }
    Outcome run(const std::string& origin) override {
        nimbo_test::FixedResourceProvider provider(origin, "test-token");
        assetra::nimbo::DummyTaskProxy proxy;
        auto root = assetra::nimbo::CollectionImpl::Create("files", assetra::nimbo::Item::kMetadataLocal, {});
        std::shared_ptr<const assetra::nimbo::ItemList> members;
        const auto result = nimbo_test::OnWorker([&] { return CollectionGetMembers(provider, proxy, root, members); });
        // Having returned is the end, hence the constant true. A member list counts as success
        // even beside a failing result, so the client must not hand out what it read from a broken
        // answer.
        return {true, result == assetra::nimbo::kResultSuccess || members != nullptr, "result " + std::to_string(result)};
    }

private:
    test_services::AssetStorageDouble storage_;
};

// Downloads to a file stop at the kit's file limit, lowered here so that an endless answer meets it soon.
constexpr std::uint64_t kTestDownloadFileLimit = 256 * 1024;

class CloudDownloadClient : public ClientUnderTest {
public:
    // The setter returns the limit that was in force, which is kept here and put back by the
    // destructor, since the limit applies to the whole process.
    CloudDownloadClient() : limit_(assetra::nimbo::SetDownloadFileLimitForTesting(kTestDownloadFileLimit)) {}
    ~CloudDownloadClient() override { assetra::nimbo::SetDownloadFileLimitForTesting(limit_); }
    LoopbackServer& server() override { return storage_.server(); }
    Outcome run(const std::string& origin) override {
        nimbo_test::FixedResourceProvider provider(origin, "test-token");
        assetra::nimbo::DummyTaskProxy proxy;
        auto asset = assetra::nimbo::AssetImpl::Create("files/pic.png", assetra::nimbo::Item::kMetadataLocal, {});
        // The same path is used in every round, so a file left behind by one would also show up in
        // the next.
        const std::string destination = ns::paths::temporaryDirectory() + "/pic.png";
        const auto result = nimbo_test::OnWorker([&] {
            return AssetDownloadToFile(provider, 30, proxy, nullptr, asset, destination, assetra::nimbo::DownloadOptions(), "");
        });
        std::ifstream kept(destination);
        // A file at the destination counts as success whatever the result says: a failed download
        // must leave nothing there, not even a part.
        return {true, result == assetra::nimbo::kResultSuccess || kept.good(), "result " + std::to_string(result)};
    }

private:
    std::uint64_t limit_;
    test_services::AssetStorageDouble storage_;
};

// The picker's web image sources: settings pointing at the origin, a kit session, a network queue.
constexpr std::int64_t kTestPickerImageLimit = 256 * 1024;

// Shares the set-up and the waiting of the picker's clients. A subclass installs its settings,
// queues one request whose callback stores a result code, and passes that code to settle().
class PickerClient : public ClientUnderTest {
public:
    ~PickerClient() override { ns::Bundle::setMain(nullptr); }

protected:
    void install(ns::Dictionary info) {
        // Lowered for the same reason as the file limit above: an endless image then meets it
        // quickly. It is added to every subclass's settings, though only the image downloads use
        // it as their cap.
        info[assetra::mui::kPickerImageTransferLimitKey] = ns::Value(kTestPickerImageLimit);
        installPickerSettings(info);
    }
    // The code is taken by reference because the callback writes it while this function runs the
    // loop; a copy would still hold the initial -1.
    Outcome settle(const int& result) {
        Outcome outcome;
        // The end is an empty queue, not the callback. If the callback never came, the code stays
        // at -1 and the call counts as failed.
        outcome.ended = serveUntil([&] { return queue_.GetQueue()->operationCount() == 0; });
        outcome.succeeded = result == 0;
        outcome.detail = "result " + std::to_string(result);
        return outcome;
    }

    // Declared before the queue and so destroyed after it.
    InstalledPickerSession session_;
    assetra::mui::cloud::NetworkQueue queue_;
};

class PhotoSharingSearchClient : public PickerClient {
public:
    LoopbackServer& server() override { return photos_.server(); }
    Outcome run(const std::string& origin) override {
        // Here the service address itself is the origin, so the search request is what meets the
        // hostility.
        install({{assetra::mui::kPhotoSharingServiceURLKey, origin + "/services"},
                 {assetra::mui::kPhotoSharingImageHostDomainKey, photos_.imageHostDomain()},
                 {assetra::mui::kPhotoSharingAPIKeyKey, photos_.apiKey()}});
        std::shared_ptr<assetra::mui::flickr::PhotoCollection> target;
        int result = -1;
        assetra::mui::flickr::RequestSearch(queue_, target, "fox", 1, assetra::mui::flickr::kMediaPhotos,
                                            assetra::mui::flickr::kContentPhotographs,
                                            [&](int code, int, auto&) { result = code; });
        return settle(result);
    }

private:
    test_services::PhotoSharingService photos_;
};

class PhotoSharingDownloadClient : public PickerClient {
public:
    LoopbackServer& server() override { return photos_.server(); }
    Outcome run(const std::string& origin) override {
        // The service address stays on the double and only the image's address uses the origin. In
        // the round with a secure server the two differ, and the download alone goes to that
        // server.
        install({{assetra::mui::kPhotoSharingServiceURLKey, photos_.restRoot()},
                 {assetra::mui::kPhotoSharingImageHostDomainKey, photos_.imageHostDomain()},
                 {assetra::mui::kPhotoSharingAPIKeyKey, photos_.apiKey()}});
        // A photo that already has its information and sizes: the download is its only request.
        auto photo = assetra::mui::flickr::Photo::Create(
            ns::Dictionary{{"id", "p1"}, {"secret", "abc123"}, {"server", "7"}, {"farm", 5}, {"ispublic", 1}});
        const ns::Dictionary urls{{"url", ns::Array{}}};
        photo->UpdatePhotoInformation(ns::Dictionary{{"photo", ns::Dictionary{{"license", 4}, {"urls", urls}}}});
        // One size is enough, and its source is the address that the download fetches.
        photo->UpdateSizeInformation(ns::Dictionary{
            {"sizes", ns::Dictionary{{"size", ns::Array{ns::Dictionary{{"label", "Large"},
                                                                      {"width", 64},
                                                                      {"height", 48},
                                                                      {"source", origin + "/sizes/p1/Large.jpg"}}}}}}});
        int result = -1;
        assetra::mui::flickr::RequestPhotoDownload(queue_, photo, [&](int code, unsigned long, auto&) { result = code; },
                                                   nullptr);
        return settle(result);
    }

private:
    test_services::PhotoSharingService photos_;
};

class ImageSearchClient : public PickerClient {
public:
    LoopbackServer& server() override { return search_.server(); }
    Outcome run(const std::string& origin) override {
        // As in the other search, the service address is the origin, and the result starts at -1
        // so that silence is not taken for success.
        install({{assetra::mui::kImageSearchServiceURLKey, origin}});
        std::shared_ptr<assetra::mui::google::PhotoCollection> target;
        int result = -1;
        assetra::mui::google::RequestSearch(queue_, target, "fox", 0, assetra::mui::google::ContentType(0),
                                            assetra::mui::google::Color(0), assetra::mui::google::LicenseType(0),
                                            [&](int code, int, auto&) { result = code; });
        return settle(result);
    }

private:
    test_services::ImageSearchService search_;
};

class ImageSearchDownloadClient : public PickerClient {
public:
    LoopbackServer& server() override { return search_.server(); }
    Outcome run(const std::string& origin) override {
        // The search service remains on the double; just the image below is placed at the origin.
        install({{assetra::mui::kImageSearchServiceURLKey, search_.root()}});
        const std::string image = origin + "/images/i1.jpg";
        // Both address fields carry the same image, so the request goes to the origin whichever of
        // them is read.
        auto photo = assetra::mui::google::Photo::Create(
            ns::Dictionary{{"imageId", "i1"}, {"url", image}, {"unescapedUrl", image}});
        int result = -1;
        assetra::mui::google::RequestRendition(queue_, photo, [&](int code, unsigned long, auto&) { result = code; },
                                               nullptr);
        return settle(result);
    }

private:
    test_services::ImageSearchService search_;
};

// The analytics SDK set up for one call: a bundle with the configuration, debug logging (the failures are
// told only there) with the log captured, and a reachable network.
class AnalyticsClient : public ClientUnderTest {
public:
    // The SDK keeps its state in process-wide objects, so everything is reset before use as well
    // as after it; an earlier test may have left the loop, the defaults or the SDK in another
    // state.
    AnalyticsClient() {
        ns::RunLoop::main().resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        forget();
        network_->set(net::ReachableViaWiFi);
    }
    ~AnalyticsClient() override {
        // The order matters: the processing queue is drained first, as its operations may still
        // use the worker, then the worker finishes, and only then is it withdrawn as the shared
        // instance and released. The shared state is reset last, when nothing runs that could fill
        // it again.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        if (worker_) worker_->waitUntilIdleForTesting();
        TVXAnalyticsWorker::setSharedInstanceForTesting(nullptr);
        worker_.reset();
        forget();
        ns::Bundle::setMain(nullptr);
        ui::Screen::resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::RunLoop::main().resetForTesting();
    }

protected:
    // Puts the SDK's process-wide state back to its start. Called on both sides of a run, so it
    // must also work when nothing has been set up.
    static void forget() {
        TVXMobileConfig::resetSharedInstanceForTesting();
        TVXResetIdentifiersForTesting();
        TVXMobileConfigSetDebugLogging(false);
        TVXSetLifecycleStartFunction(nullptr);
        TVXCloseTimedActionsForTesting();
        TVXCohortixResetForTesting();
        TVXTargetResetForTesting();
        TVXTargetResetPersistentParametersForTesting();
    }
    // The host and port of an origin, and whether it is secure.
    static std::pair<std::string, bool> hostOf(const std::string& origin) {
        const bool secure = origin.starts_with("https://");
        return {origin.substr(secure ? 8 : 7), secure};
    }
    // Only an opted-in user's requests leave at all, so every client here speaks for one.
    void configure(ns::Dictionary analytics, ns::Dictionary more = {}) {
        // Fills in the privacy setting only when the caller has not given one.
        analytics.try_emplace("privacyDefault", ns::Value("optedin"));
        more["version"] = ns::Value("1.0");
        more["analytics"] = ns::Value(analytics);
        const std::string folder = ns::paths::makeUniqueDirectory("bundle");
        test_support::writeInfoPlist(folder, {{"CFBundleName", ns::Value("Demo")}, {"CFBundleVersion", ns::Value("1")}});
        const std::string config = *ns::dataFromJson(ns::Value(more));
        // The configuration must be on disk before the bundle becomes the main one, and the shared
        // configuration is first asked for after that, so that it finds this file and not an
        // earlier bundle's.
        std::ofstream(folder + "/TVXMobileConfig.json", std::ios::binary) << config;
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
        // The runs below recognise failures by lines in the captured log, and these are written
        // only with debug logging on.
        TVXMobileConfig::sharedInstance()->setDebugLogging(true);
    }
    // Call after configure(). The worker gets the fake reachability source, so hits go out
    // whatever the state of the machine's own network, and it becomes the shared instance that the
    // tracking calls use.
    void startWorker() {
        TVXAnalyticsWorker::Environment environment;
        environment.reachabilitySource = network_;
        worker_ = TVXAnalyticsWorker::make(environment);
        TVXAnalyticsWorker::setSharedInstanceForTesting(worker_);
    }

    CapturedLog log_;
    std::shared_ptr<testing_support::FakeReachabilitySource> network_ = std::make_shared<testing_support::FakeReachabilitySource>();
    std::shared_ptr<TVXAnalyticsWorker> worker_;
};

class HitSenderClient : public AnalyticsClient {
public:
    LoopbackServer& server() override { return collection_.loopbackServer(); }
    Outcome run(const std::string& origin) override {
        const auto [host, secure] = hostOf(origin);
        configure({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(host)},
                   {"ssl", ns::Value(secure)},
                   {"offlineEnabled", ns::Value(false)}});
        // Started before the action is tracked, so that the hit goes to this worker.
        startWorker();
        TVXAnalyticsTrackAction("Hostile", {}, false);
        // The tracking call is worked off on the processing queue and the hit then sent by the
        // worker. Waiting in the opposite order could find the worker idle before it had anything
        // to send.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        worker_->waitUntilIdleForTesting();
        Outcome outcome;
        // An empty queue means the hit was dealt with, whether sent or dropped; one still waiting
        // for another try would leave it at 1.
        outcome.ended = worker_->queueSize() == 0;
        // Nobody is called back about a hit, so success is the absence of both failure lines. The
        // log can be read only after the waits above.
        const bool failed = log_.holds("Analytics - Unable to send hit") || log_.holds("Analytics - Invalid hit (removed)");
        outcome.succeeded = !failed;
        outcome.detail = failed ? "failed" : "sent";
        return outcome;
    }

private:
    test_services::AnalyticsCollectionService collection_;
};

// Submits one signal and waits for the callback. The audience server has its own section in the
// configuration, while whether to use https is taken from the analytics section.
class AudienceClient : public AnalyticsClient {
public:
    LoopbackServer& server() override { return audience_.loopbackServer(); }
    Outcome run(const std::string& origin) override {
        const auto [host, secure] = hostOf(origin);
        configure({{"ssl", ns::Value(secure)}}, {{"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value(host)}})}});
        bool answered = false;
        std::optional<ns::Dictionary> profile;
        TVXCohortixSubmitSignal({{"a", ns::Value("b")}}, [&](const std::optional<ns::Dictionary>& p) {
            profile = p;
            answered = true;
        });
        Outcome outcome;
        outcome.ended = serveUntil([&] { return answered; });
        // The callback is also how failure is told: it then comes without a profile. Any profile
        // at all, even an empty one, counts as success.
        outcome.succeeded = profile.has_value();
        outcome.detail = profile ? "a profile" : "nothing";
        return outcome;
    }

private:
    test_services::AudienceSegmentService audience_;
};

class TargetingClient : public AnalyticsClient {
public:
    // The cookie storage is shared by the process, so cookies set by the targeting server are
    // cleared before another client could send them.
    ~TargetingClient() override { net::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookiesForTesting(); }
    LoopbackServer& server() override { return targeting_.server(); }
    Outcome run(const std::string& origin) override {
        const auto [host, secure] = hostOf(origin);
        const std::string port = host.substr(host.find(':'));
        configure({{"ssl", ns::Value(secure)}},
                  {{"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("127.0.0.1")},
                                                       {"timeout", ns::Value(30)},
                                                       {"domainSuffix", ns::Value(port)}})}});
        bool answered = false;
        std::optional<std::string> content;
        TVXTargetLoadRequest(TVXTargetCreateRequestWithDefaultContentAndParameters("front", std::string("default"), {}),
                             [&](const std::optional<std::string>& c) {
                                 content = c;
                                 answered = true;
                             });
        Outcome outcome;
        outcome.ended = serveUntil([&] { return answered; });
        // The client answers a failure with the default content it was given, so anything else is
        // a success. An empty optional also differs from "default" and is therefore not accepted
        // as a proper failure.
        outcome.succeeded = content != std::string("default");
        outcome.detail = content.value_or("nothing");
        return outcome;
    }

private:
    test_services::TargetingService targeting_;
};

// The sync facade's two clients run on the main loop; they always speak plain http to a loopback host.
class SyncClient : public ClientUnderTest {
public:
    // The fake reachability source is installed before a subclass makes its client, so the client
    // sees a reachable network from the start.
    SyncClient() {
        ns::RunLoop::main().resetForTesting();
        net::Reachability::setDefaultSourceForTesting(network_);
        network_->set(net::ReachableViaWiFi);
    }
    ~SyncClient() override {
        // Removes the source before the loop is reset, so that later tests do not inherit this
        // object's fake network.
        net::Reachability::setDefaultSourceForTesting(nullptr);
        ns::RunLoop::main().resetForTesting();
    }
    LoopbackServer& server() override { return cloud_.server(); }

protected:
    static std::string hostOf(const std::string& origin) { return origin.substr(origin.find("://") + 3); }

    std::shared_ptr<testing_support::FakeReachabilitySource> network_ =
        std::make_shared<testing_support::FakeReachabilitySource>();
    test_services::CloudStorageDouble cloud_{"token-1"};
};

// The poller has no callback, so its fate is read from notifications: debug lines are collected as
// text, and a separate notification tells that it has given up.
class PollerClient : public SyncClient {
public:
    Outcome run(const std::string& origin) override {
        std::vector<std::string> lines;
        bool gaveUp = false;
        auto debug = ns::NotificationCenter::defaultCenter()->addObserver(
            tse::kTavexSyncEngineDebugMessageNotification, nullptr, [&](const ns::Notification& note) {
                // A note whose object is of another type is skipped.
                if (auto text = std::dynamic_pointer_cast<ns::ValueObject>(note.object())) lines.push_back(text->value().stringValue());
            });
        auto failed = ns::NotificationCenter::defaultCenter()->addObserver(
            tse::kTavexSyncEngineEventRegistrationFailedNotification, nullptr, [&](const ns::Notification&) { gaveUp = true; });
        // Matches the beginning of the line only, since what follows it may vary, whereas the
        // success line below must match in full.
        auto refused = [&] {
            for (const auto& line : lines)
                if (line.starts_with("ERROR: Tavex Skyvault registration failed")) return true;
            return false;
        };
        // A 201 head marks the poller registered before its body has come; only the whole answer counts.
        auto registered = [&] {
            for (const auto& line : lines)
                if (line == "Successfully registered polling with the Skyvault") return true;
            return false;
        };
        // Made after the observers, so that no early line is missed. It is also destroyed before
        // them and before the locals they write to.
        auto poller = tse::TSESkyvaultEventPoller::make(std::string("token-1"), hostOf(origin),
                                                        tse::kTSEPushNotificationTypeLongPolling);
        Outcome outcome;
        // Three ways to end: giving up, a refusal in the log, or a registration. Success is then
        // read from the registration line alone, so the poller must not have logged it at any
        // point.
        outcome.ended = serveUntil([&] { return gaveUp || refused() || registered(); });
        outcome.succeeded = registered();
        outcome.detail = lines.empty() ? "nothing" : lines.back();
        return outcome;
    }
};

// Asks the sync engine to delete its server cache, which takes two steps: fetching the identifier,
// then sending a DELETE for it. The hostile answer meets the first step, so the second must not
// happen.
class ServerCacheClient : public SyncClient {
public:
    ~ServerCacheClient() override { tse::TSESyncEngine::resetSharedForTesting(); }
    Outcome run(const std::string& origin) override {
        // The engine is a shared object; resetting it here as well as in the destructor gives each
        // run one without settings from before.
        tse::TSESyncEngine::resetSharedForTesting();
        auto engine = tse::TSESyncEngine::get();
        EXPECT_TRUE(engine->initWithRootSyncDirectory(ns::paths::dataRoot() + "/sync"));
        // Debug output is switched on because the failures are looked for in the captured log.
        engine->setDebug(true);
        engine->setServerEndpoint(hostOf(origin));
        engine->setUserId(std::string("user-1"));
        // Endpoint, user and token must all be set before the deletion is asked for below.
        engine->setAccessToken(std::string("token-1"));
        bool deleted = false;
        auto observer = ns::NotificationCenter::defaultCenter()->addObserver(
            tse::kTavexSyncEngineDeleteServerSyncCacheNotification, nullptr, [&](const ns::Notification&) { deleted = true; });
        engine->deleteServerSyncCache();
        auto deleteSent = [&] {
            // Reads the double's own requests. That is enough because this client takes no secure
            // address, so its server is never replaced by another.
            for (const auto& request : server().requests())
                if (request.method == "DELETE") return true;
            return false;
        };
        Outcome outcome;
        outcome.ended = serveUntil([&] {
            return log_.holds("ERROR: Unable to make connection") || log_.holds("ERROR: failed to retrieve GSData id") ||
                   deleted || deleteSent();
        });
        // A DELETE seen by the server is a success even without the notification: it shows that
        // the client acted on an identifier from a broken answer.
        outcome.succeeded = deleted || deleteSent();
        outcome.detail = outcome.succeeded ? "deleted" : "not deleted";
        return outcome;
    }

private:
    CapturedLog log_;
};

// Built once, on the first call, and kept, so indexes and references into it stay valid. A row's
// position is its test parameter. Most caps are the clients' own constants, so the test follows
// when one changes; the lowered download limits are the exceptions.
const std::vector<Subject>& subjects() {
    static const std::vector<Subject> all = {
        {"identity", net::FormRequest::kMaximumReplySize,
         R"({"access_token":"at","refresh_token":"rt","expires_in":3600})", 200, true,
         [] { return std::make_unique<IdentityClient>(); }},
        {"account request", KPXAccountRequest::kMaximumReplySize, R"({"userId":"u-1"})", 200, true,
         [] { return std::make_unique<AccountRequestClient>(); }},
        {"theme", TintraServerRequest::kMaximumReplyBytes, R"({"totalCount":0,"themes":[]})", 200, true,
         [] { return std::make_unique<ThemeClient>(); }},
        {"push upload", KPXPushToDesktopCommand::kMaximumAnswerBytes, "{}", 201, true,
         [] { return std::make_unique<PushClient>(false); }},
        {"push notification", KPXPushToDesktopCommand::kMaximumAnswerBytes, "{}", 201, true,
         [] { return std::make_unique<PushClient>(true); }},
        {"cloud listing", assetra::network::kMaximumInMemoryBodySize, R"({"children":[]})", 200, true,
         [] { return std::make_unique<CloudListingClient>(); }},
        {"cloud download", static_cast<std::int64_t>(kTestDownloadFileLimit), "PNG", 200, true,
         [] { return std::make_unique<CloudDownloadClient>(); }},
        {"photo-sharing search", assetra::mui::kMaximumServiceReplyBytes,
         R"({"photos":{"page":1,"pages":1,"perpage":100,"photo":[]},"stat":"ok"})", 200, true,
         [] { return std::make_unique<PhotoSharingSearchClient>(); }},
        {"photo-sharing download", kTestPickerImageLimit, "JPEG", 200, true,
         [] { return std::make_unique<PhotoSharingDownloadClient>(); }},
        {"image search", assetra::mui::kMaximumServiceReplyBytes, R"({"responseData":{"results":[]}})", 200, true,
         [] { return std::make_unique<ImageSearchClient>(); }},
        {"image-search download", kTestPickerImageLimit, "JPEG", 200, true,
         [] { return std::make_unique<ImageSearchDownloadClient>(); }},
        {"analytics hits", kTVXHitAnswerMaximumBytes, "{}", 200, true, [] { return std::make_unique<HitSenderClient>(); }},
        {"audience", kTVXCohortixAnswerMaximumBytes, R"({"uuid":"u1","stuff":[]})", 200, true,
         [] { return std::make_unique<AudienceClient>(); }},
        {"targeting", kTVXTargetContentMaximumBytes, "offer", 200, true, [] { return std::make_unique<TargetingClient>(); }},
        {"change poller", tse::kTSEPollerReplyMaximumBytes, R"({"registration_id":"r-1"})", 201, false,
         [] { return std::make_unique<PollerClient>(); }},
        {"server cache", tse::TSESyncEngine::kServerCacheReplyMaximumBytes, R"([{"gsdata":"gs-1"}])", 200, false,
         [] { return std::make_unique<ServerCacheClient>(); }},
    };
    return all;
}

// The parameter is an index into subjects().
class HostileServers : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostileServers, EndWithTheClientsErrorWithinItsCapAndKeepCredentialsHome) {
    const Subject& subject = subjects().at(GetParam());
    // Stays in force for all rounds, so that a client accepts the certificate of the secure server
    // and fails because of the redirect, not because of the connection.
    test_http::TrustTestServers trust;
    for (Hostility kind : test_http::kHostilitiesThatEnd) {
        const bool secure = kind == Hostility::RedirectToPlainHttp;
        // Skips this one round for such a client; it still goes through the others.
        if (secure && !subject.takesSecureLoopback) continue;
        SCOPED_TRACE(std::string(subject.name) + ", " + test_http::hostilityName(kind));
        auto client = subject.make();
        // The place redirects lead to. It records what arrives, so that leaked credentials can be
        // found after the run.
        test_http::OtherOrigin elsewhere;
        // A secure downgrade needs a secure server, which the doubles are not: a trusted TLS one stands in.
        std::unique_ptr<LoopbackServer> secureServer;
        // A pointer, since the secure round below aims it at another server.
        LoopbackServer* server = &client->server();
        std::vector<std::string> paths = client->hostilePaths();
        if (secure) {
            secureServer = std::make_unique<LoopbackServer>(test_http::Transport::TrustedTLS);
            server = secureServer.get();
            // The double's paths mean nothing on the other server, and an empty list makes every
            // path there hostile.
            paths.clear();
        }
        // Uses the server and the other origin, so it is declared after both and ends before
        // either is destroyed.
        test_http::HostileMode hostile(*server, kind,
                                       {.cap = static_cast<std::size_t>(subject.cap),
                                        .acceptableBody = subject.acceptableBody,
                                        .status = subject.acceptableStatus,
                                        .elsewhere = &elsewhere,
                                        .paths = paths});
        // Made just before the call, so it measures this round only.
        test_http::AnswerBytesMeter meter;
        const Outcome outcome = client->run(server->url(""));
        EXPECT_TRUE(outcome.ended);
        EXPECT_FALSE(outcome.succeeded) << outcome.detail;
        // Without this, a client that failed before sending anything would pass every other check.
        EXPECT_GE(server->requests().size(), 1u);
        // The largest single answer counts, not the sum over retries. For the lowered limits of
        // 256 * 1024 that means at most 262144 bytes, although the server offers more.
        EXPECT_LE(meter.largestBody(), subject.cap);
        // Compared with an empty list, not merely tested for emptiness, so that a failure prints
        // what arrived.
        EXPECT_EQ(elsewhere.credentialsReceived(), std::vector<std::string>{});
        // Nothing of a secure request goes out in the clear.
        if (secure) {
            EXPECT_TRUE(elsewhere.requests().empty());
        }
    }
}

// Runs one test per row: the range leaves out its upper end, so 16 rows give the indexes 0 to 15.
INSTANTIATE_TEST_SUITE_P(EveryClient, HostileServers, ::testing::Range<std::size_t>(0, subjects().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = subjects().at(info.param).name;
                             // Test names may hold only letters, digits and underscores, so
                             // "photo-sharing search" becomes "photo_sharing_search". Rows must
                             // still differ after this change. The cast is needed because isalnum
                             // is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace hostile_servers
