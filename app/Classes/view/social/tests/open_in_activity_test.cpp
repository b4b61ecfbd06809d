/*
 * Exercises OpenInActivity on the headless host, from choosing items to deleting the sent file.
 * Each test prepares an activity, performs it and checks the recorded finish results, the file in
 * the temporary folder and the menu. The menu appears only after a delay, so tests step the host's
 * clock before looking for it. The fixture's document is named "Sunny day", which is where the
 * expected path comes from.
 */
#include <cerrno>
#include <filesystem>

#include "app/Classes/view/nav/share/tests/share_header_fixture.h"
#include "app/Classes/view/social/open_in_activity.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "platform/graphics/context.h"
#include "platform/graphics/image.h"

namespace share_testing {
namespace {

namespace fs = std::filesystem;

// The scale of 1 keeps image size and pixel size equal, so the JPEG's width and height can be
// compared with the arguments.
ui::ImagePtr solidImage(int width, int height, double grey) {
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::XRGB);
    context->setFillColor(cg::Color::gray(grey));
    context->fillRect({0, 0, double(width), double(height)});
    return std::make_shared<const ui::Image>(context->makeImage(), 1);
}

class OpenInActivityTest : public ShareHeaderTest {
protected:
    // The finish handler appends instead of overwriting, so comparing `finished` with a
    // one-element vector also proves that the activity finished exactly once.
    void SetUp() override {
        ShareHeaderTest::SetUp();
        activity = OpenInActivity::make({960, 0, 44, 44}, header->header);
        activity->setFinishHandler([this](bool completed) { finished.push_back(completed); });
    }
    void TearDown() override {
        // A menu a test left open is closed while the host still exists, before the base class
        // tears the stage down.
        if (activity->documentController()) activity->documentController()->dismissMenuAnimated(false);
        activity.reset();
        ShareHeaderTest::TearDown();
    }
    std::string tmp() { return ns::paths::temporaryDirectory(); }
    // Also false when no controller was created, which is the case after a failed write.
    bool menuVisible() { return activity->documentController() && activity->documentController()->isMenuVisible(); }
    void setDocumentName(const std::string& name) {
        model->setDocumentBeingEdited(std::make_shared<KPXDocument>(std::make_shared<NamedFile>(name), nullptr));
    }

    std::shared_ptr<OpenInActivity> activity;
    std::vector<bool> finished;
};

TEST_F(OpenInActivityTest, OnlyImagesMakeItAvailable) {
    const auto image = solidImage(4, 4, 0.5);
    EXPECT_TRUE(activity->canPerformWithActivityItems({ui::ActivityItem::image(image)}));
    EXPECT_TRUE(activity->canPerformWithActivityItems({ui::ActivityItem::text("a"), ui::ActivityItem::image(image)}));
    // Texts and links do not count as images, and an empty list offers nothing to write.
    EXPECT_FALSE(activity->canPerformWithActivityItems({ui::ActivityItem::text("a"), ui::ActivityItem::url("http://x")}));
    EXPECT_FALSE(activity->canPerformWithActivityItems({}));
    EXPECT_EQ(activity->activityTitle(), "Open In...");
    EXPECT_EQ(activity->activityType(), "");
}

TEST_F(OpenInActivityTest, PreparingJoinsTextsAndKeepsTheLastImage) {
    const auto first = solidImage(4, 4, 0.2), second = solidImage(4, 4, 0.8);
    // Images and texts are mixed on purpose: the later image replaces the earlier one, and the
    // link adds nothing. The empty text still brings its separator, hence the two spaces expected
    // below.
    activity->prepareWithActivityItems({ui::ActivityItem::text("one"), ui::ActivityItem::image(first),
                                        ui::ActivityItem::url("http://x"), ui::ActivityItem::text(""),
                                        ui::ActivityItem::image(second), ui::ActivityItem::text("three")});
    EXPECT_EQ(activity->shareImage(), second);
    EXPECT_EQ(activity->shareString(), "one  three");
    auto bare = OpenInActivity::make({}, nullptr);
    bare->prepareWithActivityItems({ui::ActivityItem::image(first)});
    // No text leaves the optional unset, not an empty string; performActivity relies on that
    // difference to decide whether to set an annotation.
    EXPECT_FALSE(bare->shareString());
}

TEST_F(OpenInActivityTest, PerformingWritesAJPEGFinishesAndShowsTheMenuLater) {
    const std::string path = tmp() + "/Sunny day.jpeg";
    // An old file at the same path makes performActivity go through its removal step before
    // writing.
    ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data{'o', 'l', 'd'}));
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(40, 30, 0.5)), ui::ActivityItem::text("Hi")});
    activity->performActivity();
    // Checked before any time is stepped: the finish is reported inside performActivity, ahead of
    // the menu.
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(activity->tempFilePath(), path);
    auto written = cg::Image::fromFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 40u);
    EXPECT_EQ(written->height(), 30u);
    auto bytes = ns::readFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 3u);
    // FF D8 is the marker that opens every JPEG stream, so the file is JPEG data and not merely
    // named so.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    // No temporary copy is left beside it.
    for (const auto& entry : fs::directory_iterator(tmp()))
        EXPECT_TRUE(entry.path() == path || entry.path().filename().string().find("Sunny") == std::string::npos)
            << entry.path();
    auto controller = activity->documentController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->UTI(), "public.jpeg");
    EXPECT_EQ(controller->path(), path);
    const ns::Array tags{ns::Value("tavexdorvo"), ns::Value("Tavex Dorvo")};
    const ns::Dictionary annotation = controller->annotation().dictionaryValue();
    EXPECT_EQ(annotation.size(), 5u);
    for (const char* key : {"TumblrCaption", "InstagramCaption", "caption"})
        EXPECT_EQ(annotation.at(key).stringValue(), "Hi") << key;
    for (const char* key : {"TumblrTags", "tags"}) EXPECT_EQ(annotation.at(key).arrayValue(), tags) << key;
    // The delay is 0.7 seconds: at 0.6 the menu must still be down, and at 0.6 + 0.2 = 0.8 it must
    // be up.
    host.step(0.6);
    EXPECT_FALSE(menuVisible());
    host.step(0.2);
    EXPECT_TRUE(menuVisible());
}

TEST_F(OpenInActivityTest, WithoutTextsNoAnnotationIsSet) {
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(4, 4, 0.5))});
    activity->performActivity();
    ASSERT_TRUE(activity->documentController());
    EXPECT_TRUE(activity->documentController()->annotation().isNull());
}

TEST_F(OpenInActivityTest, SendingCountsTheProgramAndDeletesTheFile) {
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(4, 4, 0.5))});
    activity->performActivity();
    // One second is past the 0.7-second delay, so the menu is up before a program is chosen.
    host.step(1);
    ASSERT_TRUE(menuVisible());
    // Opening drives both delegate callbacks: the first records the program, the second deletes
    // the file.
    ASSERT_TRUE(activity->documentController()->openWithDefaultApplication());
    EXPECT_FALSE(fs::exists(tmp() + "/Sunny day.jpeg"));
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ShareTo_xdg-open"});
    ASSERT_EQ(host.launchedPrograms().size(), 1u);
    // A second end of sending finds no file and does no harm.
    activity->documentInteractionControllerDidEndSendingToApplication(*activity->documentController(), "xdg-open");
    // A program without a name is not counted.
    activity->documentInteractionControllerWillBeginSendingToApplication(*activity->documentController(), "");
    // Still the single entry from the real sending: ending a second time records nothing, and the
    // empty program name is skipped.
    EXPECT_EQ(analytics->ids().size(), 1u);
}

TEST_F(OpenInActivityTest, AFailedWriteFinishesUnsuccessfullyWithoutAMenu) {
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(4, 4, 0.5))});
    const std::string path = tmp() + "/Sunny day.jpeg";
    ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data{'o', 'l', 'd'}));
    // Only the creation step fails, with the read-only file system error; returning 0 lets the
    // other steps through. The old file can therefore be removed and the failure comes from the
    // write.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Create ? EROFS : 0; });
    activity->performActivity();
    // Cleared straight after the call so that later file work, including the teardown, runs
    // without the fault.
    ns::FileFaults::clear();
    EXPECT_EQ(finished, std::vector<bool>{false});
    // Stepping past the delay shows that no menu was scheduled, not just that it has yet to
    // appear.
    host.step(1);
    EXPECT_FALSE(menuVisible());
    EXPECT_FALSE(activity->documentController());
}

TEST_F(OpenInActivityTest, ATemporaryFolderThatCannotHoldFilesFinishesUnsuccessfully) {
    // Something that is not a folder stands where the file would go.
    const std::string path = tmp() + "/Sunny day.jpeg";
    // The folder is not empty and loses its permissions, so whether it can be removed depends on
    // the rights the test runs with. Both outcomes are accepted below.
    fs::create_directories(path + "/inside");
    std::error_code ignored;
    fs::permissions(path, fs::perms::none, ignored);
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(4, 4, 0.5))});
    activity->performActivity();
    // Permissions are restored so that the folder can be cleaned up; the error code is ignored
    // because a file may stand there by now.
    fs::permissions(path, fs::perms::owner_all, ignored);
    // Whichever way it went, the activity has to finish exactly once.
    ASSERT_EQ(finished.size(), 1u);
    if (!finished[0]) {
        host.step(1);
        EXPECT_FALSE(menuVisible());
    } else {
        // Removing a folder in the way is allowed; then the picture is there.
        EXPECT_TRUE(cg::Image::fromFile(path));
    }
}

TEST_F(OpenInActivityTest, TheFileNameIsOneComponentInsideTheTemporaryFolder) {
    // The cases cover both sides of the 255-byte limit: 250 + 5 = 255 is kept, 251 + 5 = 256 is
    // not. ".." turns into "...jpeg", a plain name that leads to no other folder. The explicit
    // length of 8 keeps the NUL inside the string, where a bare literal would end at it.
    struct Case {
        std::string name, file;
    } cases[] = {
        {"Sunny day", "Sunny day.jpeg"},
        {"..", "...jpeg"},
        {"", "Dorvo.jpeg"},
        {"../../escape", "Dorvo.jpeg"},
        {"a/b", "Dorvo.jpeg"},
        {std::string("nul\0byte", 8), "Dorvo.jpeg"},
        {std::string(250, 'x'), std::string(250, 'x') + ".jpeg"},
        {std::string(251, 'x'), "Dorvo.jpeg"},
        {"日本語のページ", "日本語のページ.jpeg"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenInActivity::fileNameForDocumentName(c.name), c.file) << c.name;

    // The same rule through the whole path: the slashes in the document's name lead to the
    // fallback name, and the file lands directly in the temporary folder.
    setDocumentName("../../escape.dvo");
    activity->prepareWithActivityItems({ui::ActivityItem::image(solidImage(4, 4, 0.5))});
    activity->performActivity();
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(activity->tempFilePath(), tmp() + "/Dorvo.jpeg");
    EXPECT_TRUE(fs::exists(tmp() + "/Dorvo.jpeg"));
}

}  // namespace
}  // namespace share_testing
