/*
 * Answers image searches and the image fetches that follow from one in-memory list of results. A
 * search reply carries addresses built from each result's imageId, and the image branch of the
 * same handler takes the id back out of such a path to find the result again. Results are added
 * from the test's thread while the handler reads them, so both sides take mutex_.
 */
#include "testing/services/image_search_service.h"

#include "platform/foundation/json.h"
#include "platform/net/form_encoding.h"
#include "testing/services/sample_images.h"

namespace test_services {

// The handler keeps a pointer to this object, so the object must stay at one address while the
// server runs.
ImageSearchService::ImageSearchService() {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return answer(request); });
}

void ImageSearchService::addResult(Result result) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(result));
}

// Works from the server's own record rather than results_, so it takes no lock here. A search
// without a '?' still counts and gives an empty string, which keeps one entry per search.
std::vector<std::string> ImageSearchService::searchQueries() const {
    std::vector<std::string> queries;
    for (const auto& request : server_.requests()) {
        if (request.path() != kSearchPath) continue;
        const auto mark = request.target.find('?');
        queries.push_back(mark == std::string::npos ? std::string() : request.target.substr(mark + 1));
    }
    return queries;
}

test_http::Answer ImageSearchService::answer(const test_http::RecordedRequest& request) {
    const std::string path = request.path();
    std::lock_guard lock(mutex_);
    if (path == kSearchPath) {
        const auto mark = request.target.find('?');
        const ns::Dictionary parameters =
            net::formDecode(mark == std::string::npos ? std::string() : request.target.substr(mark + 1));
        // A missing parameter takes the fallback, while text that isn't a number becomes 0 through
        // atoi. The bounds below then apply: start never goes under 0, and count never under 1,
        // which also keeps the division for currentPageIndex from dividing by zero.
        auto number = [&](const char* name, int fallback) {
            auto found = parameters.find(name);
            return found == parameters.end() ? fallback : std::atoi(found->second.stringValue().c_str());
        };
        const int start = std::max(0, number("start", 0));
        const int count = std::max(1, number("rsz", 4));
        ns::Array results;
        // With 8 results, start=4 and rsz=4 list indexes 4 to 7 and report page index 4 / 4 = 1. A
        // start past the end lists nothing but still reports the full count.
        for (int i = start; i < std::min<int>(static_cast<int>(results_.size()), start + count); ++i) {
            const Result& result = results_[static_cast<std::size_t>(i)];
            ns::Dictionary entry{{"GsearchResultClass", "GimageSearch"},
                                 {"width", std::to_string(result.width)},
                                 {"height", result.height},
                                 {"imageId", result.imageId},
                                 {"tbWidth", std::to_string(result.width / 2)},
                                 {"tbHeight", std::to_string(result.height / 2)},
                                 {"visibleUrl", "127.0.0.1"},
                                 {"title", result.title},
                                 {"titleNoFormatting", result.titleNoFormatting},
                                 {"originalContextUrl", server_.url("/pages/" + result.imageId + ".html")},
                                 {"content", "<b>" + result.title + "</b>"},
                                 {"contentNoFormatting", result.title},
                                 {"tbUrl", thumbnailURL(result.imageId)}};
            // With listURL false both address keys are left out, yet a set unescapedURL is still
            // listed, alone. With both set, it replaces the copy of address.
            const std::string address = result.url.value_or(imageURL(result.imageId));
            if (result.listURL) {
                entry["url"] = address;
                entry["unescapedUrl"] = address;
            }
            if (result.unescapedURL) entry["unescapedUrl"] = *result.unescapedURL;
            results.push_back(entry);
        }
        ns::Dictionary reply{
            {"responseData",
             ns::Dictionary{{"results", results},
                            {"cursor", ns::Dictionary{{"currentPageIndex", start / count},
                                                      {"estimatedResultCount", std::to_string(results_.size())}}}}},
            {"responseDetails", nullptr},
            {"responseStatus", 200}};
        return test_http::Answer::text(200, ns::dataFromJson(reply).value_or("{}"),
                                       {{"Content-Type", "application/json"}});
    }
    for (const char* folder : {"/images/", "/thumbs/"}) {
        const std::string prefix = folder;
        if (path.rfind(prefix, 0) != 0) continue;
        // The 4 is the length of ".jpg": "/thumbs/g1.jpg" has 14 characters, so 14 - 8 - 4 = 2 are
        // kept, giving "g1".
        const std::string id = path.substr(prefix.size(), path.size() - prefix.size() - 4);
        for (const auto& result : results_) {
            if (result.imageId != id) continue;
            // Halving here must match tbWidth and tbHeight in the search reply: a 640 by 480
            // result has a 320 by 240 thumbnail. The seed is the id's length, so ids of equal
            // length share their colours.
            const bool thumbnail = prefix == "/thumbs/";
            return test_http::Answer::text(
                200, sampleJPEG(thumbnail ? result.width / 2 : result.width, thumbnail ? result.height / 2 : result.height,
                                static_cast<unsigned>(id.size())),
                {{"Content-Type", "image/jpeg"}});
        }
    }
    return test_http::Answer::text(404, "not found");
}

}  // namespace test_services
