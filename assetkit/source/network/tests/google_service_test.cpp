/*
 * Drives image searches and image downloads against a test HTTP service and checks the query text,
 * the photos read from the replies and the result codes. The fixture points the picker settings at
 * that service, so a request goes through the queue, is answered there and comes back through a
 * callback. Callbacks write into locals of the case, which therefore starts its requests, calls
 * settle() and only then reads what was stored. Routes and results have to be in place before the
 * request they are meant for. The query cases send nothing and compare the text that SearchQuery
 * returns.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "assetkit/source/network/google_service.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/tests/picker_service_fixture.h"
#include "assetkit/source/network/utilities.h"
#include "testing/services/image_search_service.h"

namespace google_service_tests {

using namespace assetra::mui;
using namespace assetra::mui::google;
using test_services::ImageSearchService;

constexpr const char* kReferer = "https://picker.example.com/kit";

class GoogleServiceTest : public PickerServiceTest {
protected:
    // As a member, the service is constructed before this body runs, so its root address is
    // already known when the settings are installed. Both settings are given here; the last case
    // shows what happens when the referer entry is missing.
    GoogleServiceTest() {
        queue.ChangeConcurrentOperationCount(4);
        installPickerSettings({{kImageSearchServiceURLKey, service.root()}, {kImageSearchRefererURLKey, kReferer}});
    }

    // Runs one search to its end and returns the result code, or -1 if the callback never ran. The
    // callback holds references to locals of this function, so settle() has to come before the
    // return. It also checks that the answer names the requested page and hands back the caller's
    // own pointer variable, not a copy of it.
    int search(std::shared_ptr<PhotoCollection>& target, int page, LicenseType license = kLicenseAny) {
        int answered = -1;
        RequestSearch(queue, target, "red fox", page, static_cast<ContentType>(0), kColorNone, license,
                      [&](ResultType code, int answeredPage, std::shared_ptr<PhotoCollection>& collection) {
                          answered = code;
                          EXPECT_EQ(answeredPage, page);
                          EXPECT_EQ(&collection, &target);
                      });
        settle();
        return answered;
    }

    // Builds a photo directly from a result dictionary, without a search. An empty url means the
    // service's own image for the id. The thumbnail address comes from the service in either case,
    // so a test can give a strange image address and keep a normal thumbnail.
    std::shared_ptr<Photo> hit(const std::string& id, std::string url = {}) {
        if (url.empty()) url = service.imageURL(id);
        return Photo::Create(ns::Dictionary{{"imageId", id}, {"url", url}, {"unescapedUrl", url},
                                            {"tbUrl", service.thumbnailURL(id)}});
    }

    ImageSearchService service;
};

std::string parameter(const std::string& query, const std::string& name) {
    const auto at = query.find("&" + name + "=");
    if (at == std::string::npos) return "<none>";
    const auto begin = at + name.size() + 2;
    return query.substr(begin, query.find('&', begin) - begin);
}

// Three pages in a row share a start position and differ in image size; the fourth moves on by
// eight, the same number the query sends as rsz. Page 5 has 5 / 3 = 1, so start is 8, and 5 % 3 =
// 2, so the size is the third one, medium.
TEST_F(GoogleServiceTest, PagesWalkThreeSizeClassesOverEachEightPositions) {
    struct Case {
        int page;
        const char* start;
        const char* size;
    };
    for (const Case& c : std::vector<Case>{{0, "0", "xlarge"}, {1, "0", "large"}, {2, "0", "medium"},
                                           {3, "8", "xlarge"}, {4, "8", "large"}, {5, "8", "medium"}, {6, "16", "xlarge"}}) {
        const std::string query = SearchQuery("x", c.page, kContentFace, kColorNone, kLicenseAny, "en");
        EXPECT_EQ(parameter(query, "start"), c.start) << c.page;
        EXPECT_EQ(parameter(query, "imgsz"), c.size) << c.page;
    }
}

TEST_F(GoogleServiceTest, FiltersAndLanguage) {
    // Compares the whole string once, which fixes the order of the parameters and their percent
    // encoding as well: the space becomes %20, "|" becomes %7C and the brackets %28 and %29.
    EXPECT_EQ(SearchQuery("red fox", 0, static_cast<ContentType>(3), static_cast<Color>(10),
                          static_cast<LicenseType>(2), "fr"),
              "&q=red%20fox&as_filetype=png%7Cjpg"
              "&as_rights=%28cc_publicdomain%7Ccc_attribute%7Ccc_sharealike%29.-%28cc_noncommercial%29"
              "&imgcolor=teal&imgtype=clipart&hl=fr&rsz=8&safe=moderate&start=0&imgsz=xlarge");
    // License 0 adds no as_rights at all. Numbers 1 to 4 share one list of allowed rights and
    // differ in what follows ".-", the part that is taken away again. The out of the way numbers 7
    // and -1 still give a filter, the narrow cc_publicdomain, and do not fall back to an
    // unfiltered search.
    const std::vector<std::pair<int, std::string>> rights = {
        {0, "<none>"},
        {1, "%28cc_publicdomain%7Ccc_attribute%7Ccc_sharealike%29"},
        {3, "%28cc_publicdomain%7Ccc_attribute%7Ccc_sharealike%29.-%28cc_nonderived%29"},
        {4, "%28cc_publicdomain%7Ccc_attribute%7Ccc_sharealike%29.-%28cc_noncommercial%7Ccc_nonderived%29"},
        {7, "cc_publicdomain"},
        {-1, "cc_publicdomain"}};
    for (const auto& [license, expected] : rights)
        EXPECT_EQ(parameter(SearchQuery("x", 0, kContentFace, kColorNone, static_cast<LicenseType>(license), ""),
                            "as_rights"),
                  expected)
            << license;
    // Tries both ends of the color range and the number just outside each end: 1 and 12 have
    // names, while 0 and 13 leave the parameter out.
    const std::vector<std::pair<int, std::string>> colors = {{1, "black"}, {12, "yellow"}, {0, "<none>"}, {13, "<none>"}};
    for (const auto& [color, expected] : colors)
        EXPECT_EQ(parameter(SearchQuery("x", 0, kContentFace, static_cast<Color>(color), kLicenseAny, ""), "imgcolor"),
                  expected);
    // Kind 3, clipart, is covered by the full string above. Kind 5 lies past the last name and
    // drops the parameter.
    const std::vector<std::pair<int, std::string>> kinds = {{1, "face"}, {2, "photo"}, {4, "lineart"}, {5, "<none>"}};
    for (const auto& [kind, expected] : kinds)
        EXPECT_EQ(parameter(SearchQuery("x", 0, static_cast<ContentType>(kind), kColorNone, kLicenseAny, ""), "imgtype"),
                  expected);
    // An empty language leaves hl out altogether, so no "&hl=" with an empty value is sent.
    EXPECT_EQ(SearchQuery("x", 0, kContentFace, kColorNone, kLicenseAny, "").find("&hl="), std::string::npos);
}

TEST_F(GoogleServiceTest, ASearchReadsResultsSendsTheRefererAndTheSessionsLanguage) {
    service.addResult({"a1", "<b>Fox</b> one", "Fox one"});
    // This result still carries an unescaped address, so the case shows that "url" itself is
    // required and that the other address does not stand in for it.
    ImageSearchService::Result withoutURL{"a2", "t", "t"};
    withoutURL.listURL = false;
    withoutURL.unescapedURL = service.imageURL("a2");
    service.addResult(withoutURL);
    service.addResult({"a3", "<b>Fox</b> three", "Fox three"});
    // The language is read from the session when a search is made, so it has to be set before the
    // call.
    session.session->language = "de";
    std::shared_ptr<PhotoCollection> target;
    EXPECT_EQ(search(target, 0), 0);
    ASSERT_TRUE(target);
    ASSERT_EQ(target->GetPhotoList().size(), 2u) << "a result without \"url\" is left out";
    const auto& first = *target->GetPhotoList()[0];
    EXPECT_EQ(first.GetIdentifier(), "a1");
    // The title comes from the plain text of the result, not from the variant with the <b> tags.
    EXPECT_EQ(first.GetTitle(), "Fox one");
    EXPECT_EQ(first.GetWidth(), 64) << "a width sent as text";
    EXPECT_EQ(first.GetHeight(), 48);
    ASSERT_TRUE(first.GetUnescapedUrl());
    EXPECT_EQ(first.GetUnescapedUrl()->absoluteString(), service.imageURL("a1"));
    EXPECT_TRUE(first.GetOriginalContextUrl());
    const auto request = service.server().requests().at(0);
    EXPECT_EQ(request.path(), ImageSearchService::kSearchPath);
    EXPECT_EQ(request.header("Referer").value_or(""), kReferer);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the result
    // is 0 if the target begins with the text and npos otherwise.
    EXPECT_EQ(request.target.rfind("/ajax/services/search/images?v=1.0&q=red%20fox&", 0), 0u) << request.target;
    EXPECT_EQ(parameter(request.target, "hl"), "de");

    // A session value without a string in it must behave like no language: the second query, at
    // index 1, has no hl.
    session.session->language = ns::Value();
    // The service lists the same three results again and one is skipped again, so the collection
    // grows from 2 to 2 + 2 = 4 photos.
    search(target, 1);
    EXPECT_EQ(parameter(service.searchQueries().at(1), "hl"), "<none>");
    EXPECT_EQ(target->GetPhotoList().size(), 4u) << "the next page is appended";
}

// Separates an empty answer from an unreadable one. A JSON object without results counts as
// success, code 0, while a JSON array or broken JSON gives 11. In none of these cases may the
// search create a collection or touch one that exists.
TEST_F(GoogleServiceTest, RepliesThatCarryNoResults) {
    struct Case {
        std::string body;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{R"({"responseStatus":200})", 0},
                                           {R"({"responseData":{"cursor":{}}})", 0},
                                           {"[1,2]", 11},
                                           {"{broken", 11}}) {
        service.server().route(ImageSearchService::kSearchPath, test_http::Answer::text(200, c.body));
        std::shared_ptr<PhotoCollection> none;
        EXPECT_EQ(search(none, 0), c.expected) << c.body;
        EXPECT_FALSE(none);
        auto existing = std::make_shared<PhotoCollection>();
        // The second pointer remembers which collection was passed in. Since the search receives
        // the variable by reference, it could replace the collection, and comparing the two
        // afterwards would show that.
        auto kept = existing;
        search(existing, 0);
        EXPECT_EQ(existing, kept);
        EXPECT_TRUE(existing->GetPhotoList().empty());
    }
}

TEST_F(GoogleServiceTest, AnAnswerToAnOlderSearchIsNotAppendedButStillAnswers) {
    service.addResult({"a1", "t", "t"});
    std::shared_ptr<PhotoCollection> target;
    search(target, 0);
    ASSERT_EQ(target->GetPhotoList().size(), 1u);
    int answered = -1;
    RequestSearch(queue, target, "x", 1, kContentFace, kColorNone, kLicenseAny,
                  [&](ResultType code, int, std::shared_ptr<PhotoCollection>&) { answered = code; });
    // The reset has to fall between the request and settle(), so that the answer meets a
    // collection that has already moved on to another search. The list held one photo before and
    // must end empty: the reset drops that photo and the late answer adds none. The callback still
    // has to run with code 0, or a caller waiting for it would never hear back.
    target->PrepareForNewSearch();
    settle();
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(target->GetPhotoList().empty());
}

// Follows one photo through the three kinds of image request, each settled before the next so that
// its effect can be told apart. The thumbnail is 32 wide and the full image 64, which shows which
// address was fetched for which slot.
TEST_F(GoogleServiceTest, ImagesReachThePhotoAsThumbnailPreviewOrFile) {
    service.addResult({"img-7", "t", "t"});
    auto photo = hit("img-7");
    std::vector<int> results;
    std::vector<unsigned long> progressIds;
    auto block = [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { results.push_back(code); };
    auto progress = [&](unsigned long id, unsigned long long, unsigned long long) { progressIds.push_back(id); };
    // Request ids count up from 1 on the fixture's new queue, so nothing may be queued before this
    // call.
    EXPECT_EQ(RequestThumbnail(queue, photo, kFileTypeAny, block), 1u);
    settle();
    EXPECT_EQ(RequestPreview(queue, photo, block, progress), 2u);
    settle();
    EXPECT_TRUE(progressIds.empty()) << "thumbnails and previews report no progress";
    const unsigned long renditionId = RequestRendition(queue, photo, block, progress);
    settle();
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(photo->GetThumbnail());
    EXPECT_EQ(photo->GetThumbnail()->cgImage()->width(), 32u);
    ASSERT_TRUE(photo->GetRendition());
    EXPECT_EQ(photo->GetRendition()->cgImage()->width(), 64u);
    EXPECT_EQ(photo->GetFile(), GetDownloadLocationURL("Google", "img-7"));
    EXPECT_TRUE(std::filesystem::exists(photo->GetFile()));
    // Checked first because the loop below would pass without looking at anything if no progress
    // had been reported.
    ASSERT_FALSE(progressIds.empty());
    for (auto id : progressIds) EXPECT_EQ(id, renditionId);
}

TEST_F(GoogleServiceTest, ImageFailuresLeaveThePhotoAlone) {
    service.addResult({"bad", "t", "t"});
    // A good status with a body that is no image, against a plain 404 for the thumbnail: one fails
    // while decoding, the other on the status.
    service.server().route("/images/bad.jpg", test_http::Answer::text(200, "<html>no image</html>"));
    service.server().route("/thumbs/bad.jpg", test_http::Answer::text(404, "gone"));
    auto photo = hit("bad");
    std::vector<int> results;
    auto block = [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { results.push_back(code); };
    RequestPreview(queue, photo, block, nullptr);
    RequestThumbnail(queue, photo, kFileTypeAny, block);
    settle();
    // The queue may run both requests at once, so they can finish in either order. Sorting makes
    // the comparison independent of that, but it no longer tells which request got which code.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{9, 11}));
    EXPECT_FALSE(photo->GetRendition());
    EXPECT_FALSE(photo->GetThumbnail());

    results.clear();
    // Replaces the image route for the download. A failed download must leave neither a path on
    // the photo nor a file on disk, since the error text would otherwise pass for the image.
    service.server().route("/images/bad.jpg", test_http::Answer::text(503, "busy"));
    RequestRendition(queue, photo, block, nullptr);
    settle();
    EXPECT_EQ(results, (std::vector<int>{12}));
    EXPECT_TRUE(photo->GetFile().empty());
    EXPECT_FALSE(std::filesystem::exists(GetDownloadLocationURL("Google", "bad"))) << "an error page is no download";
}

TEST_F(GoogleServiceTest, OnlyWebAddressesAreFetchedAndUnsafeIdsGetDigestNames) {
    // The address names a local file. The request must end with code 6, and the server must not
    // have seen a request for it.
    auto local = hit("x", "file:///etc/passwd");
    ASSERT_TRUE(local);
    int result = -1;
    RequestRendition(queue, local, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
                     nullptr);
    settle();
    EXPECT_EQ(result, 6);
    EXPECT_TRUE(service.server().requests().empty());

    service.addResult({"..", "t", "t"});
    // The image address is an ordinary one, so only the id is unusual. Used as it stands, ".."
    // would name the parent folder and not a file, so the file name must be the one
    // SafePathComponent makes from it.
    auto dots = hit("..", service.imageURL("x"));
    service.addResult({"x", "t", "t"});
    RequestRendition(queue, dots, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
                     nullptr);
    settle();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::filesystem::path(dots->GetFile()).filename(), SafePathComponent(".."));
}

TEST_F(GoogleServiceTest, CancelledAndUnconfiguredRequests) {
    test_http::Answer silent;
    // A silent answer keeps the search open, so it cannot finish by itself before it is cancelled.
    silent.silent = true;
    service.server().route(ImageSearchService::kSearchPath, silent);
    std::shared_ptr<PhotoCollection> target;
    bool called = false;
    const unsigned long id = RequestSearch(queue, target, "x", 0, kContentFace, kColorNone, kLicenseAny,
                                           [&](ResultType, int, std::shared_ptr<PhotoCollection>&) { called = true; });
    // Waits until the search has reached the server. Without this, Cancel could hit a request that
    // is still queued, and the case would not cover one that is already under way.
    ASSERT_TRUE(service.server().waitForRequests(1, 20));
    queue.Cancel(id);
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(target);

    // The new settings have a service address but no referer. The thumbnail address made by hit()
    // still points at the test service, so an unchanged request count shows that the thumbnail
    // ended with code 1 before anything was sent.
    installPickerSettings({{kImageSearchServiceURLKey, "http://images.example.com"}});
    const std::size_t sent = service.server().requests().size();
    int result = -1;
    search(target, 0);
    auto photo = hit("a");
    RequestThumbnail(queue, photo, kFileTypeAny, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; });
    settle();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(service.server().requests().size(), sent);
}

}  // namespace google_service_tests
