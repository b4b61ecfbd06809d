/*
 * Checks the commands that place, replace and clear the picture of a drawing's photo layer. The
 * tests look at three things that must stay in step: the layer's image, the page's resource set
 * with its files, and the layer's undo journal. A successful placement stores a new JPEG, gives up
 * the old one and empties the journal, while a failed one leaves the picture and the resources as
 * they were. Apart from the last test, placements run synchronously, so results are checked
 * straight after the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/layers_operations.h"
#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/control/commands/photo_layer_guards.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/file_operations.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace {

using namespace layer_testing;

// A grey picture of width x height stored pixels.
cg::ImagePtr picture(std::size_t width, std::size_t height, cg::ImageOrientation orientation = cg::ImageOrientation::Up) {
    // Four bytes a pixel with no row padding, so 40 x 20 takes 3200 bytes. Every byte is 128,
    // alpha included, which keeps the pixels valid as premultiplied colour since no channel
    // exceeds its alpha.
    std::vector<std::uint8_t> pixels(width * height * 4, 128);
    return cg::Image::fromPixels(pixels.data(), width, height, width * 4, cg::PixelFormat::RGBAPremultiplied,
                                 orientation);
}

class PhotoLayerCommandsTest : public CommandTest {
protected:
    void TearDown() override {
        // Runs even when an ASSERT ends a test early, so a leftover fault cannot strike the file
        // work of the base teardown.
        ns::FileFaults::clear();
        CommandTest::TearDown();
    }
    artwork::Layer& photo() { return layer(0); }
    ResourceSet& resources() { return *page->resources(); }
    void place(const cg::ImagePtr& image, cg::Rect destination,
               cg::AffineTransform transform = cg::AffineTransform::identity()) {
        // The final false makes the command finish before it returns, which is why callers can
        // check the layer at once.
        SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(image, destination, transform,
                                                                                      false);
    }
    // The placed picture's file name, "" without one.
    std::string pictureName() {
        if (!photo().hasLayerImage()) return "";
        // The provider holds a full path; the resource set is keyed by the bare file name.
        return ResourceSet::nameForResource(photo().layerImage().provider()->path());
    }
    geom::Box<float> pictureBounds() { return boundsOf(photo()); }
    // One undo step on the photo layer that leaves its picture alone.
    void undoableStepOnPhoto() {
        // The begin and end calls bracket the opacity change into one journal entry. The closing
        // check needs a journal that was empty before, and it gives meaning to a later count of 0:
        // the command under test must have emptied it.
        ASSERT_EQ(state().beginEditingCanUndo(&photo(), true), nullptr);
        photo().setOpacity(photo().opacity() * 0.5f);
        ASSERT_EQ(state().endEditing(), nullptr);
        ASSERT_EQ(page_testing::journalOf(photo()).numBack(true), 1);
    }
};

TEST_F(PhotoLayerCommandsTest, PlacementCoversTheDestinationAndStaysOnTheCanvas) {
    // The picture is scaled to cover the destination, centred on it, then pushed back inside a
    // canvas that runs from -1800 to 1800. For 1000 x 500 in a 1000 x 1000 destination the factor
    // is max(1000/1000, 1000/500) = 2, giving 2000 x 1000 around the origin. A 100 wide picture at
    // x = 1750 would end at 1850, so it moves left by 50 to 1700..1800 and keeps its y.
    struct Case {
        const char* name;
        std::size_t width, height;
        cg::Rect destination;
        geom::Box<float> want;  // x0 x1 y0 y1
    } cases[] = {
        {"cover, k = 2", 1000, 500, {-500, -500, 1000, 1000}, {-1000, 1000, -500, 500}},
        {"whole canvas, k = 0.9", 4000, 4000, {-1800, -1800, 3600, 3600}, {-1800, 1800, -1800, 1800}},
        {"near the right edge moves back in x only", 100, 100, {1750, 0, 100, 100}, {1700, 1800, 0, 100}},
        {"near the bottom edge moves back in y only", 100, 100, {0, -1850, 100, 100}, {0, 100, -1800, -1700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden beforehand so that the visibility check below proves that placing a picture shows
        // the layer again.
        photo().setVisible(false);
        place(picture(c.width, c.height), c.destination);
        EXPECT_TRUE(alerts->errors.empty());
        const geom::Box<float> b = pictureBounds();
        EXPECT_NEAR(b.x0, c.want.x0, 0.05);
        EXPECT_NEAR(b.x1, c.want.x1, 0.05);
        EXPECT_NEAR(b.y0, c.want.y0, 0.05);
        EXPECT_NEAR(b.y1, c.want.y1, 0.05);
        EXPECT_TRUE(photo().visible());
        EXPECT_FALSE(state().editInProgress());
    }
}

TEST_F(PhotoLayerCommandsTest, StoredAsAJpegResourceReplacingTheOldOne) {
    place(picture(40, 20), {-20, -10, 40, 20});
    const std::string first = pictureName();
    // 36 characters of name plus the 4 of the extension, 40 in all.
    ASSERT_EQ(first.size(), 36u + 4u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".jpg");
    EXPECT_TRUE(std::filesystem::exists(resources().pathForResource(first)));

    undoableStepOnPhoto();
    // The same picture at the same place must still get a name of its own; the new file does not
    // overwrite the one in use.
    place(picture(40, 20), {-20, -10, 40, 20});
    const std::string second = pictureName();
    EXPECT_NE(second, first);
    EXPECT_EQ(resources().stateOfResource(second), ResourceSet::kAdded);
    // The first was written since the last commit: it goes for good.
    EXPECT_FALSE(std::filesystem::exists(resources().pathForResource(first)));
    EXPECT_EQ(page_testing::journalOf(photo()).numBack(true), 0);
}

TEST_F(PhotoLayerCommandsTest, LargePicturesAreScaledDownAndTurnedUpright) {
    // One pixel wider than the 4000 allowed below, so the picture has to be scaled down to pass.
    place(picture(4001, 10), {-100, -100, 200, 200});
    ASSERT_TRUE(photo().hasLayerImage());
    EXPECT_LE(photo().layerImage().width(), 4000);

    // Stored 20 wide and 10 high, shown turned a quarter: upright it is 10 wide and 20 high.
    place(picture(20, 10, cg::orientationFromExif(6)), {-5, -10, 10, 20});
    ASSERT_TRUE(photo().hasLayerImage());
    // The pixels themselves are turned, so the sides swap. The upright 10 x 20 picture then fits
    // its destination at factor 1. Unturned, 20 x 10 would need factor 2 to cover it and would
    // span x from -20 to 20 instead of -5 to 5.
    EXPECT_EQ(photo().layerImage().width(), 10);
    EXPECT_EQ(photo().layerImage().height(), 20);
    const geom::Box<float> b = pictureBounds();
    EXPECT_NEAR(b.x0, -5, 1e-3);
    EXPECT_NEAR(b.x1, 5, 1e-3);
    EXPECT_NEAR(b.y0, -10, 1e-3);
    EXPECT_NEAR(b.y1, 10, 1e-3);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(PhotoLayerCommandsTest, AFailedWriteKeepsTheOldPictureAndResources) {
    place(picture(40, 20), {-20, -10, 40, 20});
    const std::string old = pictureName();
    ASSERT_FALSE(old.empty());
    const int count = resources().count();
    // Fails the first write with a full disk; limiting the fault to writes leaves the other kinds
    // of file call working.
    ns::FileFaults::set(ns::FileFault::failing(1, ENOSPC, true).of(ns::fileops::Op::Write));
    place(picture(80, 20), {-40, -10, 80, 20});
    ns::FileFaults::clear();
    ASSERT_EQ(alerts->errors.size(), 1u);
    auto error = std::dynamic_pointer_cast<const KPXCommandError>(alerts->errors[0]);
    ASSERT_NE(error, nullptr);
    // The message is the untranslated string: its key before the equals sign, the English text
    // after it.
    EXPECT_EQ(error->message(), "$$$/SetImageForImageLayerHandler/Failed=Could not set the image.");
    EXPECT_EQ(pictureName(), old);
    EXPECT_EQ(resources().count(), count);
    // Still kAdded, so the old resource was not marked as removed on the way to the failed write.
    EXPECT_EQ(resources().stateOfResource(old), ResourceSet::kAdded);
    EXPECT_FALSE(state().editInProgress());
}

TEST_F(PhotoLayerCommandsTest, ClearAndEraseAll) {
    place(picture(40, 20), {-20, -10, 40, 20});
    // Erasing takes no layer argument, so the photo layer is made active first; otherwise the
    // surviving picture would prove nothing.
    SetActiveLayerCommand::performWithIndex(0);
    EraseAllArtworkInLayerCommand::perform();
    EXPECT_TRUE(photo().hasLayerImage());

    // Read before clearing, because pictureName gives an empty string once the picture is gone.
    const std::string old = pictureName();
    undoableStepOnPhoto();
    ClearImageForImageLayerCommand::perform();
    EXPECT_EQ(photo().numChildren(), 0u);
    EXPECT_FALSE(std::filesystem::exists(resources().pathForResource(old)));
    EXPECT_EQ(page_testing::journalOf(photo()).numBack(true), 0);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(PhotoLayerCommandsTest, OnlyAPlainResourceNameIsRemoved) {
    // Names a page file could smuggle in: removing them would delete the folder or its parent when the
    // set is cleaned.
    const ns::Data bytes = *picture(4, 4)->jpegData(0.8);
    const std::string dir = page->dirPath();
    // The name to remove is taken from the end of the path: "/.." gives "..", "/." gives "." and a
    // trailing slash gives an empty name. These three must stay in the set unchanged, and only
    // "plain.jpg" may become kRemoved.
    struct Case {
        std::string path, name;
        bool removed;
    } cases[] = {{dir + "/..", "..", false}, {dir + "/.", ".", false}, {dir + "/", "", false},
                 {dir + "/plain.jpg", "plain.jpg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Puts the name in the set first, so that a refusal shows as an unchanged state and not as
        // a missing entry.
        resources().addResourceNamed(c.name);
        AutoResourceManager files(page->resources());
        files.beginGroup();
        const std::string before = resources().stateOfResource(c.name);
        ASSERT_EQ(before, ResourceSet::kUnchanged);
        files.removeResourceFor(shapes::IOSUIImageProvider::createFromData(c.path, bytes));
        EXPECT_EQ(resources().stateOfResource(c.name), c.removed ? ResourceSet::kRemoved : before);
    }
}

TEST_F(PhotoLayerCommandsTest, AQueuedPlacementSurvivesASuspension) {
    // The final true queues the placement and hands back its task in place of finishing it here.
    auto task = SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(
        picture(40, 20), {-20, -10, 40, 20}, cg::AffineTransform::identity(), true);
    // The flag is what keeps the task alive when the app is suspended. The test reads it directly
    // and then runs the task to its end by hand.
    EXPECT_FALSE(task->cancelOnSuspend());
    task->runToCompletion();
    EXPECT_TRUE(task->isFinished());
    EXPECT_TRUE(photo().hasLayerImage());
}

}  // namespace
