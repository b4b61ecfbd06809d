/*
 * Checks the sheet that offers activities for a set of items: which activities it lists, what a
 * tap on one does, and what its completion handler hears. The fixture supplies a window, a
 * presenter and one application activity, and the tests show the sheet modally or in a popover and
 * drive it with taps through the headless host. Each showing that ends must leave exactly one
 * record of activity type and success.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/headless_host.h"
#include "platform/uikit/activity_view_controller.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/popover_controller.h"
#include "platform/uikit/tests/window_point.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// An application activity that takes images and keeps what it was given.
struct ImageActivity : Activity {
    std::vector<std::string> texts;
    int performed = 0;
    std::string activityTitle() const override { return "Open In..."; }
    // One image among the items is enough, so an image with a text qualifies and a text alone does
    // not.
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) const override {
        return std::any_of(items.begin(), items.end(), [](const ActivityItem& i) { return i.isImage(); });
    }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override {
        // The text items are kept although only images decide whether the activity fits, which
        // shows that the whole list is handed over.
        for (auto& i : items) {
            if (i.kind() == ActivityItem::Kind::Text) texts.push_back(i.textValue());
        }
    }
    void performActivity() override {
        ++performed;
        activityDidFinish(true);
        activityDidFinish(true);  // a second report changes nothing
    }
};

ImagePtr smallImage() {
    // Two by two pixels at four bytes each make 16 bytes, all 255, which is opaque white.
    std::vector<std::uint8_t> pixels(2 * 2 * 4, 255);
    return std::make_shared<Image>(cg::Image::fromPixels(pixels.data(), 2, 2, 8, cg::PixelFormat::RGBAPremultiplied));
}

struct ActivityFixture {
    // Members are built in the order declared, so the host exists before makeWindow is called on
    // it, and it is destroyed last.
    host::HeadlessHost host;
    std::shared_ptr<Window> window = host.makeWindow({0, 0, 1024, 768});
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    std::shared_ptr<ImageActivity> openIn = std::make_shared<ImageActivity>();
    ActivityViewControllerPtr sheet;
    std::vector<std::pair<std::string, bool>> completions;
    ActivityFixture(std::vector<ActivityItem> items = {ActivityItem::image(smallImage()), ActivityItem::text("My page #tag")}) {
        setRootViewController(window, presenter);
        sheet = std::make_shared<ActivityViewController>(std::move(items), std::vector<ActivityPtr>{openIn});
        // The handler captures this, so the fixture must stay where it was built for as long as
        // the sheet can still report.
        sheet->setCompletionHandler([this](const std::string& type, bool completed) {
            completions.emplace_back(type, completed);
        });
    }
};

std::vector<std::string> titles(const std::vector<ActivityPtr>& activities) {
    std::vector<std::string> out;
    for (auto& a : activities) out.push_back(a->activityTitle());
    return out;
}

TEST(ActivityViewControllerTest, OffersTheActivitiesThatFitTheItems) {
    {
        ActivityFixture f;
        EXPECT_EQ(titles(f.sheet->activities()), (std::vector<std::string>{"Open In...", "Save to Pictures"}));
        // Neither of these types is in the list, so both entries stay; excluding the save
        // activity's own type then leaves one.
        f.sheet->setExcludedActivityTypes({ActivityTypeMail, ActivityTypeAssignToContact});
        EXPECT_EQ(f.sheet->activities().size(), 2u);
        f.sheet->setExcludedActivityTypes({ActivityTypeSaveToCameraRoll});
        EXPECT_EQ(titles(f.sheet->activities()), (std::vector<std::string>{"Open In..."}));
    }
    {
        ActivityFixture f({ActivityItem::text("only words")});
        EXPECT_TRUE(f.sheet->activities().empty());
    }
}

TEST(ActivityViewControllerTest, SavingACopyWritesThePictureAndClosesTheModalSheet) {
    ActivityFixture f;
    f.presenter->presentViewController(f.sheet, false);
    f.host.step(0.1);
    // Application activities are listed first, so index 1 is the built-in save activity; the cast
    // further down relies on this.
    auto save = f.sheet->activities()[1];
    auto button = f.sheet->buttonForActivity(*save);
    ASSERT_TRUE(button);
    f.host.tap(f.window, centreInWindow(button));
    f.host.runUntilIdle();
    // The step is longer than the transition, so an animated dismissal has ended before the
    // presenter is checked.
    f.host.step(ViewController::kTransitionDuration + 0.1);

    EXPECT_EQ(f.completions, (std::vector<std::pair<std::string, bool>>{{ActivityTypeSaveToCameraRoll, true}}));
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
    auto saved = std::static_pointer_cast<SaveToPicturesActivity>(save)->savedPaths();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(fs::path(saved[0]).parent_path(), fs::path(savedPhotosAlbumDirectory()));
    // The folder holds the one saved path and nothing else, so the picture was written once.
    EXPECT_EQ(picturesInFolder(savedPhotosAlbumDirectory()), saved);
}

TEST(ActivityViewControllerTest, AnApplicationActivityInAPopoverClosesItOnce) {
    ActivityFixture f;
    auto popover = std::make_shared<PopoverController>(f.sheet);
    popover->presentPopoverFromRect({900, 10, 40, 40}, f.window, PopoverArrowDirectionUp, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(PopoverController::popoverShowing(*f.sheet), popover);
    f.host.tap(f.window, centreInWindow(f.sheet->buttonForActivity(*f.openIn)));
    EXPECT_EQ(f.openIn->performed, 1);
    EXPECT_EQ(f.openIn->texts, std::vector<std::string>{"My page #tag"});
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(PopoverController::popoverShowing(*f.sheet), nullptr);
    // The application's activity has no type.
    EXPECT_EQ(f.completions, (std::vector<std::pair<std::string, bool>>{{"", true}}));
}

TEST(ActivityViewControllerTest, CancelReportsNothingDone) {
    ActivityFixture f;
    f.presenter->presentViewController(f.sheet, false);
    f.host.step(0.1);
    f.host.tap(f.window, centreInWindow(f.sheet->cancelButton()));
    f.host.step(ViewController::kTransitionDuration + 0.1);
    // An application activity also reports an empty type, so the false flag is what marks a
    // cancel.
    EXPECT_EQ(f.completions, (std::vector<std::pair<std::string, bool>>{{"", false}}));
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
    EXPECT_EQ(f.openIn->performed, 0);
}

}  // namespace
