/*
 * Drives the image search screen inside a headless host, with its service settings pointing at a
 * local test server, and checks the queries sent, the selected filters and the assets delivered. A
 * test adds hits to the service, presents the screen, searches, and then calls the button handlers
 * directly. Work runs on the screen's queue, so results are read after Settle, except where a test
 * checks what has happened before the handler returns. The completion and alert handlers append to
 * vectors in the fixture, and the tests read the outcome there.
 */
#include "assetkit/source/search/tavex_assetra_google_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/tests/picker_service_fixture.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/window.h"
#include "assetkit/source/search/tests/search_source_fixture.h"
#include "testing/services/image_search_service.h"

namespace google_screen_tests {

using assetra::mui::Session;
namespace google = assetra::mui::google;
using test_services::ImageSearchService;

using search_source_testing::Completion;
using search_source_testing::RecordingPresenter;

class GoogleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetraChangeHandler_TranslateZString(nullptr);
        // The idiom is global, so it is set again for each test; the phone test switches it before
        // calling Present.
        assetra::mui::SetPadIdiom(true);
        const std::string templatePath =
            ns::Bundle::main()->pathForResource(TavexAssetraSearchScreen::kLegalTemplate, "html");
        installPickerSettings({{assetra::mui::kImageSearchServiceURLKey, service.root()},
                               {assetra::mui::kImageSearchRefererURLKey, "https://picker.example.com/kit"}});
        // The path is empty when the bundle has no such template, and then nothing is copied.
        // Overwriting is needed because copy_file throws when the target already exists, for
        // example from an earlier test using the same resource folder.
        if (!templatePath.empty())
            std::filesystem::copy_file(templatePath,
                                       ns::Bundle::main()->resourcePath() + "/google_flickr_legal_iphone.html",
                                       std::filesystem::copy_options::overwrite_existing);
        Session::Acquire().ChangeAlertHandlerForTesting(
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
        // Without this the test that picks two hits could not hold both in its selection.
        options->allow_multi_selection = true;
        // Set before Present hands the options to the screen. The result and the optional assets
        // are stored as received, so a test has to check that the assets are there before reading
        // them.
        options->setCompletion_handler([this](AssetraResult r, const std::optional<TavexAssetraAssetArray>& a) {
            completions.push_back({r, a});
        });
    }
    // The screen is null when a test ends before Present, as the snapshot test does when it is
    // skipped.
    void TearDown() override {
        // The queue goes with the screen's disappearance; its cancelled tasks end on the main loop.
        if (screen) screen->viewWillDisappear(false);
        host.step(0.5);
        ns::RunLoop::main().runUntilIdle();
        // Cleared only after the loop has been drained: an alert raised while tasks end still
        // lands in the vector, and the handler, which holds this fixture's pointer, does not
        // outlive it.
        Session::Acquire().ChangeAlertHandlerForTesting(nullptr);
        ns::Bundle::setMain(nullptr);
    }
    // Ids count up from g0 on each call, so a second call in one test would repeat them. The same
    // ids show up in the page and image addresses the tests expect, and 640 by 480 is the size
    // read back from the info panel.
    void AddResults(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string id = "g" + std::to_string(i);
            ImageSearchService::Result result;
            result.imageId = id;
            result.title = "<b>Fox</b> " + id;
            result.titleNoFormatting = "Fox " + id;
            result.width = 640;
            result.height = 480;
            service.addResult(result);
        }
    }
    // Call this before any helper that touches the screen, and after changing the idiom or the
    // options. Options and delegate are set before the screen becomes the root controller, so they
    // are in place when its view comes up.
    void Present() {
        window = host.makeWindow(cg::Rect(0, 0, 768, 1004));
        screen = TavexAssetraGoogleController::init();
        screen->setOptions(options);
        screen->setDelegate(presenter);
        ui::setRootViewController(window, screen);
        screen->viewWillAppear(false);
        host.step(0.1);
        screen->ChangeUIIsEnabled(true, false);
    }
    void Settle() { search_source_testing::SettleQueue(screen->queue()); }
    // Types the text and presses return, as a user would. The host step between the two waits
    // gives the grid a turn to lay out, and the second wait covers requests which that turn puts
    // on the queue.
    void Search(const std::string& text) {
        screen->uiSearchField()->setText(text);
        screen->textFieldShouldReturn(*screen->uiSearchField());
        Settle();
        host.step(0.1);
        Settle();
    }
    // Uses at(), so an index beyond the hits loaded so far throws instead of reading past the
    // list.
    std::shared_ptr<google::Photo> PhotoAt(int i) const { return screen->photo_collection()->GetPhotoList().at(i); }
    ns::Variant IdentifierAt(int i) const { return TavexAssetraGoogleItemIdentifier::VariantForPhoto(PhotoAt(i)); }
    // Gives null when the laid-out tile is of another type, so callers assert on the result before
    // using it.
    std::shared_ptr<TavexAssetraBrowserTile> LaidOutTileAt(int i) {
        return std::dynamic_pointer_cast<TavexAssetraBrowserTile>(
            search_source_testing::LaidOutTile(host, screen->queue(), *screen->gridView(), IdentifierAt(i)));
    }
    // Counts search queries only; tests that care about image downloads count the server's
    // requests instead.
    std::size_t SearchCount() const { return service.searchQueries().size(); }

    // Members are destroyed in reverse order, so the vectors at the end go before the screen and
    // the host. Callbacks write to those vectors, which is why TearDown lets the queue finish
    // while they still exist.
    InstalledPickerSession session;
    ImageSearchService service;
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TavexAssetraGoogleController> screen;
    std::shared_ptr<TavexAssetraGoogleOptions> options = std::make_shared<TavexAssetraGoogleOptions>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::vector<std::string> alerts;
    std::vector<Completion> completions;
};

TEST_F(GoogleScreenTest, KindIsARadioGroupAndARepeatedClickSearchesNothing) {
    Present();
    screen->uiSearchField()->setText("fox");
    screen->ShowGroupButtonClicked(screen->uiShow_AnyType);
    Settle();
    EXPECT_EQ(SearchCount(), 0u) << "any type was already chosen";
    screen->ShowGroupButtonClicked(screen->uiShow_ClipArt);
    Settle();
    EXPECT_EQ(SearchCount(), 1u);
    EXPECT_EQ(screen->content_type(), 3);
    for (const auto& b : screen->KindButtons()) EXPECT_EQ(b->isSelected(), b == screen->uiShow_ClipArt);
    screen->ShowGroupButtonClicked(screen->uiShow_ClipArt);
    Settle();
    EXPECT_EQ(SearchCount(), 1u);
    // Setting the flag directly bypasses the group handler, so clip art stays selected too and
    // StartSearch has to choose between two selected buttons.
    screen->uiShow_Face->setSelected(true);  // as an interface file could start
    screen->StartSearch();
    EXPECT_EQ(screen->content_type(), 1) << "face wins over clip art";
}

TEST_F(GoogleScreenTest, ColourIsAnOptionalSingleChoice) {
    Present();
    screen->uiSearchField()->setText("fox");
    // Listed in the order ColorSwatches returns them: the first swatch gives 9 and the last gives
    // 3. Zero is left out because it means no colour is chosen.
    const int expected[] = {9, 6, 12, 5, 10, 2, 8, 7, 11, 4, 1, 3};
    const auto swatches = screen->ColorSwatches();
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        screen->ColorSwatchClicked(swatches[i]);
        EXPECT_EQ(screen->color(), expected[i]) << i;
        int chosen = 0;
        for (const auto& s : swatches) chosen += s->isSelected();
        EXPECT_EQ(chosen, 1);
    }
    const std::size_t before = SearchCount();
    // The loop left the last swatch selected, so this second click on it clears the choice, and
    // that starts a search as well.
    screen->ColorSwatchClicked(swatches.back());
    Settle();
    EXPECT_EQ(screen->color(), 0);
    EXPECT_GT(SearchCount(), before);
}

// With reuse chosen the value is 1, plus 1 for commercial use and plus 2 for modification: both
// boxes give 1 + 1 + 2 = 4, modification alone gives 3. Choosing all gives 0 whatever boxes are
// still ticked.
TEST_F(GoogleScreenTest, UsageRightsGiveTheLicenceFilter) {
    Present();
    screen->uiSearchField()->setText("fox");
    screen->StartSearch();
    EXPECT_EQ(screen->license_type(), 0);
    screen->UsageRightsGroupButtonClicked(screen->uiUsage_Reuse);
    EXPECT_EQ(screen->license_type(), 1);
    EXPECT_TRUE(screen->uiUsage_CommercialReuse->isEnabled());
    EXPECT_FALSE(screen->uiUsage_All->isSelected());
    screen->ReuseTypeCheckboxClicked(screen->uiUsage_CommercialReuse);
    EXPECT_EQ(screen->license_type(), 2);
    screen->ReuseTypeCheckboxClicked(screen->uiUsage_ReuseWithModification);
    EXPECT_EQ(screen->license_type(), 4);
    screen->ReuseTypeCheckboxClicked(screen->uiUsage_CommercialReuse);
    EXPECT_EQ(screen->license_type(), 3);
    screen->UsageRightsGroupButtonClicked(screen->uiUsage_All);
    EXPECT_EQ(screen->license_type(), 0) << "the ticked box no longer counts";
    EXPECT_FALSE(screen->uiUsage_ReuseWithModification->isEnabled());
}

TEST_F(GoogleScreenTest, SearchPagesEightHitsFiveRowsBeforeTheEnd) {
    AddResults(40);
    Present();
    Search("fox");
    ASSERT_GE(SearchCount(), 1u);
    EXPECT_NE(service.searchQueries()[0].find("start=0"), std::string::npos) << service.searchQueries()[0];
    // Eight hits in rows of two fill only four rows: further requests go out until the grid holds more than
    // five rows past the visible end.
    EXPECT_GE(screen->photo_collection()->GetPhotoList().size(), 8u);
    const int n = static_cast<int>(screen->photo_collection()->GetPhotoList().size());
    const std::size_t asked = SearchCount();
    // The highest last visible row that must not ask for a page, with two hits to a row. With 24
    // hits and a paging distance of 5 it is (24 - 10 - 1) / 2 = 6, so row 7 triggers the request.
    const int lastRowBelow = (n - 2 * TavexAssetraGoogleController::kPagingRows - 1) / 2;
    screen->visibleGridLastColunmFirstRowLastRow(0, 0, 0, lastRowBelow);
    EXPECT_FALSE(screen->did_request_page());
    screen->visibleGridLastColunmFirstRowLastRow(0, 1, 0, lastRowBelow + 1);
    EXPECT_TRUE(screen->did_request_page());
    Settle();
    // Exactly one more: the call for the row below the limit must not have sent anything either.
    EXPECT_EQ(SearchCount(), asked + 1);
}

TEST_F(GoogleScreenTest, APreviewedHitPickedAloneIsDeliveredDuringAddWithoutTheProgressPanel) {
    AddResults(3);
    Present();
    Search("fox");
    host.step(0.3);
    Settle();
    auto tile = LaidOutTileAt(1);
    ASSERT_TRUE(tile);
    screen->BrowserTileInfoClicked(*tile);
    Settle();
    ASSERT_TRUE(PhotoAt(1)->GetRendition());
    const auto panel = screen->info_panel();
    EXPECT_EQ(panel->image_size()->text(), "640 x 480 px");
    EXPECT_EQ(panel->image_url()->text(), service.root() + "/pages/g1.html");
    EXPECT_EQ(panel->preview()->image(), PhotoAt(1)->GetRendition());
    // Taken after the preview has loaded, so its own download is not counted against the pick.
    const std::size_t requestsBefore = service.server().requests().size();
    screen->gridView()->select(IdentifierAt(1));
    screen->footer_add_button_clicked(nullptr);
    // There is deliberately no Settle before this check: the full image is already held, so
    // completion has to come from within the button handler.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    const auto progress = screen->progressView();
    // A panel that was never made, is detached or is hidden passes equally.
    EXPECT_FALSE(progress && progress->contentView()->superview() && !progress->contentView()->isHidden())
        << "no progress panel stays up";
    ASSERT_TRUE(completions[0].assets);
    ASSERT_EQ(completions[0].assets->size(), 1u);
    const auto& asset = completions[0].assets->front();
    EXPECT_EQ(asset->google_original_context_url().value_or(""), service.root() + "/pages/g1.html");
    EXPECT_EQ(asset->google_unescaped_url().value_or(""), service.imageURL("g1"));
    EXPECT_FALSE(asset->google_original_not_found());
    // Lets a queued download reach the server before the requests are compared.
    Settle();
    EXPECT_EQ(service.server().requests().size(), requestsBefore) << "no download";
    EXPECT_EQ(presenter->dismissals, 1);
}

TEST_F(GoogleScreenTest, OpeningThePanelForASecondHitDropsTheFirstOnesFullImage) {
    AddResults(3);
    Present();
    Search("fox");
    host.step(0.3);
    Settle();
    auto first = LaidOutTileAt(0);
    ASSERT_TRUE(first);
    screen->BrowserTileInfoClicked(*first);
    Settle();
    ASSERT_TRUE(PhotoAt(0)->GetRendition());
    screen->InfoBackButtonClicked(*screen->info_panel());
    auto third = LaidOutTileAt(2);
    ASSERT_TRUE(third);
    screen->BrowserTileInfoClicked(*third);
    Settle();
    EXPECT_FALSE(PhotoAt(0)->GetRendition());
    EXPECT_TRUE(PhotoAt(2)->GetRendition());
    screen->gridView()->select(IdentifierAt(0));
    screen->footer_add_button_clicked(nullptr);
    // Checked before Settle: with the first full image dropped, the pick has to wait for a
    // download, unlike a hit whose preview is still held.
    EXPECT_TRUE(completions.empty()) << "the first hit is downloaded again";
    Settle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    ASSERT_TRUE(completions[0].assets);
    EXPECT_EQ(completions[0].assets->size(), 1u);
}

TEST_F(GoogleScreenTest, ANotFoundOriginalIsDeliveredFromTheThumbnailWithoutAnAlert) {
    AddResults(2);
    Present();
    Search("fox");
    host.step(0.3);
    Settle();
    ASSERT_TRUE(PhotoAt(0)->GetThumbnail());
    screen->gridView()->select(IdentifierAt(0));
    screen->footer_add_button_clicked(nullptr);
    ASSERT_TRUE(screen->requestedAssetsList());
    ASSERT_EQ(screen->requestedAssetsList()->size(), 1u);
    // Read before the queue is settled, while the download is still outstanding; the id is needed
    // to hand in an answer by hand below.
    const unsigned long task = screen->requestedAssetsList()->front();
    screen->cancelProgressView(nullptr);
    auto photo = PhotoAt(0);
    // The download's answer for a missing original, as the service gives it.
    screen->footer_add_button_clicked(nullptr);
    screen->HandlePhotoDownload(TavexAssetraGoogleController::ResultType(9), task, photo);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 0);
    ASSERT_TRUE(completions[0].assets);
    ASSERT_EQ(completions[0].assets->size(), 1u);
    EXPECT_TRUE(completions[0].assets->front()->google_original_not_found());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(GoogleScreenTest, NothingArrivingEndsAsNothingPicked) {
    AddResults(2);
    service.server().route("/images/g0.jpg", test_http::Answer::text(500, "down"));
    service.server().route("/images/g1.jpg", test_http::Answer::text(500, "down"));
    Present();
    Search("fox");
    screen->gridView()->select(IdentifierAt(0));
    screen->gridView()->select(IdentifierAt(1));
    screen->footer_add_button_clicked(nullptr);
    Settle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, 1);
    // Two downloads fail, yet the user sees a single alert and the completion runs once.
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(GoogleScreenTest, PhoneFilterAreaScrollsEightHundredHigh) {
    assetra::mui::SetPadIdiom(false);
    Present();
    EXPECT_DOUBLE_EQ(screen->uiScrollView->contentSize().height, 800);
    // Equal widths leave the filter area scrolling vertically only.
    EXPECT_EQ(screen->uiScrollView->contentSize().width, screen->uiScrollView->bounds().size.width);
    assetra::mui::SetPadIdiom(true);
}

TEST_F(GoogleScreenTest, FilterPanelRendersForAPerson) {
    const char* dir = std::getenv("DORVO_SNAPSHOT_DIR");
    // The skip returns from the test body, so nothing below runs without the variable. There are
    // no expectations here; the picture is for looking at.
    if (!dir) GTEST_SKIP() << "set DORVO_SNAPSHOT_DIR to write the picture";
    AddResults(10);
    Present();
    Search("fox");
    // Several rounds, because each host step can queue new work that the following Settle then
    // finishes.
    for (int i = 0; i < 3; ++i) {
        host.step(0.3);
        Settle();
    }
    screen->UsageRightsGroupButtonClicked(screen->uiUsage_Reuse);
    screen->ColorSwatchClicked(screen->uiColor_Blue);
    Settle();
    screen->UiFilterButtonClicked();
    host.step(0.5);
    search_source_testing::WriteSnapshot(host, window, "google_filters.png");
}

}  // namespace google_screen_tests
