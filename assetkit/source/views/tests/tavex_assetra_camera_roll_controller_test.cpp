/*
 * Runs the photo library screen in a headless window over pictures written to disk, from listing
 * albums to handing the chosen photos back. Enumerations and thumbnails deliver through the main
 * run loop, so a test has to turn the loop before it looks: Show and Settle run it until idle, and
 * SettleThumbnails also waits for the scaled copies. The tests read the tree of nodes behind the
 * screen (the root item, the current group and its children) along with the header, labels and
 * tiles. Results come back through the options' completion handler, which the fixture records, and
 * dismissals through the delegate.
 */
#include "assetkit/source/views/tavex_assetra_camera_roll_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "assetkit/source/views/tests/pictures_folder_fixture.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/window.h"

namespace {

using pictures_testing::WritePictures;
using Node = TavexAssetraCameraRollItemIdentifier;

class DismissCounter : public TavexAssetraDataSourceControllerDelegate {
public:
    void DataSourceShouldBeDismissed(const ui::ViewControllerPtr&) override { ++dismissals; }
    int dismissals = 0;
};

class CameraRollTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetraChangeHandler_TranslateZString(nullptr);
        // Set before a screen exists, because the tile metrics depend on it: a pad in portrait has
        // 4 columns, a phone 3.
        assetra::mui::SetPadIdiom(true);
        // No override means that the library may be read; a status set by an earlier test would
        // otherwise carry over.
        ui::setPhotoLibraryAuthorizationStatusForTesting(std::nullopt);
        window_ = host_.makeWindow(cg::Rect(0, 0, 768, 1004));
        options_ = std::make_shared<TavexAssetraCameraRollOptions>();
        options_->allow_multi_selection = true;
        options_->setCompletion_handler([this](AssetraResult result, const std::optional<TavexAssetraAssetArray>& assets) {
            ++calls_;
            result_ = result;
            assets_ = assets;
        });
    }
    void TearDown() override {
        ui::setPhotoLibraryAuthorizationStatusForTesting(std::nullopt);
        // Leaving the screen stops its enumeration before the loop is drained, so its callbacks do
        // not linger into the next test. Tests that reset screen_ themselves skip this.
        if (screen_) screen_->viewWillDisappear(false);
        ns::RunLoop::main().runUntilIdle();
    }

    // Shows the screen and lets the library's enumerations run to their end.
    void Show() {
        screen_ = std::static_pointer_cast<TavexAssetraCameraRollController>(
            std::dynamic_pointer_cast<TavexAssetraCameraRollController>(TavexAssetraCameraRollCreate()));
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(screen_);
        // Options and delegate go in before the screen becomes the root, since showing it starts
        // the enumeration that depends on them, for example on allow_photos.
        screen_->setOptions(options_);
        screen_->setDelegate(presenter_);
        ui::setRootViewController(window_, screen_);
        Settle();
    }
    void Settle() {
        // The step may lay out views and queue new work, which is why the loop is run once more
        // after it.
        ns::RunLoop::main().runUntilIdle();
        host_.step(0.1);
        ns::RunLoop::main().runUntilIdle();
    }
    // Serves the main loop until every scaled copy asked for has arrived.
    void SettleThumbnails() {
        // An idle loop is not enough here: the copies are made off the main thread, so the loop
        // can be empty while some are still pending. Settle then brings the arrivals to the
        // screen.
        ns::RunLoop::main().runUntil([&] { return screen_->thumbnails().PendingCount() == 0; });
        Settle();
    }
    std::vector<std::string> ChildNames() const {
        std::vector<std::string> names;
        for (const auto& child : screen_->currentGroup()->item_list()) names.push_back(child->name());
        return names;
    }
    std::vector<std::string> ChildPaths() const {
        std::vector<std::string> paths;
        for (const auto& child : screen_->currentGroup()->item_list())
            paths.push_back(child->asset() ? child->asset()->path() : std::string());
        return paths;
    }
    std::shared_ptr<TavexAssetraCameraRollTile> TileOf(const TavexAssetraCameraRollItemIdentifierPtr& node) {
        return std::dynamic_pointer_cast<TavexAssetraCameraRollTile>(
            screen_->gridView()->getTileForIdentifier(Node::VariantFor(node)));
    }
    // Opens the first child with this name the way a tap does. Its tile must exist and must not be
    // selectable, since a tap on a selectable tile chooses it instead of opening it.
    void OpenAlbum(const std::string& name) {
        for (const auto& child : screen_->currentGroup()->item_list())
            if (child->name() == name) {
                auto tile = TileOf(child);
                ASSERT_TRUE(tile) << name;
                ASSERT_FALSE(screen_->isTileSelectable(*tile));
                screen_->handleNonSelectableTileTap(*tile);
                Settle();
                // The tap has replaced the current group, so the loop over the old one's list must
                // not go on.
                return;
            }
        FAIL() << "no album " << name;
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TavexAssetraCameraRollController> screen_;
    TavexAssetraCameraRollOptionsPtr options_;
    std::shared_ptr<DismissCounter> presenter_ = std::make_shared<DismissCounter>();
    int calls_ = 0;
    std::optional<AssetraResult> result_;
    // Without a value after a cancel, but an empty array after Add with nothing chosen; the two
    // must stay apart.
    std::optional<TavexAssetraAssetArray> assets_;
};

TEST_F(CameraRollTest, ASingleAlbumOpensOnItsPhotosWithTheRootTitleAndNoBackButton) {
    const auto paths = WritePictures("Holiday", {"one.jpg", "two.jpg", "three.jpg"});
    Show();
    const auto root = screen_->rootItem();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->is_root());
    EXPECT_TRUE(root->group());
    // The root takes the single album's name, while the header still shows the general title.
    EXPECT_EQ(root->name(), "Holiday");
    EXPECT_EQ(screen_->currentGroup(), root);
    EXPECT_EQ(root->groupState(), Node::kLoaded);
    // The listing goes by path and not by the order of writing: one, three, two.
    auto sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ChildPaths(), sorted);
    EXPECT_EQ(screen_->getNumberOfTiles(*screen_->gridView()), 3);
    EXPECT_EQ(screen_->headerView()->header_title_button()->titleForState(ui::ControlStateNormal),
              "Import from the Photo Library");
    EXPECT_TRUE(screen_->headerView()->was_root_level());
    EXPECT_EQ(screen_->headerView()->header_back_button()->alpha(), 0);
}

TEST_F(CameraRollTest, AlbumsSortInTheUsersLanguageWithoutFoldingCaseAndTheLoosePicturesFormOneMore) {
    WritePictures("b", {"1.jpg"});
    WritePictures("B", {"1.jpg"});
    WritePictures("a", {"1.jpg"});
    WritePictures("", {"loose.jpg"});
    Show();
    // Byte order would put B before a; here both kinds of b come after a, and the lowercase one
    // leads. The picture in no folder is listed under Photos.
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"a", "b", "B", "Photos"}));
    for (const auto& album : screen_->currentGroup()->item_list()) {
        EXPECT_TRUE(album->IsGroup());
        EXPECT_FALSE(album->IsItem());
        EXPECT_TRUE(album->thumbnail()) << "the folder icon";
    }
    EXPECT_EQ(screen_->rootItem()->item_list()[0]->thumbnail(), screen_->rootItem()->item_list()[1]->thumbnail());
}

TEST_F(CameraRollTest, TappingAnAlbumOpensItBelowTheRootAndBackReturns) {
    // Two albums are needed for a level below the root, as a lone album would be opened in place
    // of the list.
    WritePictures("Cats", {"c1.jpg", "c2.jpg"});
    WritePictures("Dogs", {"d1.jpg"});
    Show();
    OpenAlbum("Cats");
    EXPECT_EQ(screen_->currentGroup()->name(), "Cats");
    EXPECT_EQ(screen_->getNumberOfTiles(*screen_->gridView()), 2);
    EXPECT_EQ(screen_->headerView()->header_title_button()->titleForState(ui::ControlStateNormal), "Cats");
    EXPECT_FALSE(screen_->headerView()->was_root_level());
    auto photo = TileOf(screen_->currentGroup()->item_list()[0]);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(screen_->isTileSelectable(*photo));
    screen_->header_back_button_clicked(nullptr);
    Settle();
    EXPECT_EQ(screen_->currentGroup(), screen_->rootItem());
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Cats", "Dogs"}));
    EXPECT_TRUE(screen_->headerView()->was_root_level());
}

TEST_F(CameraRollTest, WhatIsListedFollowsThePhotoFlag) {
    WritePictures("Only", {"1.jpg", "2.jpg"});
    struct Case {
        bool photos;
        int listed;
    };
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        options_->allow_photos = c.photos;
        Show();
        EXPECT_EQ(screen_->getNumberOfTiles(*screen_->gridView()), c.listed) << c.photos;
        // An empty list is a finished result here and not a load that is still running.
        EXPECT_EQ(screen_->rootItem()->groupState(), Node::kLoaded);
        // Each round leaves and drops its screen, so that Show builds the next one with the
        // changed flag.
        screen_->viewWillDisappear(false);
        screen_.reset();
    }
}

TEST_F(CameraRollTest, AddDeliversThePhotosInTheOrderTheyWereChosen) {
    WritePictures("Trip", {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"});
    Show();
    const auto& photos = screen_->currentGroup()->item_list();
    ASSERT_EQ(photos.size(), 4u);
    for (int index : {2, 0, 1}) {
        auto tile = TileOf(photos[static_cast<std::size_t>(index)]);
        ASSERT_TRUE(tile);
        const cg::Rect b = tile->bounds();
        // Real taps go through the gesture handling that records the choice, and the half second
        // after each lets it be dealt with before the next.
        host_.tap(window_, tile->convertPointToView({b.midX(), b.midY()}, nullptr));
        host_.step(0.5);
    }
    EXPECT_TRUE(screen_->footerView()->add_button()->isEnabled());
    screen_->footer_add_button_clicked(nullptr);
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(result_, AssetraResultSuccess);
    ASSERT_TRUE(assets_);
    std::vector<std::string> delivered;
    for (const auto& record : *assets_) {
        ASSERT_TRUE(record->al_asset());
        delivered.push_back(record->al_asset()->filename());
        auto instance = std::dynamic_pointer_cast<TavexAssetraMUIAssetInstance>(record);
        ASSERT_TRUE(instance);
        // Each record carries the library its photo came from, the very one the screen holds.
        EXPECT_EQ(instance->al_asset_library(), screen_->library());
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"p3.jpg", "p1.jpg", "p2.jpg"}));
    EXPECT_EQ(presenter_->dismissals, 1);
}

TEST_F(CameraRollTest, AddWithNothingChosenIsStillASuccessAndCancelIsACancel) {
    WritePictures("Trip", {"p1.jpg"});
    Show();
    screen_->footer_add_button_clicked(nullptr);
    EXPECT_EQ(result_, AssetraResultSuccess);
    ASSERT_TRUE(assets_);
    EXPECT_TRUE(assets_->empty());
    screen_->footer_cancel_button_clicked(nullptr);
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(result_, AssetraResultCancelled);
    EXPECT_FALSE(assets_);
    EXPECT_EQ(presenter_->dismissals, 2);
}

TEST_F(CameraRollTest, LeavingWhileEnumeratingStopsItAndComingBackStartsAfresh) {
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("pic" + std::to_string(100 + i) + ".jpg");
    WritePictures("Big", names);
    // Show is not used, because its Settle would run the enumeration to the end.
    screen_ = std::dynamic_pointer_cast<TavexAssetraCameraRollController>(TavexAssetraCameraRollCreate());
    screen_->setOptions(options_);
    ui::setRootViewController(window_, screen_);
    // The album is reported, the enumeration ends and the album's photos start arriving one a pass.
    for (int pass = 0; pass < 8; ++pass) ns::RunLoop::main().runOnce();
    const auto first = screen_->rootItem();
    const std::size_t listed = first->item_list().size();
    ASSERT_GT(listed, 0u);
    // 25 photos arriving one a pass cannot be through after 8 passes, so the screen is caught in
    // the middle with its state at loading.
    ASSERT_LT(listed, names.size());
    EXPECT_EQ(first->groupState(), Node::kLoading);
    const int query = screen_->currentQueryNumber();
    screen_->viewWillDisappear(false);
    // Leaving raises the query number and lets go of the library. What the loop would still
    // deliver for the old query is no longer added, which is why the list below keeps its length
    // and its state.
    EXPECT_EQ(screen_->currentQueryNumber(), query + 1);
    EXPECT_FALSE(screen_->library());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first->item_list().size(), listed);
    EXPECT_EQ(first->groupState(), Node::kLoading);

    screen_->viewWillAppear(false);
    ns::RunLoop::main().runUntilIdle();
    // Coming back builds a new root instead of filling up the old one, so the photos listed before
    // are not doubled.
    EXPECT_NE(screen_->rootItem(), first);
    EXPECT_EQ(screen_->rootItem()->item_list().size(), names.size());
    EXPECT_EQ(screen_->rootItem()->groupState(), Node::kLoaded);
}

TEST_F(CameraRollTest, RefusedAccessShowsTheLabelsAndBecomingActiveWithAccessReloads) {
    struct Case {
        ui::AuthorizationStatus status;
    };
    // Two albums, so that the root lists albums and OpenAlbum has one to open further down.
    WritePictures("A", {"1.jpg"});
    WritePictures("B", {"1.jpg"});
    for (const Case c : {Case{ui::AuthorizationStatus::Denied}, Case{ui::AuthorizationStatus::Restricted}}) {
        ui::setPhotoLibraryAuthorizationStatusForTesting(c.status);
        Show();
        ASSERT_TRUE(screen_->locationServiceError());
        ASSERT_TRUE(screen_->locationServiceInstruction());
        EXPECT_FALSE(screen_->locationServiceError()->isHidden());
        EXPECT_FALSE(screen_->locationServiceInstruction()->isHidden());
        EXPECT_EQ(screen_->locationServiceError()->text(), "Location Services must be turned on to use this feature.");
        EXPECT_EQ(screen_->locationServiceInstruction()->text(),
                  "To turn Location Services on go to Settings > Privacy > Photos");
        // Refused access leaves the root at not loaded, which sets it apart from a library that is
        // loaded and empty.
        EXPECT_EQ(screen_->rootItem()->groupState(), Node::kNotLoaded);
        EXPECT_TRUE(screen_->rootItem()->item_list().empty());

        // Still refused: becoming active tries again and keeps the labels.
        ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidBecomeActiveNotification);
        Settle();
        EXPECT_FALSE(screen_->locationServiceError()->isHidden());

        ui::setPhotoLibraryAuthorizationStatusForTesting(std::nullopt);
        ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidBecomeActiveNotification);
        Settle();
        EXPECT_TRUE(screen_->locationServiceError()->isHidden());
        EXPECT_TRUE(screen_->locationServiceInstruction()->isHidden());
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"A", "B"}));

        // With access, becoming active leaves an open album alone.
        OpenAlbum("B");
        ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidBecomeActiveNotification);
        Settle();
        // A reload would have gone back to a new root, so B still being open shows that none took
        // place.
        EXPECT_EQ(screen_->currentGroup()->name(), "B");
        screen_->viewWillDisappear(false);
        screen_.reset();
    }
}

TEST_F(CameraRollTest, GridMetricsFollowTheTable) {
    struct Case {
        bool pad, portrait;
        int columns, horizontal, vertical, tile;
        float pitchX, pitchY;
    };
    // The numbers fit the width of the screen: on a pad in portrait two borders of 34, three
    // pitches of 185 and a last tile of 145 make 768. A phone in portrait comes to 16 + 16 + 2 *
    // 101 + 85 = 319.
    for (const Case c : {Case{true, true, 4, 34, 42, 145, 185, 209}, Case{true, false, 5, 42, 42, 145, 198, 209},
                         Case{false, true, 3, 16, 12, 85, 101, 119}, Case{false, false, 4, 17, 12, 85, 114, 119}}) {
        const TavexAssetraMuiGridViewMetrics m = CameraRollGridMetrics(c.pad, c.portrait);
        SCOPED_TRACE(std::to_string(c.pad) + std::to_string(c.portrait));
        EXPECT_TRUE(m.variableRows);
        EXPECT_EQ(m.gridRows, 0);
        EXPECT_EQ(m.gridColumns, c.columns);
        EXPECT_EQ(m.gridLeftBorder, c.horizontal);
        EXPECT_EQ(m.gridRightBorder, c.horizontal);
        EXPECT_EQ(m.gridTopBorder, c.vertical);
        EXPECT_EQ(m.gridBottomBorder, c.vertical);
        EXPECT_EQ(m.tileWidth, c.tile);
        EXPECT_EQ(m.tileHeight, c.tile);
        EXPECT_EQ(m.columnWidth, c.pitchX);
        EXPECT_EQ(m.rowHeight, c.pitchY);
    }
}

TEST_F(CameraRollTest, TheScreenTakesTheMetricsOfItsShape) {
    WritePictures("Only", {"1.jpg"});
    Show();
    EXPECT_EQ(screen_->gridView()->gridMetrics().gridColumns, 4);
    // This is wider than high, so the screen goes over from the portrait entry to the landscape
    // one.
    host_.resizeWindow(window_, {1024, 748});
    Settle();
    EXPECT_EQ(screen_->gridView()->gridMetrics().gridColumns, 5);
}

TEST_F(CameraRollTest, TilesStayEmptyUntilTheirScaledCopyArrivesAndAMemoryWarningDropsThem) {
    WritePictures("Big", {"wide.jpg", "tall.jpg"}, 1200, 600);
    Show();
    const auto photo = screen_->currentGroup()->item_list()[0];
    auto tile = TileOf(photo);
    ASSERT_TRUE(tile);
    SettleThumbnails();
    ASSERT_TRUE(photo->thumbnail());
    // Reduced to the tile, keeping the proportions.
    EXPECT_EQ(photo->thumbnail()->cgImage()->width(), 145u);
    // 1200 by 600 reduced to 145 wide gives a height of 72.5, and the fraction is dropped.
    EXPECT_EQ(photo->thumbnail()->cgImage()->height(), 72u);
    EXPECT_EQ(tile->thumbnail()->image(), photo->thumbnail());

    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidReceiveMemoryWarningNotification);
    // Checked without running the loop, since the notification drops the copy at once.
    EXPECT_FALSE(photo->thumbnail());
    EXPECT_TRUE(photo->NeedsThumbnail());
    // The copy is made again when the tile is asked for once more.
    screen_->gridView()->reloadData();
    EXPECT_FALSE(photo->thumbnail()) << "reading a tile never decodes on the main thread";
    // The layout in here brings the tile back, which asks for the copy; the copy itself arrives
    // later through the loop.
    Settle();
    SettleThumbnails();
    EXPECT_TRUE(photo->thumbnail());
}

// The screen as drawn: folder tiles at the top level, pictures inside an album once their copies arrived.
// With DORVO_SNAPSHOT_DIR set, both are written there for a person to look at.
TEST_F(CameraRollTest, TheScreenDrawsFolderTilesAndThenThePictures) {
    WritePictures("Beach", {"b1.jpg", "b2.jpg", "b3.jpg", "b4.jpg", "b5.jpg"}, 800, 600);
    WritePictures("City", {"c1.jpg"}, 600, 800);
    WritePictures("", {"loose.jpg"}, 640, 480);
    Show();
    auto shoot = [&](const std::string& name) -> cg::ImagePtr {
        Settle();
        SettleThumbnails();
        host_.step(0.5);
        auto shot = host_.snapshot(window_);
        if (const char* dir = std::getenv("DORVO_SNAPSHOT_DIR")) {
            // EXPECT is used because ASSERT returns without a value and would not compile in a
            // lambda that returns one.
            auto png = shot->pngData();
            EXPECT_TRUE(png && ns::writeFileAtomically(std::string(dir) + "/" + name, *png));
        }
        return shot;
    };
    // The centre of a tile's picture, in the window's pixels.
    auto centreOf = [&](const TavexAssetraCameraRollItemIdentifierPtr& node, const cg::ImagePtr& shot) {
        auto tile = TileOf(node);
        EXPECT_TRUE(tile);
        const cg::Rect frame = tile->thumbnail()->bounds();
        const cg::Point p = tile->thumbnail()->convertPointToView({frame.midX(), frame.midY()}, nullptr);
        // Points serve as pixel indexes unchanged, which holds while the snapshot has one pixel to
        // a point.
        return shot->pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    };
    // x = 3 lies in the left border, 34 points wide on a pad in portrait, so no tile covers this
    // pixel.
    auto background = [&](const cg::ImagePtr& shot) { return shot->pixel(3, 500); };

    const auto albums = shoot("camera_roll_albums.png");
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Beach", "City", "Photos"}));
    EXPECT_NE(centreOf(screen_->currentGroup()->item_list()[0], albums), background(albums)) << "a folder icon";

    OpenAlbum("Beach");
    const auto photos = shoot("camera_roll_album.png");
    ASSERT_EQ(screen_->currentGroup()->item_list().size(), 5u);
    for (const auto& photo : screen_->currentGroup()->item_list()) {
        ASSERT_TRUE(photo->thumbnail());
        // A copy that arrived but was not drawn would pass the check above and fail here.
        EXPECT_NE(centreOf(photo, photos), background(photos));
    }
}

}  // namespace
