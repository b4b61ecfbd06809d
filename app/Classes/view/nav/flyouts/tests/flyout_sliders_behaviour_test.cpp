// The flyouts' big sliders: placement beside the toolbar, the enabled gate, the auto-hide, the first drag on
// a touch area, the brush style panel, touch routing and following the model.

#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/flyouts/tests/flyout_fixture.h"
#include "app/Classes/view/nav/nav_constants.h"

namespace flyout_testing {
namespace {

// Drives the sliders of the brush, eraser and paint-bucket flyouts by touches, commands and
// simulated time, and checks where they lie, when they show and what they write to the model. A
// test builds a flyout in the fixture's toolbar, which replaces the flyout before it, then reads
// frames, flags or model values. Sliders are made on first use, so a test that needs one's frame
// creates or shows it first. Time advances with host.step(), so the auto-hide and the end of a
// slide need a step. The layout must be set before the flyout is built.
class FlyoutSliderBehaviour : public FlyoutFixture {
protected:
    // The dragger's centre height in its slider for a value, as the slider places it.
    static cg::Float draggerY(const BaseSlider& slider, float value, float maxValue) {
        // The scale runs downwards: the highest value sits at the top. With a distance of 300, the
        // value 40 of 60 gives 300 - 40 * 300 / 60 = 100, and half the dragger's height turns its
        // top edge into its centre.
        const cg::Float d = slider.sliderDistance();
        return d - value * d / maxValue + slider.dragger()->frame().height() / 2;
    }
};

TEST_F(FlyoutSliderBehaviour, SlidersLieBesideTheToolbarOnEitherSide) {
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        auto flyout = makeBrush(side);
        // Indicators a quarter point off the grid: the opacity slider's y is rounded, the size slider's not.
        for (const auto& indicator : {ui::ViewPtr(flyout->sizeIndicator()), flyout->opacityIndicator()}) {
            cg::Rect f = indicator->frame();
            // Moved before the sliders are created, because creation takes its position from the
            // indicator's frame.
            f.origin.y += 0.25;
            indicator->setFrame(f);
        }
        flyout->createSizeSlider();
        flyout->createOpacitySlider();
        const cg::Float W = kToolbarWidth;
        for (const bool size : {true, false}) {
            SCOPED_TRACE(size ? "size" : "opacity");
            BaseSlider& slider = size ? static_cast<BaseSlider&>(*flyout->sizeSlider()) : *flyout->opacitySlider();
            const ui::View& button = size ? static_cast<ui::View&>(*flyout->btnSize()) : *flyout->btnOpacity();
            const ui::View& indicator = size ? static_cast<ui::View&>(*flyout->sizeIndicator()) : *flyout->opacityIndicator();
            const cg::Float m = button.frame().midX();
            const cg::Rect f = slider.frame();
            // The edge lies half a toolbar width, 39 points, from the button's centre; on the
            // right side the slider's own width is taken off as well, so it ends where the toolbar
            // begins.
            EXPECT_EQ(f.minX(), side == 1 ? std::round(m - W / 2 - f.width()) : std::round(m + W / 2));
            // Lines up the two centres. An indicator at 100.25 and 40 high with a slider 300 high
            // gives 100.25 - (150 - 20) = -29.75, which the size slider keeps and the opacity
            // slider rounds to -30.
            const cg::Float y = indicator.frame().minY() - (slider.bounds().midY() - indicator.bounds().midY());
            EXPECT_EQ(f.minY(), size ? y : std::round(y));
            // In window coordinates the slider touches the toolbar's edge.
            const cg::Rect inWindow = slider.convertRectToView(slider.bounds(), nullptr);
            if (side == 1) EXPECT_EQ(inWindow.maxX(), 1024 - W);
            else EXPECT_EQ(inWindow.minX(), W);
            EXPECT_EQ(flyout->subviews()[size ? 1 : 2].get(), &slider);
        }
        // Confirms that the quarter point survived; on a whole number the rounded and unrounded
        // rules could not be told apart.
        EXPECT_NE(flyout->sizeSlider()->frame().minY(), std::round(flyout->sizeSlider()->frame().minY()));
        // The touch areas drive the slider's track.
        EXPECT_EQ(flyout->sizeTouchSlider()->sliderSize(), flyout->sizeSlider()->bgSlider()->frame().size);
        EXPECT_EQ(flyout->sizeTouchSlider()->sliderMaxValue(), NavConstants::kSizeSliderMaxValue());
        EXPECT_EQ(flyout->opacityTouchSlider()->sliderMinValue(), NavConstants::kOpacitySliderMinValue());

        // Showing slides the container in; hiding slides it towards the toolbar.
        flyout->showSizeSliderAnimated(true, false);
        EXPECT_EQ(flyout->sizeSlider()->sliderContainer()->frame().minX(), 0);
        EXPECT_FALSE(flyout->sizeSlider()->isHidden());
        flyout->showSizeSliderAnimated(false, true);
        // Hidden means one container width towards the toolbar: to the right on side 1, to the
        // left on side 0.
        const cg::Float away = flyout->sizeSlider()->sliderContainer()->bounds().width();
        EXPECT_EQ(flyout->sizeSlider()->sliderContainer()->frame().minX(), side == 1 ? away : -away);
        EXPECT_FALSE(flyout->sizeSlider()->isHidden()) << "until the slide has ended";
        host.step(0.3);
        EXPECT_TRUE(flyout->sizeSlider()->isHidden());
    }
}

TEST_F(FlyoutSliderBehaviour, EraserAndBucketSlidersTooAndTheEraserFollowsItsIndicatorUnrounded) {
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        auto eraser = makeEraser(side);
        eraser->showEraserSliderAnimated(true, false);
        const cg::Float m = eraser->btnEraser()->frame().midX();
        const cg::Rect f = eraser->eraserSlider()->frame();
        EXPECT_EQ(f.minX(), side == 1 ? std::round(m - kToolbarWidth / 2 - f.width()) : std::round(m + kToolbarWidth / 2));
        EXPECT_EQ(f.midY(), eraser->eraserIndicator()->frame().midY());
        EXPECT_EQ(eraser->subviews()[1], eraser->eraserSlider());

        auto bucket = makeBucket(side);
        bucket->showOpacitySliderAnimated(true, false);
        const cg::Rect g = bucket->opacitySlider()->frame();
        const cg::Float mb = bucket->btnOpacity()->frame().midX();
        EXPECT_EQ(g.minX(), side == 1 ? std::round(mb - kToolbarWidth / 2 - g.width()) : std::round(mb + kToolbarWidth / 2));
        EXPECT_EQ(bucket->subviews()[2], bucket->opacitySlider());
        EXPECT_FALSE(bucket->opacitySlider()->opacityForBrush());
    }
}

TEST_F(FlyoutSliderBehaviour, BrushStylePanelStartsBesideTheToolbar) {
    for (const bool phone : {false, true}) {
        for (const int side : {0, 1}) {
            SCOPED_TRACE(std::string(phone ? "phone " : "pad ") + std::to_string(side));
            setPhone(phone);
            auto flyout = makeBrush(side);
            flyout->showBrushStylePanelAnimated(true, false);
            auto panel = flyout->brushStylePanel();
            ASSERT_TRUE(panel);
            // The panel is a sibling of the flyout, so its starting point is in the toolbar
            // container's coordinates.
            EXPECT_EQ(panel->superview(), flyout->superview());
            const cg::Rect f = flyout->frame();
            // On the phone the panel is centred in the toolbar height: one 500 high starts at (700
            // - 500) / 2 = 100. On the pad it hangs from the flyout: its top at 60, plus the
            // offset 36 that makeBrush() passed, less the border padding.
            const cg::Float y = phone ? std::round((kToolbarHeight - panel->frame().height()) / 2)
                                      : f.minY() + 36 - BrushStylePanel::bgBorderPadding();
            // Half the toolbar's width from the flyout's centre is the toolbar's edge: about 78 on
            // the left side and 0 on the right.
            const cg::Float x = side == 1 ? std::round(f.midX() - kToolbarWidth / 2) : std::round(f.midX() + kToolbarWidth / 2);
            EXPECT_EQ(panel->startingPoint(), cg::Point(x, y));
        }
    }
}

TEST_F(FlyoutSliderBehaviour, LongPressOnTheSizeAreaTogglesTheStylePanelWhenTheSettingWasOn) {
    auto flyout = makeBrush();
    ASSERT_TRUE(flyout->longPressRecognizer());
    auto touch = host.touchDown(window, at(*flyout->sizeTouchSlider()));
    host.step(0.6);
    host.touchUp(touch);
    EXPECT_TRUE(flyout->showBrushStylePanel());
    EXPECT_TRUE(flyout->btnSize()->isSelected());
    EXPECT_TRUE(flyout->brushStylePanel()->isShowing());
    // The opening hold sends its hide-all first and spares the style panel, so the broadcast does
    // not close what it opens.
    EXPECT_EQ(broadcasts.front(), "Exclude=BrushStylePanel HideAllPanels=Hide");
    touch = host.touchDown(window, at(*flyout->sizeTouchSlider()));
    host.step(0.6);
    host.touchUp(touch);
    EXPECT_FALSE(flyout->showBrushStylePanel());
    EXPECT_FALSE(flyout->btnSize()->isSelected());

    // Read once, at load: turning the setting on later adds nothing.
    appData()->settings()->setBoolForKey(false, "prefEnableBrushStyleMenu");
    // Built while the setting is off. Switching it back on below must not give this flyout a
    // recognizer.
    auto plain = makeBrush();
    EXPECT_FALSE(plain->longPressRecognizer());
    appData()->settings()->setBoolForKey(true, "prefEnableBrushStyleMenu");
    touch = host.touchDown(window, at(*plain->sizeTouchSlider()));
    host.step(0.6);
    host.touchUp(touch);
    EXPECT_FALSE(plain->showBrushStylePanel());
}

TEST_F(FlyoutSliderBehaviour, OpacityGateHoldsTheBrushSliderWhileAnEditRuns) {
    auto flyout = makeBrush();
    flyout->opacitySliderEnabled(false);
    // With the gate closed neither a tap nor a drag opens the slider, and the drag leaves the
    // model alone.
    host.tap(window, at(*flyout->opacityTouchSlider()));
    EXPECT_FALSE(flyout->showOpacitySlider());
    const float opacity = brush()->opacity();
    auto touch = dragUp(at(*flyout->opacityTouchSlider()), 30);
    EXPECT_FALSE(flyout->showOpacitySlider());
    host.touchUp(touch);
    EXPECT_EQ(brush()->opacity(), opacity);
    // Shown before the edit: neither a tap nor a hide-all closes it during the edit, and the flag is kept.
    flyout->opacitySliderEnabled(true);
    host.tap(window, at(*flyout->opacityTouchSlider()));
    ASSERT_TRUE(flyout->showOpacitySlider());
    flyout->opacitySliderEnabled(false);
    EXPECT_FALSE(flyout->opacitySlider()->isUserInteractionEnabled());
    EXPECT_FALSE(flyout->opacityTouchSlider()->isUserInteractionEnabled());
    // Called directly, because the touch area no longer takes touches and a tap could not reach
    // the toggle.
    flyout->touchSliderToggleVisibilityFor(*flyout->opacityTouchSlider());
    EXPECT_TRUE(flyout->showOpacitySlider());
    // The count has run since SetUp, so it covers the earlier tap and drag on the closed gate too.
    EXPECT_EQ(drawing->touches, 0) << "a touch on the switched-off area does not reach the drawing";
}

TEST_F(FlyoutSliderBehaviour, BucketOpacitySliderOpensDuringAnEdit) {
    auto bucket = makeBucket();
    // Building the brush takes the bucket out of the toolbar, so it is put back below before it is
    // tapped. The brush stays alive with its gate closed, and that gate must not hold the bucket's
    // slider.
    auto flyout = makeBrush();
    flyout->opacitySliderEnabled(false);
    placeInToolbar(bucket, 0);
    host.tap(window, at(*bucket->opacityTouchSlider()));
    EXPECT_TRUE(bucket->showOpacitySlider());
}

TEST_F(FlyoutSliderBehaviour, AutoHideFiveSecondsAfterOpeningOrTheLastTouch) {
    auto flyout = makeBrush();
    host.tap(window, at(*flyout->sizeTouchSlider()));
    ASSERT_TRUE(flyout->showSizeSlider());
    // The hide is due at 5 s: 4.8 s is just before it, and the next 0.3 s makes 5.1.
    host.step(4.8);
    EXPECT_TRUE(flyout->showSizeSlider());
    host.step(0.3);
    EXPECT_FALSE(flyout->showSizeSlider());

    // A touch on the big slider 3 s in moves the hide to 5 s after it.
    host.tap(window, at(*flyout->sizeTouchSlider()));
    ASSERT_TRUE(flyout->showSizeSlider());
    // The touch comes 3.5 s after opening. With 4.8 s more the total is 8.3 s, well past the first
    // deadline, so a slider still showing proves that the touch restarted the wait.
    host.step(3);
    host.step(0.5);  // slid in
    auto dragger = flyout->sizeSlider()->dragger();
    auto touch = host.touchDown(window, at(*dragger));
    host.touchUp(touch);
    host.step(4.8);
    EXPECT_TRUE(flyout->showSizeSlider());
    host.step(0.3);
    EXPECT_FALSE(flyout->showSizeSlider());

    // cancelTimers stops it.
    auto eraser = makeEraser();
    host.tap(window, at(*eraser->eraserTouchSlider()));
    auto bucket = makeBucket();
    host.tap(window, at(*bucket->opacityTouchSlider()));
    ASSERT_TRUE(bucket->showOpacitySlider());
    bucket->cancelTimers();
    eraser->cancelTimers();
    // Six seconds later the slider would be gone had the timer kept running.
    host.step(6);
    EXPECT_TRUE(bucket->showOpacitySlider());
}

TEST_F(FlyoutSliderBehaviour, FirstDragBeforeTheSliderWasShownStartsFromTheModel) {
    BrushOpacityCommand::performWithOpacity(0.5f);
    auto flyout = makeBrush();
    ASSERT_FALSE(flyout->opacitySlider());
    const cg::Float track = 290;  // the opacity track: 100 per track length
    auto touch = dragUp(at(*flyout->opacityTouchSlider()), 29);
    // 29 of 290 points is a tenth of the track, so the opacity should rise from 0.5 to 0.6.
    EXPECT_NEAR(brush()->opacity(), 0.5 + 29 / track, 0.002);
    host.touchUp(touch);
    EXPECT_EQ(flyout->opacityTouchSlider()->sliderSize().height, track);

    // The same for the size and the eraser.
    BrushSizeCommand::performWithBrushSize(20);
    auto other = makeBrush();
    touch = dragUp(at(*other->sizeTouchSlider()), 29);
    // The size range is 60 per track: 29 * 60 / 290 = 6, so 20 becomes 26. The eraser below goes
    // from 10 to about 15.2.
    EXPECT_NEAR(brush()->brushSize(), 20 + 29 * 60.0 / 290, 0.5);
    host.touchUp(touch);
    EraserSizeCommand::performWithEraserSize(10);
    auto eraser = makeEraser();
    touch = dragUp(at(*eraser->eraserTouchSlider()), 25);
    EXPECT_NEAR(appData()->eraserSize(), 10 + 25 * 60.0 / 290, 0.5);
    host.touchUp(touch);
}

TEST_F(FlyoutSliderBehaviour, EraserStartsTransparentAndBackgroundTouchesReachTheDrawing) {
    // Uses the factory functions directly, since the make helpers set the alpha to 1 when they
    // place a flyout.
    EXPECT_EQ(NavSettingsEraser::createNavSettingsEraser()->alpha(), 0);
    EXPECT_EQ(NavSettingsPaintBucket::createNavSettingsPaintBucket()->alpha(), 0);
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        ui::ViewPtr flyout = which == 0 ? ui::ViewPtr(makeBrush()) : which == 1 ? ui::ViewPtr(makeEraser()) : makeBucket();
        drawing->touches = 0;
        // Above the first button, over the toolbar.
        host.tap(window, at(*flyout, cg::Point{flyout->bounds().midX(), 10}));
        EXPECT_EQ(drawing->touches, 1);
    }
    // A touch on a shown slider's track does not.
    auto flyout = makeBrush();
    host.tap(window, at(*flyout->sizeTouchSlider()));
    host.step(0.5);
    drawing->touches = 0;
    host.tap(window, at(*flyout->sizeSlider()->bgSlider()));
    EXPECT_EQ(drawing->touches, 0);
}

TEST_F(FlyoutSliderBehaviour, SwatchesFollowTheBucketSetElsewhere) {
    auto bucket = makeBucket();
    // Takes a new snapshot of the window on each call, so it shows the state after the latest
    // command. Index 0 is red and index 2 blue.
    auto pixelAt = [&](const ui::View& view) {
        const cg::Point p = at(view);
        return snapshot()->pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y));
    };
    PaintBucketColorCommand::performWithColor(rgb(0, 0, 1));
    PaintBucketOpacityCommand::performWithOpacity(1.0f);
    auto opaque = pixelAt(*bucket->opacityIndicator());
    EXPECT_GT(opaque[2], 200);
    EXPECT_LT(opaque[0], 40);
    PaintBucketOpacityCommand::performWithOpacity(0.2f);
    auto faint = pixelAt(*bucket->opacityIndicator());
    // At 0.2 about four fifths of the backdrop remains: over white, red would be 0.8 * 255 = 204,
    // above the limit of 150.
    EXPECT_GT(faint[0], 150) << "mostly the checkerboard shows through";
    EXPECT_EQ(pixelAt(*bucket->colorIndicator()), opaque) << "the colour swatch stays opaque";
    // The opacity is still 0.2 here, yet the colour swatch must show full red.
    PaintBucketColorCommand::performWithColor(rgb(1, 0, 0));
    auto colour = pixelAt(*bucket->colorIndicator());
    EXPECT_GT(colour[0], 200);
    EXPECT_LT(colour[2], 40);
}

TEST_F(FlyoutSliderBehaviour, AnotherBrushSlotMovesBothSliders) {
    auto flyout = makeBrush();
    flyout->createSizeSlider();
    flyout->createOpacitySlider();
    auto slot2 = appData()->brush2Settings();
    slot2->setBrushSize(40);
    slot2->setOpacity(0.3f);
    ToolSelectedCommand::performWithToolSelected(kBrush2);
    ASSERT_EQ(brush()->brushSize(), 40);
    EXPECT_NEAR(flyout->sizeSlider()->dragger()->center().y, draggerY(*flyout->sizeSlider(), 40, 60), 1e-3);
    // The slider counts in percent, so 0.3 is 30 of 100.
    EXPECT_NEAR(flyout->opacitySlider()->dragger()->center().y, draggerY(*flyout->opacitySlider(), 30, 100), 1e-3);

    // Paused, the flyout does not follow; resuming catches up.
    flyout->pauseUpdates();
    BrushOpacityCommand::performWithOpacity(0.9f);
    auto swatch = flyout->opacityIndicator()->backgroundColor();
    ToolSelectedCommand::performWithToolSelected(kBrush1);
    EXPECT_EQ(flyout->opacityIndicator()->backgroundColor(), swatch);
    flyout->resumeUpdates();
    // Checks against the slot now in use, brush 1, and not against the 0.9 set on the other slot.
    EXPECT_NEAR(flyout->opacitySlider()->dragger()->center().y, draggerY(*flyout->opacitySlider(), brush()->opacity() * 100, 100),
                1e-3);
}

}  // namespace
}  // namespace flyout_testing

namespace flyout_testing {
namespace {

TEST_F(FlyoutSliderBehaviour, InterfaceFilesForPadAndPhone) {
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "pad");
        setPhone(phone);
        // Loaded without the toolbar helper, so the frames are those of the interface file for the
        // chosen layout.
        auto flyout = NavSettingsBrush::createNavSettingsBrush();
        auto bucket = NavSettingsPaintBucket::createNavSettingsPaintBucket();
        auto eraser = NavSettingsEraser::createNavSettingsEraser();
        EXPECT_EQ(flyout->sizeLabel()->text(), "size");
        EXPECT_EQ(flyout->opacityLabel()->text(), "opacity");
        EXPECT_EQ(flyout->colorLabel()->text(), "color");
        EXPECT_EQ(bucket->opacityLabel()->text(), "opacity");
        EXPECT_EQ(eraser->sizeLabel()->text(), "size");
        // Each touch area lies over its button, and the triangle on the swatch.
        EXPECT_EQ(flyout->sizeTouchSlider()->frame(), flyout->btnSize()->frame());
        EXPECT_EQ(flyout->opacityTouchSlider()->frame(), flyout->btnOpacity()->frame());
        EXPECT_EQ(flyout->colorTouchSlider()->frame(), flyout->btnColor()->frame());
        EXPECT_EQ(flyout->previousColorIndicator()->frame(), flyout->colorIndicator()->frame());
        EXPECT_EQ(bucket->opacityTouchSlider()->frame(), bucket->btnOpacity()->frame());
        EXPECT_EQ(eraser->eraserTouchSlider()->frame(), eraser->btnEraser()->frame());
        if (phone) {
            EXPECT_EQ(flyout->btnColor()->frame(), cg::Rect(90, 231, 58, 44));
            // The swatch is the button inset by 2 on every side: 90 + 2, 231 + 2, 58 - 4 and 44 -
            // 4. The bucket's triangle has the same inset at its own height.
            EXPECT_EQ(flyout->colorIndicator()->frame(), cg::Rect(92, 233, 54, 40));
            EXPECT_EQ(bucket->btnColor()->frame(), cg::Rect(90, 132, 58, 44));
            EXPECT_EQ(bucket->previousColorIndicator()->frame(), cg::Rect(92, 134, 54, 40));
        }
        EXPECT_EQ(flyout->opacityIndicator()->layer()->cornerRadius(), 3);
        EXPECT_TRUE(flyout->opacitySliderEnabled());
        EXPECT_FALSE(flyout->colorPickerVisible());
        EXPECT_FALSE(flyout->colorSliderVisible());
        EXPECT_TRUE(flyout->isObserving());
        EXPECT_TRUE(bucket->isObserving());
        // Nothing is made before it is needed.
        EXPECT_FALSE(flyout->sizeSlider());
        EXPECT_FALSE(flyout->brushStylePanel());
        EXPECT_FALSE(eraser->eraserSlider());
    }
}

}  // namespace
}  // namespace flyout_testing
