/*
 * Serves a photo list in two ways: as JSON from the REST path and as JPEGs from the image paths. A
 * request enters through answer, which hands REST queries to rest and matches other paths against
 * two patterns. Both read photos_ under mutex_, and the addresses rest lists by default lead back
 * to the image branch. Refusals of the REST API travel in the JSON body, whereas an unknown image
 * gets a 404.
 */
#include "testing/services/photo_sharing_service.h"

#include <regex>

#include "platform/foundation/json.h"
#include "platform/net/form_encoding.h"
#include "testing/services/sample_images.h"

namespace test_services {

namespace {

// The status is 200 whatever the value says, and a value that can't be serialised is sent as an
// empty object.
test_http::Answer json(const ns::Value& value) {
    return test_http::Answer::text(200, ns::dataFromJson(value).value_or("{}"), {{"Content-Type", "application/json"}});
}

// Goes out with HTTP status 200, so a client learns of the refusal only from "stat" and "code" in
// the body.
test_http::Answer failure(int code, const std::string& message) {
    return json(ns::Dictionary{{"stat", "fail"}, {"code", code}, {"message", message}});
}

// Each side is capped at 48 on its own to keep the files small, so proportions can change: a
// listed 2048 by 1536 size is served as 48 by 48. Tests must not expect the served pixels to match
// the listed dimensions.
test_http::Answer jpeg(int width, int height, unsigned seed) {
    return test_http::Answer::text(200, sampleJPEG(std::min(width, 48), std::min(height, 48), seed),
                                   {{"Content-Type", "image/jpeg"}});
}

}  // namespace

PhotoSharingService::PhotoSharingService() {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return answer(request); });
}

void PhotoSharingService::addPhoto(Photo photo) {
    std::lock_guard lock(mutex_);
    photos_.push_back(std::move(photo));
}

// The path must keep the form that the size pattern in answer reads back, so neither id nor label
// may contain a slash. It takes no lock, which lets rest call it while holding mutex_.
std::string PhotoSharingService::sizeURL(const std::string& id, const std::string& label) const {
    return server_.url("/sizes/" + id + "/" + label + ".jpg");
}

std::vector<std::string> PhotoSharingService::restQueries() const {
    std::vector<std::string> queries;
    for (const auto& request : server_.requests()) {
        if (request.path() != kRestPath) continue;
        const auto mark = request.target.find('?');
        queries.push_back(mark == std::string::npos ? std::string() : request.target.substr(mark + 1));
    }
    return queries;
}

test_http::Answer PhotoSharingService::answer(const test_http::RecordedRequest& request) {
    const std::string path = request.path();
    // Handled before the lock below is taken, because rest locks mutex_ itself and a std::mutex
    // can't be locked twice by one thread.
    if (path == kRestPath) {
        const auto mark = request.target.find('?');
        return rest(mark == std::string::npos ? std::string() : request.target.substr(mark + 1));
    }
    // The patterns are compiled once and must match the whole path. "/7/p1_abc123_m.jpg" gives
    // server 7, id p1 and secret abc123; the size letter must be one of the five but doesn't
    // change the 16 by 12 image. A "/sizes/" address has one segment more, so it can't match this
    // first pattern.
    static const std::regex storage(R"(/([^/]+)/([^_/]+)_([^_/]+)_([stmzb])\.jpg)");
    static const std::regex size(R"(/sizes/([^/]+)/([^/]+)\.jpg)");
    std::smatch match;
    std::lock_guard lock(mutex_);
    if (std::regex_match(path, match, storage)) {
        for (const auto& photo : photos_)
            if (photo.server == match[1] && photo.id == match[2] && photo.secret == match[3])
                return jpeg(16, 12, static_cast<unsigned>(photo.id.size()));
    } else if (std::regex_match(path, match, size)) {
        for (const auto& photo : photos_) {
            // Goes on to the next photo when the id differs; a known id with a label it doesn't
            // list ends in the 404 below.
            if (photo.id != match[1]) continue;
            for (const auto& listed : photo.sizes)
                if (listed.label == match[2]) return jpeg(listed.width, listed.height, listed.label.size());
        }
    }
    return test_http::Answer::text(404, "no such image");
}

test_http::Answer PhotoSharingService::rest(const std::string& query) {
    const ns::Dictionary parameters = net::formDecode(query);
    // An absent parameter reads as an empty string, so a request without a key is refused just
    // like one with a wrong key.
    auto parameter = [&](const char* name) {
        auto found = parameters.find(name);
        return found == parameters.end() ? std::string() : found->second.stringValue();
    };
    if (parameter("api_key") != apiKey_) return failure(100, "Invalid API Key (Key not found)");
    const std::string method = parameter("method");
    std::lock_guard lock(mutex_);
    if (method == "flickr.photos.search") {
        // Pages count from 1, and a missing or non-numeric value becomes 0 through atoi and is
        // then raised to 1. With 6 photos, per_page=4 and page=2 give indexes 4 and 5, and the
        // page total rounds up: (6 + 3) / 4 = 2.
        const int perPage = std::max(1, std::atoi(parameter("per_page").c_str()));
        const int page = std::max(1, std::atoi(parameter("page").c_str()));
        const int total = static_cast<int>(photos_.size());
        ns::Array hits;
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) {
            const Photo& photo = photos_[static_cast<std::size_t>(i)];
            ns::Dictionary hit{{"id", photo.id},         {"owner", "owner@N01"}, {"server", photo.server},
                               {"farm", std::atoi(photo.farm.c_str())},          {"title", photo.title},
                               {"ispublic", photo.isPublic ? 1 : 0},             {"isfriend", 0},
                               {"isfamily", 0}};
            // Leaving the secret out affects only this listing: the image path and getInfo still
            // compare against the photo's secret.
            if (photo.listSecret) hit["secret"] = photo.secret;
            hits.push_back(hit);
        }
        return json(ns::Dictionary{
            {"photos", ns::Dictionary{{"page", page},
                                      {"pages", (total + perPage - 1) / perPage},
                                      {"perpage", perPage},
                                      {"total", std::to_string(total)},
                                      {"photo", hits}}},
            {"stat", "ok"}});
    }
    const std::string id = parameter("photo_id");
    // Points into photos_, so it holds only while the lock is held; addPhoto could move the
    // elements. If ids repeat, the last photo added is the one found.
    const Photo* photo = nullptr;
    for (const auto& candidate : photos_)
        if (candidate.id == id) photo = &candidate;
    // The method is checked before the photo, so an unknown method gets code 112 even when the id
    // is unknown too.
    if (method != "flickr.photos.getInfo" && method != "flickr.photos.getSizes")
        return failure(112, "Method \"" + method + "\" not found");
    if (!photo) return failure(1, "Photo \"" + id + "\" not found (invalid ID)");
    if (method == "flickr.photos.getInfo") {
        const std::string secret = parameter("secret");
        // A request without a secret is accepted; only one that is given and differs is refused.
        if (!secret.empty() && secret != photo->secret) return failure(2, "Permission denied");
        ns::Array urls;
        if (!photo->pageURL.empty()) urls.push_back(ns::Dictionary{{"type", "photopage"}, {"_content", photo->pageURL}});
        return json(ns::Dictionary{
            {"photo", ns::Dictionary{{"id", photo->id},
                                     {"license", std::to_string(photo->license)},
                                     {"urls", ns::Dictionary{{"url", urls}}}}},
            {"stat", "ok"}});
    }
    ns::Array sizes;
    for (const auto& size : photo->sizes) {
        // Widths as numbers and heights as numeric text, as the service mixes them.
        sizes.push_back(ns::Dictionary{{"label", size.label},
                                       {"width", size.width},
                                       {"height", std::to_string(size.height)},
                                       {"source", size.source.value_or(sizeURL(photo->id, size.label))},
                                       {"media", "photo"}});
    }
    return json(ns::Dictionary{{"sizes", ns::Dictionary{{"canblog", 0}, {"size", sizes}}}, {"stat", "ok"}});
}

}  // namespace test_services
