/*
 * Drives the image picker and the photo library functions behind it against real files in the
 * test's pictures folder. Tests write their pictures first and then present the picker, whose top
 * level shows a folder as tiles; taps go through the headless host, and a recording delegate
 * collects what was picked or cancelled. Exact tile counts need a pictures folder that starts
 * without files from other tests.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/image_picker_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/pictures_folder_view_controller.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/tests/window_point.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// A small opaque picture of one colour, written as PNG.
void writePicture(const std::string& path, std::size_t w, std::size_t h, std::uint8_t red) {
    // The vector starts at zero, so green and blue stay 0 and the loop sets just red and alpha.
    std::vector<std::uint8_t> pixels(w * h * 4);
    for (std::size_t i = 0; i < w * h; ++i) {
        pixels[i * 4] = red;
        pixels[i * 4 + 3] = 255;
    }
    auto image = cg::Image::fromPixels(pixels.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied);
    // Creating the parent folder lets a test make an album simply by writing a picture into it.
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(ns::writeFileAtomically(path, *image->pngData()));
}

// Records the calls and does not dismiss the picker, so a test can go on tapping after the first
// pick.
struct PickerDelegate : ImagePickerControllerDelegate {
    std::vector<ImagePickerMediaInfo> picked;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                            const ImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};

// The host is declared first because the window is made from it, and so it is also destroyed last.
// The delegate is held here for as long as the picker is used.
struct PickerFixture {
    host::HeadlessHost host;
    std::shared_ptr<Window> window = host.makeWindow({0, 0, 1024, 768});
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    ImagePickerControllerPtr picker = ImagePickerController::make();
    std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
    PickerFixture() {
        setRootViewController(window, presenter);
        picker->setDelegate(delegate);
    }
    // Kept apart from the constructor so that a test can write files or change the delegate or
    // source before the folder is shown. The step lets the host process the presentation before
    // tiles are read or tapped.
    void present() {
        presenter->presentViewController(picker, false);
        host.step(0.1);
    }
    // Asks the picker again on each call, because opening an album changes the top controller.
    // Gives null if that controller is not a folder level.
    std::shared_ptr<PicturesFolderViewController> level() const {
        return std::dynamic_pointer_cast<PicturesFolderViewController>(picker->topViewController());
    }
};

TEST(PhotoLibraryTest, PicturesFolderFollowsTheDataRootInTests) {
    EXPECT_EQ(picturesDirectory(), std::string(std::getenv("DORVO_HOME")) + "/Pictures");
    const std::string root = picturesDirectory();
    writePicture(root + "/b.PNG", 4, 4, 10);
    writePicture(root + "/a.jpg.png", 4, 4, 10);
    ns::writeFileAtomically(root + "/notes.txt", {});
    ns::writeFileAtomically(root + "/.hidden.png", {});
    fs::create_directories(root + "/Zoo");
    fs::create_directories(root + "/Album");
    // Of the four files just two are listed: the text file and the dot file are left out, while
    // "b.PNG" shows that the case of the extension does not matter. Pictures and albums both come
    // back sorted by name, although they were created in the opposite order.
    EXPECT_EQ(picturesInFolder(root), (std::vector<std::string>{root + "/a.jpg.png", root + "/b.PNG"}));
    EXPECT_EQ(albumsInFolder(root), (std::vector<std::string>{root + "/Album", root + "/Zoo"}));
    // A folder that does not exist counts as empty and is not an error.
    EXPECT_TRUE(picturesInFolder(root + "/missing").empty());
}

TEST(ImagePickerControllerTest, TappingAPictureHandsItToTheDelegate) {
    PickerFixture f;
    const std::string root = picturesDirectory();
    writePicture(root + "/red.png", 40, 20, 200);
    writePicture(root + "/My Album/blue.png", 8, 8, 0);
    f.present();

    auto top = f.level();
    ASSERT_TRUE(top);
    // The album comes before the picture, so tile 0 is "My Album" and tile 1 is red.png. The tests
    // below index the tiles by that order.
    ASSERT_EQ(top->tiles().size(), 2u);
    EXPECT_TRUE(top->tiles()[0].album);
    EXPECT_EQ(top->tiles()[1].path, root + "/red.png");
    // The tile fills once its scaled copy has been made off the main thread; the copy keeps the picture's
    // proportions.
    ns::RunLoop::main().runUntil([&] { return top->thumbnailsPending() == 0; });
    // After the pending count reaches zero, whatever the main loop still has queued is run before
    // the button's image is read.
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(top->tiles()[1].button->currentImage());
    EXPECT_EQ(top->tiles()[1].button->currentImage()->size().width, 40);

    // The tap goes to a window point and not to the button directly, so hit testing and the
    // button's action are covered as well.
    f.host.tap(f.window, centreInWindow(top->tiles()[1].button));
    ASSERT_EQ(f.delegate->picked.size(), 1u);
    const ImagePickerMediaInfo& info = f.delegate->picked[0];
    EXPECT_EQ(info.mediaType, "public.image");
    ASSERT_TRUE(info.originalImage);
    // The delegate gets the picture at its full 40 pixels with its red of 200.
    EXPECT_EQ(info.originalImage->cgImage()->width(), 40u);
    EXPECT_EQ(info.originalImage->cgImage()->pixel(5, 5)[0], 200);
    EXPECT_FALSE(info.editedImage);
    EXPECT_EQ(pathFromFileURL(info.referenceURL), root + "/red.png");

    // An album opens as a new level with the album's pictures.
    f.host.tap(f.window, centreInWindow(top->tiles()[0].button));
    // The new level slides in, so time has to pass the transition before its tiles can be tapped
    // where they finally stand.
    f.host.step(ViewController::kTransitionDuration + 0.1);
    // Must stop the test on failure: with the old level still on top, the checks below would look
    // at the wrong tiles.
    ASSERT_NE(f.level(), top);
    EXPECT_EQ(f.level()->title(), "My Album");
    ASSERT_EQ(f.level()->tiles().size(), 1u);
    f.host.tap(f.window, centreInWindow(f.level()->tiles()[0].button));
    ASSERT_EQ(f.delegate->picked.size(), 2u);
    EXPECT_EQ(pathFromFileURL(f.delegate->picked[1].referenceURL), root + "/My Album/blue.png");
}

TEST(ImagePickerControllerTest, AFullFolderScrollsToItsLastPicture) {
    PickerFixture f;
    const std::string root = picturesDirectory();
    for (int i = 0; i < 60; ++i) {
        char name[32];
        // Two digits keep name order equal to number order, so p59 is the last tile; without the
        // zero, "p6" would sort after "p59". The name brings its own slash, since it is appended
        // straight to the folder.
        std::snprintf(name, sizeof name, "/p%02d.png", i);
        writePicture(root + name, 2, 2, static_cast<std::uint8_t>(i));
    }
    f.present();
    auto level = f.level();
    ASSERT_EQ(level->tiles().size(), 60u);
    auto scroll = std::dynamic_pointer_cast<ScrollView>(level->view());
    ASSERT_TRUE(scroll);
    const auto& last = level->tiles().back();
    EXPECT_GT(scroll->contentSize().height, scroll->bounds().height());
    // Shows that the last tile starts below the visible area. If it already fitted, the tap
    // further down would pass without any scrolling.
    EXPECT_GT(last.button->frame().maxY(), scroll->bounds().height());
    scroll->scrollRectToVisible(last.button->frame(), false);
    // The scroll is not animated, but the host gets a step before the button's window point is
    // worked out for the tap.
    f.host.step(0.1);
    f.host.tap(f.window, centreInWindow(last.button));
    ASSERT_EQ(f.delegate->picked.size(), 1u);
    EXPECT_EQ(pathFromFileURL(f.delegate->picked[0].referenceURL), root + "/p59.png");
}

TEST(ImagePickerControllerTest, CancelTellsTheDelegateAndUnreadablePicturesAreRefused) {
    PickerFixture f;
    const std::string root = picturesDirectory();
    // The name looks like a picture but the three bytes are no PNG, so the refusal has to come
    // from reading the content. The missing file takes the same path: false is returned and the
    // delegate hears nothing.
    ns::writeFileAtomically(root + "/broken.png", {'n', 'o', 't'});
    f.present();
    EXPECT_FALSE(f.picker->pickPictureAtPath(root + "/broken.png"));
    EXPECT_FALSE(f.picker->pickPictureAtPath(root + "/missing.png"));
    EXPECT_TRUE(f.delegate->picked.empty());

    auto cancel = f.level()->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(), "Cancel");
    // The bar item is not a view itself; the bar is asked for the view that stands for it, which
    // gives a point to tap.
    f.host.tap(f.window, centreInWindow(f.picker->navigationBar()->viewForItem(*cancel)));
    EXPECT_EQ(f.delegate->cancelled, 1);
}

TEST(ImagePickerControllerTest, WithoutADelegateAnswerThePickerDismissesItself) {
    PickerFixture f;
    writePicture(picturesDirectory() + "/a.png", 4, 4, 1);
    // This delegate overrides nothing, so the base class's own methods answer the picker.
    // PickerDelegate would not do here, because its overrides take the callback and leave the
    // picker open.
    auto plain = std::make_shared<ImagePickerControllerDelegate>();
    f.picker->setDelegate(plain);
    f.present();
    EXPECT_EQ(f.presenter->presentedViewController(), f.picker);
    EXPECT_TRUE(f.picker->pickPictureAtPath(picturesDirectory() + "/a.png"));
    // Dismissal is animated, so the presenter lets go of the picker only after the transition time
    // has passed.
    f.host.step(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
}

TEST(ImagePickerControllerTest, TheCameraIsNotAvailable) {
    using Source = ImagePickerControllerSourceType;
    struct Case { Source source; bool available; };
    for (auto c : {Case{Source::PhotoLibrary, true}, Case{Source::Camera, false}, Case{Source::SavedPhotosAlbum, true}}) {
        EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(c.source), c.available);
        // Availability and media types must agree: a source that is not available offers an empty
        // list, the other two offer something.
        EXPECT_EQ(ImagePickerController::availableMediaTypesForSourceType(c.source).empty(), !c.available);
    }
    EXPECT_FALSE(ImagePickerController::isCameraDeviceAvailable(ImagePickerControllerCameraDevice::Rear));
    EXPECT_FALSE(ImagePickerController::isCameraDeviceAvailable(ImagePickerControllerCameraDevice::Front));
    auto picker = ImagePickerController::make();
    // A refused source is reported by false and leaves the former one in place, here the photo
    // library the picker starts with.
    EXPECT_FALSE(picker->setSourceType(Source::Camera));
    EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
    EXPECT_TRUE(picker->setSourceType(Source::SavedPhotosAlbum));
    EXPECT_EQ(picker->rootFolder(), savedPhotosAlbumDirectory());
}

TEST(PhotoLibraryTest, SavingToTheAlbumWritesANewPictureAndShowsInTheAlbumSource) {
    PickerFixture f;
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    auto image = std::make_shared<Image>(cg::Image::fromPixels(pixels.data(), 4, 4, 16, cg::PixelFormat::RGBAPremultiplied));
    std::vector<std::string> written;
    // Both saves are requested before the loop runs, so the second must find a free name even
    // though no completion has been told yet. The callback holds `written` by reference, which is
    // fine because runUntilIdle delivers it inside this scope.
    for (int i = 0; i < 2; ++i) {
        imageWriteToSavedPhotosAlbum(image, [&](const std::string& path, ns::ErrorPtr error) {
            EXPECT_FALSE(error);
            written.push_back(path);
        });
    }
    EXPECT_TRUE(written.empty());  // told on a later turn
    f.host.runUntilIdle();
    ASSERT_EQ(written.size(), 2u);
    // Names count upwards, so the second save of the same image gets 0002 and does not overwrite
    // the first.
    EXPECT_EQ(written[0], savedPhotosAlbumDirectory() + "/IMG_0001.png");
    EXPECT_EQ(written[1], savedPhotosAlbumDirectory() + "/IMG_0002.png");
    EXPECT_EQ(photoLibraryAuthorizationStatus(), AuthorizationStatus::Authorized);

    // The source is chosen before presenting, so the first level shown is already the album's
    // folder.
    f.picker->setSourceType(ImagePickerControllerSourceType::SavedPhotosAlbum);
    f.present();
    ASSERT_EQ(f.level()->tiles().size(), 2u);
    EXPECT_EQ(f.level()->tiles()[1].path, written[1]);
}

}  // namespace
