/*
 * Drives the Skyvault browser against a storage double and checks what a user would meet: titles,
 * listed names, tiles, rows, alerts and completions. A fixture test first sets any options and
 * scripted answers, then calls Present, then taps or calls a handler, and reads the browser once
 * the run loop has had its turn. Some tests run the loop only part of the way, so that they can
 * look at the browser between a request and its answer. Two helpers near the end read a window's
 * pixels, and the last test uses the grid's data view without a browser.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/network/tests/picker_test_session.h"
#include "assetkit/source/skyvault/multipage_overlay.h"
#include "assetkit/source/skyvault/tavex_assetra_mui_svb_tile.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_table_view_cell.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/window.h"
#include "assetkit/source/skyvault/tests/svb_browser_fixture.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace svb_controller_tests {

using test_services::AssetStorageDouble;
using namespace svb_fixture;

// The tests depend on the listing order as well as the names: collections come before assets, so
// the root reads Empty, Photos, notes.txt and Photos reads Trips, beach.jpg, menu.pdf. Adding,
// removing or renaming an entry changes expected lists, indexes and counts in many tests.
class SVBControllerTest : public SVBBrowserTest {
protected:
    SVBControllerTest() {
        storage.putCollection("Photos/Trips");
        storage.putAsset("Photos/beach.jpg", "image/jpeg", "jpeg", {{"width", 400}, {"height", 300}});
        // The page count of 3 gives this asset its page mark, and the eight characters of content
        // become the "8 bytes" of its row.
        storage.putAsset("Photos/menu.pdf", "application/pdf", "%PDF-1.4", {{"pages", 3}});
        storage.putAsset("Photos/Trips/alps.png", "image/png", "png");
        // A row later shows this asset as "plain", from text/plain, and "4 bytes", from the four
        // characters of content.
        storage.putAsset("notes.txt", "text/plain", "text");
        storage.putCollection("Empty");
    }
};

// The collection ID list is the path from the root to the current collection: one entry at the
// root, two in Photos. The test goes down two levels and back up two, and expects title, header
// and listing to follow the path at each stop.
TEST_F(SVBControllerTest, WalksFromTheRootIntoACollectionAndBack) {
    Present();
    ASSERT_EQ(browser->collectionIDList().size(), 1u);
    EXPECT_EQ(Title(), "Import from the Skyvault");
    EXPECT_TRUE(browser->headerView()->was_root_level());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));

    Open("Photos");
    ASSERT_EQ(browser->collectionIDList().size(), 2u);
    EXPECT_EQ(Title(), "Photos");
    EXPECT_FALSE(browser->headerView()->was_root_level());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Trips", "beach.jpg", "menu.pdf"}));

    Open("Trips");
    EXPECT_EQ(Title(), "Trips");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alps.png"}));

    // The handler is called directly, without a sending button. Settle comes next so that the
    // parent's screen is read only after the work started by the step back has run.
    browser->header_back_button_clicked(nullptr);
    Settle();
    EXPECT_EQ(browser->collectionIDList().size(), 2u);
    EXPECT_EQ(Title(), "Photos");
    EXPECT_FALSE(browser->headerView()->was_root_level());
    browser->header_back_button_clicked(nullptr);
    Settle();
    EXPECT_EQ(Title(), "Import from the Skyvault");
    EXPECT_TRUE(browser->headerView()->was_root_level());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));
    EXPECT_EQ(VisibleAlertMessages().size(), 0u);
}

// A dismissed browser object is presented again here, so anything Dismiss left behind would show
// up in the second presentation. It is dismissed from inside Photos because a path that was not
// cleared would then reopen there, not at the root.
TEST_F(SVBControllerTest, ASecondPresentationAfterDismissalStartsAtTheRootOnAFreshConnection) {
    Present();
    Open("Photos");
    auto* first = browser->connection();
    ASSERT_TRUE(first);
    Dismiss();
    // Seeing a null connection at this point is what proves that the one found after the next
    // Present is not left over from the first presentation.
    EXPECT_FALSE(browser->connection());
    EXPECT_TRUE(browser->collectionIDList().empty());
    EXPECT_TRUE(browser->itemList().empty());
    Present();
    ASSERT_TRUE(browser->connection());
    EXPECT_EQ(browser->collectionIDList().size(), 1u);
    EXPECT_EQ(Title(), "Import from the Skyvault");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));
}

// Covers an answer that arrives for a collection the user has already left. The browser must
// compare the answer's collection with the current one, or the items of Trips would appear under
// the title Photos.
TEST_F(SVBControllerTest, LeavingACollectionBeforeItsSlowListingKeepsTheParentsListing) {
    Present();
    Open("Photos");
    storage.script("Trips", AssetStorageDouble::Trickle(std::string(2000, ' '), 100));
    auto tile = browser->gridView()->getTileForIdentifier(ns::Variant(Listed("Trips")));
    ASSERT_TRUE(tile);
    // The tap is made by hand and followed by a single run until idle, so the title already says
    // Trips while the slow listing has not arrived.
    browser->handleNonSelectableTileTap(*tile);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(Title(), "Trips");
    browser->header_back_button_clicked(nullptr);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(Title(), "Photos");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Trips", "beach.jpg", "menu.pdf"}));
    // The Trips listing is still on its way; when it comes it is not the current collection's.
    auto trips = assetra::mui::cloud::Item::Create(assetra::nimbo::AssetImpl::Create(
        "files/Photos/Trips/alps%2Epng", assetra::nimbo::Item::kMetadataFromService, {}));
    std::vector<std::shared_ptr<assetra::mui::cloud::Item>> members{trips};
    // The late answer is handed straight to the handler, as a success with one real member. Since
    // it names Trips while Photos is current, only the collection check can keep alps.png out of
    // the list.
    browser->handleCollectionGetMembersListResult(
        assetra::mui::cloud::Guid(AssetStorageDouble::identifierOf("Photos/Trips")), members,
        assetra::mui::cloud::NetworkTask::kResultSuccess);
    EXPECT_EQ(Title(), "Photos");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Trips", "beach.jpg", "menu.pdf"}));
}

// The trash flag and the file filter are separate tests an item must pass. beach.jpg is trashed
// and so is missing in all four cases, even with no filter; Trips is listed in all four, because a
// filter's refusal does not apply to collections.
TEST_F(SVBControllerTest, TheFilterDropsTrashedItemsAndRefusedAssetsButKeepsCollections) {
    storage.setMetadataEntry("Photos/beach.jpg", "trashed", true);
    struct Case {
        const char* name;
        TavexAssetraSVBOptions::FileFilter filter;
        std::vector<std::string> listed;
    };
    // A null filter accepts menu.pdf, and so does one that throws: an exception from the
    // application's filter hides nothing and does not escape into the browser.
    const Case cases[] = {
        {"no filter", nullptr, {"Trips", "menu.pdf"}},
        {"refuses all", [](const std::string&, const std::string&, const ns::Value&) { return false; }, {"Trips"}},
        {"pdf only",
         [](const std::string&, const std::string& mime, const ns::Value&) { return mime == "application/pdf"; },
         {"Trips", "menu.pdf"}},
        {"throws",
         [](const std::string&, const std::string&, const ns::Value&) -> bool { throw std::runtime_error("no"); },
         {"Trips", "menu.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter is set before Present, and each round ends with Dismiss, so no listing made
        // under the previous filter is carried into the next case.
        options->file_filter = c.filter;
        Present();
        Open("Photos");
        EXPECT_EQ(Listed(), c.listed);
        Dismiss();
    }
}

// Requests are counted by a fragment of their address, where the period of a name appears as %2E.
// One rendition request for each asset is expected, and none for the collection Trips.
TEST_F(SVBControllerTest, EachVisibleAssetAsksOnceForItsThumbnailAndMetadata) {
    Present();
    Open("Photos");
    const auto beach = Listed("beach.jpg");
    const auto menu = Listed("menu.pdf");
    ASSERT_TRUE(beach && menu);
    EXPECT_EQ(RequestsFor("beach%2Ejpg/:rendition"), 1u);
    EXPECT_EQ(RequestsFor("menu%2Epdf/:rendition"), 1u);
    EXPECT_EQ(beach->thumbnailTask.state, DynamicTaskInfo::kAnswered);
    // The listing brought the full metadata, so none is asked for.
    EXPECT_EQ(RequestsFor(":metadata"), 0u);
    // The task state backs up the request count: metadata was not asked for and cancelled, it was
    // never asked for at all.
    EXPECT_EQ(beach->metadataTask.state, DynamicTaskInfo::kNeverRequested);
    EXPECT_EQ(Listed("Trips")->thumbnailTask.state, DynamicTaskInfo::kNeverRequested);
    // The three-page document carries the page mark once its page count arrived.
    auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(
        browser->gridView()->getTileForIdentifier(ns::Variant(menu)));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->optionalOverlay()->image());
    auto beachTile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(
        browser->gridView()->getTileForIdentifier(ns::Variant(beach)));
    ASSERT_TRUE(beachTile);
    EXPECT_TRUE(beachTile->thumbnail()->image());
    EXPECT_FALSE(beachTile->optionalOverlay()->image());

    // Asked again: nothing new goes out.
    browser->CreateRequestIfNeededWithPriority(1, 4);
    Settle();
    EXPECT_EQ(RequestsFor("beach%2Ejpg/:rendition"), 1u);
}

// Follows one thumbnail task from pending to cancelled and back to pending. The task ID tells a
// new request from an old one that merely changed its state.
TEST_F(SVBControllerTest, ACancelledItemIsAskedAgainWhenItComesBackIntoView) {
    Present();
    // A slow first answer: it is still on its way when the item leaves the view.
    storage.script("beach%2Ejpg/:rendition", AssetStorageDouble::Trickle(std::string(4000, 'x'), 100));
    auto photos = Listed("Photos");
    browser->handleNonSelectableTileTap(*browser->gridView()->getTileForIdentifier(ns::Variant(photos)));
    // The loop stops as soon as beach.jpg is listed, which leaves its slow thumbnail unanswered.
    // If the answer were allowed to arrive first, the pending state checked below would be gone.
    ns::RunLoop::main().runUntil([&] { return Listed("beach.jpg") != nullptr; });
    const auto beach = Listed("beach.jpg");
    const auto index = static_cast<int>(std::find(browser->itemList().begin(), browser->itemList().end(), beach) -
                                        browser->itemList().begin());
    // The request window asks as the item comes into view.
    EXPECT_EQ(browser->CreateRequestIfNeededWithPriority(index, 4), beach->token());
    ASSERT_EQ(beach->thumbnailTask.state, DynamicTaskInfo::kPending);
    // Kept for comparison, because the item's task record is overwritten when the thumbnail is
    // asked for again.
    const unsigned long first = beach->thumbnailTask.taskId;
    EXPECT_NE(first, 0u);
    // Requests are cancelled by the item's token, the same value CreateRequestIfNeededWithPriority
    // returned for it, and not by the task ID.
    browser->CancelRequest(beach->token());
    EXPECT_EQ(beach->thumbnailTask.state, DynamicTaskInfo::kCancelled);
    EXPECT_EQ(browser->CreateRequestIfNeededWithPriority(index, 4), beach->token());
    EXPECT_EQ(beach->thumbnailTask.state, DynamicTaskInfo::kPending);
    EXPECT_NE(beach->thumbnailTask.taskId, first) << "a new request";
    // Asked again while pending: nothing new.
    const unsigned long second = beach->thumbnailTask.taskId;
    // A different priority, -4 in place of 4, must not count as a reason to start over: the task
    // keeps its ID.
    browser->CreateRequestIfNeededWithPriority(index, -4);
    EXPECT_EQ(beach->thumbnailTask.taskId, second);
}

// The error flag belongs to the presentation, not to one collection. Photos fails, the user goes
// back and opens it again, and the second failure finds the flag set and adds no second alert.
TEST_F(SVBControllerTest, TwoFailuresInOnePresentationShowOneAlert) {
    storage.script("Photos", AssetStorageDouble::Status(500), 10);
    Present();
    Open("Photos");
    browser->header_back_button_clicked(nullptr);
    Settle();
    Open("Photos");
    EXPECT_TRUE(browser->errorDialogShown());
    const auto alerts = VisibleAlertMessages();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Skyvault has encountered an error"), std::string::npos);
}

// The unauthorized result is passed to the handler directly with a null collection, so the handler
// must not touch the collection on this path. The application gets one completion, cancelled and
// with null assets, and the delegate gets one dismissal.
TEST_F(SVBControllerTest, AnUnauthorizedRootClosesAsACancelWithoutAlert) {
    Present();
    std::shared_ptr<assetra::mui::cloud::Collection> none;
    browser->handleCollectionGetRootIdResult(none, assetra::mui::cloud::NetworkTask::kResultUnauthorized);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, AssetraResultCancelled);
    EXPECT_FALSE(completions[0].assets);
    ASSERT_EQ(delegate->dismissals.size(), 1u);
    EXPECT_EQ(delegate->dismissals[0], browser);
    EXPECT_TRUE(VisibleAlertMessages().empty());
}

// In upload mode the user picks a destination, not assets. That is why the button is enabled with
// nothing selected, why a file's tile refuses selection, and why a folder still opens on a tap.
TEST_F(SVBControllerTest, UploadModeTapsOpenFoldersAndSelectNothing) {
    options->asset_upload_mode = true;
    Present();
    EXPECT_EQ(browser->footerView()->add_button_label(), "Copy");
    EXPECT_EQ(Title(), "Copy to the Skyvault");
    EXPECT_TRUE(browser->footerView()->add_button()->isEnabled()) << "the root is a destination";
    auto tile = browser->gridView()->getTileForIdentifier(ns::Variant(Listed("notes.txt")));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(browser->isTileSelectable(*tile));
    Open("Photos");
    EXPECT_EQ(Title(), "Photos");
}

TEST_F(SVBControllerTest, AnswersReachTheBrowserThatAskedAndNoneAfterItIsGone) {
    Present();
    // Keeps the first browser alive while the fixture's pointer is lent to a second one; the
    // fixture's helpers work on whichever browser that pointer names.
    auto importBrowser = browser;
    Dismiss();
    // A second browser (the save browser's) used meanwhile.
    browser = std::static_pointer_cast<TavexAssetraSVBController>(TavexAssetraSVBCreate());
    Present();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));
    Dismiss();
    browser = importBrowser;
    Present();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));

    // A browser destroyed while its listing is on the way is never reached.
    storage.script("Photos", AssetStorageDouble::Trickle(std::string(2000, ' '), 100));
    auto tile = browser->gridView()->getTileForIdentifier(ns::Variant(Listed("Photos")));
    ASSERT_TRUE(tile);
    browser->handleNonSelectableTileTap(*tile);
    Dismiss();
    browser.reset();
    // Since the pointer was handed back above, both variables name the same controller. Resetting
    // just one would keep it alive, and the loop below would no longer test an answer that
    // outlives its browser.
    importBrowser.reset();
    ns::RunLoop::main().runUntilIdle();
}

TEST_F(SVBControllerTest, PadRotationToPortraitShowsTheListKeepingTheSelection) {
    // The orientation is set before Present because it decides the first layout: a pad in
    // landscape starts with the grid, and the later turn to portrait switches to the list.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    options->allow_multi_selection = true;
    Present(true);
    EXPECT_FALSE(browser->listIsDataView());
    const auto notes = Listed("notes.txt");
    browser->gridView()->select(ns::Variant(notes));
    // Sorts by column 2, descending. The turn to portrait must drop this in favour of column 0,
    // ascending, which is the {0, -1} expected from both the browser and its list.
    browser->listViewShouldSortBy(*browser->listView(), ColumnSort{2, 1});
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    Settle();
    EXPECT_TRUE(browser->listIsDataView());
    EXPECT_FALSE(browser->listView()->isHidden());
    EXPECT_TRUE(browser->gridView()->isHidden());
    EXPECT_EQ(browser->columnSort(), (ColumnSort{0, -1}));
    EXPECT_EQ(browser->listView()->sort(), (ColumnSort{0, -1}));
    EXPECT_TRUE(browser->listView()->isSelected(ns::Variant(notes)));
    // The selection has moved and was not copied: the list has it and the grid is left with none.
    EXPECT_TRUE(browser->gridView()->selectedTiles().empty());
    // Counting from zero, notes.txt is at 2 in Empty, Photos, notes.txt.
    EXPECT_EQ(browser->firstSelectedItemInCollection(), 2u);
    auto cell = std::dynamic_pointer_cast<TavexAssetraSVBTableViewCell>(
        browser->listView()->visibleCellForIdentifier(ns::Variant(notes)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->name()->text(), "notes.txt");
    EXPECT_EQ(cell->type()->text(), "plain");
    EXPECT_EQ(cell->size()->text(), "4 bytes");
}

// The shown screen, written as a PNG where DORVO_SCREENSHOT_DIR names a folder (for a person to look at).
cg::ImagePtr Shot(host::HeadlessHost& host, const std::shared_ptr<ui::Window>& window, const std::string& name) {
    auto shot = host.snapshot(window);
    // Writing is optional and cannot fail a test: without the variable, a snapshot or PNG data it
    // is skipped, and a stream that cannot open its file stays silent. The folder must already
    // exist, since the stream does not create it.
    if (const char* folder = std::getenv("DORVO_SCREENSHOT_DIR"); shot && folder)
        if (auto png = shot->pngData()) {
            std::ofstream out(std::string(folder) + "/" + name + ".png", std::ios::binary);
            out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
    return shot;
}

// How yellow the window's picture is around a view's centre: the folder pictures are the only yellow.
bool LooksLikeAFolder(const cg::ImagePtr& shot, const ui::ViewPtr& view) {
    // The view must be in a window that the picture shows in full. Its centre is converted to
    // window points and then to pixels: if 1024 points were drawn 2048 pixels wide, the scale
    // would be 2 and x = 100 would become 200.
    const cg::Rect b = view->bounds();
    const cg::Point centre = view->convertPointToView({b.midX(), b.midY()}, nullptr);
    const double scale = static_cast<double>(shot->width()) / view->window()->bounds().size.width;
    const auto x = static_cast<std::size_t>(centre.x * scale), y = static_cast<std::size_t>(centre.y * scale);
    // Rows are stepped by bytesPerRow, which may include padding, and pixels by four bytes. Green
    // is the second byte in either order. A pixel of red 250, green 200, blue 60 passes; white
    // fails because its smaller outer byte is 255, not below 140.
    const std::uint8_t* p = shot->bytes() + y * shot->bytesPerRow() + x * 4;
    // Red and blue sit at either end of a pixel, whichever byte order the snapshot has.
    return p[1] > 140 && std::max(p[0], p[2]) > 180 && std::min(p[0], p[2]) < 140;
}

// Checks the pad's two layouts on one collection: the grid by its pixels and a label, then the
// list by the texts of one row. Settle separates them, so that the second picture is taken after
// the rotation.
TEST_F(SVBControllerTest, TheScreenShowsFoldersTitlesAndRows) {
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    Present(true);
    Open("Photos");
    auto grid = Shot(host, window, "cloud_browser_pad_grid");
    ASSERT_TRUE(grid);
    auto trips = browser->gridView()->getTileForIdentifier(ns::Variant(Listed("Trips")));
    ASSERT_TRUE(trips);
    auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(trips);
    EXPECT_TRUE(LooksLikeAFolder(grid, tile->thumbnail()));
    EXPECT_EQ(tile->tileLabel()->text(), "Trips");
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    Settle();
    auto list = Shot(host, window, "cloud_browser_pad_list");
    ASSERT_TRUE(list);
    auto row = std::dynamic_pointer_cast<TavexAssetraSVBTableViewCell>(
        browser->listView()->visibleCellForIdentifier(ns::Variant(Listed("menu.pdf"))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type()->text(), "PDF");
    EXPECT_EQ(row->size()->text(), "8 bytes");
    EXPECT_TRUE(row->optionalOverlay()->image()) << "three pages";
}

// Tiles and rows are reused as the listing changes, so a mark set for menu.pdf could stay on a
// view that now shows another item. Going from Photos to the root and back checks both directions:
// old marks are cleared, and the right one returns.
TEST_F(SVBControllerTest, AReusedTileOrRowShowsOnlyItsOwnItemsPageMark) {
    const struct {
        const char* name;
        bool pad;  // a pad held upright shows rows, a phone tiles
    } cases[] = {{"tiles", false}, {"rows", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Present(c.pad);
        ASSERT_EQ(browser->listIsDataView(), c.pad);
        // Every listed item shows the page mark exactly when it is an asset of several pages.
        auto expectOwnMarks = [&](const char* where) {
            SCOPED_TRACE(where);
            std::size_t shown = 0;
            for (const auto& identifier : browser->itemList()) {
                ui::ImageViewPtr overlay;
                if (c.pad) {
                    auto row = browser->listView()->visibleCellForIdentifier(ns::Variant(identifier));
                    if (row) overlay = row->optionalOverlay();
                } else {
                    auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(
                        browser->gridView()->getTileForIdentifier(ns::Variant(identifier)));
                    if (tile) overlay = tile->optionalOverlay();
                }
                // A fatal assertion leaves only this lambda, not the whole test, so the steps
                // after a failed call still run.
                ASSERT_TRUE(overlay) << identifier->getName();
                const auto asset = assetra::mui::cloud::CastToAsset(identifier->getItemPtr());
                // Comparing two truth values catches a missing mark as well as a leftover one. A
                // collection casts to no asset, so its side is false and its view must carry no
                // mark.
                EXPECT_EQ(bool(overlay->image()), asset && assetra::mui::HasMultiplePages(*asset)) << identifier->getName();
                ++shown;
            }
            // Both Photos and the root list three items, so one number serves every call. It also
            // keeps an empty listing from passing without a single check.
            EXPECT_EQ(shown, 3u);
        };
        // Rows and tiles have different tap handlers, so the row case calls the list's own and
        // settles itself, while the tile case uses the fixture's Open.
        auto open = [&](const std::string& name) {
            if (c.pad) {
                auto row = browser->listView()->visibleCellForIdentifier(ns::Variant(Listed(name)));
                ASSERT_TRUE(row) << name;
                browser->listViewHandleNonSelectableCellTap(*browser->listView(), *row);
                Settle();
            } else {
                Open(name);
            }
        };
        open("Photos");
        expectOwnMarks("a folder, a photo and a document of three pages");
        // Back at the root, the folder's places go to two folders and a one-page text.
        browser->header_back_button_clicked(nullptr);
        Settle();
        ASSERT_EQ(Listed(), (std::vector<std::string>{"Empty", "Photos", "notes.txt"}));
        expectOwnMarks("the root");
        open("Photos");
        expectOwnMarks("the folder again");
        Dismiss();
    }
}

// The grid has only a frame and no column layout, so item 7 has no row to scroll to. The call must
// return with the content offset still at zero.
TEST(SVBGridDataViewTest, ShowingAnItemOnAGridWithoutColumnsDoesNothing) {
    auto grid = TavexAssetraAsyncGridView::make({0, 0, 300, 300});
    TavexAssetraSVBGridDataView view(grid);
    view.showItemAtIndex(7);
    EXPECT_EQ(grid->contentOffset().y, 0);
}

}  // namespace svb_controller_tests
