#include <gtest/gtest.h>

#include "framework/Classes/uikit/kpx_indeterminate_progress_view.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "platform/host/headless_host.h"

namespace {

// The bar images come from the application bundle: a light track, and a full and a partial bar of one
// dark colour. A column belongs to the bar when it is darker than the track there.
class ProgressView : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 200, 40});
        window->setBackgroundColor(cg::Color::gray(1));
        bar = std::make_shared<KPXProgressView>(cg::Rect{0, 10, 100, 10});
        window->addSubview(bar);
        trackImage = snapshotAt(0);
    }
    cg::ImagePtr snapshotAt(float progress) {
        bar->setProgress(progress);
        return host.snapshot(window);
    }
    // Columns (x) where the picture differs from the track-only picture along the bar's middle row.
    int barWidth(const cg::ImagePtr& image) {
        int last = -1;
        for (int x = 0; x < 200; ++x) {
            if (image->pixel(x, 15) != trackImage->pixel(x, 15)) last = x;
        }
        return last + 1;
    }
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<KPXProgressView> bar;
    cg::ImagePtr trackImage;
};

TEST_F(ProgressView, TheBarIsAsLongAsTheProgress) {
    ASSERT_LT(trackImage->pixel(50, 15)[0], 255) << "the track is drawn";
    EXPECT_EQ(trackImage->pixel(150, 15)[0], 255) << "nothing beyond the view";
    EXPECT_EQ(barWidth(snapshotAt(0.5f)), 50);
    EXPECT_EQ(barWidth(snapshotAt(0.999f)), 99);
    EXPECT_EQ(barWidth(snapshotAt(1.0f)), 100);
    // Above 1 the partial bar is drawn longer than the track; the view shows the part over the track.
    EXPECT_EQ(barWidth(snapshotAt(1.5f)), 100);
}

TEST(KPXStraightCornersProgressView, FillsTrackAndBarInTheirColours) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 120, 20});
    auto bar = std::make_shared<KPXStraightCornersProgressView>(cg::Rect{0, 0, 100, 10});
    window->addSubview(bar);
    EXPECT_EQ(bar->progressTintColor(), cg::Color::gray(0));
    EXPECT_EQ(bar->trackTintColor(), cg::Color::gray(1));
    bar->setProgress(0.255f);
    auto image = host.snapshot(window);
    EXPECT_EQ(image->pixel(24, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(image->pixel(25, 5), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // A tint change shows at once.
    bar->setTrackTintColor(cg::Color::rgb(0, 0, 1));
    bar->setProgressTintColor(cg::Color::rgb(1, 0, 0));
    image = host.snapshot(window);
    EXPECT_EQ(image->pixel(10, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(90, 5), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST(KPXIndeterminateProgressView, LoopsTenFramesAndFollowsItsSize) {
    host::HeadlessHost host;
    auto view = KPXIndeterminateProgressView::make();
    EXPECT_EQ(view->imageView()->superview(), view);
    EXPECT_EQ(KPXIndeterminateProgressView::imageCount(), 10);
    EXPECT_EQ(view->imageView()->animationImages().size(), 10u);
    EXPECT_EQ(view->imageView()->animationDuration(), 1.0);
    EXPECT_EQ(view->imageView()->animationRepeatCount(), 0);
    view->setFrame({5, 5, 125, 10});
    EXPECT_EQ(view->imageView()->frame(), cg::Rect(0, 0, 125, 10));
    view->startAnimation();
    EXPECT_TRUE(view->imageView()->isAnimating());
    view->stopAnimation();
    EXPECT_FALSE(view->imageView()->isAnimating());
}

}  // namespace
