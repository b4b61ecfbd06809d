// The toolbar's pan and move control: taps, the pop-out, its automatic closing and its flags.

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
#include "platform/foundation/key_value_observing.h"

namespace {

class PanMoveButtonTest : public ToolbarTest {
protected:
    // Side 0 is left and 1 is right. The control is built in code, so awakeFromNib() is called by
    // hand, after the control has a superview and before it is placed for its side.
    void make(bool pad, int side) {
        setLayout(pad, side == 0);
        control = NavPanMoveButton::make({100, 300, 60, 60});
        ground->addSubview(control);
        control->awakeFromNib();
        control->positionPanMove(side);
    }
    void TearDown() override {
        // The automatic closing is a delayed call on the control, so it is withdrawn before the
        // control is released.
        if (control) ns::RunLoop::main().cancelPreviousPerformRequests(control);
        control.reset();
        ToolbarTest::TearDown();
    }
    // At most one button pops out beside the shown one, and which flag is up depends on the button
    // shown.
    bool open() const { return control->showPanButtonFlag() || control->showMoveButtonFlag(); }
    // Lets the opening or closing slide run to its end.
    void settle() { host.step(0.35); }

    std::shared_ptr<NavPanMoveButton> control;
};

TEST_F(PanMoveButtonTest, FirstTapSelectsSecondOpensThirdCloses) {
    make(true, 0);
    ToolSelectedCommand::performWithToolSelected(kBrush1);
    ASSERT_EQ(control->toolDisplayed(), kPan);
    // A brush is the tool, so this tap only selects pan. The hide-all it posts spares this
    // control's own name.
    tap(*control->panButton());
    EXPECT_EQ(appData().toolSelected(), kPan);
    EXPECT_FALSE(open());
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().exclude, "PanMove");
    tap(*control->panButton());
    EXPECT_TRUE(control->showMoveButtonFlag());
    EXPECT_FALSE(control->moveButton()->isHidden());
    // The frame doubles as soon as the opening starts, to make room for the second button. It
    // shrinks back to 60 only after the closing slide, hence the settle() before that check.
    EXPECT_EQ(control->frame().width(), 120);
    settle();
    EXPECT_EQ(control->moveButton()->superview(), control->clippingView());
    EXPECT_EQ(control->moveButton()->frame().origin.x, 0);
    tap(*control->panButton());
    EXPECT_FALSE(open());
    settle();
    EXPECT_EQ(control->frame().width(), 60);
    EXPECT_EQ(appData().toolSelected(), kPan);
    EXPECT_EQ(control->toolDisplayed(), kPan);
}

TEST_F(PanMoveButtonTest, ChoosingMoveFromThePopOutMakesItTheShownButton) {
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        make(true, side);
        ToolSelectedCommand::performWithToolSelected(kPan);
        // Taken in window coordinates, because the control's own frame changes while it is open.
        // The chosen move button must end up exactly where pan was, on either side.
        const cg::Rect shownPlace = control->panButton()->convertRectToView(control->panButton()->bounds(), nullptr);
        tap(*control->panButton());
        ASSERT_TRUE(control->showMoveButtonFlag());
        settle();
        tap(*control->moveButton());
        settle();
        EXPECT_EQ(appData().toolSelected(), kMove);
        EXPECT_EQ(control->toolDisplayed(), kMove);
        EXPECT_FALSE(open());
        EXPECT_FALSE(control->moveButton()->isHidden());
        EXPECT_TRUE(control->panButton()->isHidden());
        EXPECT_EQ(control->moveButton()->convertRectToView(control->moveButton()->bounds(), nullptr), shownPlace);
        EXPECT_EQ(control->frame(), cg::Rect(100, 300, 60, 60));
        // The next round adds a new control at the same place, so this one has to go.
        control->removeFromSuperview();
    }
}

TEST_F(PanMoveButtonTest, EitherPopOutClosesItselfFiveSecondsAfterOpening) {
    make(true, 0);
    ToolSelectedCommand::performWithToolSelected(kPan);
    tap(*control->panButton());
    ASSERT_TRUE(control->showMoveButtonFlag());
    // The steps bracket the limit: still open at 4.8 seconds, closed at 5.1.
    host.step(4.8);
    EXPECT_TRUE(control->showMoveButtonFlag());
    host.step(0.3);
    EXPECT_FALSE(control->showMoveButtonFlag());

    // Now the pan button pops out beside a shown move button.
    settle();
    // Opens the pop-out again to choose move, which makes move the shown button. A further tap on
    // it then brings pan out, the mirror case.
    tap(*control->panButton());
    settle();
    tap(*control->moveButton());
    settle();
    ASSERT_EQ(control->toolDisplayed(), kMove);
    tap(*control->moveButton());
    ASSERT_TRUE(control->showPanButtonFlag());
    host.step(5.1);
    EXPECT_FALSE(control->showPanButtonFlag());
    // The automatic closing leaves the selected tool alone.
    EXPECT_EQ(appData().toolSelected(), kMove);
}

TEST_F(PanMoveButtonTest, SelectingABrushOrAnotherPanelClosesThePopOut) {
    make(true, 0);
    ToolSelectedCommand::performWithToolSelected(kPan);
    tap(*control->panButton());
    ASSERT_TRUE(open());
    // Choosing another tool closes the pop-out at once as far as the flags go; the slide follows.
    ToolSelectedCommand::performWithToolSelected(kBrush2);
    EXPECT_FALSE(open());
    settle();
    EXPECT_FALSE(control->panButton()->isSelected());

    ToolSelectedCommand::performWithToolSelected(kPan);
    tap(*control->panButton());
    ASSERT_TRUE(open());
    // A hide-all that names this control as the exception leaves it open, and one that spares
    // another panel closes it.
    NavMainView::hideAllPanelsExcept(NavNotification::kPanMove);
    EXPECT_TRUE(open());
    NavMainView::hideAllPanelsExcept(NavNotification::kLayersPanelUI);
    EXPECT_FALSE(open());
}

TEST_F(PanMoveButtonTest, PhoneFlagsDropAfterThePanOpeningButStayForTheMoveOpening) {
    make(false, 0);
    // Reads the flag at each change, so the list shows the order of changes and would reveal a
    // stray one between the checks.
    std::vector<bool> openSeen;
    auto token = ns::observeKeyPath(control, "panMoveMenuIsOpen", 0,
                                    [&](const ns::KeyValueChange&) { openSeen.push_back(control->panMoveMenuIsOpen()); });
    ToolSelectedCommand::performWithToolSelected(kPan);
    tap(*control->panButton());
    ASSERT_TRUE(control->showMoveButtonFlag());
    settle();
    EXPECT_TRUE(control->panMoveMenuIsOpen());
    EXPECT_FALSE(control->panMoveMenuIsClosing());
    tap(*control->moveButton());
    // The closing flag is up only during the closing slide and drops together with the open flag
    // at its end.
    EXPECT_TRUE(control->panMoveMenuIsClosing());
    settle();
    EXPECT_FALSE(control->panMoveMenuIsOpen());
    EXPECT_FALSE(control->panMoveMenuIsClosing());

    // Move shown and selected: a tap pops the pan button out, whose opening slide ends with both flags down.
    tap(*control->moveButton());
    ASSERT_TRUE(control->showPanButtonFlag());
    EXPECT_TRUE(control->panMoveMenuIsOpen());
    settle();
    // The two kinds of flag part here: the pan button is still out although panMoveMenuIsOpen() is
    // already false. Neither can stand in for the other.
    EXPECT_TRUE(control->showPanButtonFlag());
    EXPECT_FALSE(control->panMoveMenuIsOpen());
    EXPECT_FALSE(control->panMoveMenuIsClosing());
    EXPECT_EQ(openSeen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PanMoveButtonTest, ImageNamesFollowTheToolbarSide) {
    for (int side : {0, 1}) {
        for (bool pad : {true, false}) {
            SCOPED_TRACE(testing::Message() << side << pad);
            make(pad, side);
            const std::string suffix = side ? "_right.png" : "_left.png";
            EXPECT_EQ(control->getButtonString("pan", "normal"), "btn_pan_normal" + suffix);
            EXPECT_EQ(control->panSelectedImage(), "btn_pan_selected" + suffix);
            EXPECT_EQ(control->moveDefaultImage(), "btn_move_normal" + suffix);
            // The highlighted picture has a side only on the phone; the pad uses one for both
            // sides.
            EXPECT_EQ(control->panHighlightedImage(), pad ? "btn_pan_highlighted.png" : "btn_pan_highlighted" + suffix);
            // Goes beyond the names: a picture must really have been set on the button.
            EXPECT_TRUE(control->panButton()->imageForState(ui::ControlStateSelected));
            control->removeFromSuperview();
        }
    }
}

}  // namespace
