#pragma once
// The web image search on the loopback server, speaking what the picker's client sends:
//   GET /ajax/services/search/images?v=1.0&q=<text>&...&rsz=<n>&start=<s>&imgsz=<size>
//       {"responseData": {"results": [...], "cursor": {...}}, "responseDetails": null, "responseStatus": 200}
//       each result's "url", "unescapedUrl" and "tbUrl" point back at the double:
//   GET /images/<imageId>.jpg and /thumbs/<imageId>.jpg   small JPEGs
// Every request is recorded; 401, 403, 404, 5xx, slow, malformed, non-image and cut answers are scripted with
// server().route, which comes before the service's own handling of a path.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class ImageSearchService {
public:
    struct Result {
        std::string imageId;
        std::string title;
        std::string titleNoFormatting;
        int width = 64;
        int height = 48;
        // The result's "url" (and "unescapedUrl"); by default the double's own image. Absent: neither listed.
        std::optional<std::string> url = std::nullopt;
        bool listURL = true;
        // Listed only as "unescapedUrl" when set.
        std::optional<std::string> unescapedURL = std::nullopt;
    };

    ImageSearchService();

    test_http::LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>"
    std::string root() const { return server_.url(""); }
    static constexpr const char* kSearchPath = "/ajax/services/search/images";

    void addResult(Result result);
    std::string imageURL(const std::string& imageId) const { return server_.url("/images/" + imageId + ".jpg"); }
    std::string thumbnailURL(const std::string& imageId) const {
        return server_.url("/thumbs/" + imageId + ".jpg");
    }
    // The recorded searches' queries.
    std::vector<std::string> searchQueries() const;

private:
    test_http::Answer answer(const test_http::RecordedRequest& request);

    mutable std::mutex mutex_;
    std::vector<Result> results_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

}  // namespace test_services
