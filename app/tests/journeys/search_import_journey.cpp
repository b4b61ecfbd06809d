// "New From" in the organizer with the photo-sharing service and the web image search: a search, a hit
// selected, Add, and the organizer opens a new page with the picked picture, through the real import menu
// and the sources' own network queues against the loopback doubles. A download that never finishes is
// stopped with the progress panel's Cancel, and the screen goes on; a web hit that was never previewed is
// downloaded to a file first. The download's answer closes the screen that owns the queue it ran on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/model/model.h"
#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/tests/journeys/signing_in.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/services/image_search_service.h"
#include "testing/services/photo_sharing_service.h"
#include "testing/services/sample_images.h"

namespace journeys {
namespace {

using namespace screens;

// The organizer's footer button beside New Page, and the import menu's buttons above it.
constexpr cg::Point kNewFrom{240, 748};
constexpr cg::Point kGoogleButton{240, 637};
constexpr cg::Point kFlickrButton{240, 687};
// The photo-sharing screen's legal alert at its first showing: its one button.
constexpr cg::Point kLegalAlertOK{512, 424};
// The search screens: the first two tiles of the grid, Add in the footer, and the progress panel's Cancel.
constexpr cg::Point kFirstTile{112, 186};
constexpr cg::Point kSecondTile{272, 186};
constexpr cg::Point kAdd{587, 737};
constexpr cg::Point kProgressCancel{512, 660};
constexpr const char* kSlowDownloadStarted = "slow-download-started";

bool aPageIsOpen() {
    const auto model = Model::instance();
    return model && model->documentBeingEdited();
}

// The picked picture lies on the new page's photo layer: much of the paper is no longer white.
bool thePaperShowsAPicture(JourneyDriver& d) { return markedIn(d.screen(), {300, 200, 500, 400}) > 2000; }

void searchFor(JourneyDriver& d, const std::string& text) {
    d.type(text, "type the search");
    d.pressReturn();
}

// The grid shows its first hit once its thumbnail has come.
void waitForTheHits(JourneyDriver& d) {
    while (isPaper(colourAt(d.screen(), kFirstTile))) d.waitForIdle(0.2);
    d.picture("the hits");
}

// Add, and the organizer opens a new page with the picked picture once its download has come.
void addAndExpectThePage(JourneyDriver& d) {
    d.click(kAdd, "add");
    while (!aPageIsOpen()) d.waitForIdle(0.2);
    d.waitForIdle();
    d.picture("the new page");
    d.check(thePaperShowsAPicture(d), "the new page shows the picked picture");
}

RegisteredScript flickr("new-from-flickr", [](JourneyDriver& d) {
    pastTheUpsell(d);
    d.click(kNewFrom, "new from");
    d.click(kFlickrButton, "flickr");
    d.click(kLegalAlertOK, "the service's notice");
    searchFor(d, "garden");
    waitForTheHits(d);

    // The first hit's download never finishes: Cancel stops it and leaves the screen as it was.
    d.click(kFirstTile, "the slow photo");
    d.click(kAdd, "add");
    waitForMark(d, kSlowDownloadStarted);
    d.picture("downloading");
    d.click(kProgressCancel, "cancel the download");
    d.check(!aPageIsOpen(), "no page opened");
    d.check(!isPaper(colourAt(d.screen(), kFirstTile)), "the screen and its hits are still there");

    // The second downloads: its answer closes the screen and the organizer opens a page with it.
    d.click(kFirstTile, "the slow photo no longer");
    d.click(kSecondTile, "the second photo");
    addAndExpectThePage(d);
});

RegisteredScript google("new-from-google", [](JourneyDriver& d) {
    pastTheUpsell(d);
    d.click(kNewFrom, "new from");
    d.click(kGoogleButton, "google");
    searchFor(d, "red fox");
    waitForTheHits(d);
    // Picked without a look at its information panel, the hit's image is downloaded to a file.
    d.click(kFirstTile, "the first hit");
    addAndExpectThePage(d);
});

class SearchImportJourney : public SettingsJourneyTest {};

TEST_F(SearchImportJourney, NewFromFlickrOpensAPageWithThePhotoAfterACancelledSlowDownload) {
    test_services::PhotoSharingService flickr;
    // The first photo's largest size comes in a trickle that never ends (a few tens of kilobytes a second).
    const auto home = this->home();
    flickr.server().setInterceptor([home](const test_http::RecordedRequest& request) -> std::optional<test_http::Answer> {
        if (request.path() != "/sizes/1001/Large.jpg") return std::nullopt;
        setJourneyMark(home, kSlowDownloadStarted);
        return test_http::hostileAnswer(test_http::Hostility::SlowTrickle, {.cap = 2048}, request);
    });
    using Photo = test_services::PhotoSharingService::Photo;
    using Size = test_services::PhotoSharingService::Size;
    Photo slow;
    slow.id = "1001";
    slow.title = "slow";
    slow.sizes = {Size{"Thumbnail", 100, 75}, Size{"Large", 1024, 768}};
    Photo quick;
    quick.id = "1002";
    quick.title = "quick";
    quick.sizes = {Size{"Thumbnail", 100, 75}, Size{"Large", 1024, 768}};
    flickr.addPhoto(slow);
    flickr.addPhoto(quick);
    useSettings({{assetra::mui::kPhotoSharingServiceURLKey, flickr.restRoot()},
                 {assetra::mui::kPhotoSharingImageHostDomainKey, flickr.imageHostDomain()},
                 {assetra::mui::kPhotoSharingAPIKeyKey, flickr.apiKey()}});
    const AppRun run = runApp("new-from-flickr", home);
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(SearchImportJourney, NewFromGoogleDownloadsAHitThatWasNeverPreviewed) {
    test_services::ImageSearchService google;
    google.addResult({.imageId = "fox", .title = "red fox", .titleNoFormatting = "red fox", .width = 640, .height = 480});
    google.addResult({.imageId = "den", .title = "fox den", .titleNoFormatting = "fox den", .width = 640, .height = 480});
    useSettings({{assetra::mui::kImageSearchServiceURLKey, google.root()},
                 {assetra::mui::kImageSearchRefererURLKey, "http://127.0.0.1/dorvo"}});
    const AppRun run = runApp("new-from-google", home());
    EXPECT_EQ(run.exitCode, 0);
    // The picked image itself came down, not only its thumbnail.
    int images = 0;
    for (const auto& request : google.server().requests()) images += request.path() == "/images/fox.jpg";
    EXPECT_EQ(images, 1);
}

}  // namespace
}  // namespace journeys
