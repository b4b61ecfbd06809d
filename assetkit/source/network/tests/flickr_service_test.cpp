/*
 * Runs the photo service client against a PhotoSharingService on this machine and checks both
 * ends: what the client reports and changes, and which requests the server received. A test adds
 * photos to the service, starts a request on the shared queue, calls settle(), and then looks at
 * the result code, the target object and the request list. The picker settings decide which
 * addresses the client uses, so they must be installed before a request is made. Many blocks
 * capture local variables by reference, so settle() has to run before those variables go out of
 * scope.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "assetkit/source/network/flickr_service.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/service_transfers.h"
#include "assetkit/source/network/tests/picker_service_fixture.h"
#include "assetkit/source/network/utilities.h"
#include "platform/foundation/json.h"
#include "testing/services/photo_sharing_service.h"

namespace flickr_service_tests {

using namespace assetra::mui;
using namespace assetra::mui::flickr;
using test_services::PhotoSharingService;

class FlickrServiceTest : public PickerServiceTest {
protected:
    FlickrServiceTest() {
        // Several requests may run at once, so tests that start two of them must not rely on the
        // order in which the server sees them.
        queue.ChangeConcurrentOperationCount(4);
        // Points the client at the local service. Installing settings replaces the earlier set, so
        // a test that changes one value and still needs the others has to pass them all again.
        installPickerSettings({{kPhotoSharingServiceURLKey, service.restRoot()},
                               {kPhotoSharingImageHostDomainKey, service.imageHostDomain()},
                               {kPhotoSharingAPIKeyKey, service.apiKey()}});
    }

    // Describes a photo on the server's side, while hit() below makes the client's object. The two
    // belong together through the identifier alone, so a test passes the same one to both.
    static PhotoSharingService::Photo photo(const std::string& id, std::vector<PhotoSharingService::Size> sizes = {}) {
        PhotoSharingService::Photo made;
        made.id = id;
        made.title = "photo " + id;
        made.pageURL = "https://photos.example.com/p/" + id;
        made.sizes = std::move(sizes);
        return made;
    }

    // A photo as a search would give it.
    std::shared_ptr<Photo> hit(const std::string& id, const std::string& secret = "abc123") {
        // Farm, server, identifier and secret are the parts of the storage address: for "42" with
        // secret "s3cr3t" it begins with farm5 and its path with /7/42_s3cr3t_.
        return Photo::Create(ns::Dictionary{{"id", id}, {"secret", secret}, {"server", "7"}, {"farm", 5}, {"ispublic", 1}});
    }

    // Searches for "fox" and returns once the answer is in. The target is both input and output: a
    // null one is filled by the first page, and an existing one is extended by a later page.
    std::shared_ptr<PhotoCollection> search(std::shared_ptr<PhotoCollection>& target, int page, int* result = nullptr) {
        // Stays -1 if the block is never called, which no expected result equals.
        int answered = -1;
        RequestSearch(queue, target, "fox", page, kMediaPhotos, kContentPhotographs,
                      [&](ResultType code, int answeredPage, std::shared_ptr<PhotoCollection>& collection) {
                          answered = code;
                          EXPECT_EQ(answeredPage, page);
                          // The block receives the caller's own variable, not a copy of the
                          // pointer, so the target must stay in place until the request has ended.
                          EXPECT_EQ(&collection, &target);
                      });
        settle();
        if (result) *result = answered;
        return target;
    }

    int imageRequests() const {
        int count = 0;
        // Whatever does not go to the REST path counts as an image request. The cast is there
        // because this method is const and the server is reached through a call on a non-const
        // service.
        for (const auto& request : const_cast<PhotoSharingService&>(service).server().requests())
            if (request.path() != PhotoSharingService::kRestPath) ++count;
        return count;
    }

    // Constructed before the fixture's constructor body, which reads its addresses, and destroyed
    // before the members of the base class.
    PhotoSharingService service;
};

TEST_F(FlickrServiceTest, TheSearchSendsItsParametersInOrder) {
    std::shared_ptr<PhotoCollection> target;
    RequestSearch(queue, target, "red fox&cub", 2, kMediaPhotos, static_cast<ContentType>(3), nullptr);
    settle();
    ASSERT_EQ(service.restQueries().size(), 1u);
    // The whole text is compared, so order and empty parameters count too. The "&" in the search
    // words must be sent as %26, or it would end the text parameter after "red fox".
    EXPECT_EQ(service.restQueries()[0],
              "api_key=" + service.apiKey() +
                  "&method=flickr.photos.search&user_id=&tags=&tag_mode=any&text=red%20fox%26cub&content_type=4"
                  "&media=photos&min_upload_date=&max_upload_date=&min_taken_date=&max_taken_date=&license=4,5,7"
                  "&extras=original_format&safe_search=1&per_page=100&page=2&sort=date-posted-desc&format=json"
                  "&nojsoncallback=1");
}

TEST_F(FlickrServiceTest, ContentTypesAndMediaWords) {
    // Each pair is the client's value and the number sent for it. 3 and 4 trade places, as do 5
    // and 6, and values outside the range, here 0 and 9, are sent as 1.
    const std::vector<std::pair<int, int>> content = {{1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 6},
                                                      {6, 5}, {7, 7}, {0, 1}, {9, 1}};
    for (auto [kit, sent] : content) {
        const std::string query = SearchQuery("x", 1, kMediaPhotos, static_cast<ContentType>(kit));
        // The "&" on both sides makes the match exact, so that a 1 is not found inside a longer
        // number.
        EXPECT_NE(query.find("&content_type=" + std::to_string(sent) + "&"), std::string::npos) << kit;
    }
    // The values are bits: 1 is photos, 2 is videos and both together, 3, give "all". With no bit
    // set the word falls back to "photos".
    const std::vector<std::pair<int, std::string>> media = {{1, "photos"}, {2, "videos"}, {3, "all"}, {0, "photos"}};
    for (const auto& [bits, word] : media) {
        const std::string query = SearchQuery("x", 1, static_cast<MediaType>(bits), kContentPhotographs);
        EXPECT_NE(query.find("&media=" + word + "&"), std::string::npos) << bits;
    }
    EXPECT_EQ(PhotoInfoQuery("12", "s3"), "&method=flickr.photos.getInfo&photo_id=12&secret=s3");
    // An empty secret leaves the parameter out altogether instead of sending it without a value.
    EXPECT_EQ(PhotoInfoQuery("12", ""), "&method=flickr.photos.getInfo&photo_id=12");
    EXPECT_EQ(PhotoSizesQuery("12"), "&method=flickr.photos.getSizes&photo_id=12");
}

TEST_F(FlickrServiceTest, SearchKeepsPublicHitsWithSecretsAndAppendsPagesOfTheSameSearch) {
    // Page 1 covers photos 1 to 100. Photo 3 is not public and photo 4 lists no secret, so 98
    // remain and the third entry is "5". Page 2 adds 101 to 150, which makes 148.
    for (int i = 1; i <= 150; ++i) {
        auto made = photo(std::to_string(i));
        if (i == 3) made.isPublic = false;
        if (i == 4) made.listSecret = false;
        service.addPhoto(made);
    }
    std::shared_ptr<PhotoCollection> target;
    int result = -1;
    search(target, 1, &result);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetPhotoList().size(), 98u);
    EXPECT_EQ(target->GetPhotoList()[2]->GetIdentifier(), "5");
    EXPECT_EQ(target->GetPage(), 1);
    EXPECT_EQ(target->GetPages(), 2);
    EXPECT_EQ(target->GetPerPage(), 100);
    const PhotoCollection* first = target.get();
    search(target, 2, &result);
    EXPECT_EQ(target.get(), first) << "a later page is appended to the same collection";
    EXPECT_EQ(target->GetPhotoList().size(), 148u);
    EXPECT_EQ(target->GetPage(), 2);
    EXPECT_EQ(target->GetPhotoList().back()->GetIdentifier(), "150");
}

TEST_F(FlickrServiceTest, AnAnswerToAnOlderSearchIsNotAppendedButStillAnswers) {
    service.addPhoto(photo("1"));
    std::shared_ptr<PhotoCollection> target;
    search(target, 1);
    ASSERT_EQ(target->GetPhotoList().size(), 1u);
    int answered = -1;
    RequestSearch(queue, target, "fox", 2, kMediaPhotos, kContentPhotographs,
                  [&](ResultType code, int, std::shared_ptr<PhotoCollection>&) { answered = code; });
    // Called while the page 2 request is still unanswered. It empties the list and raises the
    // generation count, so the answer belongs to an older generation and is not appended.
    target->PrepareForNewSearch();
    settle();
    // The block still gets success: a dropped page is not reported as an error.
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(target->GetPhotoList().empty());
    EXPECT_EQ(target->GetSearchGenerationCount(), 1);
}

TEST_F(FlickrServiceTest, InformationAndSizesAreAppliedToThePhoto) {
    // The sizes are listed out of order on purpose. The client sorts them from largest to
    // smallest, with widths 4000, 1024, 500 and 75.
    service.addPhoto(photo("9", {{"Square", 75, 75}, {"Original", 4000, 3000}, {"Medium", 500, 375}, {"Large", 1024, 768}}));
    auto target = hit("9");
    int infoResult = -1, sizesResult = -1;
    RequestPhotoInfo(queue, target, [&](ResultType code, std::shared_ptr<Photo>& answered) {
        infoResult = code;
        EXPECT_EQ(answered, target);
    });
    RequestPhotoSizes(queue, target, [&](ResultType code, std::shared_ptr<Photo>&) { sizesResult = code; });
    settle();
    EXPECT_EQ(infoResult, 0);
    EXPECT_EQ(sizesResult, 0);
    EXPECT_TRUE(target->DidUpdatePhotoInformation());
    EXPECT_EQ(target->GetLicense(), 4);
    EXPECT_EQ(target->GetPhotoUrl(), "https://photos.example.com/p/9");
    ASSERT_TRUE(target->DidUpdateSizeInformation());
    std::vector<std::string> labels;
    for (const auto& size : target->GetSizeInfoList()) labels.push_back(size.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Original", "Large", "Medium", "Square"}));
    EXPECT_TRUE(target->GetSizeInfoList()[0].is_original);
    EXPECT_EQ(target->GetSizeInfoList()[1].height, 768) << "a height sent as text";
    // The original is the first entry of the sorted list but is passed over here, so the largest
    // rendition is the next one.
    EXPECT_EQ(target->GetLargestRenditionInfo()->label, "Large");
    const auto queries = service.restQueries();
    ASSERT_EQ(queries.size(), 2u);
    // The two requests may arrive in either order, so both queries are searched. The secret
    // belongs to the information request, as the sizes query carries none.
    EXPECT_EQ(queries[0].find("&secret=abc123&") != std::string::npos || queries[1].find("&secret=abc123&") != std::string::npos,
              true);
}

TEST_F(FlickrServiceTest, ARequestForAPhotoWithoutIdentifierSendsNothing) {
    int result = -1;
    // The block is called even though nothing is sent, so a caller waiting for an answer is not
    // left hanging.
    RequestPhotoInfo(queue, std::make_shared<Photo>(), [&](ResultType code, std::shared_ptr<Photo>&) { result = code; });
    settle();
    EXPECT_EQ(result, 6);
    EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(FlickrServiceTest, StorageAddressesUseTheSizeLetters) {
    auto target = hit("42", "s3cr3t");
    // Types 0 to 4 each have their own letter. Other values, here 5 and 7, use "t", the letter of
    // the thumbnail.
    const std::vector<std::pair<int, char>> letters = {{0, 's'}, {1, 't'}, {2, 'm'}, {3, 'z'},
                                                       {4, 'b'}, {5, 't'}, {7, 't'}};
    for (auto [type, letter] : letters)
        EXPECT_EQ(target->GetImageStorageUrl(static_cast<RenditionType>(type)),
                  "http://farm5." + service.imageHostDomain() + "/7/42_s3cr3t_" + letter + ".jpg");
    // The address is put together at the time of the call, so the same photo follows the new host
    // at once.
    installPickerSettings({{kPhotoSharingImageHostDomainKey, "static.example.com"}});
    EXPECT_EQ(target->GetImageStorageUrl(kRenditionThumbnail), "https://farm5.static.example.com/7/42_s3cr3t_t.jpg")
        << "only this machine's image hosts are reached over plain http";
}

TEST_F(FlickrServiceTest, ImageAddressesAreWebAddressesRaisedToHttps) {
    // The flag asks for http to be raised to https. An address on this machine keeps http even so,
    // and with the flag off the address is left as it is.
    EXPECT_EQ(ImageRequest("http://images.example.com/a.jpg", true)->url().absoluteString(),
              "https://images.example.com/a.jpg");
    EXPECT_EQ(ImageRequest("http://127.0.0.1:8/a.jpg", true)->url().absoluteString(), "http://127.0.0.1:8/a.jpg");
    EXPECT_EQ(ImageRequest("http://images.example.com/a.jpg", false)->url().absoluteString(),
              "http://images.example.com/a.jpg");
    // Schemes other than the web's, an empty text and a text that is no address give a null
    // request, so callers must check the result before using it.
    for (const char* refused : {"file:///etc/passwd", "ftp://example.com/a.jpg", "", "not a url"})
        EXPECT_FALSE(ImageRequest(refused, true)) << refused;
}

TEST_F(FlickrServiceTest, ARenditionBecomesTheThumbnailWithProgressUnderItsTaskId) {
    service.addPhoto(photo("5"));
    auto target = hit("5");
    int result = -1;
    unsigned long answeredId = 0;
    std::vector<unsigned long> progressIds;
    // The identifier is returned before any answer arrives, and the progress and result blocks
    // repeat it. This is how a caller matches them to the request it started.
    const unsigned long id = RequestRendition(
        queue, target, kRenditionSmall,
        [&](ResultType code, unsigned long taskId, std::shared_ptr<Photo>&) {
            result = code;
            answeredId = taskId;
        },
        [&](unsigned long taskId, unsigned long long, unsigned long long) { progressIds.push_back(taskId); });
    settle();
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answeredId, id);
    ASSERT_FALSE(progressIds.empty());
    for (auto progressId : progressIds) EXPECT_EQ(progressId, id);
    ASSERT_TRUE(target->GetThumbnail());
    // The small rendition has the letter "m". The very first request is already the image, so no
    // information or sizes are fetched for a rendition.
    EXPECT_EQ(service.server().requests().at(0).path(), "/7/5_abc123_m.jpg");
}

TEST_F(FlickrServiceTest, APhotoWithInformationAndSizesSendsOnlyTheFileRequest) {
    service.addPhoto(photo("77", {{"Original", 4000, 3000}, {"Large", 1024, 768}, {"Small", 240, 180}}));
    auto target = hit("77");
    // Filling in the information and the sizes by hand marks both as updated, so the download has
    // no reason to ask for them. The result 0 means that the answer was accepted.
    ASSERT_EQ(target->UpdatePhotoInformation(*ns::jsonFromData(R"({"photo":{"license":"5","urls":{"url":[]}}})")), 0);
    ASSERT_EQ(target->UpdateSizeInformation(*ns::jsonFromData(
                  R"({"sizes":{"size":[{"label":"Large","width":1024,"height":768,"source":")" +
                  service.sizeURL("77", "Large") + R"("}]}})")),
              0);
    int result = -1;
    RequestPhotoDownload(queue, target, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
                         nullptr);
    settle();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(service.restQueries().empty());
    ASSERT_EQ(service.server().requests().size(), 1u);
    EXPECT_EQ(service.server().requests()[0].path(), "/sizes/77/Large.jpg");
    EXPECT_EQ(target->GetFile(), GetDownloadLocationURL("Flickr", "77"));
    EXPECT_TRUE(std::filesystem::exists(target->GetFile()));
}

TEST_F(FlickrServiceTest, APhotoDownloadFetchesInformationAndSizesFirstAndMergesThem) {
    // Large is given an empty source while Medium is not. The download must still choose Large,
    // since the size decides and not whether a source is listed.
    service.addPhoto(photo("8", {{"Original", 4000, 3000}, {"Medium", 500, 375}, {"Large", 1024, 768, ""}}));
    auto target = hit("8");
    int result = -1;
    std::vector<std::pair<unsigned long long, unsigned long long>> progress;
    RequestPhotoDownload(
        queue, target, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
        [&](unsigned long, unsigned long long current, unsigned long long expected) { progress.emplace_back(current, expected); });
    settle();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(service.restQueries().size(), 2u);
    // The order is fixed here, unlike with two separate requests: the download asks for the
    // information first, then the sizes, then the file.
    EXPECT_NE(service.restQueries()[0].find("getInfo&photo_id=8&secret=abc123"), std::string::npos);
    EXPECT_NE(service.restQueries()[1].find("getSizes"), std::string::npos);
    // The largest non-original size lists no source: the storage address in size "b" instead.
    EXPECT_EQ(service.server().requests().back().path(), "/7/8_abc123_b.jpg");
    EXPECT_TRUE(target->DidUpdatePhotoInformation());
    EXPECT_EQ(target->GetLicense(), 4);
    EXPECT_EQ(target->GetSizeInfoList().size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(target->GetFile()));
    ASSERT_FALSE(progress.empty());
    // The last progress report must show the full amount, so a progress bar ends complete.
    EXPECT_EQ(progress.back().first, progress.back().second);
}

TEST_F(FlickrServiceTest, OnlyAnOriginalSizeIsABadRequestAndSendsNoImageRequest) {
    service.addPhoto(photo("3", {{"Original", 4000, 3000}}));
    auto target = hit("3");
    int result = -1;
    RequestPhotoDownload(queue, target, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
                         nullptr);
    settle();
    // The original is never picked as a substitute, so there is nothing to download. The same
    // result is given for a photo without an identifier.
    EXPECT_EQ(result, 6);
    // Image requests are counted apart because the sizes must first be fetched over REST to learn
    // that the original is the only one.
    EXPECT_EQ(imageRequests(), 0);
    EXPECT_TRUE(target->GetFile().empty());
}

TEST_F(FlickrServiceTest, AnIdentifierThatIsNoSafeNameGivesADigestFileName) {
    // The source points to the address of photo "x", which is why that photo is added too. The odd
    // identifier then affects the file name and not the path of the image request.
    service.addPhoto(photo("../x", {{"Large", 1024, 768, service.sizeURL("x", "Large")}}));
    service.addPhoto(photo("x", {{"Large", 1024, 768}}));
    auto target = hit("../x");
    int result = -1;
    RequestPhotoDownload(queue, target, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; },
                         nullptr);
    settle();
    EXPECT_EQ(result, 0);
    const std::filesystem::path file = target->GetFile();
    // Used as it stands, "../x" would place the file one folder up, beside the Flickr folder. The
    // digest name keeps it directly inside.
    EXPECT_EQ(file.parent_path(), session.session->downloadFolder + "/Flickr");
    EXPECT_EQ(file.filename(), SafePathComponent("../x"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(FlickrServiceTest, FailuresMapToResultsAndAreNotApplied) {
    service.addPhoto(photo("1"));
    struct Case {
        test_http::Answer answer;
        int expected;
    };
    // The body is 4000 characters in two pieces, and the connection ends after the first. The text
    // is not valid JSON either, so result 2 shows that a broken transfer is reported before the
    // content is judged.
    test_http::Answer cut = test_http::Answer::text(200, std::string(4000, '{'));
    cut.bodyPieces = {std::string(2000, '{'), std::string(2000, '{')};
    cut.cutAfterPieces = 1;
    // Failed statuses have results of their own. Result 11 covers answers that arrive with status
    // 200 but cannot be used: broken JSON, or JSON whose stat says "fail".
    const std::vector<Case> cases = {{test_http::Answer::text(401, "{}"), 7},
                                     {test_http::Answer::text(403, "{}"), 8},
                                     {test_http::Answer::text(404, "{}"), 9},
                                     {test_http::Answer::text(500, "{}"), 12},
                                     {test_http::Answer::text(200, "{not json"), 11},
                                     {test_http::Answer::text(200, R"({"stat":"fail","code":100})"), 11},
                                     {cut, 2}};
    for (const Case& c : cases) {
        // Search and sizes requests share the REST path, so this one route makes both fail in the
        // same way.
        service.server().route(PhotoSharingService::kRestPath, c.answer);
        std::shared_ptr<PhotoCollection> target;
        int result = -1;
        search(target, 1, &result);
        EXPECT_EQ(result, c.expected) << c.answer.status;
        // A failed first search leaves the target null, so callers must check it before reading
        // the list.
        EXPECT_FALSE(target);
        auto single = hit("1");
        RequestPhotoSizes(queue, single, [&](ResultType code, std::shared_ptr<Photo>&) { result = code; });
        settle();
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(single->DidUpdateSizeInformation());
    }
}

TEST_F(FlickrServiceTest, ABodyThatIsNoImageGivesElevenAndAnOversizedOneIsRefused) {
    service.addPhoto(photo("6"));
    // The status is 200, so the failure can come only from the body, which does not decode as an
    // image.
    service.server().route("/7/6_abc123_t.jpg", test_http::Answer::text(200, "<html>no image</html>"));
    auto target = hit("6");
    int result = -1;
    RequestRendition(queue, target, kRenditionThumbnail,
                     [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; }, nullptr);
    settle();
    EXPECT_EQ(result, 11);
    EXPECT_FALSE(target->GetThumbnail());

    installPickerSettings({{kPhotoSharingServiceURLKey, service.restRoot()},
                           {kPhotoSharingImageHostDomainKey, service.imageHostDomain()},
                           {kPhotoSharingAPIKeyKey, service.apiKey()},
                           {kPickerImageTransferLimitKey, 100}});
    // The small rendition has an "_m" address, so the HTML answer set for "_t" does not apply.
    // What stops this one is the transfer limit of 100.
    RequestRendition(queue, target, kRenditionSmall,
                     [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { result = code; }, nullptr);
    settle();
    EXPECT_EQ(result, 11);
    EXPECT_FALSE(target->GetThumbnail());
}

TEST_F(FlickrServiceTest, WithoutConfigurationEveryRequestAnswersNoConnectionAndSendsNothing) {
    // The API key and the image host are left out. Having the service address alone is not enough
    // for any of the four kinds of request.
    installPickerSettings({{kPhotoSharingServiceURLKey, service.restRoot()}});
    std::vector<int> results;
    std::shared_ptr<PhotoCollection> target;
    RequestSearch(queue, target, "x", 1, kMediaPhotos, kContentPhotographs,
                  [&](ResultType code, int, std::shared_ptr<PhotoCollection>&) { results.push_back(code); });
    auto single = hit("1");
    RequestPhotoInfo(queue, single, [&](ResultType code, std::shared_ptr<Photo>&) { results.push_back(code); });
    RequestRendition(queue, single, kRenditionSmall,
                     [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { results.push_back(code); }, nullptr);
    RequestPhotoDownload(queue, single, [&](ResultType code, unsigned long, std::shared_ptr<Photo>&) { results.push_back(code); },
                         nullptr);
    settle();
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(service.server().requests().empty());
    installPickerSettings({{kPhotoSharingServiceURLKey, "http://photos.example.com/services"},
                           {kPhotoSharingImageHostDomainKey, service.imageHostDomain()},
                           {kPhotoSharingAPIKeyKey, service.apiKey()}});
    // The REST root is refused, not raised to https as image addresses are, and an empty text
    // stands for "not configured".
    EXPECT_EQ(PhotoSharingRestRoot(), "") << "plain http beyond this machine is refused";
}

TEST_F(FlickrServiceTest, ACancelledRequestCallsNoBlockAndChangesNothing) {
    service.addPhoto(photo("1"));
    test_http::Answer silent;
    // The server takes the request but gives no answer, which keeps it open until it is cancelled.
    silent.silent = true;
    service.server().route(PhotoSharingService::kRestPath, silent);
    std::shared_ptr<PhotoCollection> target;
    bool called = false;
    const unsigned long id = RequestSearch(queue, target, "x", 1, kMediaPhotos, kContentPhotographs,
                                           [&](ResultType, int, std::shared_ptr<PhotoCollection>&) { called = true; });
    // Waits until the server has the request, so that the cancel meets one already under way and
    // not one still waiting in the queue.
    ASSERT_TRUE(service.server().waitForRequests(1, 20));
    queue.Cancel(id);
    // Gives a late answer the chance to show itself: without this wait the checks below would pass
    // even if the block were called afterwards.
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(target);
}

}  // namespace flickr_service_tests
