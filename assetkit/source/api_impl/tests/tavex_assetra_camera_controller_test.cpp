/*
 * Exercises the camera source without a real camera: the tests switch availability on, build a
 * camera through the public factory, and call its delegate directly as the picker would. The
 * fixture's completion handler records each call in calls_, and the saved-photos folder on disk
 * shows whether a picture was written. Together they cover what is delivered, what is saved, and
 * when nothing should happen.
 */
#include "assetkit/source/api_impl/tavex_assetra_camera_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "assetkit/source/core/session.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/photo_library.h"

namespace {

ui::ImagePtr Picture(std::uint8_t shade) {
    // Each picture is 8 by 6 pixels at 4 bytes each, so 192 bytes in rows of 32. Every call makes
    // a new object, which lets the tests tell pictures apart by pointer.
    const std::vector<std::uint8_t> pixels(8 * 6 * 4, shade);
    return std::make_shared<ui::Image>(cg::Image::fromPixels(pixels.data(), 8, 6, 32, cg::PixelFormat::RGBAPremultiplied));
}

std::size_t PicturesInAlbum() {
    std::error_code ec;
    std::size_t n = 0;
    // A missing folder sets the error code and leaves the iterator at its end, so it counts as
    // zero pictures instead of throwing.
    for (std::filesystem::directory_iterator it(ui::savedPhotosAlbumDirectory(), ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ImagePickerController::setCameraAvailableForTesting(true); }
    // Availability is a static switch that outlives the fixture, so it is turned off again for
    // tests that expect no camera.
    void TearDown() override { ui::ImagePickerController::setCameraAvailableForTesting(false); }

    std::shared_ptr<TavexAssetraCameraController> MakeCamera(bool save) {
        auto camera = std::dynamic_pointer_cast<TavexAssetraCameraController>(TavexAssetraCameraCreate());
        EXPECT_TRUE(camera);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure comes back
        // as null and the callers assert on it.
        if (!camera) return nullptr;
        auto options = std::make_shared<TavexAssetraCameraOptions>();
        options->save_to_camera_roll = save;
        // The handler captures the fixture, so a camera made here must not be used after its test
        // ends.
        options->setCompletion_handler([this](AssetraResult result, const std::optional<TavexAssetraAssetArray>& assets) {
            calls_.push_back({result, assets});
        });
        camera->setOptions(options);
        return camera;
    }

    struct Call {
        AssetraResult result;
        std::optional<TavexAssetraAssetArray> assets;
    };
    host::HeadlessHost host_;
    std::vector<Call> calls_;
};

TEST(CameraAvailabilityTest, WithoutACameraThereIsNoCameraSource) {
    ui::ImagePickerController::setCameraAvailableForTesting(false);
    EXPECT_FALSE(TavexAssetraCameraCreate());
}

TEST_F(CameraTest, TheCameraIsAPickerOfTheCameraSourceWithItsOwnDelegate) {
    auto camera = MakeCamera(false);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sourceType(), ui::ImagePickerControllerSourceType::Camera);
    EXPECT_FALSE(camera->allowsEditing());
    EXPECT_TRUE(camera->showsCameraControls());
    ASSERT_TRUE(camera->owned_delegate());
    // Locking the picker's weak delegate must give the very object the camera owns, which shows
    // that it is still alive.
    EXPECT_EQ(camera->pickerDelegate().lock(), camera->owned_delegate());
    EXPECT_EQ(camera->view_controller(), camera);
    EXPECT_TRUE(camera->shouldAutorotate());
    assetra::mui::Session::Acquire().ChangeValidInterfaceOrientations(AssetraInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(camera->supportedInterfaceOrientations(), assetra::mui::Session::Acquire().SupportedInterfaceOrientations());
    // The session is shared with the other tests, so the orientations are set back to all.
    assetra::mui::Session::Acquire().ChangeValidInterfaceOrientations(AssetraInterfaceOrientationAll);
}

TEST_F(CameraTest, ThePictureTakenBecomesOneRecord) {
    const ui::ImagePtr edited = Picture(40), original = Picture(200);
    const std::string url = "file:///tmp/picture.png";
    struct Case {
        const char* what;
        ui::ImagePtr edited, original;
        std::string url;
        bool save;
        AssetraResult result;
        ui::ImagePtr image;
        std::optional<std::string> filePath;
        std::size_t saved;
    };
    // The last two rows ask for saving yet expect an empty album, since there is no picture to
    // write. The URL row still succeeds, with a file path and no image, while the row with neither
    // is reported as cancelled.
    const std::vector<Case> cases = {
        {"edited over original", edited, original, url, false, AssetraResultSuccess, edited, std::nullopt, 0},
        {"original alone", nullptr, original, "", false, AssetraResultSuccess, original, std::nullopt, 0},
        {"saved when asked", nullptr, original, "", true, AssetraResultSuccess, original, std::nullopt, 1},
        {"a reference URL", nullptr, nullptr, url, true, AssetraResultSuccess, nullptr, url, 0},
        {"neither", nullptr, nullptr, "", true, AssetraResultCancelled, nullptr, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder persists between cases, so it is emptied each time; otherwise the picture
        // from the third case would be counted in the later ones.
        std::filesystem::remove_all(ui::savedPhotosAlbumDirectory());
        calls_.clear();
        auto camera = MakeCamera(c.save);
        ASSERT_TRUE(camera);
        ui::ImagePickerMediaInfo info;
        info.editedImage = c.edited;
        info.originalImage = c.original;
        info.referenceURL = c.url;
        camera->owned_delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*camera, info);
        // Lets work queued on the main loop finish before the calls and the album are checked.
        ns::RunLoop::main().runUntilIdle();
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].result, c.result);
        EXPECT_EQ(PicturesInAlbum(), c.saved);
        if (c.result != AssetraResultSuccess) {
            EXPECT_FALSE(calls_[0].assets);
            continue;
        }
        ASSERT_TRUE(calls_[0].assets);
        ASSERT_EQ(calls_[0].assets->size(), 1u);
        const auto& record = calls_[0].assets->front();
        // This compares pointers, so the record must carry the same image object that was handed
        // in, not an equal copy.
        EXPECT_EQ(record->image(), c.image);
        EXPECT_EQ(record->file_path(), c.filePath);
    }
}

TEST_F(CameraTest, CancelIsACancellationAndAnotherPickerGetsNoCall) {
    auto camera = MakeCamera(true);
    ASSERT_TRUE(camera);
    camera->owned_delegate()->imagePickerControllerDidCancel(*camera);
    // The loop has not been run yet, so the cancellation must arrive within the delegate call
    // itself.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].result, AssetraResultCancelled);

    // A plain picker fails the delegate's cast to the kit's camera, so the count stays at the 1
    // left by the cancel above, and nothing is saved although this camera asks for saving.
    auto other = ui::ImagePickerController::make();
    ui::ImagePickerMediaInfo info;
    info.originalImage = Picture(9);
    camera->owned_delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*other, info);
    camera->owned_delegate()->imagePickerControllerDidCancel(*other);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(PicturesInAlbum(), 0u);

    // Without a completion handler nothing happens either.
    camera->options()->setCompletion_handler(nullptr);
    // Saving is on and the info holds a picture, so an empty album shows that the missing handler
    // stops the work before the save.
    camera->owned_delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*camera, info);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(PicturesInAlbum(), 0u);
}

TEST_F(CameraTest, AHandlerThatThrowsDoesNotEscape) {
    auto camera = MakeCamera(false);
    ASSERT_TRUE(camera);
    // The options object is shared with the camera, so replacing the handler here takes effect at
    // the next callback.
    camera->options()->setCompletion_handler(
        [](AssetraResult, const std::optional<TavexAssetraAssetArray>&) { throw std::runtime_error("host failed"); });
    ui::ImagePickerMediaInfo info;
    info.originalImage = Picture(9);
    EXPECT_NO_THROW(camera->owned_delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*camera, info));
    EXPECT_NO_THROW(camera->owned_delegate()->imagePickerControllerDidCancel(*camera));
}

}  // namespace
