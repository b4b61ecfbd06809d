#pragma once
// A loopback double of the cloud storage service's sync API, for every test that needs the service. It
// keeps a tree of folders and files addressed by id and answers, with a bearer token:
//   GET    /api/sync/index                          [root element (with "gsdata"), gsdata collection]
//   GET    /api/sync/directories/<id>[?recursive=true]   [the folder with its children]
//   POST   /api/sync/directories?name=&directory=   201, Location of the new folder
//   PUT    /api/sync/directories/<id>?old_directory=[&directory=][&name=]
//   DELETE /api/sync/directories/<id>
//   GET    /api/sync/files/<id>                     the content
//   POST   /api/sync/files?name=&directory=&created=&modified=    body: content; 201, Location
//   PUT    /api/sync/files/<id>?created=&modified=  body: content; If-Unmodified-Since checked (412)
//   PUT    /api/sync/files/<id>?old_directory=[&directory=][&name=]   (no body: a move)
//   DELETE /api/sync/files/<id>                     If-Unmodified-Since checked (412)
//   GET    /api/profile/quota                       {"storage_remaining":"<GiB>","storage_quota":<GiB>}
//   POST   /api/search?q=&metadata=true            the scripted answers of an upload probe
//   GET    /api/v1/(assets|collections)/<id>/metadata[/rootcontext]   name, size, times; the folders above
//   POST   /api/notification                        {"registration_id": ...}: a long-poll subscription
//   GET    /api/notification?registration_id=[&last_notification=]   held until events arrive:
//                                                   {"uid", "events": [...]}; 404 for an unknown id
//   DELETE /api/notification?registration_id=       ends the subscription (a held poll gets 404)
//   POST   /qis/token                               the password grant: {"access_token"} or {"error"}
// Changing answers carry "x-driftcell-tid", and changes made through the API (unless asked with
// "X-Driftcell-No-Events") are echoed as notification events carrying that tid. Failure modes a test can script: the next requests answered
// with a status and body, or not answered at all (silent until the double stops). Start it in the test
// and point the configuration at url().

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class CloudStorageDouble {
public:
    explicit CloudStorageDouble(std::string token = "test-token");
    ~CloudStorageDouble();

    // "http://127.0.0.1:<port>".
    std::string url() const;
    test_http::LoopbackServer& server() { return *server_; }

    // Direct access to the tree (paths "/a/b"); folders on the way are made.
    void putFile(const std::string& path, std::string content, std::int64_t modified = 1'700'000'000);
    // Nothing also for a file whose content the double only counted (keepBodiesUpTo).
    std::optional<std::string> fileContent(const std::string& path) const;
    // A file's length and SHA-256 (lower-case hex), whether its content was kept or only counted.
    struct ContentSummary {
        std::size_t size = 0;
        std::string sha256;
    };
    std::optional<ContentSummary> fileSummary(const std::string& path) const;
    // Uploaded bodies longer than this are counted and digested as they arrive, never held (for large
    // transfers: the double's copies would otherwise cost more than the transfer it stands beside). Such a
    // file answers a download with 501. Every body is kept unless this is set.
    void keepBodiesUpTo(std::size_t bytes);
    // Removes a file as another client would; false when there is none.
    bool removeFile(const std::string& path);
    // Every file ("/a") and folder ("/a/") below the root, the state collection left out.
    std::map<std::string, std::string> tree() const;

    // The next `count` requests (other than the index) get this answer instead.
    void failNext(int count, int status, std::string body = {});
    // The next request is never answered.
    void silenceNext();
    // The next requests (other than the index and the token) get these answers in turn: slow, cut or
    // malformed ones.
    void answerNext(std::vector<test_http::Answer> answers);

    // The next request whose target contains `targetPart` gets this answer instead.
    void failNextMatching(std::string targetPart, int status, std::string body = {});

    // The next upload is carried out, then its connection is closed without an answer.
    void dropAnswerAfterNextUpload();
    // The search probe's answers in turn (JSON texts, "$LAST_UPLOAD" standing for the id of the file last
    // created); the last one repeats.
    void setSearchAnswers(std::vector<std::string> bodies);
    // The id of the item at a path ("" for the root), or nothing.
    std::optional<std::string> idOf(const std::string& path) const;

    // Notification events: `notify` queues an event (as another client's change would) for every
    // subscription; held polls answer at once.
    void notify(ns::Value event);
    // Polls answer at once even without events (as the service's poll time-out would).
    void answerEmptyPolls(bool atOnce);
    // The subscription answer's body (the default is {"registration_id":"reg-<n>"}) and the id the double
    // then knows the subscription by.
    void setRegistrationBody(std::string body, std::string id);
    std::size_t subscriptionCount() const;
    // "/api/v1/assets/<id>" or "/api/v1/collections/<id>" of the item at a path.
    std::string resourceOf(const std::string& path) const;
    // The metadata object of the item at a path, as events carry it.
    ns::Value metadataOf(const std::string& path) const;

    // The token the service takes from now on; the old one is answered 401.
    void setToken(std::string token);
    std::string token() const;
    // The password grant answers the current token for this login and client secret.
    void setPasswordLogin(std::string user, std::string password, std::string clientSecret);
    // File deletions answer this status (200 unless set; 204 is the other success the service gives).
    void setDeleteStatus(int status);
    // The quota's answer body.
    void setQuotaBody(std::string body);

private:
    struct Node;
    test_http::Answer handle(const test_http::RecordedRequest& request);
    test_http::Answer handleLocked(const test_http::RecordedRequest& request);
    test_http::Answer tokenGrant(const test_http::RecordedRequest& request);
    test_http::Answer metadata(const std::string& path);
    test_http::Answer notificationChannel(const test_http::RecordedRequest& request);
    void storeBody(Node& node, const test_http::RecordedRequest& request);
    void echo(const test_http::RecordedRequest& request, const std::string& tid, ns::Dictionary event);
    ns::Value metadataOfNode(const Node& node) const;
    std::string resourceOfNode(const Node& node) const;
    std::string makeId();
    std::string listing(const std::string& id, bool recursive) const;
    Node* folderAt(const std::string& path, bool create);
    std::string pathOf(const std::string& id) const;
    void removeTree(const std::string& id);

    std::string token_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Node>> nodes_;
    std::string rootId_;
    std::string gsdataId_;
    int nextId_ = 1;
    int nextTid_ = 1;
    int failCount_ = 0;
    int failStatus_ = 500;
    std::string failBody_;
    bool silenceNext_ = false;
    std::vector<test_http::Answer> scripted_;
    std::string failPart_;
    bool dropNextUpload_ = false;
    std::vector<std::string> searchAnswers_;
    std::size_t searchServed_ = 0;
    std::string lastUpload_;
    std::map<std::string, std::vector<ns::Value>> subscriptions_;
    int nextRegistration_ = 1;
    int nextUid_ = 1;
    std::int64_t nextTimestamp_ = 1'000;
    bool emptyPollsAtOnce_ = false;
    bool stopping_ = false;
    std::string registrationBody_;
    std::string registrationId_;
    std::condition_variable notified_;
    test_http::Answer failPartAnswer_;
    std::string user_;
    std::string password_;
    std::string clientSecret_;
    int deleteStatus_ = 200;
    std::string quotaBody_ = R"({"storage_remaining":"1.5","storage_quota":2})";
    std::unique_ptr<test_http::LoopbackServer> server_;
};

}  // namespace test_services
