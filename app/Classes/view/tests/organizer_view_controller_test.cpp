/*
 * Tests the organizer screen and the helper that turns picked files into pictures. The fixture
 * starts each test with fresh user defaults, a model over the documents directory and the
 * organizer at the root of a window. Some tests call the organizer's handlers directly and read
 * back its alerts, flags and recorded analytics. The picture tests instead write real PNG files
 * and pass them to OrganizerDataMediator as assets.
 */
#include <gtest/gtest.h>

#include "testing/app/visible_alerts.h"

#include <filesystem>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/model_storage.h"
#include "app/Classes/view/organizer_data_mediator.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/user_defaults.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/image.h"
#include "platform/uikit/photo_library.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/navigation_controller.h"
#include "testing/app/recording_analytic_service.h"

namespace {

class OrganizerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here and again in TearDown, so that nothing stored by one test can sway the next.
        ns::UserDefaults::resetStandardUserDefaults();
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        model = Model::createWithStorage(ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory()));
        // The shared model is in place before the organizer is created, so the controller never
        // comes up without one.
        Model::setInstance(model);
        window = host.makeWindow();
        organizer = OrganizerViewController::createController();
        nav = ui::NavigationController::make(organizer);
        ui::setRootViewController(window, nav);
        host.step(1);
    }
    void TearDown() override {
        // Hiding the blocker can release a held-back becoming-active notice, and that notice can
        // raise prompts. So the alerts are dismissed after it, and the model is removed only once
        // the host has been stepped.
        KPXActivityBlocker::hide();
        if (organizer->appRatingAlert()) organizer->appRatingAlert()->dismissWithClickedButtonIndex(0, false);
        dismissVisibleAlerts();  // the first-launch prompts a becoming-active notice brings up
        host.step(1);
        Model::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
    }
    host::HeadlessHost host;
    RecordingAnalyticService::Installed analytics;
    ModelPtr model;
    ui::WindowPtr window;
    std::shared_ptr<OrganizerViewController> organizer;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(OrganizerScreen, TheRatingAlertNeedsFiveThousandStrokesAndResetsTheCount) {
    // The limit is inclusive: 4999 shows nothing and keeps its count, 5000 shows the alert. The
    // count then returns to 0 and is not merely lowered by 5000, as the 12000 case shows.
    const struct {
        int strokes;
        bool alert;
        int countAfter;
    } cases[] = {{0, false, 0}, {4999, false, 4999}, {5000, true, 0}, {12000, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strokes);
        model->appData()->setBrushStrokeCounter(c.strokes);
        organizer->showAppRatingAlert();
        EXPECT_EQ(organizer->appRatingAlert() != nullptr, c.alert);
        // Read before any button is pressed, so it is showing the alert that resets the count.
        EXPECT_EQ(model->appData()->brushStrokeCounter(), c.countAfter);
        if (auto alert = organizer->appRatingAlert()) {
            EXPECT_EQ(alert->numberOfButtons(), 3);
            // "Remind me later" only restarts the count.
            organizer->alertViewClickedButtonAtIndex(*alert, 2);
            // Takes the alert off the screen without animation, so that the organizer has dropped
            // it before the next case.
            alert->dismissWithClickedButtonIndex(2, false);
            // Stays false after "remind me later", so the question can come up again.
            EXPECT_FALSE(model->appData()->appRatingPerformed());
            EXPECT_FALSE(organizer->appRatingAlert());
        }
    }
    ASSERT_FALSE(analytics->ids().empty());
    EXPECT_EQ(analytics->ids().back(), kAnalyticTrackAppRatingRemindMeLater);
}

TEST_F(OrganizerScreen, ABecomingActiveNoticeDuringTheBlockerIsReplayedWhenItHides) {
    KPXActivityBlocker::show(window);
    organizer->handleDidBecomeActive();
    // While the blocker is up the notice is only remembered, not acted on.
    EXPECT_TRUE(organizer->pendingDidBecomeActive());
    KPXActivityBlocker::hide();
    // The replay is checked after a step, which gives the blocker time to go.
    host.step(1);
    EXPECT_FALSE(organizer->pendingDidBecomeActive());
}

TEST_F(OrganizerScreen, TheSettingsPanelOpensByItselfOncePerVersion) {
    EXPECT_TRUE(organizer->shouldAutoShowSettings());
    // Showing the panel's what's-new view marks it displayed for this version.
    organizer->getCustomSettingsView(320);
    EXPECT_FALSE(organizer->shouldAutoShowSettings());
}

TEST_F(OrganizerScreen, APickedPictureInLandscapeGoesInTheExchangedRectangle) {
    const cg::Rect upright = AppDataConstants::initialPageViewRect();
    EXPECT_EQ(OrganizerDataMediator::pictureDestination(false), upright);
    // Turning swaps x with y and width with height: a rectangle at (10, 20) of 300 x 400 would
    // become one at (20, 10) of 400 x 300.
    const cg::Rect turned = OrganizerDataMediator::pictureDestination(true);
    EXPECT_EQ(turned, cg::Rect(upright.origin.y, upright.origin.x, upright.size.height, upright.size.width));
}

// A downloaded picture is decoded no larger than 4000 x 4000, keeping its proportions; a smaller one as it is.
TEST_F(OrganizerScreen, ADownloadedPictureIsReducedToFitTheBound) {
    // The longer side sets the scale. For 8000 x 100 it is 4000 / 8000 = 0.5, giving 4000 x 50.
    // For 120 x 9000 it is 4000 / 9000, and 120 times that is 53.3, kept as 53. The last case fits
    // already and is not enlarged.
    const struct {
        int width, height;
        std::size_t expectedWidth, expectedHeight;
    } cases[] = {{8000, 100, 4000, 50}, {120, 9000, 53, 4000}, {300, 200, 300, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Four bytes per pixel, all with the same value, as only the picture's size is checked.
        std::vector<std::uint8_t> pixels(std::size_t(c.width) * c.height * 4, 200);
        auto image = cg::Image::fromPixels(pixels.data(), c.width, c.height, std::size_t(c.width) * 4,
                                           cg::PixelFormat::RGBAPremultiplied);
        const std::string path = kpx::NSTemporaryFilePath(std::string("png"));
        ASSERT_TRUE(ns::writeFileAtomically(path, *ui::imagePNGRepresentation(std::make_shared<const ui::Image>(image))));
        KPXFileImportMenuAsset asset;
        asset.file_path = ui::fileURLWithPath(path);
        asset.asset_type = "image/png";
        auto picture = OrganizerDataMediator::pictureOfAsset(asset);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.expectedWidth);
        EXPECT_EQ(picture->height(), c.expectedHeight);
    }
    // The assets carried just a path and a type, and the download is recorded under the unknown
    // id.
    EXPECT_EQ(analytics->ids().back(), kAnalyticTrackAssetDownloadUnknown);
}

// A photo-library pick is read from its file only when the picture is asked for.
TEST_F(OrganizerScreen, APhotoLibraryPickIsReadWhenAskedFor) {
    std::vector<std::uint8_t> pixels(std::size_t(30) * 20 * 4, 90);
    auto image = cg::Image::fromPixels(pixels.data(), 30, 20, 30 * 4, cg::PixelFormat::RGBAPremultiplied);
    const std::string folder = ui::picturesDirectory();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(ns::writeFileAtomically(folder + "/pick.png",
                                        *ui::imagePNGRepresentation(std::make_shared<const ui::Image>(image))));
    auto library = ui::ALAssetsLibrary::make();
    auto entries = library->assetsInFolder();
    // The library lists the pictures folder, so this needs pick.png to be the only picture in it.
    ASSERT_EQ(entries.size(), 1u);
    KPXFileImportMenuAsset asset;
    // Only the library entry is set, no file path, which leads to the photo-library way of
    // loading.
    asset.al_asset = entries.front();
    auto picture = OrganizerDataMediator::pictureOfAsset(asset);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 30u);
    EXPECT_EQ(picture->height(), 20u);
    // The same asset is asked again once its file is gone. Getting no picture shows that the
    // pixels were not kept from the first read, and that a missing file gives null.
    std::filesystem::remove(folder + "/pick.png");
    EXPECT_FALSE(OrganizerDataMediator::pictureOfAsset(asset));
}

}  // namespace
