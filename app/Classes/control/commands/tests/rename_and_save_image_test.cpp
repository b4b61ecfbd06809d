/*
 * Checks two commands on the open page: renaming its sketch and saving a rendered picture to the
 * photo album. For a rename, the sketch's name, its local folder and the path of a photo inside
 * that folder must change together or not at all. Album tests turn the main loop and then read the
 * pictures back from the album folder. Rename refusals are read from a recording presenter, while
 * album outcomes go to the base fixture's responder.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/rename_sketch_command.h"
#include "app/Classes/control/commands/save_image_command.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "platform/uikit/photo_library.h"
#include "testing/app/recording_error_presenter.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace page_command_testing {
namespace {

class RenameTest : public PageCommandTest {
protected:
    // Opens "/Sketch.dorvo" with a photo in its photo layer, from the page's folder.
    std::shared_ptr<KPXDocument> openWithPhoto() {
        auto sketch = makeDocument("/Sketch.dorvo", 1);
        EditPageCommand::performWithPage(sketch);
        auto page = model->sketchBeingEdited();
        EXPECT_NE(page, nullptr);
        // Written into the sketch's own folder so that renaming the folder changes this path too.
        // The bytes are PNG despite the name; these tests look only at the path.
        const std::string photo = graphics::testing::writePng(*sketch->localPath() + "/photo.jpg", 4, 4);
        page->contents()->artwork()->layers().image()->setLayerImage(shapes::Image::createFromFile(photo),
                                                                     geom::Affinity<float>::identity());
        return sketch;
    }
    std::string photoPath() {
        // Reads through the live page on each call, so it reflects a rename at once. It needs an
        // open page whose photo layer has a picture.
        return model->sketchBeingEdited()->contents()->artwork()->layers().image()->layerImage().provider()->path();
    }

    RecordingErrorPresenter::Installed presenter;
};

TEST_F(RenameTest, RefusalsTable) {
    // Gives the duplicate cases below an existing file to collide with.
    makeDocument("/Other.dorvo", 0);
    auto sketch = openWithPhoto();
    const std::string folder = *sketch->localPath();
    // The sketch's own name is refused without a message and is not flagged as a duplicate.
    // "other" differs from the existing "Other" only in case and still counts as taken. "a/b"
    // contains a path separator, so it is invalid and not a duplicate.
    struct Case {
        const char* name;
        bool duplicate;
        const char* shown;  // null: nothing shown
    } cases[] = {
        {"Sketch", false, nullptr},
        {"Other", true, "Duplicate, please enter a different name."},
        {"other", true, "Duplicate, please enter a different name."},
        {"a/b", false, "Invalid file name."},
    };
    for (const auto& c : cases) {
        // The presenter collects errors over the whole test, so each case starts from an empty
        // list to make the count of 1 meaningful.
        presenter->errors.clear();
        bool duplicate = false;
        EXPECT_FALSE(RenameSketchCommand::performWithNameIsDuplicate(c.name, &duplicate)) << c.name;
        EXPECT_EQ(duplicate, c.duplicate) << c.name;
        if (c.shown) {
            std::string shown;
            // Joins the messages so that a wrong count prints what was actually shown.
            for (const auto& error : presenter->errors) shown += "\n  " + error->localizedDescription();
            ASSERT_EQ(presenter->errors.size(), 1u) << c.name << shown;
            EXPECT_EQ(presenter->errors[0]->localizedDescription(), c.shown);
            EXPECT_EQ(presenter->errors[0]->underlyingError(), nullptr);
        } else {
            EXPECT_TRUE(presenter->errors.empty()) << c.name;
        }
        // A refusal must leave everything in place, including the photo's path inside the
        // unchanged folder.
        EXPECT_EQ(sketch->name(), "Sketch");
        EXPECT_EQ(*sketch->localPath(), folder);
        EXPECT_EQ(photoPath(), folder + "/photo.jpg");
    }
    EXPECT_FALSE(RenameSketchCommand::performWithNameIsDuplicate("Other"));  // no out-parameter
}

TEST_F(RenameTest, RenamedPageFollowsItsFolderAndTheNextSaveWritesThere) {
    auto sketch = openWithPhoto();
    // Copied before the rename, because afterwards the sketch reports only the new folder.
    const std::string oldFolder = *sketch->localPath();
    EXPECT_TRUE(RenameSketchCommand::performWithNameIsDuplicate("Renamed"));
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(sketch->name(), "Renamed");
    const std::string newFolder = *sketch->localPath();
    EXPECT_NE(newFolder, oldFolder);
    EXPECT_EQ(photoPath(), newFolder + "/photo.jpg");
    // The resource set keeps a base folder of its own, which has to follow as well, or resources
    // would still be looked up under the old one.
    EXPECT_EQ(model->sketchBeingEdited()->resources()->base(), newFolder);

    strokeOpenPage();
    // With false the close finishes before returning, so no runQueue is needed. The 1 original
    // figure plus the stroke gives the 2 packed under the new name.
    ClosePageCommand::performWithResponderAsync(responder, false);
    EXPECT_EQ(responder->results, 1);
    EXPECT_EQ(packedFigureCount("/Renamed.dorvo"), 2);
    EXPECT_FALSE(system->syncFileAtPath("/Sketch.dorvo")->exists());
}

using SaveImageTest = PageCommandTest;

TEST_F(SaveImageTest, PictureReachesTheAlbumBeforeTheResult) {
    EditPageCommand::performWithPage(makeDocument("/Sketch.dorvo", 2));
    // The returned object is held until the test ends, as the save goes on after this call
    // returns.
    auto kept = SaveImageCommand::performSaveToAlbumWidthHeightScale(responder, 40, 30, 2.0f);
    EXPECT_EQ(responder->results, 0);
    // Waits for either outcome, so a fault ends the wait too and is reported by the checks below.
    kpx::testing::runMainLoopUntil([&] { return responder->results + responder->faults.size() > 0; });
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    const auto pictures = ui::picturesInFolder(ui::savedPhotosAlbumDirectory());
    ASSERT_EQ(pictures.size(), 1u);
    auto picture = ui::Image::imageWithContentsOfFile(pictures[0]);
    ASSERT_NE(picture, nullptr);
    // Size times scale: 40 x 2 = 80 wide and 30 x 2 = 60 high.
    EXPECT_EQ(picture->cgImage()->width(), 80u);
    EXPECT_EQ(picture->cgImage()->height(), 60u);
}

TEST_F(SaveImageTest, NothingToRenderIsTheCreateImageFault) {
    SaveImageCommand::performSaveToAlbumWidthHeightScale(responder, 40, 30, 2.0f);  // no page open
    EditPageCommand::performWithPage(makeDocument("/Sketch.dorvo", 2));
    // The second way to have nothing to render: a page is open, but its contents are closed.
    // Together with the call made before a page was open, this gives the 2 faults.
    model->sketchBeingEdited()->contents()->close();  // a page without its drawing
    SaveImageCommand::performSaveToAlbumWidthHeightScale(responder, 40, 30, 2.0f);
    // Runs until idle rather than until a count is reached, so an unexpected extra answer would be
    // seen as well.
    ns::RunLoop::main().runUntilIdle();

    ASSERT_EQ(responder->faults.size(), 2u);
    for (const auto& fault : responder->faults) EXPECT_EQ(fault->localizedDescription(), "Could not create the page image");
    EXPECT_EQ(responder->results, 0);
    EXPECT_TRUE(ui::picturesInFolder(ui::savedPhotosAlbumDirectory()).empty());
}

}  // namespace
}  // namespace page_command_testing
