/*
 * Drives buttons, sliders and small custom controls through a headless host and checks the events
 * they send, the state they show and the rectangles they compute. Tests about touches first put
 * the control in a window, since the host aims touches at window coordinates; tests of targets,
 * state values and geometry call the control directly. Events are gathered by closures that write
 * into logs or counters, which are compared once the touch is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"
#include "platform/uikit/slider.h"

namespace {

using namespace ui;

class ControlTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
};

// Records every control event by name, in order.
std::vector<std::string>* watch(Control& control) {
    // The caller owns the log and wraps it in a unique_ptr. The actions keep only the raw pointer,
    // so the control must send no more events once the log is freed.
    auto* log = new std::vector<std::string>;
    static const std::pair<unsigned, const char*> names[] = {
        {ControlEventTouchDown, "down"},          {ControlEventTouchDragInside, "dragInside"},
        {ControlEventTouchDragOutside, "dragOutside"}, {ControlEventTouchDragEnter, "enter"},
        {ControlEventTouchDragExit, "exit"},      {ControlEventTouchUpInside, "upInside"},
        {ControlEventTouchUpOutside, "upOutside"}, {ControlEventTouchCancel, "cancel"},
        {ControlEventValueChanged, "changed"},
    };
    // One action is added per event because the closure receives the control but not the event
    // that fired; the captured name is what tells the entries apart.
    for (auto [event, name] : names) {
        // C++17 lambdas cannot capture a structured binding, so the name goes into an ordinary
        // variable first.
        std::string n = name;
        control.addAction([log, n](Control&) { log->push_back(n); }, event);
    }
    return log;
}

TEST_F(ControlTest, ButtonEventsFollowTheTouch) {
    struct Case {
        const char* name;
        std::vector<cg::Point> moves;
        bool cancel;
        std::vector<std::string> events;
        // Holds one entry more than moves: "drag out and back" has two moves and three highlights.
        std::vector<bool> highlights;  // highlighted after down and after each move
    };
    // The button covers x from 100 to 160. A move to x = 160 sits right on its edge and still
    // counts as inside, while x = 300 is 140 points past it and makes the button send "exit"
    // before its first "dragOutside".
    const Case cases[] = {
        {"tap", {}, false, {"down", "upInside"}, {true}},
        {"drag within the margin", {{100 + 60, 120}}, false, {"down", "dragInside", "upInside"}, {true, true}},
        {"drag out and up", {{300, 120}}, false, {"down", "exit", "dragOutside", "upOutside"}, {true, false}},
        {"drag out and back",
         {{300, 120}, {120, 120}},
         false,
         {"down", "exit", "dragOutside", "enter", "dragInside", "upInside"},
         {true, false, true}},
        {"cancelled", {}, true, {"down", "cancel"}, {true}},
    };
    // Every case gets a new window and button, so no highlight, tracking or logged event carries
    // over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = host.makeWindow({0, 0, 600, 600});
        auto button = std::make_shared<Button>(cg::Rect{100, 100, 60, 40});
        window->addSubview(button);
        std::unique_ptr<std::vector<std::string>> log(watch(*button));
        std::vector<bool> highlights;
        auto touch = host.touchDown(window, {120, 120});
        // The highlight is sampled after each step, because the value left at the end would not
        // show that it went off and came back during the drag.
        highlights.push_back(button->isHighlighted());
        for (auto p : c.moves) {
            host.touchMove(touch, p);
            highlights.push_back(button->isHighlighted());
        }
        if (c.cancel) host.touchCancel(touch); else host.touchUp(touch);
        EXPECT_EQ(*log, c.events);
        EXPECT_EQ(highlights, c.highlights);
        // Both ways of ending the touch, up and cancel, must leave the button neither highlighted
        // nor tracking.
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isTracking());
    }
}

TEST_F(ControlTest, DisabledControlsLetTouchesThroughAndShowTheirState) {
    auto window = host.makeWindow({0, 0, 300, 300});
    auto back = std::make_shared<Button>(cg::Rect{0, 0, 300, 300});
    auto front = std::make_shared<Button>(cg::Rect{50, 50, 50, 50});
    window->addSubview(back);
    window->addSubview(front);
    std::unique_ptr<std::vector<std::string>> backLog(watch(*back)), frontLog(watch(*front));
    // The point (60, 60) lies in both buttons and the front one was added last, so it would take
    // the tap if it were enabled. Disabled, it lets the touch reach the button behind.
    front->setEnabled(false);
    front->setSelected(true);
    // The state is a set of bits, so disabled and selected show up together instead of one hiding
    // the other.
    EXPECT_EQ(front->state(), ControlStateDisabled | ControlStateSelected);
    host.tap(window, {60, 60});
    EXPECT_TRUE(frontLog->empty());
    EXPECT_EQ(*backLog, (std::vector<std::string>{"down", "upInside"}));
}

TEST_F(ControlTest, OverriddenSettersSeeEveryChangeOfState) {
    // Tracking has to go through the virtual setter for this override to see anything; writing the
    // flag directly would leave the list empty. The exact comparison below also rules out repeated
    // calls during one tap.
    struct Area : Control {
        std::vector<std::string> seen;
        using Control::Control;
        void setHighlighted(bool h) override {
            Control::setHighlighted(h);
            seen.push_back(h ? "highlighted" : "normal");
        }
    };
    auto window = host.makeWindow({0, 0, 300, 300});
    auto area = std::make_shared<Area>(cg::Rect{0, 0, 100, 100});
    window->addSubview(area);
    host.tap(window, {10, 10});
    EXPECT_EQ(area->seen, (std::vector<std::string>{"highlighted", "normal"}));
}

TEST_F(ControlTest, TargetsGetTheSelectorWithTheSenderAndAreHeldWeakly) {
    struct Target : ns::Object {
        std::vector<ns::Variant> senders;
        Target() { registerSelector("pressed:", [this](const ns::Variant& v) { senders.push_back(v); }); }
    };
    auto target = std::make_shared<Target>();
    auto button = std::make_shared<Button>(cg::Rect{0, 0, 10, 10});
    button->addTarget(target, "pressed:", ControlEventTouchUpInside);
    button->addTarget(target, "pressed:", ControlEventTouchUpInside);  // no second entry
    // Two events are sent and the target was added twice, yet one call is expected: the duplicate
    // entry was dropped and nothing is registered for ValueChanged.
    button->sendActionsForControlEvents(ControlEventTouchUpInside | ControlEventValueChanged);
    ASSERT_EQ(target->senders.size(), 1u);
    // The sender arrives wrapped in a variant as an ns::Object pointer, so the button is cast to
    // that base before the comparison.
    EXPECT_EQ(target->senders[0], ns::Variant(std::static_pointer_cast<ns::Object>(button)));
    EXPECT_EQ(button->allTargets().size(), 1u);
    EXPECT_EQ(button->allControlEvents(), unsigned(ControlEventTouchUpInside));

    // Removal takes a raw pointer, which serves to identify the entry; target and selector have to
    // match the ones registered.
    button->removeTarget(target.get(), "pressed:", ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->senders.size(), 1u);
    EXPECT_TRUE(button->allTargets().empty());

    button->addTarget(target, "pressed:", ControlEventTouchUpInside);
    // This is the test's only strong reference to the target. The target dies here as long as the
    // button does not own it, and then disappears from allTargets() too.
    target.reset();
    button->sendActionsForControlEvents(ControlEventTouchUpInside);  // a dead target is skipped
    EXPECT_TRUE(button->allTargets().empty());
}

TEST_F(ControlTest, NilTargetActionsTravelTheResponderChain) {
    struct Handler : View {
        int calls = 0;
        Handler() : View(cg::Rect{0, 0, 200, 200}) { registerSelector("save:", [this] { ++calls; }); }
    };
    auto handler = std::make_shared<Handler>();
    auto button = std::make_shared<Button>(cg::Rect{0, 0, 10, 10});
    handler->addSubview(button);
    // An empty target means that the receiver is looked up when the event is sent. The button has
    // no "save:" selector, so the search climbs to its superview, and no window is needed for
    // that.
    button->addTarget({}, "save:", ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(handler->calls, 1);
}

TEST_F(ControlTest, ButtonStateValuesFallBackToNormal) {
    auto button = std::make_shared<Button>(cg::Rect{0, 0, 200, 44});
    button->setTitle("Save", ControlStateNormal);
    button->setTitle("Saving", ControlStateSelected);
    button->setTitleColor(cg::Color::rgb(1, 0, 0), ControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "Save");
    // No title was set for the disabled state, so the one for the normal state is returned.
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "Save");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Saving");
    EXPECT_EQ(button->titleLabel()->text(), "Saving");
    // Selection is cleared before highlighting so that the state is Highlighted alone, the one the
    // red colour was set for.
    button->setSelected(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitleColor(), cg::Color::rgb(1, 0, 0));
    EXPECT_EQ(button->titleLabel()->textColor(), cg::Color::rgb(1, 0, 0));
    EXPECT_EQ(button->imageForState(ControlStateNormal), nullptr);
}

cg::ImagePtr solid(std::size_t w, std::size_t h) {
    // Filling every byte with 255 gives opaque white, where premultiplied and plain colour values
    // are the same. Rows are packed, so the stride is w * 4 bytes.
    std::vector<std::uint8_t> px(w * h * 4, 255);
    return cg::Image::fromPixels(px.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied);
}

TEST_F(ControlTest, ButtonLaysOutImageAndTitleByAlignmentAndInsets) {
    auto button = std::make_shared<Button>(cg::Rect{0, 0, 200, 40});
    button->setImage(std::make_shared<Image>(solid(40, 40), 2), ControlStateNormal);  // 20 × 20 points
    const cg::Rect content = button->contentRectForBounds(button->bounds());
    // Centred by default: (200 - 20) / 2 = 90 across and (40 - 20) / 2 = 10 down.
    EXPECT_EQ(button->imageRectForContentRect(content), (cg::Rect{90, 10, 20, 20}));

    // The second inset is the left one. Together with left alignment it moves the image from x =
    // 90 to x = 10.
    button->setContentEdgeInsets({0, 10, 0, 0});
    button->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    EXPECT_EQ(button->imageRectForContentRect(button->contentRectForBounds(button->bounds())),
              (cg::Rect{10, 10, 20, 20}));

    button->setTitle("Go", ControlStateNormal);
    const cg::Rect c2 = button->contentRectForBounds(button->bounds());
    const cg::Rect title = button->titleRectForContentRect(c2);
    // The image starts at 10 and is 20 wide, so the title begins at 30 with no gap.
    EXPECT_EQ(title.minX(), 30);  // right after the image
    EXPECT_GT(title.width(), 0);
    // The layout pass must give the subviews the same rectangles that the rect methods return.
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), (cg::Rect{10, 10, 20, 20}));
    EXPECT_EQ(button->titleLabel()->frame(), title);
}

TEST_F(ControlTest, SliderGeometryAndClamping) {
    auto slider = std::make_shared<Slider>(cg::Rect{0, 0, 200, 30});
    slider->setThumbImage(std::make_shared<Image>(solid(20, 20)), ControlStateNormal);
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    const cg::Rect track = slider->trackRectForBounds(slider->bounds());
    // The thumb stays within the track, so its left edge travels 200 - 20 = 180 points. Value 50
    // of 100 puts it at 90, and (30 - 20) / 2 = 5 centres it vertically.
    EXPECT_EQ(slider->thumbRectForBounds(slider->bounds(), track, 0), (cg::Rect{0, 5, 20, 20}));
    EXPECT_EQ(slider->thumbRectForBounds(slider->bounds(), track, 100), (cg::Rect{180, 5, 20, 20}));
    EXPECT_EQ(slider->thumbRectForBounds(slider->bounds(), track, 50), (cg::Rect{90, 5, 20, 20}));
    // A track position means the centre of the thumb: (100 - 10) / 180 is one half, hence 50, and
    // position 10 is the lowest centre, hence 0.
    EXPECT_FLOAT_EQ(slider->valueForTrackPosition(100), 50);
    EXPECT_FLOAT_EQ(slider->valueForTrackPosition(10), 0);
    slider->setValue(150, true);
    EXPECT_EQ(slider->value(), 100);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0);
    // A maximum below the minimum pulls the minimum down with it, and the value is then clamped
    // into the range that is left, here the single number -10.
    slider->setMaximumValue(-10);  // the range never inverts
    EXPECT_EQ(slider->minimumValue(), -10);
    EXPECT_EQ(slider->value(), -10);
}

TEST_F(ControlTest, SliderValueFollowsTheDraggedThumb) {
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        auto window = host.makeWindow({0, 0, 400, 400});
        auto slider = std::make_shared<Slider>(cg::Rect{100, 100, 200, 30});
        slider->setThumbImage(std::make_shared<Image>(solid(20, 20)), ControlStateNormal);
        slider->setContinuous(continuous);
        window->addSubview(slider);
        int changes = 0;
        slider->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
        auto touch = host.touchDown(window, {110, 115});  // on the thumb at value 0
        // The finger moves 40 points along the 180 the thumb can travel, and the default range
        // ends at 1, so the value is 40 / 180.
        host.touchMove(touch, {150, 115});
        EXPECT_NEAR(slider->value(), 40.0 / 180, 1e-6);
        host.touchMove(touch, {400, 115});  // beyond the end: clamped
        EXPECT_EQ(slider->value(), 1);
        // A continuous slider reports each of the two moves and nothing more on release. Otherwise
        // the moves are silent and the release sends a single change.
        EXPECT_EQ(changes, continuous ? 2 : 0);
        host.touchUp(touch);
        EXPECT_EQ(changes, continuous ? 2 : 1);
    }
}

TEST_F(ControlTest, SliderTouchAwayFromTheThumbDoesNotMoveIt) {
    auto window = host.makeWindow({0, 0, 400, 400});
    auto slider = std::make_shared<Slider>(cg::Rect{100, 100, 200, 30});
    slider->setThumbImage(std::make_shared<Image>(solid(20, 20)), ControlStateNormal);
    window->addSubview(slider);
    // Window x = 250 is 150 in the slider, far from the thumb at 0 to 20, so the drag never takes
    // hold.
    auto touch = host.touchDown(window, {250, 115});
    host.touchMove(touch, {260, 115});
    host.touchUp(touch);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(ControlTest, SliderValueImagesSitAtTheEndsAndShortenTheTrack) {
    auto window = host.makeWindow({0, 0, 400, 400});
    auto slider = std::make_shared<Slider>(cg::Rect{100, 100, 200, 30});
    slider->setThumbImage(std::make_shared<Image>(solid(20, 20)), ControlStateNormal);
    slider->setMinimumValueImage(std::make_shared<Image>(solid(16, 10)));
    slider->setMaximumValueImage(std::make_shared<Image>(solid(24, 12)));
    window->addSubview(slider);
    const cg::Rect b = slider->bounds();
    // Each image is centred vertically, (30 - 10) / 2 = 10 and (30 - 12) / 2 = 9. The maximum
    // image ends at the right edge, so it starts at 200 - 24 = 176.
    EXPECT_EQ(slider->minimumValueImageRectForBounds(b), (cg::Rect{0, 10, 16, 10}));
    EXPECT_EQ(slider->maximumValueImageRectForBounds(b), (cg::Rect{176, 9, 24, 12}));
    const cg::Rect track = slider->trackRectForBounds(b);
    EXPECT_EQ(track.minX(), 16);
    EXPECT_EQ(track.maxX(), 176);
    EXPECT_EQ(slider->thumbRectForBounds(b, track, 0).minX(), 16);
    EXPECT_EQ(slider->thumbRectForBounds(b, track, 1).maxX(), 176);
    // A drag measures along the shortened track: the thumb follows the finger.
    auto touch = host.touchDown(window, {126, 115});
    // The touch went down on the thumb's centre, 100 + 16 + 10 = 126. The track is 160 long and
    // leaves 140 for the thumb, so a move of 70 gives one half.
    host.touchMove(touch, {196, 115});
    EXPECT_NEAR(slider->value(), 70.0 / 140, 1e-6);
    host.touchUp(touch);
    // Without the image the track gets its space back and starts at 0 again.
    slider->setMinimumValueImage(nullptr);
    EXPECT_EQ(slider->trackRectForBounds(b).minX(), 0);
}

TEST_F(ControlTest, InfoButtonsShowARingedGlyph) {
    for (ButtonType type : {ButtonType::InfoDark, ButtonType::InfoLight}) {
        auto button = Button::buttonWithType(type);
        ImagePtr glyph = button->imageForState(ControlStateNormal);
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->size().width, 15);
        // The ring is drawn, the space between ring and stem is clear.
        EXPECT_GT(glyph->cgImage()->pixel(15, 1)[3], 0);
        EXPECT_EQ(glyph->cgImage()->pixel(8, 15)[3], 0);
    }
    EXPECT_FALSE(Button::buttonWithType(ButtonType::Custom)->imageForState(ControlStateNormal));
}

}  // namespace
