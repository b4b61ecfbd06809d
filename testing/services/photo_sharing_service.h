#pragma once
// The photo-sharing service on the loopback server: its REST API under "/services/rest/" and its image
// hosts, speaking what the picker's client sends:
//   GET /services/rest/?api_key=<key>&method=flickr.photos.search&...&per_page=<n>&page=<p>&format=json&nojsoncallback=1
//       {"photos": {"page", "pages", "perpage", "total", "photo": [hits]}, "stat": "ok"}
//   ...&method=flickr.photos.getInfo&photo_id=<id>[&secret=<s>]   {"photo": {"license", "urls": {"url": [...]}}}
//   ...&method=flickr.photos.getSizes&photo_id=<id>               {"sizes": {"size": [label, width, height, source]}}
//   GET /<server>/<id>_<secret>_<letter>.jpg   the photo as a small JPEG (the image hosts "farm<n>.localhost")
//   GET /sizes/<id>/<label>.jpg               one listed size as a small JPEG
// A wrong key, method or photo gets the service's {"stat": "fail"} reply. Every request is recorded; 401,
// 403, 404, 5xx, slow, malformed, non-image and cut answers are scripted with server().route, which comes
// before the service's own handling of a path.

#include <mutex>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class PhotoSharingService {
public:
    struct Size {
        std::string label;
        int width = 0;
        int height = 0;
        // The listed source; empty lists none. By default the double's own "/sizes/" address.
        std::optional<std::string> source = std::nullopt;
    };
    struct Photo {
        std::string id;
        std::string secret = "abc123";
        bool listSecret = true;
        std::string server = "7";
        std::string farm = "5";
        std::string title;
        bool isPublic = true;
        int license = 4;
        std::string pageURL;
        std::vector<Size> sizes;
    };

    PhotoSharingService();

    test_http::LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>/services"
    std::string restRoot() const { return server_.url("/services"); }
    // "localhost:<port>": "farm<n>." before it names this machine.
    std::string imageHostDomain() const { return "localhost:" + std::to_string(server_.port()); }
    const std::string& apiKey() const { return apiKey_; }
    static constexpr const char* kRestPath = "/services/rest/";

    void addPhoto(Photo photo);
    // The address the double lists for a size.
    std::string sizeURL(const std::string& id, const std::string& label) const;
    // The recorded REST requests' queries, decoded.
    std::vector<std::string> restQueries() const;

private:
    test_http::Answer answer(const test_http::RecordedRequest& request);
    test_http::Answer rest(const std::string& query);

    mutable std::mutex mutex_;
    std::string apiKey_ = "0123456789abcdef0123456789abcdef";
    std::vector<Photo> photos_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

}  // namespace test_services
