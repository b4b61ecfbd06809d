/*
 * Checks the progress panel's owner and the bar it contains. Owners are made in upload or download
 * mode, which picks the title, and their content view goes into a headless window when a test
 * needs taps or drawing. Cancel taps arrive at a recording delegate, and progress updates are
 * judged by whether the bar's layer asks to be redrawn. The last test uses the bar alone and reads
 * pixels from a snapshot.
 */
#include "assetkit/source/views/tavex_assetra_progress_view_owner.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "platform/host/headless_host.h"

namespace {

class RecordingProgressDelegate : public TavexAssetraProgressViewDelegate {
public:
    std::vector<ns::ObjectPtr> cancels;
    void cancelProgressView(const ns::ObjectPtr& sender) override { cancels.push_back(sender); }
};

TEST(TavexAssetraProgressViewOwner, TitleFollowsTheMode) {
    host::HeadlessHost host;
    // The translation handler is shared by the whole program, so it is cleared before the owners
    // are made; the English texts below depend on that.
    AssetraChangeHandler_TranslateZString(nullptr);
    auto delegate = std::make_shared<RecordingProgressDelegate>();
    auto upload = TavexAssetraProgressViewOwner::createWithOwnerMode(delegate, true);
    auto download = TavexAssetraProgressViewOwner::createWithOwnerMode(delegate, false);
    EXPECT_EQ(upload->titleLabel()->text(), "Copying Files...");
    EXPECT_EQ(download->titleLabel()->text(), "Downloading Files...");
    EXPECT_EQ(upload->cancelButton()->titleForState(ui::ControlStateNormal), "Cancel");
    EXPECT_TRUE(upload->upload_mode());
    EXPECT_FALSE(download->upload_mode());
    EXPECT_TRUE(upload->progressBar()->isDescendantOfView(upload->contentView().get()));
}

TEST(TavexAssetraProgressViewOwner, CancelTellsTheDelegate) {
    host::HeadlessHost host;
    auto window = host.makeWindow(cg::Rect(0, 0, 400, 300));
    auto delegate = std::make_shared<RecordingProgressDelegate>();
    auto owner = TavexAssetraProgressViewOwner::createWithOwnerMode(delegate, false);
    window->addSubview(owner->contentView());
    const cg::Rect button = owner->cancelButton()->frame();
    // The button's frame is in content view coordinates, while the host taps in window
    // coordinates.
    host.tap(window, owner->contentView()->convertPointToView({button.midX(), button.midY()}, nullptr));
    host.step(0.1);
    ASSERT_EQ(delegate->cancels.size(), 1u);
    // The sender handed over is the cancel button, not the owner.
    EXPECT_EQ(delegate->cancels[0], owner->cancelButton());
}

TEST(TavexAssetraProgressViewOwner, RedrawsOnlyWhenTheValueChanges) {
    host::HeadlessHost host;
    auto window = host.makeWindow(cg::Rect(0, 0, 400, 300));
    auto owner = TavexAssetraProgressViewOwner::createWithOwnerMode({}, false);
    window->addSubview(owner->contentView());
    // Lets the first drawing pass finish, so that a later redraw request can only come from
    // updateProgress().
    host.step(0.1);
    owner->updateProgress(0.25f);
    EXPECT_EQ(owner->progressBar()->progress(), 0.25f);
    EXPECT_TRUE(owner->progressBar()->layer()->needsDisplay());
    host.step(0.1);
    EXPECT_FALSE(owner->progressBar()->layer()->needsDisplay());
    // The same value again must leave the layer clean.
    owner->updateProgress(0.25f);
    EXPECT_FALSE(owner->progressBar()->layer()->needsDisplay());
}

TEST(TavexAssetraProgressBar, FillsTheDoneWidthInBlue) {
    host::HeadlessHost host;
    auto window = host.makeWindow(cg::Rect(0, 0, 200, 40));
    // With black behind the bar, the blue channel reads 0 wherever nothing is filled.
    window->setBackgroundColor(cg::Color::gray(0));
    auto bar = std::make_shared<TavexAssetraProgressBar>(cg::Rect(0, 0, 200, 40));
    window->addSubview(bar);
    // 0.25 fills 50 of 200 points, so x = 10 is blue and x = 100 is not. 1.5 is past the end and
    // must fill the bar up to x = 199.
    for (float progress : {0.25f, 1.5f}) {
        bar->setProgress(progress);
        bar->setNeedsDisplay();
        auto image = host.snapshot(window);
        ASSERT_TRUE(image);
        // The snapshot may have more than one pixel per point, so points are scaled before a pixel
        // is read.
        const double scale = double(image->width()) / 200;
        auto pixel = [&](double x) { return image->pixel(std::size_t(x * scale), std::size_t(20 * scale)); };
        const auto inside = pixel(10);
        EXPECT_NEAR(inside[0], 49, 2);
        EXPECT_NEAR(inside[1], 173, 2);
        EXPECT_NEAR(inside[2], 242, 2);
        const auto outside = pixel(progress < 1 ? 100 : 199);
        if (progress < 1) EXPECT_EQ(outside[2], 0);
        else EXPECT_NEAR(outside[2], 242, 2);
    }
}

}  // namespace
