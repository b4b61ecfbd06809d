/*
 * Drives the Flickr search screen on a headless host against a test photo service and checks what
 * it asks for, shows and delivers. A test normally stocks the service with AddPhotos, shows the
 * screen with Present, runs Search, and lets Settle serve the main loop until the queue is empty.
 * Results are read from the screen, from the service's recorded queries, and from the alerts and
 * completions that SetUp's handlers collect. The session, the main bundle and the controller's
 * legal-alert flag outlive a single test, so SetUp and TearDown put them in a known state.
 */
#include "assetkit/source/search/tavex_assetra_flickr_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/tests/picker_service_fixture.h"
#include "assetkit/source/search/tavex_assetra_flickr_item_identifier.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"
#include "platform/uikit/window.h"
#include "assetkit/source/search/tests/search_source_fixture.h"
#include "testing/services/photo_sharing_service.h"
#include "testing/visible_alerts.h"

namespace flickr_screen_tests {

using assetra::mui::Session;
namespace flickr = assetra::mui::flickr;
using test_services::PhotoSharingService;

using search_source_testing::Completion;
using search_source_testing::RecordingPresenter;

// Shared setting of the screen tests. The handlers installed in SetUp capture the fixture, so they
// must not be called after it is gone.
class FlickrScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetraChangeHandler_TranslateZString(nullptr);
        assetra::mui::SetPadIdiom(true);
        // The template is looked up before installPickerSettings and copied after it, into the
        // resource folder of whichever bundle is the main one by then.
        const std::string templatePath =
            ns::Bundle::main()->pathForResource(TavexAssetraSearchScreen::kLegalTemplate, "html");
        installPickerSettings({{assetra::mui::kPhotoSharingServiceURLKey, service.restRoot()},
                               {assetra::mui::kPhotoSharingImageHostDomainKey, service.imageHostDomain()},
                               {assetra::mui::kPhotoSharingAPIKeyKey, service.apiKey()}});
        // An empty path means no template was found, and copying from it would throw.
        if (!templatePath.empty())
            std::filesystem::copy_file(templatePath, ns::Bundle::main()->resourcePath() + "/google_flickr_legal_iphone.html",
                                       std::filesystem::copy_options::overwrite_existing);
        Session::Acquire().ChangeAlertHandlerForTesting(
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
        // The flag is static and carries over between tests; the one test that wants the legal
        // alert turns it on again before Present.
        TavexAssetraFlickrController::ChangeShowLegalAlertAtNextShow(false);
        // Keeps the optional as it came, so a test can tell a completion without assets from one
        // with an empty array.
        options->setCompletion_handler([this](AssetraResult r, const std::optional<TavexAssetraAssetArray>& a) {
            completions.push_back({r, a});
        });
        // Takes effect because Present calls viewWillAppear after this; the screen reads the
        // choice there.
        options->allow_multi_selection = true;
    }
    void TearDown() override {
        // The queue goes with the screen's disappearance; its cancelled tasks end on the main loop.
        if (screen) screen->viewWillDisappear(false);
        host.step(0.5);
        ns::RunLoop::main().runUntilIdle();
        // Cleared after the loop has run dry, so alerts raised by the ending tasks still land in
        // this test's list.
        Session::Acquire().ChangeAlertHandlerForTesting(nullptr);
        ns::Bundle::setMain(nullptr);
    }

    // The ids run p0, p1 and so on, and the failure tests build their routes from them. Of the
    // three sizes, Medium at 500 x 375 is the one that picks download and the panel reports.
    void AddPhotos(int count, const std::string& prefix = "p") {
        for (int i = 0; i < count; ++i) {
            PhotoSharingService::Photo photo;
            photo.id = prefix + std::to_string(i);
            photo.title = "photo " + photo.id;
            photo.pageURL = "https://photos.example.com/p/" + photo.id;
            photo.sizes = {{"Small", 240, 180, std::nullopt}, {"Medium", 500, 375, std::nullopt},
                           {"Original", 1000, 750, std::nullopt}};
            service.addPhoto(photo);
        }
    }
    // Options and delegate are set before the appearance calls, since viewWillAppear already reads
    // the options.
    void Present() {
        window = host.makeWindow(cg::Rect(0, 0, 768, 1004));
        screen = TavexAssetraFlickrController::init();
        screen->setOptions(options);
        screen->setDelegate(presenter);
        ui::setRootViewController(window, screen);
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        host.step(0.1);
    }
    // Works on a hidden screen too, where queue() is null and only the main loop is served.
    void Settle() { search_source_testing::SettleQueue(screen->queue()); }
    // Settles twice: the first wait brings the hits, the step lays them out, and layout can ask
    // for thumbnails or the next page, which the second wait brings in. Query counts after Search
    // therefore include such a page request.
    void Search(const std::string& text) {
        screen->uiSearchField()->setText(text);
        screen->textFieldShouldReturn(*screen->uiSearchField());
        Settle();
        host.step(0.1);
        Settle();
    }
    // Looks in the hits of the moment, so after a new search the same index gives the identifier
    // of a new photo object. An index past the end throws.
    ns::Variant IdentifierAt(int index) const {
        return TavexAssetraFlickrItemIdentifier::VariantForPhoto(screen->photo_collection()->GetPhotoList().at(index));
    }
    std::string FooterCount() const { return screen->footerView()->counterLabel()->text(); }

    // Members are destroyed in reverse order, so the screen and window go before the host and the
    // service they use.
    InstalledPickerSession session;
    PhotoSharingService service;
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TavexAssetraFlickrController> screen;
    std::shared_ptr<TavexAssetraFlickrOptions> options = std::make_shared<TavexAssetraFlickrOptions>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::vector<std::string> alerts;
    std::vector<Completion> completions;
};

// BeginSearch refuses the empty text, so no query goes out and the page counter keeps its starting
// value. It also shows that presenting the screen sends no query by itself.
TEST_F(FlickrScreenTest, ReturnOnAnEmptyFieldAsksNothing) {
    Present();
    Search("");
    EXPECT_TRUE(service.restQueries().empty());
    EXPECT_EQ(screen->next_page(), 1);
    EXPECT_FALSE(screen->did_request_page());
}

TEST_F(FlickrScreenTest, SearchShowsTheFirstPageAndNoKindBoxAsksForPhotos) {
    AddPhotos(5);
    Present();
    Search("fox");
    EXPECT_EQ(screen->content_type(), 0);
    // Five hits fill less than nine rows: the next page is asked for at once, brings nothing and ends paging.
    ASSERT_EQ(service.restQueries().size(), 2u);
    EXPECT_NE(service.restQueries()[1].find("per_page=100&page=2"), std::string::npos);
    // The second answer leaves the list at 5 photos, equal to the count noted before the request,
    // and that equality is what ends paging.
    EXPECT_TRUE(screen->did_display_all());
    EXPECT_NE(service.restQueries()[0].find("text=fox&content_type=1&media=photos"), std::string::npos)
        << service.restQueries()[0];
    EXPECT_NE(service.restQueries()[0].find("per_page=100&page=1"), std::string::npos);
    ASSERT_EQ(screen->photo_collection()->GetPhotoList().size(), 5u);
    EXPECT_EQ(screen->getNumberOfTiles(*screen->gridView()), 5);
    EXPECT_FALSE(screen->did_request_page());
    // The counter moves on with each of the two requests, 1 to 2 to 3, even though page 2 was
    // empty.
    EXPECT_EQ(screen->next_page(), 3);
}

// The boxes add up as bits: Photos 1, Screenshots 2, IllustrationsArt 4. The clicks give 2, then 2
// + 4 = 6, then 6 + 1 = 7, and clicking Screenshots again takes its bit away, 7 - 2 = 5.
TEST_F(FlickrScreenTest, KindBoxesGiveTheContentBits) {
    AddPhotos(1);
    Present();
    screen->uiSearchField()->setText("fox");
    screen->ShowGroupButtonClicked(screen->uiShow_Screenshots);
    Settle();
    EXPECT_EQ(screen->content_type(), 2);
    screen->ShowGroupButtonClicked(screen->uiShow_IllustrationsArt);
    Settle();
    EXPECT_EQ(screen->content_type(), 6);
    screen->ShowGroupButtonClicked(screen->uiShow_Photos);
    Settle();
    EXPECT_EQ(screen->content_type(), 7);
    screen->ShowGroupButtonClicked(screen->uiShow_Screenshots);
    Settle();
    EXPECT_EQ(screen->content_type(), 5);
}

TEST_F(FlickrScreenTest, AnAnswerOfAnOlderSearchLeavesTheGrid) {
    // A full page of 100 keeps paging open. With a few photos did_display_all_ would already be
    // set and the request below would be refused.
    AddPhotos(100);
    Present();
    Search("fox");
    auto stale = std::make_shared<flickr::PhotoCollection>();
    // A generation number different from the one noted at the request is what marks the answer as
    // belonging to another search.
    stale->ChangeSearchGenerationCount(screen->photo_collection()->GetSearchGenerationCount() + 5);
    screen->RequestNextSearchPage();
    ASSERT_TRUE(screen->did_request_page());
    const auto before = screen->photo_collection();
    // The answer is handed in directly while the real page request is still waiting. It ends the
    // request state but returns before the hits are replaced, which the comparison of collection
    // pointers proves.
    screen->HandleSearchResult(TavexAssetraFlickrController::ResultType(0), 2, stale);
    EXPECT_FALSE(screen->did_request_page());
    EXPECT_EQ(screen->photo_collection(), before);
    EXPECT_EQ(screen->getNumberOfTiles(*screen->gridView()), 100);
}

TEST_F(FlickrScreenTest, PagingAsksNineRowsBeforeTheEndAndStopsAtAnEmptyPage) {
    AddPhotos(100);
    Present();
    Search("fox");
    ASSERT_EQ(screen->photo_collection()->GetPhotoList().size(), 100u);
    const int k = screen->gridView()->gridMetrics().gridColumns;
    // The cell numbers below hold for two columns only, so another layout stops the test here.
    ASSERT_EQ(k, 2);
    // 100 photos in rows of 2: row 41's first cell is the 82nd, nine rows before the end.
    screen->visibleGridLastColunmFirstRowLastRow(0, 1, 0, 40);
    // The last visible cell is 1 + 40 * 2 = 81, one short of the threshold 100 - 9 * 2 = 82.
    EXPECT_FALSE(screen->did_request_page());
    // Cell 0 + 41 * 2 = 82 meets the threshold exactly.
    screen->visibleGridLastColunmFirstRowLastRow(0, 0, 0, 41);
    EXPECT_TRUE(screen->did_request_page());
    Settle();
    EXPECT_EQ(service.restQueries().size(), 2u);
    EXPECT_TRUE(screen->did_display_all()) << "the second page added nothing";
    // The last cell, 1 + 49 * 2 = 99, is past the threshold, yet PreparePageRequest refuses
    // because did_display_all_ is set, and the count stays at 2.
    screen->visibleGridLastColunmFirstRowLastRow(0, 1, 0, 49);
    Settle();
    EXPECT_EQ(service.restQueries().size(), 2u);
}

TEST_F(FlickrScreenTest, ANewPageRequestCancelsThePendingOne) {
    AddPhotos(2);
    Present();
    screen->uiSearchField()->setText("fox");
    screen->StartSearch();
    const unsigned long first = screen->last_search_taskid();
    // Nothing is settled since StartSearch, so its request is still pending and has to give way to
    // this one.
    screen->RequestNextSearchPage();
    EXPECT_NE(screen->last_search_taskid(), first);
    EXPECT_NE(screen->last_search_taskid(), 0u);
    Settle();
    // Zero stands for no pending page request; the accepted answer puts it back.
    EXPECT_EQ(screen->last_search_taskid(), 0u);
    EXPECT_FALSE(screen->did_request_page());
}

TEST_F(FlickrScreenTest, ANewSearchKeepsTheSelectedHitsItStillFinds) {
    AddPhotos(4);
    Present();
    Search("fox");
    auto grid = screen->gridView();
    grid->select(IdentifierAt(1));
    grid->select(IdentifierAt(3));
    // A photo built by hand with an id the service does not hold, so the next search cannot find
    // it and its selection has to go.
    const auto stranger = flickr::Photo::Create(
        ns::Dictionary{{"id", "nowhere"}, {"secret", "s"}, {"server", "7"}, {"farm", 5}, {"ispublic", 1}});
    ASSERT_TRUE(stranger);
    grid->select(TavexAssetraFlickrItemIdentifier::VariantForPhoto(stranger));
    // The footer counts the grid's selection, not the argument: it reads 3 although 2 is passed.
    screen->singleTapOnTileAction(2);
    EXPECT_EQ(FooterCount(), "3");
    // Holding the old photo keeps its address from being reused, so the comparison with the new
    // object below means something.
    const auto oldSecond = screen->photo_collection()->GetPhotoList().at(1);
    Search("fox cub");
    ASSERT_EQ(screen->photo_collection()->GetPhotoList().size(), 4u);
    EXPECT_NE(screen->photo_collection()->GetPhotoList().at(1), oldSecond) << "a new search brings new photo objects";
    EXPECT_TRUE(grid->isSelected(IdentifierAt(1)));
    EXPECT_TRUE(grid->isSelected(IdentifierAt(3)));
    EXPECT_FALSE(grid->isSelected(TavexAssetraFlickrItemIdentifier::VariantForPhoto(stranger)));
    // Three were selected and the stranger was dropped. The two others now point to the new photo
    // objects with the same service ids.
    EXPECT_EQ(grid->selectedTiles().size(), 2u);
    EXPECT_EQ(FooterCount(), "2");
}

// An empty selection takes the same way out as Cancel: result 1 without assets, one dismissal and
// no progress view.
TEST_F(FlickrScreenTest, AddWithNothingSelectedCancelsTheSource) {
    Present();
    screen->footer_add_button_clicked(nullptr);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 1);
    EXPECT_FALSE(completions[0].assets);
    EXPECT_EQ(presenter->dismissals, 1);
    EXPECT_FALSE(screen->progressView());
}

TEST_F(FlickrScreenTest, PickDeliversTheArrivedPhotosWithOneAlertForTheFailure) {
    AddPhotos(3);
    // Replaces the answer for one Medium image, so one of the three downloads fails and two assets
    // are left to deliver.
    service.server().route("/sizes/p1/Medium.jpg", test_http::Answer::text(500, "down"));
    Present();
    Search("fox");
    for (int i = 0; i < 3; ++i) screen->gridView()->select(IdentifierAt(i));
    screen->footer_add_button_clicked(nullptr);
    Settle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    ASSERT_TRUE(completions[0].assets);
    ASSERT_EQ(completions[0].assets->size(), 2u);
    for (const auto& asset : *completions[0].assets) {
        EXPECT_EQ(asset->flickr_license(), 4);
        ASSERT_TRUE(asset->flickr_public_url());
        // A search backwards from position 0 finds the text only at the very start, so this checks
        // the prefix of the page address.
        EXPECT_EQ(asset->flickr_public_url()->rfind("https://photos.example.com/p/p", 0), 0u);
    }
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(presenter->dismissals, 1);
}

// With no asset to hand over, the host hears result 1, as after a cancel, though the downloads did
// start and an alert was shown.
TEST_F(FlickrScreenTest, PickWhereNothingArrivesEndsAsNothingPicked) {
    AddPhotos(2);
    service.server().route("/sizes/p0/Medium.jpg", test_http::Answer::text(500, "down"));
    service.server().route("/sizes/p1/Medium.jpg", test_http::Answer::text(500, "down"));
    Present();
    Search("fox");
    for (int i = 0; i < 2; ++i) screen->gridView()->select(IdentifierAt(i));
    screen->footer_add_button_clicked(nullptr);
    Settle();
    EXPECT_EQ(alerts.size(), 1u) << "two downloads failing alike alert once";
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 1);
    EXPECT_EQ(presenter->dismissals, 1);
}

// The two statuses give different result codes, so both alert in whatever order the answers come.
// The remaining photo still makes the pick a success with one asset.
TEST_F(FlickrScreenTest, DownloadsFailingDifferentlyAlertForEach) {
    AddPhotos(3);
    service.server().route("/sizes/p0/Medium.jpg", test_http::Answer::text(500, "down"));
    service.server().route("/sizes/p1/Medium.jpg", test_http::Answer::text(404, "gone"));
    Present();
    Search("fox");
    for (int i = 0; i < 3; ++i) screen->gridView()->select(IdentifierAt(i));
    screen->footer_add_button_clicked(nullptr);
    Settle();
    EXPECT_EQ(alerts.size(), 2u);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    ASSERT_TRUE(completions[0].assets);
    EXPECT_EQ(completions[0].assets->size(), 1u);
}

TEST_F(FlickrScreenTest, StoppingAPickThenPickingAgainStartsAfresh) {
    AddPhotos(2);
    Present();
    Search("fox");
    for (int i = 0; i < 2; ++i) screen->gridView()->select(IdentifierAt(i));
    screen->footer_add_button_clicked(nullptr);
    ASSERT_TRUE(screen->progressView());
    // Read before the loop runs again, so both downloads are still on the list.
    EXPECT_EQ(screen->requestedAssetsList()->size(), 2u);
    screen->cancelProgressView(nullptr);
    EXPECT_FALSE(screen->progressView());
    EXPECT_TRUE(screen->requestedAssetsList()->empty());
    Settle();
    EXPECT_TRUE(completions.empty()) << "a stopped pick calls nothing";
    // The selection survives the stop, which is why the second pick below needs no new selecting.
    EXPECT_EQ(screen->gridView()->selectedTiles().size(), 2u);
    screen->footer_add_button_clicked(nullptr);
    Settle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    ASSERT_TRUE(completions[0].assets);
    // Two assets, not more: nothing of the stopped pick is carried into the new one.
    EXPECT_EQ(completions[0].assets->size(), 2u);
}

TEST_F(FlickrScreenTest, FailingThumbnailsAlertOnceUntilTheNextSearch) {
    AddPhotos(30);
    for (int i = 0; i < 30; ++i)
        service.server().route("/7/p" + std::to_string(i) + "_abc123_t.jpg", test_http::Answer::text(500, "down"));
    Present();
    Search("fox");
    // Several rounds of layout and waiting let the visible tiles ask for their thumbnails and
    // fail. The failures share one result code, which ThumbnailFailed alerts once per search.
    for (int i = 0; i < 4; ++i) {
        host.step(0.2);
        Settle();
    }
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(FlickrScreenTest, TheLegalAlertComesOnTheFirstShowOfARunOnly) {
    TavexAssetraFlickrController::ChangeShowLegalAlertAtNextShow(true);
    Present();
    EXPECT_FALSE(TavexAssetraFlickrController::ShowLegalAlertAtNextShow());
    // Looks at the alert views on screen, as the alerts list holds just what goes through the
    // session's handler.
    auto shown = test_support::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Flickr Search");
    EXPECT_EQ(shown[0]->message(), "This product uses the Flickr API but is not endorsed or certified by Flickr");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    // Dismissed and given time to leave, so that an alert found at the end could only come from
    // the second show.
    shown[0]->dismissWithClickedButtonIndex(0, false);
    host.step(0.5);
    screen->viewWillDisappear(false);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_TRUE(test_support::visibleAlerts().empty());
}

TEST_F(FlickrScreenTest, ASecondShowKeepsTheHitsAndANewQueue) {
    AddPhotos(3);
    Present();
    Search("fox");
    screen->viewWillDisappear(false);
    EXPECT_EQ(screen->queue(), nullptr);
    // Starts the second show from an unfocused field, so the last check proves that viewWillAppear
    // does not focus it while there are hits.
    screen->uiSearchField()->resignFirstResponder();
    screen->viewWillAppear(false);
    ASSERT_NE(screen->queue(), nullptr);
    EXPECT_EQ(screen->photo_collection()->GetPhotoList().size(), 3u);
    EXPECT_FALSE(screen->uiSearchField()->isFirstResponder());
}

// The screen of the moment is held weakly, so releasing the one strong pointer destroys it. An
// expired weak pointer also shows that init leaves no strong reference to the screen behind.
TEST_F(FlickrScreenTest, AReleasedScreenIsNoLongerCurrent) {
    auto lone = TavexAssetraFlickrController::init();
    EXPECT_EQ(TavexAssetraFlickrController::Current(), lone);
    std::weak_ptr<TavexAssetraFlickrController> weak = lone;
    lone.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(TavexAssetraFlickrController::Current(), nullptr);
}

TEST_F(FlickrScreenTest, TheInfoBadgeOpensThePanelWithThePhotosDetails) {
    AddPhotos(8);
    Present();
    Search("fox");
    host.step(0.3);
    Settle();
    // Eight hits are fewer than nine rows, so a paging answer may have reloaded the grid and taken
    // its tiles away; LaidOutTile steps the host until the tile is back.
    auto tile = std::dynamic_pointer_cast<TavexAssetraFlickrTile>(
        search_source_testing::LaidOutTile(host, screen->queue(), *screen->gridView(), IdentifierAt(2)));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(screen->photo_collection()->GetPhotoList().at(2)->GetThumbnail()) << "the visible thumbnails came";
    screen->BrowserTileInfoClicked(*tile);
    Settle();
    host.step(0.5);
    const auto panel = screen->info_panel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->content_view()->isHidden());
    EXPECT_EQ(panel->image_name()->text(), "photo p2");
    EXPECT_EQ(panel->image_url()->text(), "https://photos.example.com/p/p2");
    // The size is that of the Medium image from AddPhotos, not of the 1000 x 750 original.
    EXPECT_EQ(panel->image_size()->text(), "500 x 375 px");
    EXPECT_TRUE(panel->preview()->image());
    // The grid ignores touches while the panel is open, until InfoBackButtonClicked enables the
    // screen again.
    EXPECT_FALSE(screen->gridView()->isUserInteractionEnabled());
    search_source_testing::WriteSnapshot(host, window, "flickr_panel.png");
    // Goes through the panel's back action, which reaches the screen by its weak pointer.
    panel->back_button_clicked();
    host.step(0.5);
    EXPECT_TRUE(panel->content_view()->isHidden());
    EXPECT_TRUE(screen->gridView()->isUserInteractionEnabled());
}

// Compares nothing: it is skipped unless the variable names a folder, and then writes a picture to
// look at.
TEST_F(FlickrScreenTest, ScreenWithHitsRendersForAPerson) {
    const char* dir = std::getenv("DORVO_SNAPSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set DORVO_SNAPSHOT_DIR to write the picture";
    AddPhotos(12);
    Present();
    Search("fox");
    // Gives the visible thumbnails a few rounds to arrive before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        host.step(0.3);
        Settle();
    }
    screen->gridView()->select(IdentifierAt(1));
    screen->singleTapOnTileAction(0);
    host.step(0.3);
    search_source_testing::WriteSnapshot(host, window, "flickr_hits.png");
}

}  // namespace flickr_screen_tests
