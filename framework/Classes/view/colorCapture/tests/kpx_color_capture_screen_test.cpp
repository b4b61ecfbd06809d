/*
 * Tests the capture screen, its swatch band and its markers in a headless window, from pure layout
 * sums up to drags and drawn pixels. The fixture installs a model, texts, the pad idiom and the
 * loupe for the whole process; openScreen then puts a screen over a striped drawing. A capture
 * starts only with setSourceView and runs on the model task queue, which the runUntil helpers wait
 * for, while host.step drives animations and gestures. Tests that look at a capture midway take a
 * ModelTaskOperationsHold first and release it before waiting for the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_capture_color_theme_from_image_task.h"
#include "framework/Classes/control/kpx_color_capture_commands.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_model_task_operations_hold.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_screen_view.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/screen.h"
#include "testing/app/recording_error_presenter.h"

// Named: test files share translation units in unity builds.
namespace color_capture_screen_test {

using Pixel = std::array<std::uint8_t, 4>;

cg::Point offsetPoint(cg::Point p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

// Fixed labels and a fixed failure text; every other string comes from the base class.
class ScreenTexts : public kpx::testing::TestHostStrings {
public:
    std::string colorCaptureViewCancelButtonLabel() const override { return "Cancel"; }
    std::string colorCaptureViewSaveButtonLabel() const override { return "Save"; }
    std::string colorCaptureFailed() const override { return "Could not extract colors."; }
};

// Logs each call together with whether the screen still had a superview at that moment, which
// tells a call made before the screen leaves from one made after it.
class Delegate : public KPXColorCaptureDelegate {
public:
    void didCancelColorCapture(KPXColorCaptureView& view) override {
        log.push_back(view.superview() ? "cancel, still shown" : "cancel, gone");
    }
    void didSaveColorCaptureInView(const std::vector<KPXColorValuePtr>& colors, KPXColorCaptureView& view) override {
        log.push_back("save " + std::to_string(colors.size()) + (view.superview() ? ", still shown" : ", gone"));
        saved = colors;
    }
    std::vector<std::string> log;
    std::vector<KPXColorValuePtr> saved;
};

// A drawing of six vertical stripes of the primaries and secondaries over the whole source.
ui::ViewPtr stripedSource(const cg::Rect& frame) {
    auto source = ui::View::make(frame);
    const cg::Color colours[] = {cg::Color::rgb(1, 0, 0), cg::Color::rgb(0, 1, 0), cg::Color::rgb(0, 0, 1),
                                 cg::Color::rgb(1, 1, 0), cg::Color::rgb(0, 1, 1), cg::Color::rgb(1, 0, 1)};
    // A 768 point wide source gives stripes of 128, so the third (blue) one covers 256 to 384 and
    // the fourth (yellow) 384 to 512. The drag test below relies on this order.
    const double w = frame.size.width / 6;
    for (int i = 0; i < 6; ++i) {
        auto stripe = ui::View::make({i * w, 0, w, frame.size.height});
        stripe->setBackgroundColor(colours[i]);
        source->addSubview(stripe);
    }
    return source;
}

class CaptureScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before any view is made, because the band and the markers take their sizes from the
        // layout type in their constructors.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        kpx::RegisterHostStrings(std::make_shared<ScreenTexts>());
        KPXModel::setInstance(model);
        KPXEyedropperLoupeView::install();
    }
    void TearDown() override {
        // Drains the queue while the model is still installed, so that no task left over from a
        // test runs after the instance has been cleared.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        KPXEyedropperView::setMaker(nullptr);
        KPXModel::setInstance(nullptr);
        kpx::RegisterHostStrings(nullptr);
        // Undoes the screen scale that some of the tests change, so it does not carry over into
        // the next one.
        ui::Screen::resetForTesting();
    }

    // Read afresh on each call: a cancelled capture takes the state away, so the result may be
    // null and should not be kept across steps that can replace it.
    std::shared_ptr<KPXColorCaptureState> state() const { return model->colorCaptureState(); }
    // A capture counts as running while the state holds its task, and as ready once the task is
    // gone and colours are there. Without a state it is neither.
    bool captureRunning() const { return state() && state()->task(); }
    bool captureReady() const { return state() && !state()->task() && state()->colors(); }
    // The capture asked for last has run to its end (held extractions must have been released): the
    // command queues its task at once, so the queue is empty only once that task has finished.
    void runUntilReady() {
        kpx::testing::runMainLoopUntil(
            [&] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0 && captureReady(); });
    }
    // Returns as soon as the task is attached to the state. Take a hold before starting the
    // capture, or the task may already have finished by the time this looks.
    void runUntilRunning() { kpx::testing::runMainLoopUntil([&] { return captureRunning(); }); }

    // A pad screen over a striped drawing in a window of the size.
    std::shared_ptr<KPXColorCaptureScreenView> openScreen(cg::Size size, int orientation) {
        // The screen is added after the source and so lies above it. No capture starts here, and a
        // second call replaces the fixture's window, source and screen with new ones.
        window = host.makeWindow({0, 0, size.width, size.height});
        source = stripedSource({0, 0, size.width, size.height});
        window->addSubview(source);
        screen = KPXColorCaptureScreenView::create({0, 0, size.width, size.height}, orientation);
        screen->setDelegate(delegate);
        window->addSubview(screen);
        return screen;
    }

    kpx::testing::TextsForTesting texts;
    host::HeadlessHost host;
    RecordingErrorPresenter::Installed shown;
    std::shared_ptr<KPXModel> model = std::make_shared<KPXModel>();
    // Owned by the fixture because the screen holds its delegate only weakly.
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<ui::Window> window;
    ui::ViewPtr source;
    std::shared_ptr<KPXColorCaptureScreenView> screen;
};

// --- Layout and the picture ---------------------------------------------------------------------------

TEST_F(CaptureScreenTest, LayoutAndCropTable) {
    using S = KPXColorCaptureScreenView;
    // The markers get what the band and the 70 point footer leave: in portrait 1024 - 203 - 70 =
    // 751 high, in landscape 1024 - 187 = 837 wide and 768 - 70 = 698 high.
    EXPECT_EQ(S::markersAreaFrame({768, 1024}, 1, true), cg::Rect(0, 203, 768, 751));
    EXPECT_EQ(S::markersAreaFrame({768, 1024}, 2, true), cg::Rect(0, 203, 768, 751));
    EXPECT_EQ(S::markersAreaFrame({1024, 768}, 3, true), cg::Rect(187, 0, 837, 698));
    EXPECT_EQ(S::markersAreaFrame({320, 480}, 1, false), cg::Rect(0, 115, 320, 295));
    EXPECT_EQ(S::markersAreaFrame({480, 320}, 4, false), cg::Rect(187, 0, 293, 250));
    // The same area seen from a turned source. Half a turn measures from the opposite edge: 1024 -
    // (203 + 751) = 70. A quarter turn swaps width and height, and turn 3 starts at 768 - 698 = 70
    // across and 187 down. The fifth row shows that the turn decides, not the shape of the screen,
    // and the last that an unknown turn gives an empty rectangle.
    const struct {
        int turn;
        cg::Rect area;
        cg::Size screen;
        cg::Rect crop;
    } crops[] = {
        {1, {0, 203, 768, 751}, {768, 1024}, {0, 203, 768, 751}},
        {2, {0, 203, 768, 751}, {768, 1024}, {0, 70, 768, 751}},
        {3, {187, 0, 837, 698}, {1024, 768}, {70, 187, 698, 837}},
        {4, {187, 0, 837, 698}, {1024, 768}, {0, 0, 698, 837}},
        {1, {187, 0, 837, 698}, {1024, 768}, {187, 0, 837, 698}},
        {0, {187, 0, 837, 698}, {1024, 768}, {}},
    };
    for (const auto& c : crops) EXPECT_EQ(S::sourceImageCropFrame(c.turn, c.area, c.screen), c.crop) << c.turn;
    // A hidden band keeps its size and is moved off the screen by exactly its own depth, up by 203
    // in portrait or left by 187 in landscape. In landscape its height ends at the footer: 768 -
    // 70 = 698.
    const struct {
        cg::Size size;
        int orientation;
        bool pad;
        cg::Rect shown, hidden;
    } bands[] = {
        {{768, 1024}, 1, true, {0, 0, 768, 203}, {0, -203, 768, 203}},
        {{768, 1024}, 2, true, {0, 0, 768, 203}, {0, -203, 768, 203}},
        {{1024, 768}, 3, true, {0, 0, 187, 698}, {-187, 0, 187, 698}},
        {{1024, 768}, 4, true, {0, 0, 187, 698}, {-187, 0, 187, 698}},
        {{320, 480}, 1, false, {0, 0, 320, 115}, {0, -115, 320, 115}},
        {{480, 320}, 3, false, {0, 0, 187, 250}, {-187, 0, 187, 250}},
    };
    for (const auto& b : bands) {
        EXPECT_EQ(S::swatchBandFrame(b.size, b.orientation, b.pad, true), b.shown) << b.orientation;
        EXPECT_EQ(S::swatchBandFrame(b.size, b.orientation, b.pad, false), b.hidden) << b.orientation;
    }
    // Shown, the footer starts at 1024 - 70 = 954; hidden, it starts right at the lower edge.
    EXPECT_EQ(S::footerFrame({768, 1024}, true), cg::Rect(0, 954, 768, 70));
    EXPECT_EQ(S::footerFrame({768, 1024}, false), cg::Rect(0, 1024, 768, 70));
}

// The picture is what lies under the markers, in the snapshot's own pixels, at any screen scale.
TEST_F(CaptureScreenTest, ThePictureIsExactlyTheMarkersAreaAtEveryScale) {
    // Expected pixels are points times scale. At 1.5 the area runs from 203 × 1.5 = 304.5 to 954 ×
    // 1.5 = 1431, and the pixel row cut in half at the top counts as a whole one, which makes 1127
    // rows.
    const struct {
        double scale;
        std::size_t width, height;
    } cases[] = {{1, 768, 751}, {1.5, 1152, 1127}, {2, 1536, 1502}, {3, 2304, 2253}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ui::Screen::mainScreen()->setScale(c.scale);
        openScreen({768, 1024}, 1);
        // Red exactly over the markers area, blue elsewhere.
        source->setBackgroundColor(cg::Color::rgb(0, 0, 1));
        // Goes through a copy of the list, since removing a stripe changes the source's own list
        // of subviews.
        for (const auto& stripe : std::vector<ui::ViewPtr>(source->subviews())) stripe->removeFromSuperview();
        // The markers' frame can be used as it is in the source, because the screen and the source
        // both fill the window from its origin.
        auto red = ui::View::make(screen->markersView()->frame());
        red->setBackgroundColor(cg::Color::rgb(1, 0, 0));
        source->addSubview(red);
        screen->setSourceView(source);
        const cg::ImagePtr picture = screen->sourceImage()->cgImage();
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.height);
        EXPECT_EQ(screen->sourceImage()->scale(), 1);
        EXPECT_EQ(picture->orientation(), cg::ImageOrientation::Up);
        // Two opposite corners are enough to show a crop that is shifted or too large, as blue
        // would come in at one of them. Row 1 is read because at scale 1.5 row 0 lies only half
        // inside the red area.
        EXPECT_EQ(picture->pixel(0, 1), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(picture->pixel(c.width - 1, c.height - 1), (Pixel{255, 0, 0, 255}));
        // Lets the capture end before the next round changes the scale and opens another screen.
        runUntilReady();
        screen->removeFromSuperview();
    }
}

// A source that keeps its portrait frame while the interface turns is pictured sideways and tagged to
// stand upright; one shaped like the screen (the desktop's) is pictured as it shows.
TEST_F(CaptureScreenTest, ATurnedSourceIsCroppedSidewaysAndTaggedUpright) {
    openScreen({1024, 768}, 3);
    auto portrait = stripedSource({0, 0, 768, 1024});
    screen->setSourceView(portrait);
    // The sideways crop: the 698 point height of the markers area becomes the picture's width and
    // its 837 point width the height. The orientation tag carries the turn, the pixels stay as
    // they were cropped.
    EXPECT_EQ(screen->sourceImage()->cgImage()->width(), 698u);
    EXPECT_EQ(screen->sourceImage()->cgImage()->height(), 837u);
    EXPECT_EQ(screen->sourceImage()->cgImage()->orientation(), cg::ImageOrientation::Left);
    runUntilReady();
    screen->setSourceView(source);  // 1024 × 768, like the screen
    EXPECT_EQ(screen->sourceImage()->cgImage()->width(), 837u);
    EXPECT_EQ(screen->sourceImage()->cgImage()->height(), 698u);
    EXPECT_EQ(screen->sourceImage()->cgImage()->orientation(), cg::ImageOrientation::Up);
    runUntilReady();
}

// The picture is reduced once: the markers' loupe samples the very copy the capture extracts the theme
// from, and that copy holds what a reduction of its own would.
TEST_F(CaptureScreenTest, TheLoupeAndTheCaptureReadOneReducedCopyOfThePicture) {
    // At scale 2 the picture is 1674 × 1396 pixels, twice the 837 × 698 points of the markers
    // area.
    ui::Screen::mainScreen()->setScale(2);
    openScreen({1024, 768}, 3);
    // Keeps the extraction from finishing, so that the task is still attached to the state when it
    // is fetched below.
    kpx::testing::ModelTaskOperationsHold held;
    screen->setSourceView(source);
    runUntilRunning();
    // This pointer keeps the task alive after the state has let go of it, so its pixel data can
    // still be read once the capture is done.
    const auto task = std::dynamic_pointer_cast<KPXCaptureColorThemeFromImageTask>(state()->task());
    ASSERT_TRUE(task);
    held.release();
    runUntilReady();
    const auto loupe = std::dynamic_pointer_cast<KPXEyedropperLoupeView>(screen->markersView()->eyedropperView());
    ASSERT_TRUE(loupe && loupe->pixelData() && task->pixelData());
    // Compares the pointers: both must hold the same object, not merely equal pixels.
    EXPECT_EQ(loupe->pixelData(), task->pixelData());

    const ui::ImagePtr picture = screen->sourceImage();
    const cg::Size size{double(picture->cgImage()->width()), double(picture->cgImage()->height())};
    // Reduces the same picture again through a new image object, with the factor the capture task
    // works out for that size.
    const auto own = KPXImagePixelData::createFromImageReductionFactor(
        std::make_shared<ui::Image>(picture->cgImage(), picture->scale()),
        KPXCaptureColorThemeFromImageTask::reductionFactorForSize(size));
    // Makes sure the second reduction is a buffer of its own; otherwise the comparison below would
    // only set the data against itself.
    ASSERT_NE(own, task->pixelData());
    ASSERT_EQ(own->xsize(), task->pixelData()->xsize());
    ASSERT_EQ(own->ysize(), task->pixelData()->ysize());
    // Four bytes a pixel. The sizes were asserted equal first, so neither buffer is read past its
    // end.
    EXPECT_TRUE(std::equal(own->data(), own->data() + std::size_t(own->xsize()) * own->ysize() * 4,
                           task->pixelData()->data()));
}

// --- The flow -----------------------------------------------------------------------------------------

TEST_F(CaptureScreenTest, TheBandSlidesInAfterBothTheFooterAndTheFirstCaptureWhicheverIsLast) {
    // The capture first: the band waits for the footer.
    openScreen({768, 1024}, 1);
    screen->setSourceView(source);
    screen->showUI();
    runUntilReady();
    // Save depends on the capture alone and is open before the footer and the band have arrived.
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_FALSE(screen->isLoadingSwatches());
    EXPECT_FALSE(screen->isShowing());
    // The footer takes 0.25 seconds: it is still moving after 0.2 and has arrived after 0.3. Only
    // then does the band start on its own 0.1 seconds, which the step of 0.15 covers.
    host.step(0.2);
    EXPECT_FALSE(screen->isFooterShowing());
    host.step(0.1);
    EXPECT_TRUE(screen->isFooterShowing());
    EXPECT_EQ(screen->footerView()->frame(), cg::Rect(0, 954, 768, 70));
    host.step(0.15);
    EXPECT_TRUE(screen->isShowing());
    EXPECT_EQ(screen->swatchesView()->frame(), cg::Rect(0, 0, 768, 203));
    screen->removeFromSuperview();

    // The footer first: the band waits for the capture.
    openScreen({768, 1024}, 1);
    // With the extraction held the footer is sure to arrive first. The band then has to stay at
    // its hidden place, with the indicator turning and Save closed, until the release.
    kpx::testing::ModelTaskOperationsHold held;
    screen->setSourceView(source);
    screen->showUI();
    runUntilRunning();
    host.step(0.3);
    EXPECT_TRUE(screen->isFooterShowing());
    EXPECT_FALSE(screen->isShowing());
    EXPECT_EQ(screen->swatchesView()->frame(), cg::Rect(0, -203, 768, 203));
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_TRUE(screen->indicatorView()->isAnimating());
    EXPECT_FALSE(screen->indicatorBackgroundView()->isHidden());
    held.release();
    runUntilReady();
    EXPECT_FALSE(screen->indicatorView()->isAnimating());
    host.step(0.15);
    EXPECT_TRUE(screen->isShowing());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // Five colours in the band and on the markers, the same index for index.
    ASSERT_EQ(state()->colors()->size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto want = (*state()->colors())[i]->asUIColorWithOpacity(1);
        EXPECT_EQ(screen->swatchesView()->colorArray()[i]->backgroundColor(), want);
        // Markers must carry the very colour objects of the state, while the band's buttons only
        // get the plain colour made from them.
        EXPECT_EQ(screen->markersView()->markers()[i]->color(), (*state()->colors())[i]);
    }
    // Set DORVO_PICTURE_DIR to keep the screen as it shows ("color_capture_screen.png") for a look.
    host.step(1.0);
    if (const char* dir = std::getenv("DORVO_PICTURE_DIR")) {
        auto png = host.snapshot(window)->pngData();
        ASSERT_TRUE(png);
        std::ofstream(std::string(dir) + "/color_capture_screen.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
}

TEST_F(CaptureScreenTest, APanCancelsARunningCaptureAndDisablesSaveUntilTheNextOne) {
    openScreen({768, 1024}, 1);
    screen->setSourceView(source);
    screen->showUI();
    runUntilReady();
    host.step(0.5);
    ASSERT_TRUE(screen->isShowing());
    // Goes through the command and not the band, so the band's selection shows that the screen
    // follows the state.
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(3);
    EXPECT_EQ(screen->swatchesView()->selectedSwatch(), 3u);

    // After a finished capture: the colours stay, Save and the selection go.
    const auto colours = state()->colors();
    screen->startPanZoom();
    EXPECT_TRUE(screen->isPanZoomMode());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    ASSERT_TRUE(state());
    // The same list object as before the pan, so the colours were neither cleared nor captured
    // again.
    EXPECT_EQ(state()->colors(), colours);
    EXPECT_EQ(state()->selectedSwatch(), 0u);
    EXPECT_EQ(screen->swatchesView()->selectedSwatch(), 0u);
    screen->endPanZoom();
    // A short step is needed because the indicator is scheduled and not started within endPanZoom
    // itself.
    host.step(0.05);
    EXPECT_TRUE(screen->indicatorView()->isAnimating());
    screen->setSourceView(source);  // what the drawing screen does once the drawing is still
    runUntilReady();
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_FALSE(screen->indicatorView()->isAnimating());

    // During a capture: it is cancelled and its state removed; nothing is shown as a failure.
    kpx::testing::ModelTaskOperationsHold held;
    screen->setSourceView(source);
    runUntilRunning();
    screen->startPanZoom();
    EXPECT_FALSE(state());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_FALSE(screen->indicatorView()->isAnimating());
    held.release();
    // The released work now runs to its end; a cancelled task must neither bring a state back nor
    // report an error when it gets there.
    KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
    EXPECT_FALSE(state());
    EXPECT_TRUE(shown.presenter->errors.empty());
}

TEST_F(CaptureScreenTest, ARotationBeforeTheBandShowsOnlyRecordsTheOrientation) {
    openScreen({1024, 768}, 3);
    kpx::testing::ModelTaskOperationsHold held;
    screen->setSourceView(source);
    runUntilRunning();
    // Both pointers are kept to compare after the turn: the same picture and the same state mean
    // that nothing was pictured or captured again.
    const auto picture = screen->sourceImage();
    const auto running = state();
    screen->setOrientation(4);
    EXPECT_EQ(screen->orientation(), 4);
    EXPECT_EQ(screen->markersView()->orientation(), 4);
    EXPECT_EQ(screen->sourceImage(), picture);
    EXPECT_EQ(state(), running);
    held.release();
    runUntilReady();

    // Once showing, a rotation lays out again and captures again, clearing the selection.
    screen->showUI();
    // Covers the footer's 0.25 and the band's 0.1 seconds. The capture is already done, so the
    // band has nothing else to wait for, and a rotation takes the other path only once it is
    // showing.
    host.step(0.5);
    ASSERT_TRUE(screen->isShowing());
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(2);
    screen->setOrientation(3);
    // A new picture object is there as soon as setOrientation returns; only the extraction of its
    // colours still has to be waited for.
    EXPECT_NE(screen->sourceImage(), picture);
    EXPECT_EQ(state()->selectedSwatch(), 0u);
    runUntilReady();
}

TEST_F(CaptureScreenTest, CancelAndSave) {
    // Cancel during a capture: cancelled, the delegate told before the screen slides out.
    openScreen({768, 1024}, 1);
    {
        // Lives only in this block, so that the held work is let go before the queue is drained
        // below. The checks inside therefore see a cancel in the middle of a capture.
        kpx::testing::ModelTaskOperationsHold held;
        screen->setSourceView(source);
        screen->showUI();
        runUntilRunning();
        screen->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(delegate->log, (std::vector<std::string>{"cancel, still shown"}));
        EXPECT_FALSE(state());
    }
    KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
    // Gives the screen time to slide out, since it leaves its superview only at the end of that.
    host.step(0.5);
    EXPECT_FALSE(screen->superview());
    EXPECT_TRUE(screen->markersView()->isHidden());

    // Save without colours does nothing; with colours it hands over five, once.
    delegate->log.clear();
    openScreen({768, 1024}, 1);
    // The cancel above removed the state and this new screen has not been given a source, so there
    // are no colours to hand over.
    screen->saveAction();
    EXPECT_TRUE(delegate->log.empty());
    screen->setSourceView(source);
    screen->showUI();
    runUntilReady();
    host.step(0.5);
    screen->saveButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Comparing the whole log also proves that there was one call and no more, made while the
    // screen was still in the window.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"save 5, still shown"}));
    EXPECT_EQ(delegate->saved, *state()->colors());
    host.step(0.5);
    EXPECT_FALSE(screen->superview());
}

TEST_F(CaptureScreenTest, TouchesOnEmptyPartsReachTheDrawingBelow) {
    openScreen({768, 1024}, 1);
    screen->setSourceView(source);
    screen->showUI();
    runUntilReady();
    host.step(1.0);
    // The area runs from 203 to 954 down the screen, so the first point lies at 914, near the left
    // edge and clear of the markers; 100 falls in the band and 1000 in the footer.
    const cg::Rect area = screen->markersView()->frame();
    const struct {
        cg::Point at;
        bool screenTakes;
    } cases[] = {
        {{60, area.maxY() - 40}, false},  // the markers area away from the markers
        {{384, 100}, true},               // the band
        {{384, 1000}, true},              // the footer
    };
    for (const auto& c : cases) {
        ui::ViewPtr hit = window->hitTest(c.at, nullptr);
        ASSERT_TRUE(hit);
        // Asks for any view within the screen, as the one hit may be a button or another part deep
        // inside it.
        EXPECT_EQ(hit->isDescendantOfView(screen.get()), c.screenTakes) << c.at.y;
    }
    // Asked directly, the screen answers null for such a point, and this is what lets the window
    // go on to the drawing below.
    EXPECT_EQ(screen->hitTest({60, area.maxY() - 40}, nullptr), nullptr);
}

// --- Markers and swatches ------------------------------------------------------------------------------

TEST_F(CaptureScreenTest, MarkersStartOnACircleOf28PointsWithTheLastStraightAbove) {
    auto markers = KPXColorCaptureMarkersView::create({0, 0, 400, 300});
    for (std::size_t i = 0; i < 5; ++i) {
        // Markers are 72 degrees apart, starting at -18. For the last one that gives 4 × 72 - 18 =
        // 270 degrees, straight up as y grows downwards: 150 - 28 = 122.
        const double a = i * 2 * std::numbers::pi / 5 - std::numbers::pi / 10;
        const cg::Point c = markers->markers()[i]->center();
        EXPECT_NEAR(c.x, 200 + 28 * std::cos(a), 0.5) << i;
        EXPECT_NEAR(c.y, 150 + 28 * std::sin(a), 0.5) << i;
        // Marker labels count from 0, unlike the swatch labels, which count from 1.
        EXPECT_EQ(markers->markers()[i]->accessibilityLabel(), "Color Marker #" + std::to_string(i));
        EXPECT_EQ(markers->markers()[i]->bounds().size, (cg::Size{56, 56}));
    }
    EXPECT_EQ(markers->markers()[4]->center(), (cg::Point{200, 122}));
}

TEST_F(CaptureScreenTest, DraggingMarkersSamplesThePictureIntoTheirSwatches) {
    openScreen({768, 1024}, 1);
    screen->setSourceView(source);
    screen->showUI();
    runUntilReady();
    const auto markers = screen->markersView();
    // The markers travel to where their colours were found, and meanwhile cannot be grabbed.
    for (const auto& m : markers->markers()) EXPECT_FALSE(m->isUserInteractionEnabled());
    // Long enough for the markers to finish their travel, after which they can be grabbed again.
    host.step(0.7);
    for (const auto& m : markers->markers()) EXPECT_TRUE(m->isUserInteractionEnabled());
    for (std::size_t i = 0; i < 5; ++i) {
        const cg::Point p = (*state()->points())[i];
        // Points in the state are fractions of the markers area, so they are multiplied by its
        // width to get a position in points.
        EXPECT_NEAR(markers->markers()[i]->center().x, p.x * markers->bounds().size.width, 1e-6);
    }
    // Put every marker in the middle of the third (blue) stripe, far enough apart.
    const double blueX = 2.5 * 768 / 6;
    for (std::size_t i = 0; i < 5; ++i) markers->markers()[i]->setCenter({blueX, 100.0 + 120 * i});
    // Converting to a null view gives window coordinates, which is what the host's touches expect.
    // The marker's centre is read at each call, so it follows earlier drags.
    auto inWindow = [&](std::size_t i) { return markers->convertPointToView(markers->markers()[i]->center(), nullptr); };

    // A touch in the corner of a marker's square, outside its circle, does nothing.
    const cg::Point corner = offsetPoint(inWindow(0), 26, 26);
    auto t = host.touchDown(window, corner);
    for (int s = 1; s <= 5; ++s) {
        host.step(0.02);
        host.touchMove(t, offsetPoint(corner, 0, 10.0 * s));
    }
    host.touchUp(t);
    host.step(0.05);
    EXPECT_EQ(markers->movingMarker(), 0u);
    EXPECT_EQ(state()->selectedSwatch(), 0u);
    EXPECT_EQ(markers->markers()[0]->center(), (cg::Point{blueX, 100}));

    // With no swatch selected, a drag selects the marker's swatch first; the picture's colour under it
    // (yellow, the fourth stripe) becomes that swatch's colour, in the band and on the marker.
    const cg::Point start = inWindow(1);
    // The middle of the fourth stripe, 3.5 × 128 = 448, so the drag covers 128 points in ten
    // moves.
    const double yellowX = 3.5 * 768 / 6;
    t = host.touchDown(window, start);
    for (int s = 1; s <= 10; ++s) {
        host.step(0.02);
        host.touchMove(t, offsetPoint(start, (yellowX - blueX) * s / 10, 0));
    }
    // movingMarker counts from 1 and is 0 when nothing moves, so the marker at index 1 reports 2.
    // The loupe is on the screen for just as long.
    EXPECT_EQ(markers->movingMarker(), 2u);
    EXPECT_EQ(state()->selectedSwatch(), 2u);
    EXPECT_TRUE(markers->eyedropperView()->superview());
    host.step(0.3);  // held still: the lift settles here
    host.touchUp(t);
    host.step(0.3);
    EXPECT_EQ(markers->movingMarker(), 0u);
    // Swatch 2 lies at index 1 in the colours.
    const auto yellow = (*state()->colors())[1]->asUIColorWithOpacity(1).rgba();
    EXPECT_NEAR(yellow[0], 1, 0.01);
    EXPECT_NEAR(yellow[1], 1, 0.01);
    EXPECT_NEAR(yellow[2], 0, 0.01);
    EXPECT_EQ(screen->swatchesView()->colorArray()[1]->backgroundColor(), (*state()->colors())[1]->asUIColorWithOpacity(1));
    EXPECT_EQ(markers->markers()[1]->color(), (*state()->colors())[1]);
    EXPECT_TRUE(markers->markers()[1]->isSelected());
    EXPECT_EQ(screen->swatchesView()->selectedSwatch(), 2u);
    EXPECT_FALSE(markers->eyedropperView()->superview());

    // A marker dragged past the edge of the area stays on it.
    const cg::Point third = inWindow(2);
    t = host.touchDown(window, third);
    for (int s = 1; s <= 10; ++s) {
        host.step(0.02);
        // The finger goes up to 1000 points left of a marker that starts at 320, far beyond the
        // area; the centre is held at 0, so half of the marker hangs over the edge.
        host.touchMove(t, offsetPoint(third, -100.0 * s, 0));
    }
    host.touchUp(t);
    host.step(0.3);
    EXPECT_EQ(markers->markers()[2]->center().x, 0);

    // Two fingers on two markers: only the pan that began first moves its marker.
    const cg::Point a = inWindow(3), b = inWindow(4);
    // The first finger moves 15 points before the second one comes down, so its pan has already
    // begun and owns the move.
    auto first = host.touchDown(window, a);
    for (int s = 1; s <= 3; ++s) {
        host.step(0.02);
        host.touchMove(first, offsetPoint(a, 5.0 * s, 0));
    }
    auto second = host.touchDown(window, b);
    for (int s = 1; s <= 5; ++s) {
        host.step(0.02);
        host.touchMove(first, offsetPoint(a, 15.0 + 5 * s, 0));
        host.touchMove(second, offsetPoint(b, 10.0 * s, 0));
    }
    EXPECT_EQ(markers->movingMarker(), 4u);
    // The last marker has not left the place it was given, although its finger moved 50 points.
    EXPECT_EQ(markers->markers()[4]->center(), (cg::Point{blueX, 580}));
    host.touchUp(second);
    // The owning finger is lifted last, and the move ends with it.
    host.touchUp(first);
    host.step(0.3);
    EXPECT_EQ(markers->movingMarker(), 0u);

    // A tap selects.
    host.tap(window, inWindow(0));
    host.step(0.5);
    EXPECT_EQ(state()->selectedSwatch(), 1u);
    EXPECT_TRUE(markers->markers()[0]->isSelected());
}

TEST_F(CaptureScreenTest, TheBandsButtonsAndSelectionFrame) {
    auto band = KPXColorCaptureSwatchesView::create({0, 0, 768, 203});
    band->layoutSwatches(true);
    // (768 - 715) / 2 = 26.5 is rounded to 27, and (203 - 143) / 2 = 30. The border is 5 points
    // larger on each side.
    EXPECT_EQ(band->swatchesContainer()->frame(), cg::Rect(27, 30, 715, 143));
    EXPECT_EQ(band->borderView()->frame(), cg::Rect(22, 25, 725, 153));
    const double xs[] = {0, 143, 286, 429, 572};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(band->colorArray()[i]->frame(), cg::Rect(xs[i], 0, 143, 143));
        EXPECT_EQ(band->colorArray()[i]->accessibilityLabel(), "color" + std::to_string(i + 1));
    }
    EXPECT_TRUE(band->selectedSwatchView()->isHidden());
    band->setSelectedSwatch(3);
    EXPECT_FALSE(band->selectedSwatchView()->isHidden());
    // The third button starts at 286, so its frame starts at 281 and is 143 + 10 = 153 wide; it
    // reaches 5 points above the strip.
    EXPECT_EQ(band->selectedSwatchView()->frame(), cg::Rect(281, -5, 153, 153));
    // One past the last swatch: no button answers to it, so the frame is hidden again.
    band->setSelectedSwatch(6);
    EXPECT_TRUE(band->selectedSwatchView()->isHidden());

    auto side = KPXColorCaptureSwatchesView::create({0, 0, 187, 698});
    side->layoutSwatches(false);
    // (698 - 635) / 2 = 31.5 is rounded to 32, and the last button starts after four others, at 4
    // × 127 = 508.
    EXPECT_EQ(side->swatchesContainer()->frame(), cg::Rect(30, 32, 127, 635));
    EXPECT_EQ(side->colorArray()[4]->frame(), cg::Rect(0, 508, 127, 127));

    // Tapping a button selects its swatch through the command.
    auto state = std::make_shared<KPXColorCaptureState>();
    // The command works on the installed model, so it needs a state there to write to; no capture
    // has made one in this test.
    model->setColorCaptureState(state);
    band->colorArray()[3]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(band->selectedSwatch(), 4u);
    EXPECT_EQ(state->selectedSwatch(), 4u);

    // Switched before the band is made, because the band settles on pad or phone sizes in its
    // constructor.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto phone = KPXColorCaptureSwatchesView::create({0, 0, 320, 115});
    phone->layoutSwatches(true);
    EXPECT_EQ(phone->colorArray()[1]->frame(), cg::Rect(58, 0, 58, 85));
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
}

// Rings at radius 27 and 24 with a disc of 22 on the pad; 13, 11.5 and 10.5 on the phone.
TEST_F(CaptureScreenTest, AMarkerIsDrawnAsTwoRingsAroundItsColour) {
    const struct {
        int idiom;
        double disc, inner, outer;
    } cases[] = {{kpx::kUserInterfaceIdiomPad, 22, 24, 27}, {kpx::kUserInterfaceIdiomPhone, 10.5, 11.5, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        auto w = host.makeWindow({0, 0, 100, 100});
        auto ground = ui::View::make({0, 0, 100, 100});
        // Black ground, so that the light of the translucent inner ring can be worked out and the
        // dark outer ring adds none.
        ground->setBackgroundColor(cg::Color::rgb(0, 0, 0));
        w->addSubview(ground);
        auto marker = KPXColorCaptureSingleMarkerView::initWithCenter({50, 50});
        marker->setColor(KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
        marker->setSelected(true);
        w->addSubview(marker);
        host.step(0.05);
        cg::ImagePtr shot = host.snapshot(w);
        const double scale = shot->width() / 100.0;
        // Reads the pixel dx points to the right of the centre. The picture is captured by
        // reference, so the same helper reads the second one once shot has been replaced.
        auto at = [&](double dx) { return shot->pixel(std::size_t((50 + dx) * scale), std::size_t(50 * scale)); };
        // Two points inside the disc's rim, at 20 or 8.5, is well clear of the crosshair, whose
        // arms reach only 5 or 2.5 points.
        EXPECT_EQ(at(c.disc - 2), (Pixel{255, 0, 0, 255}));         // the colour
        EXPECT_EQ(at(c.inner), (Pixel{255, 255, 255, 255}));        // the white ring of a selected marker
        EXPECT_LT(at(c.outer)[0], 80);                              // the dark outer ring over black
        EXPECT_EQ(at(c.outer + 2), (Pixel{0, 0, 0, 255}));          // nothing beyond
        marker->setSelected(false);
        host.step(0.05);
        shot = host.snapshot(w);
        // White at 0.4 over black gives 0.4 × 255 = 102, which lies between the two limits of 80
        // and 120.
        EXPECT_LT(at(c.inner)[0], 120);  // the unselected ring is dim
        EXPECT_GT(at(c.inner)[0], 80);
    }
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
}

}  // namespace color_capture_screen_test
