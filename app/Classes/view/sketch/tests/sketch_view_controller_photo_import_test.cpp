/*
 * Follows a picture from the file import menu to the photo layer. Choosing opens the menu and
 * records the target frame and transform; the selection callback then queues a placement, and the
 * tests wait for the main task queue to empty before they look at layer 0. Recorders take the
 * place of the menu and the analytics service, so their calls can be compared as exact lists. The
 * pictures are generated with one red quarter, which makes a turn or an exchange of sides visible.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "platform/foundation/atomic_file.h"
#include "platform/uikit/file_url.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/framework/recording_file_import_menu.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace {

using namespace layer_testing;

// Green stored pixels with a red top-left quarter (stored rows and columns).
cg::ImagePtr markedPicture(std::size_t width, std::size_t height, cg::ImageOrientation orientation = cg::ImageOrientation::Up) {
    // Four bytes per pixel in the order red, green, blue, alpha. The buffer starts at zero, so
    // blue is never written.
    std::vector<std::uint8_t> pixels(width * height * 4, 0);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(y * width + x) * 4];
            // Integer halves: a 40 by 20 picture is red for x 0 to 19 and y 0 to 9.
            const bool red = x < width / 2 && y < height / 2;
            p[0] = red ? 255 : 0;
            p[1] = red ? 0 : 200;
            p[3] = 255;
        }
    // Rows are packed, so the stride is width * 4. With alpha at 255, premultiplied values equal
    // the plain colours.
    return cg::Image::fromPixels(pixels.data(), width, height, width * 4, cg::PixelFormat::RGBAPremultiplied, orientation);
}

// Carries the picture itself and leaves the file path and type at their defaults, unlike the
// download test, which gives a path and no picture.
KPXFileImportMenuAsset imageAsset(const cg::ImagePtr& image) {
    KPXFileImportMenuAsset asset;
    asset.image = std::make_shared<const ui::Image>(image);
    return asset;
}

// Compares origin and size, each strictly within the tolerance, because the rectangles come out of
// floating-point transforms.
bool nearRect(const cg::Rect& a, const cg::Rect& b, double tolerance = 0.5) {
    return std::abs(a.origin.x - b.origin.x) < tolerance && std::abs(a.origin.y - b.origin.y) < tolerance &&
           std::abs(a.size.width - b.size.width) < tolerance && std::abs(a.size.height - b.size.height) < tolerance;
}

// Adds a recording import menu and helpers around layer 0, the layer whose picture the tests read
// back.
class SketchPhotoImportTest : public SketchScreenTest {
protected:
    // Replaces the whole view transform, so an earlier pan or turn is lost too.
    void zoomTo(float zoom) { state().setViewTransform(cg::AffineTransform::makeScale(zoom, zoom)); }
    artwork::Layer& photo() { return layer(0); }
    // The queued placement has run.
    void placeAndWait(const std::vector<KPXFileImportMenuAsset>& assets) {
        // The callback only queues the work. Without the wait below, a test would look at the
        // layer before the picture had arrived.
        controller->fileImportMenuDidSelectAssets(assets);
        kpx::testing::runMainLoopUntil([] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    }
    // The folder is a parameter because the download test tells its sources apart by folder name;
    // the file name stays the same.
    std::string writePNG(const std::string& folder, const cg::ImagePtr& image) {
        const std::string dir = std::filesystem::temp_directory_path().string() + "/" + folder;
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/picked.png";
        EXPECT_TRUE(ns::writeFileAtomically(path, *ui::imagePNGRepresentation(std::make_shared<const ui::Image>(image))));
        return path;
    }

    RecordingFileImportMenu::Installed menu;
    // In this class the name analytics means this recorder, whatever the base fixture declares.
    RecordingAnalyticService::Installed analytics;
};

TEST_F(SketchPhotoImportTest, OpeningRecordsTheVisibleDrawingAndShowsTheMenuAsAPopover) {
    showScreen();
    zoomTo(2);
    host.step(0.1);
    controller->chooseImageFromFilePicker();
    // Comparing the whole list also fixes the order: the menu is prepared and titled before it is
    // shown.
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"prepare multi=0 types=0 original=", "title Select photo", "show 0"}));
    EXPECT_EQ(menu->controller, controller);
    EXPECT_EQ(menu->delegate.lock().get(), static_cast<KPXFileImportMenuDelegate*>(controller.get()));

    // The view's bounds in drawing coordinates: half as large at zoom 2.
    auto& v = editingView();
    // The transform runs from view to drawing, so zoom 2 appears as a factor of 1/2 in the size
    // and in the a and d entries below.
    const cg::Rect expected = cg::apply(v.viewToTargetTransform(), v.bounds());
    EXPECT_TRUE(nearRect(controller->imageTargetFrame(), expected));
    EXPECT_NEAR(controller->imageTargetFrame().size.width, v.bounds().size.width / 2, 0.5);
    const auto t = controller->imageTargetTransform();
    EXPECT_NEAR(t.a, 0.5, 1e-4);
    EXPECT_NEAR(t.d, 0.5, 1e-4);
    EXPECT_EQ(controller->fileImportMenuPopUpArrowDirection(), 2);
}

TEST_F(SketchPhotoImportTest, TheAnchorFollowsToolbarSideOrientationAndPicture) {
    // The two portrait rows with toolbar 0 differ only in the picture: having one moves the anchor
    // from (169, 800) to (359, 740), that is 190 in x and -60 in y.
    const struct {
        int toolbar;
        ui::InterfaceOrientation orientation;
        bool picture;
        double x, y;
    } rows[] = {
        {1, ui::InterfaceOrientation::Portrait, false, 436, 800},
        {1, ui::InterfaceOrientation::PortraitUpsideDown, true, 625, 740},
        {1, ui::InterfaceOrientation::LandscapeLeft, false, 692, 671},
        {1, ui::InterfaceOrientation::LandscapeRight, true, 882, 612},
        {0, ui::InterfaceOrientation::Portrait, false, 169, 800},
        {0, ui::InterfaceOrientation::Portrait, true, 359, 740},
        {0, ui::InterfaceOrientation::LandscapeLeft, false, 169, 672},
        {0, ui::InterfaceOrientation::LandscapeRight, true, 359, 610},
    };
    showScreen();
    for (const auto& r : rows) {
        SCOPED_TRACE(ns::format("%d %d %d", r.toolbar, static_cast<int>(r.orientation), r.picture ? 1 : 0));
        appData().setToolbarPosition(r.toolbar);
        ui::setStatusBarOrientation(r.orientation);
        // The layer keeps its state from row to row, so a picture is set or cleared only where the
        // row needs the other state. The ASSERT below confirms it before the anchor is read.
        if (r.picture && !photo().hasLayerImage())
            SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(
                markedPicture(20, 10), {0, 0, 200, 100}, cg::AffineTransform::identity(), false);
        if (!r.picture && photo().hasLayerImage()) ClearImageForImageLayerCommand::perform();
        ASSERT_EQ(photo().hasLayerImage(), r.picture);
        EXPECT_EQ(controller->fileImportMenuPopUpArrowAnchor(), cg::Rect(r.x, r.y, 40, 40));
    }
}

TEST_F(SketchPhotoImportTest, OnlyTheFirstPickedItemIsPlaced) {
    showScreen();
    controller->chooseImageFromFilePicker();
    // The two pictures differ in shape, so the stored size tells which was used: 30 by 12 is the
    // first, 8 by 64 would be the second.
    placeAndWait({imageAsset(markedPicture(30, 12)), imageAsset(markedPicture(8, 64))});
    ASSERT_TRUE(photo().hasLayerImage());
    EXPECT_EQ(photo().layerImage().width(), 30);
    EXPECT_EQ(photo().layerImage().height(), 12);

    // Nothing picked, or an item without a picture: nothing changes.
    ClearImageForImageLayerCommand::perform();
    // The layer has just been cleared, so a placement by either of these calls would show.
    placeAndWait({});
    placeAndWait({KPXFileImportMenuAsset{}});
    EXPECT_FALSE(photo().hasLayerImage());
}

// A camera picture stored sideways (its orientation says turn it a quarter clockwise) is stored upright: its
// sides are exchanged and the stored top-left quarter ends at the top right.
TEST_F(SketchPhotoImportTest, ASidewaysCameraPictureLandsUpright) {
    showScreen();
    controller->chooseImageFromFilePicker();
    // Stored 40 wide and 20 high, the picture must come out 20 wide and 40 high with orientation
    // Up.
    placeAndWait({imageAsset(markedPicture(40, 20, cg::ImageOrientation::Right))});
    ASSERT_TRUE(photo().hasLayerImage());
    const auto& stored = photo().layerImage();
    ASSERT_EQ(stored.width(), 20);
    ASSERT_EQ(stored.height(), 40);
    // The pixels are reached through the provider; the cast gives null for another provider type,
    // which the ASSERT catches.
    auto* provider = dynamic_cast<shapes::IOSUIImageProvider*>(stored.provider());
    ASSERT_TRUE(provider && provider->image());
    const auto& image = provider->image();
    EXPECT_EQ(image->orientation(), cg::ImageOrientation::Up);
    const auto red = [&](std::size_t x, std::size_t y) {
        // Loose limits separate red (255, 0) from green (0, 200) without asking for exact values.
        const auto p = image->pixel(x, y);
        return p[0] > 150 && p[1] < 100;
    };
    // Turned clockwise, a stored pixel (x, y) lands at (19 - y, x), so the red quarter now covers
    // x 10 to 19 and y 0 to 19. (15, 10) lies inside it, (5, 10) to its left and (15, 30) below
    // it.
    EXPECT_TRUE(red(15, 10));
    EXPECT_FALSE(red(5, 10));
    EXPECT_FALSE(red(15, 30));
}

TEST_F(SketchPhotoImportTest, DownloadsAreCountedBySourceEvenWhenTheyDoNotLoad) {
    showScreen();
    // Opened once for all rows, so every placement below uses the same recorded target.
    controller->chooseImageFromFilePicker();
    const struct {
        std::string folder;
        bool exists;
        std::string action;
        bool withType;
    } rows[] = {
        {"dorvo-Skyvault-x", true, kAnalyticTrackAssetDownloadSV, true},
        {"dorvo-Google-x", true, kAnalyticTrackAssetDownloadGoogle, false},
        {"dorvo-Flickr-x", true, kAnalyticTrackAssetDownloadFlickr, false},
        {"dorvo-Elsewhere-x", true, kAnalyticTrackAssetDownloadUnknown, false},
        // "Skyvault" is tested before "Google".
        {"dorvo-Google-Skyvault", true, kAnalyticTrackAssetDownloadSV, true},
        {"dorvo-Flickr-missing", false, kAnalyticTrackAssetDownloadFlickr, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.folder);
        // Recorder and layer are emptied before each row, so the checks at the end see this row's
        // download only.
        analytics->clear();
        if (photo().hasLayerImage()) ClearImageForImageLayerCommand::perform();
        std::string path = writePNG(r.folder, markedPicture(16, 16));
        // The file is written and then removed, which leaves a well-formed path in an existing
        // folder with nothing to load.
        if (!r.exists) std::filesystem::remove(path);
        KPXFileImportMenuAsset asset;
        asset.file_path = ui::fileURLWithPath(path);
        asset.asset_type = "image/png";
        placeAndWait({asset});
        // Exactly one action is expected for each row, the missing file included, so counting
        // cannot depend on a successful load.
        ASSERT_EQ(analytics->ids(), std::vector<std::string>{r.action});
        // Rows without the flag make no claim about the context; they do not assert that the type
        // is absent.
        if (r.withType) {
            const auto& context = analytics->actions[0].context;
            ASSERT_EQ(context.count(kAnalyticContextAssetType), 1u);
            EXPECT_EQ(context.at(kAnalyticContextAssetType), ns::Value(std::string("image/png")));
        }
        EXPECT_EQ(photo().hasLayerImage(), r.exists);
    }
}

// The picture goes where the drawing was visible at opening, not where the view was moved to afterwards.
TEST_F(SketchPhotoImportTest, APanAfterOpeningDoesNotMoveTheTarget) {
    showScreen();
    zoomTo(4);
    host.step(0.1);
    controller->chooseImageFromFilePicker();
    // A copy taken before the pan, to compare with what the controller reports afterwards.
    const cg::Rect target = controller->imageTargetFrame();
    state().setViewTransform(cg::concat(state().viewTransform(), cg::AffineTransform::makeTranslation(300, -200)));
    host.step(0.1);
    // Exact equality is right here: the recorded frame must be kept, not worked out again from the
    // moved view.
    EXPECT_EQ(controller->imageTargetFrame(), target);
    // A picture of the target's proportions covers exactly the target.
    placeAndWait({imageAsset(markedPicture(static_cast<std::size_t>(std::lround(target.size.width)),
                                           static_cast<std::size_t>(std::lround(target.size.height))))});
    ASSERT_TRUE(photo().hasLayerImage());
    // Rounding to whole pixels can change the picture's proportions slightly, hence the tolerance
    // of one unit for centre and width.
    const geom::Box<float> b = boundsOf(photo());
    EXPECT_NEAR((b.x0 + b.x1) / 2, target.origin.x + target.size.width / 2, 1.0);
    EXPECT_NEAR((b.y0 + b.y1) / 2, target.origin.y + target.size.height / 2, 1.0);
    EXPECT_NEAR(b.x1 - b.x0, target.size.width, 1.0);
}

TEST_F(SketchPhotoImportTest, ACancelClosesTheLayersPanelAndChangesNothingElse) {
    showScreen();
    controller->chooseImageFromFilePicker();
    // Counted after the menu is open, so only what the cancel itself logs is measured.
    const auto before = calls().size();
    controller->fileImportMenuDidCancelFileImport();
    ASSERT_EQ(calls().size(), before + 1);
    EXPECT_EQ(calls().back(), "toolbar.showLayers 0 1");
    EXPECT_FALSE(photo().hasLayerImage());
}

TEST_F(SketchPhotoImportTest, TheMenuKeepsItsPlaceAcrossARotation) {
    showScreen();
    // The picker is not opened in this test; the menu is told of the rotation all the same.
    controller->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_EQ(menu->calls, std::vector<std::string>{"willAnimateRotation"});
}

}  // namespace
