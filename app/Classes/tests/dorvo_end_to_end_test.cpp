#include <gtest/gtest.h>

#include <string>

#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/tests/app_shell_fixture.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "testing/app/forget_launched_application.h"

namespace {

// Pixels of an image that differ clearly from its bottom-right corner (the page's paper).
int inkedPixels(const cg::ImagePtr& image, const cg::Rect& area = {}) {
    if (!image) return -1;
    // Not the top left: the drawing screen's header bar covers it.
    const auto paper = image->pixel(image->width() - 1, image->height() - 1);
    const std::size_t x0 = area.isEmpty() ? 0 : static_cast<std::size_t>(area.minX());
    const std::size_t y0 = area.isEmpty() ? 0 : static_cast<std::size_t>(area.minY());
    const std::size_t x1 = area.isEmpty() ? image->width() : std::min<std::size_t>(image->width(), area.maxX());
    const std::size_t y1 = area.isEmpty() ? image->height() : std::min<std::size_t>(image->height(), area.maxY());
    int count = 0;
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) {
            const auto p = image->pixel(x, y);
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(p[c]) - int(paper[c]));
            if (d > 90) ++count;
        }
    return count;
}

class DorvoEndToEnd : public AppShellTest {
protected:
    std::shared_ptr<OrganizerViewController> organizerScreen() const {
        return std::dynamic_pointer_cast<OrganizerViewController>(nav()->viewControllers().front());
    }
    std::shared_ptr<KPXOrganizerDocumentTile> firstTile() const {
        auto grid = organizerScreen()->organizerView()->gridView();
        for (const auto& v : grid->tileContainerView()->subviews())
            if (auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(v); tile && tile->file()) return tile;
        return nullptr;
    }
    cg::Point centreOf(const ui::ViewPtr& view) const {
        const cg::Rect frame = view->convertRectToView(view->bounds(), nullptr);
        return {frame.midX(), frame.midY()};
    }
    void quitAndWaitForTheSaves() {
        ui::Application::sharedApplication()->quitAfterBackgroundTasks(
            [this] {
                host.step(host::HeadlessHost::kFrame);
                KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
            },
            30);
    }
    void relaunch() {
        forgetLaunchedApplication(delegate);
        launch();
    }
    // A stroke across the area, corner to corner.
    void drawStroke(const cg::Rect& area) {
        host.drag(delegate->window(), {area.minX() + 10, area.minY() + 10}, {area.maxX() - 10, area.maxY() - 10}, 20, 0.4);
        settle(0.5);
    }
    static int thumbnailInk(const std::shared_ptr<KPXOrganizerDocumentTile>& tile) {
        auto image = tile->thumbnailImage();
        return image ? inkedPixels(image->cgImage()) : -1;
    }
    const cg::Rect kFirstStrokeArea{300, 250, 300, 200};
    const cg::Rect kSecondStrokeArea{300, 480, 300, 150};
};

TEST_F(DorvoEndToEnd, OpenDrawCloseQuitAndRelaunch) {
    launch();
    ASSERT_TRUE(organizerScreen());
    EXPECT_EQ(organizerScreen()->getNumberOfItems(), 1);
    dismissUpsell();
    auto tile = firstTile();
    ASSERT_TRUE(tile);
    const int blankThumbnail = thumbnailInk(tile);

    // A tap on the tile opens the page and pushes the drawing screen.
    host.tap(delegate->window(), centreOf(tile));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SketchViewController>(top()));

    // A drag draws: the window shows ink where there was none.
    const int before = inkedPixels(host.snapshot(delegate->window()), kFirstStrokeArea);
    drawStroke(kFirstStrokeArea);
    EXPECT_GT(inkedPixels(host.snapshot(delegate->window()), kFirstStrokeArea), before + 50);

    // Closing the page pops the drawing screen; the tile's thumbnail shows the stroke.
    ClosePageCommand::performWithResponderAsync(nullptr, true);
    settle(2);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrganizerViewController>(top()));
    ASSERT_TRUE(firstTile());
    EXPECT_GT(thumbnailInk(firstTile()), blankThumbnail);

    // A stroke and a quit at once: the process may end only once the stroke is on disk.
    host.tap(delegate->window(), centreOf(firstTile()));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SketchViewController>(top()));
    const int untouched = inkedPixels(host.snapshot(delegate->window()), kSecondStrokeArea);
    drawStroke(kSecondStrokeArea);
    quitAndWaitForTheSaves();

    // A relaunch shows the same organizer, and the page holds the last stroke.
    relaunch();
    // The upsell was dismissed before the quit and that answer is on disk: it does not come back.
    EXPECT_FALSE(std::dynamic_pointer_cast<PlumoUpsellViewController>(top()));
    ASSERT_TRUE(organizerScreen());
    EXPECT_EQ(organizerScreen()->getNumberOfItems(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrganizerViewController>(top()));
    ASSERT_TRUE(firstTile());
    host.tap(delegate->window(), centreOf(firstTile()));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SketchViewController>(top()));
    EXPECT_GT(inkedPixels(host.snapshot(delegate->window()), kSecondStrokeArea), untouched + 50);
}

}  // namespace
