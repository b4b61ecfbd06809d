/*
 * Checks how a picture becomes a published colour theme and how the swatch commands change that
 * theme. A capture is a task on the main queue: it publishes a KPXColorCaptureState in the shared
 * model, extracts the colours in a background operation, then fills in the state and answers the
 * responder. Tests of the moments in between use ModelTaskOperationsHold to keep the background
 * work waiting while they run the main loop to the point they need. The fixture installs a new
 * model for each test and removes it once the queue is empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_capture_color_theme_from_image_task.h"
#include "framework/Classes/control/kpx_color_capture_commands.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/kpx_model_task_steps.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_model_task_operations_hold.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "testing/app/recording_error_presenter.h"
#include "themes/tintra/image_harmony.h"

// Named: test files share translation units in unity builds.
namespace color_capture_commands_test {

using Log = std::vector<std::string>;

class CaptureTexts : public kpx::testing::TestHostStrings {
public:
    // The tests expect only the part after the equals sign to reach the user.
    std::string colorCaptureFailed() const override {
        return "$$$/KPXColorCaptureCommands/Failed=Could not extract colors.";
    }
};

// Records what the caller of a command hears.
class Caller : public ns::Object {
public:
    explicit Caller(Log& log) {
        // Success carries no value: the colours are read from the model's state, and the log only
        // shows that the answer came and was nil.
        registerSelector("done:", [&log](const ns::Variant& result) {
            log.push_back(result.isNil() ? "result nil" : "result something");
        });
        registerSelector("failed:", [&log](const ns::Variant& error) {
            log.push_back("fault " + error.error()->domain() + ": " + error.error()->localizedDescription());
        });
    }
};

// The stored pixels, premultiplied RGBA, at scale 1.
ui::ImagePtr picture(std::size_t w, std::size_t h, const std::function<std::uint32_t(std::size_t, std::size_t)>& rgb,
                     double scale = 1) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t c = rgb(x, y);
            // Alpha is 255, so premultiplied and plain channels are the same: 0x3366CC is stored
            // as 51, 102, 204, 255.
            bytes.insert(bytes.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255});
        }
    return std::make_shared<ui::Image>(
        cg::Image::fromPixels(bytes.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied), scale);
}

ui::ImagePtr flat(std::size_t w, std::size_t h, std::uint32_t rgb, double scale = 1) {
    return picture(w, h, [rgb](auto, auto) { return rgb; }, scale);
}

// Six stripes of the primaries and secondaries: five colours with distinct places.
ui::ImagePtr stripes(std::size_t w, std::size_t h) {
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    // Since x is less than w, the index stays within 0 to 5. At a width of 60, x = 9 gives 0, x =
    // 10 gives 1 and x = 59 gives 5.
    return picture(w, h, [&](std::size_t x, std::size_t) { return colours[x * 6 / w]; });
}

class ColorCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock(0);
        kpx::RegisterHostStrings(std::make_shared<CaptureTexts>());
        KPXModel::setInstance(model);
    }
    void TearDown() override {
        // Unfinished tasks end while the model and the texts they may use are still registered.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        KPXModel::setInstance(nullptr);
        kpx::RegisterHostStrings(nullptr);
        loop.resetForTesting();
    }

    std::shared_ptr<KPXColorCaptureState> state() const { return model->colorCaptureState(); }
    // Gives null when the command refuses because another capture is running.
    std::shared_ptr<KPXCaptureColorThemeFromImageTask> capture(const ui::ImagePtr& image, bool async = true) {
        return KPXCaptureColorThemeFromImageCommand::performWithImageResponderAsync(image, responder, async);
    }
    void runUntilFinished(const std::shared_ptr<KPXModelTask>& task) {
        kpx::testing::runMainLoopUntil([&] { return task->isFinished(); });
    }
    // Runs the main loop until the task has started and its extraction is queued (held, so that the
    // main thread cannot take its result meanwhile), then lets the extraction run and waits for it; the
    // main thread has not taken the result yet.
    void runUntilExtracted(const std::shared_ptr<KPXModelTask>& task) {
        // The hold has to be in place before the loop runs, or the extraction could finish and its
        // result be taken before the caller gets to act.
        kpx::testing::ModelTaskOperationsHold hold;
        std::shared_ptr<KPXThreadModelTaskStep> step;
        kpx::testing::runMainLoopUntil([&] {
            // The current step may be missing or of another kind, and the cast gives null for
            // both, so the loop goes on until the thread step is there.
            step = std::dynamic_pointer_cast<KPXThreadModelTaskStep>(task->currentStep());
            return step && step->state() != IKPXModelTaskStep::kNew;
        });
        hold.release();
        // Waits on the operation itself without running the main loop. The extraction is then
        // complete, but the task has not yet moved on.
        step->operation()->waitUntilFinished();
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    kpx::testing::TextsForTesting texts;
    RecordingErrorPresenter::Installed shown;
    // A new model has no capture state, which the tests take as the sign that no capture has
    // started.
    std::shared_ptr<KPXModel> model = std::make_shared<KPXModel>();
    Log log;
    std::shared_ptr<Caller> caller = std::make_shared<Caller>(log);
    std::shared_ptr<KPXCommandResponder> responder = KPXCommandResponder::withTarget(caller, "done:", "failed:");
};

// Rounds instead of truncating, because a channel such as 51 / 255 may come back as a float
// slightly below the whole number.
std::array<int, 3> bytesOf(const KPXColorValuePtr& colour) {
    return {int(std::lround(colour->component(0) * 255)), int(std::lround(colour->component(1) * 255)),
            int(std::lround(colour->component(2) * 255))};
}

TEST_F(ColorCaptureTest, ACapturePublishesTheExtractedThemeAndWhereEachColourLies) {
    const auto image = stripes(60, 20);
    const auto task = capture(image);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(state(), nullptr);  // the task starts on a later pass
    EXPECT_FALSE(task->cancelOnSuspend());
    runUntilFinished(task);

    // What extraction itself finds in the same pixels.
    const auto data = KPXImagePixelData::createFromImageReductionFactor(image, 1);
    // Extraction fills hex with one packed colour per entry and places with x, y pairs, so colour
    // i lies at places[2 * i] and places[2 * i + 1].
    std::uint32_t count = 0, hex[5], places[10];
    tintra::extractColorFromImage(data->data(), data->xsize(), data->ysize(), &count, hex, places, 0);
    ASSERT_EQ(count, 5u);

    ASSERT_NE(state(), nullptr);
    // The state lets go of its task at the end, and a null task beside filled colours is how a
    // finished capture looks.
    EXPECT_EQ(state()->task(), nullptr);
    ASSERT_TRUE(state()->colors() && state()->points());
    ASSERT_EQ(state()->colors()->size(), 5u);
    ASSERT_EQ(state()->points()->size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Red is in the top byte of the packed value, then green, then blue.
        EXPECT_EQ(bytesOf((*state()->colors())[i]),
                  (std::array<int, 3>{int(hex[i] >> 16), int((hex[i] >> 8) & 255), int(hex[i] & 255)}));
        EXPECT_EQ((*state()->colors())[i]->colorSpace(), KPXColorSpace::defaultRGB());
        // Places are published as fractions of the picture's width and height, so x = 30 in this
        // 60-pixel-wide picture becomes 0.5 and does not depend on the size the picture is shown
        // at.
        EXPECT_FLOAT_EQ(float((*state()->points())[i].x), float(places[2 * i]) / 60.0f);
        EXPECT_FLOAT_EQ(float((*state()->points())[i].y), float(places[2 * i + 1]) / 20.0f);
    }
    EXPECT_EQ(log, (Log{"result nil"}));
    EXPECT_TRUE(shown->errors.empty());
}

TEST_F(ColorCaptureTest, ObserversSeeTheStateThenColoursThenPointsThenTheTaskEnd) {
    // Declared before the tokens, so the observers that write to it are gone before it is.
    Log seen;
    std::vector<ns::ObserverToken> tokens;
    for (const char* key : {"colors", "points", "task", "selectedSwatch"}) {
        // The path starts at the model class and passes through the instance, so the observers
        // hear of a replaced state object as well as of a change within it. That is why one
        // publication reports all four keys.
        tokens.push_back(ns::observeKeyPath(KPXModel::classObject(), std::string("instance.colorCaptureState.") + key,
                                            ns::NSKeyValueObservingOptionNew, [&seen, key](const ns::KeyValueChange& c) {
                                                seen.push_back(std::string(key) + (c.newValue.isNil() ? " nil" : " set"));
                                            }));
    }
    const auto task = capture(flat(8, 8, 0x3366CC));
    runUntilFinished(task);
    // Publishing the new state changes all four at once; then the three assignments, in order.
    EXPECT_EQ(seen, (Log{"colors nil", "points nil", "task set", "selectedSwatch set", "colors set", "points set",
                         "task nil"}));
}

TEST_F(ColorCaptureTest, AFlatPictureGivesFiveColoursAndPlacesByRepetition) {
    runUntilFinished(capture(flat(16, 9, 0x20A040)));
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->colors()->size(), 5u);
    ASSERT_EQ(state()->points()->size(), 5u);
    for (std::size_t i = 1; i < 5; ++i) {
        // Colours are shared pointers, so this checks that the repeated entries are the same
        // object and not just equal values.
        EXPECT_EQ((*state()->colors())[i], (*state()->colors())[0]);
        EXPECT_EQ((*state()->points())[i], (*state()->points())[0]);
    }
    EXPECT_EQ((*state()->points())[0], (cg::Point{0, 0}));
}

TEST_F(ColorCaptureTest, LargePicturesAreReducedToAboutAMillionPixels) {
    struct Case {
        std::size_t w, h;
        float factor;
        std::uint32_t xsize, ysize;
    };
    // The factor is the pixel count divided by 1024 x 1024, and each side is then divided by it:
    // 2048 x 2048 gives 4 and sides of 512, 2048 x 1024 gives 2 and 1024 x 512. Smaller pictures
    // keep the factor 1 and their own size.
    for (const Case& c : {Case{1024, 1024, 1, 1024, 1024}, Case{2048, 2048, 4, 512, 512}, Case{2048, 1024, 2, 1024, 512},
                          Case{100, 30, 1, 100, 30}}) {
        EXPECT_EQ(KPXCaptureColorThemeFromImageTask::reductionFactorForSize({double(c.w), double(c.h)}), c.factor);
        const auto task = capture(stripes(c.w, c.h));
        ASSERT_NE(task, nullptr);
        runUntilFinished(task);
        ASSERT_NE(task->pixelData(), nullptr);
        EXPECT_EQ(task->pixelData()->xsize(), c.xsize) << c.w << " x " << c.h;
        EXPECT_EQ(task->pixelData()->ysize(), c.ysize) << c.w << " x " << c.h;
    }
    // An empty size also gives 1, not 0, so the factor can be used as a divisor.
    EXPECT_EQ(KPXCaptureColorThemeFromImageTask::reductionFactorForSize({0, 0}), 1);
    EXPECT_EQ(KPXCaptureColorThemeFromImageTask::reductionFactorForSize({512, 1024}), 1);
}

TEST_F(ColorCaptureTest, ASecondCaptureWhileOneRunsIsRefused) {
    // Keeps the first extraction from running, so the first capture is certain to be unfinished
    // when the second is asked for.
    kpx::testing::ModelTaskOperationsHold holdFirst;
    const auto first = capture(flat(4, 4, 0xFF0000));
    // Scheduling alone publishes nothing; the state appears when the task starts.
    kpx::testing::runMainLoopUntil([&] { return state() != nullptr; });
    const auto running = state();
    EXPECT_EQ(capture(flat(4, 4, 0x0000FF)), nullptr);
    // The refused capture never reached the queue.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 1);
    holdFirst.release();
    runUntilFinished(first);
    EXPECT_EQ(state(), running);
    // The colour belongs to the red picture, so the refused blue one had no effect. Extraction
    // turns pure red into (242, 5, 5), which is why the expected value is not 255, 0, 0.
    EXPECT_EQ(bytesOf((*state()->colors())[0]), (std::array<int, 3>{242, 5, 5}));
    EXPECT_EQ(log, (Log{"result nil"}));

    // Once it has finished, a new capture replaces the state, emptying it until its result arrives.
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(3);
    // Held before the second capture starts, so the emptied state can be looked at before its
    // result fills it.
    kpx::testing::ModelTaskOperationsHold hold;
    const auto second = capture(flat(4, 4, 0x0000FF));
    ASSERT_NE(second, nullptr);
    // The finished state stays in place until the second task starts. The running pointer still
    // owns the old state, so the new one cannot have the same address.
    kpx::testing::runMainLoopUntil([&] { return state() != running; });
    EXPECT_FALSE(state()->colors());
    EXPECT_FALSE(state()->points());
    // Swatch 3 was selected in the old state, and the selection is not carried over.
    EXPECT_EQ(state()->selectedSwatch(), 0u);
    EXPECT_EQ(state()->task(), second);
    // Without the release the extraction would not run, and the wait for the task's end would not
    // finish.
    hold.release();
    runUntilFinished(second);
}

TEST_F(ColorCaptureTest, CancellingDuringExtractionDropsTheResultQuietly) {
    const auto task = capture(stripes(30, 10));
    runUntilExtracted(task);
    ASSERT_NE(state(), nullptr);
    KPXCancelCaptureColorThemeCommand::perform();
    // The state goes away within the cancel call, although the task itself has not finished.
    EXPECT_EQ(state(), nullptr);
    EXPECT_TRUE(task->isCancelled());
    runUntilFinished(task);
    // The result was already extracted when the cancel came, so the task must drop it and not
    // publish a state again.
    EXPECT_EQ(state(), nullptr);
    // A cancelled capture still answers, with a nil result and no fault, so the caller is not left
    // waiting.
    EXPECT_EQ(log, (Log{"result nil"}));
    EXPECT_TRUE(shown->errors.empty());
}

TEST_F(ColorCaptureTest, ACancelledCaptureLeavesANewerOneAlone) {
    const auto old = capture(stripes(30, 10));
    runUntilExtracted(old);
    KPXCancelCaptureColorThemeCommand::perform();
    // A newer capture starts before the old task has taken its result back.
    kpx::testing::ModelTaskOperationsHold hold;
    // Accepted although the old task is unfinished: the cancel removed the state, and a capture is
    // refused only while the state shows one running.
    const auto newer = capture(flat(4, 4, 0x00FF00));
    ASSERT_NE(newer, nullptr);
    // The old extraction ran before the hold was set, so the old task can finish while the newer
    // one waits.
    runUntilFinished(old);
    kpx::testing::runMainLoopUntil([&] { return state() != nullptr; });
    const auto newerState = state();
    EXPECT_EQ(newerState->task(), newer);
    hold.release();
    runUntilFinished(newer);
    // The newer capture filled the very state it had published, so the old task's end neither
    // cleared nor replaced it.
    EXPECT_EQ(state(), newerState);
    EXPECT_EQ(state()->colors()->size(), 5u);
    EXPECT_EQ(log, (Log{"result nil", "result nil"}));
}

TEST_F(ColorCaptureTest, ACaptureThatFindsNoColourOrNoBufferFails) {
    // The smallest positive double. Used as a scale it is so small that 2 divided by it overflows
    // to infinity.
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* what;
        ui::ImagePtr image;
    };
    // Ten black pixels yield no colour and fail, while the twelve black pixels of a later test do
    // yield one, so the number of pixels matters here.
    const Case cases[] = {
        {"ten black pixels", flat(10, 1, 0x000000)},
        {"an empty picture", nullptr},
        {"a picture whose buffer cannot be had", flat(2, 2, 0xFF0000, tiny)},
    };
    for (const Case& c : cases) {
        // The log and the presenter serve all cases, so both are emptied to let each case expect
        // exactly one fault.
        log.clear();
        shown->errors.clear();
        const auto task = capture(c.image);
        // Even a null picture gives a task; the failure is reported through the responder and not
        // by the return value.
        ASSERT_NE(task, nullptr) << c.what;
        runUntilFinished(task);
        // A failed capture takes its state away again, so no empty theme stays behind.
        EXPECT_EQ(state(), nullptr) << c.what;
        EXPECT_EQ(log, (Log{"fault Command: Could not extract colors."})) << c.what;
        ASSERT_EQ(shown->errors.size(), 1u) << c.what;
        EXPECT_EQ(shown->errors[0]->domain(), kpx::kCommandErrorDomain);
        EXPECT_EQ(shown->errors[0]->localizedDescription(), "Could not extract colors.");
    }
}

TEST_F(ColorCaptureTest, ACaptureRunToCompletionHasAnsweredWhenItReturns) {
    const auto task = capture(flat(5, 5, 0x336699), false);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->isFinished());
    // A capture run on the spot is cancelled on suspend, whereas a queued one, as the first test
    // shows, is not.
    EXPECT_TRUE(task->cancelOnSuspend());
    EXPECT_EQ(log, (Log{"result nil"}));
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->colors()->size(), 5u);
}

TEST_F(ColorCaptureTest, PackedChannelsBecomeFractionsOf255) {
    struct Case {
        std::uint32_t hex;
        float r, g, b;
    };
    // 0x33 is 51, and 51 / 255 is 0.2. The grey is divided as a double and then narrowed to float,
    // because the comparisons below are exact and need the same rounding.
    for (const Case& c : {Case{0x3366CC, 0.2f, 0.4f, 0.8f}, Case{0xFFFFFF, 1, 1, 1}, Case{0x000000, 0, 0, 0},
                          Case{0x0D0D0D, float(13 / 255.0), float(13 / 255.0), float(13 / 255.0)}}) {
        const auto colour = KPXCaptureColorThemeFromImageTask::colorWithPackedValue(c.hex);
        EXPECT_EQ(colour->colorSpace(), KPXColorSpace::defaultRGB());
        EXPECT_EQ(colour->component(0), c.r) << std::hex << c.hex;
        EXPECT_EQ(colour->component(1), c.g) << std::hex << c.hex;
        EXPECT_EQ(colour->component(2), c.b) << std::hex << c.hex;
    }
    // Twelve black pixels give one grey, (13, 13, 13), which the state holds as those fractions.
    capture(flat(12, 1, 0x000000), false);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ((*state()->colors())[0]->component(0), float(13 / 255.0));
}

TEST_F(ColorCaptureTest, SwatchCommandsChangeOnlyWhatTheyMay) {
    // Without a state nothing happens.
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(2);
    KPXColorCaptureSetSelectedColorCommand::performWithColor(KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
    KPXCancelCaptureColorThemeCommand::perform();
    EXPECT_EQ(state(), nullptr);

    capture(stripes(12, 2), false);
    ASSERT_NE(state(), nullptr);
    int colourNotices = 0;
    // No option is asked for, as only the number of notices matters. The token is kept in a
    // variable so that the observation lasts until the end of the test.
    auto token = ns::observeKeyPath(KPXModel::classObject(), "instance.colorCaptureState.colors", 0,
                                    [&](const ns::KeyValueChange&) { ++colourNotices; });
    // A copy of the list, so later changes to the state do not reach it and each step can be
    // compared with the colours as captured.
    const auto before = *state()->colors();
    const auto replacement = KPXColorValue::colorWithRedGreenBlue(0.5f, 0.5f, 0.5f);

    struct Step {
        const char* what;
        std::function<void()> act;
        // Swatches count from 1 and the list from 0, so swatch 5 is entry 4, and 0 means that none
        // is selected.
        int changedSwatch;  // 1..5, or 0 for none
    };
    // The steps share one state, so their order counts. The first needs the selection still at its
    // initial 0, and the one real change comes last because every step is compared with the
    // colours from before the first.
    const Step steps[] = {
        {"no swatch selected", [&] { KPXColorCaptureSetSelectedColorCommand::performWithColor(replacement); }, 0},
        {"swatch 7 selected", [&] {
             // The selection takes 7 as it is; it is the colour command that finds no such swatch
             // and changes nothing.
             KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(7);
             KPXColorCaptureSetSelectedColorCommand::performWithColor(replacement);
         }, 0},
        {"an explicit swatch 0", [&] { KPXColorCaptureSetSelectedColorCommand::performWithColorAndSwatchIndex(replacement, 0); }, 0},
        {"an explicit swatch 6", [&] { KPXColorCaptureSetSelectedColorCommand::performWithColorAndSwatchIndex(replacement, 6); }, 0},
        {"swatch 5 selected", [&] {
             KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(5);
             KPXColorCaptureSetSelectedColorCommand::performWithColor(replacement);
         }, 5},
    };
    for (const Step& step : steps) {
        colourNotices = 0;
        step.act();
        for (std::size_t i = 0; i < 5; ++i) {
            // Unchanged entries must still be the same objects, and the changed one must be the
            // replacement itself.
            const auto expected = int(i) + 1 == step.changedSwatch ? replacement : before[i];
            EXPECT_EQ((*state()->colors())[i], expected) << step.what << ", swatch " << i + 1;
        }
        // A real change is announced once, and a command without effect must not wake the
        // observers at all.
        EXPECT_EQ(colourNotices, step.changedSwatch ? 1 : 0) << step.what;
    }
    EXPECT_EQ(state()->selectedSwatch(), 5u);
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(7);
    // Selecting is not limited to the five swatches, so code that reads selectedSwatch has to
    // check the range itself.
    EXPECT_EQ(state()->selectedSwatch(), 7u);

    KPXCancelCaptureColorThemeCommand::perform();
    EXPECT_EQ(state(), nullptr);
}

}  // namespace color_capture_commands_test
