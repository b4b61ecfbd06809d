/*
 * Checks the small view helpers one by one: notification centres, view constants, button images,
 * touch filtering and stored messages. The button tests draw plain one-colour images, so that
 * results can be judged by object identity and by single pixels. Only the touch test needs a host,
 * for its window; the others work on objects alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/view/components/button_extensions.h"
#include "app/Classes/view/components/event_extensions.h"
#include "app/Classes/view/components/invocation.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/components/view_constants.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

// Makes an opaque picture of one colour when given an opaque colour; fractional sizes are cut to
// whole pixels for the bitmap.
ui::ImagePtr solidImage(cg::Float w, cg::Float h, const cg::Color& color) {
    auto ctx = cg::BitmapContext::create(static_cast<std::size_t>(w), static_cast<std::size_t>(h),
                                         cg::PixelFormat::RGBAPremultiplied);
    ctx->setFillColor(color);
    ctx->fillRect({0, 0, w, h});
    return std::make_shared<ui::Image>(ctx->makeImage());
}

TEST(NotificationCenters, EachCentreIsOneObjectApartFromTheOthers) {
    EXPECT_EQ(NotificationCenters::viewCenter(), NotificationCenters::viewCenter());
    EXPECT_NE(NotificationCenters::viewCenter(), ns::NotificationCenter::defaultCenter());
    EXPECT_NE(NotificationCenters::viewCenter(), NotificationCenters::modelCenter());
    EXPECT_NE(NotificationCenters::controlCenter(), NotificationCenters::modelCenter());
    std::vector<std::string> heard;
    auto model = NotificationCenters::modelCenter()->addObserver("", nullptr, [&](auto& n) { heard.push_back("model " + n.name()); });
    // Listens for the same name on the default centre, so a post that strayed there would show up
    // in `heard`.
    auto deflt = ns::NotificationCenter::defaultCenter()->addObserver("NavNotification", nullptr,
                                                                      [&](auto& n) { heard.push_back("default"); });
    auto view = NotificationCenters::viewCenter()->addObserver("NavNotification", nullptr,
                                                               [&](auto& n) { heard.push_back("view " + n.name()); });
    NotificationCenters::viewCenter()->post("NavNotification");
    // Comparing the whole list proves both that the view observer heard the notice once and that
    // the other two heard nothing.
    EXPECT_EQ(heard, std::vector<std::string>{"view NavNotification"});
}

TEST(ViewConstants, AnswersAsTheFrameworkDoes) {
    // Compared with the framework's answer rather than a fixed value, so the test holds for
    // whichever layout is in effect.
    EXPECT_EQ(ViewConstants::layoutType(), KPXViewConstants::layoutType());
    EXPECT_EQ(ViewConstants::panelBorderPadding(), 5.0f);
}

TEST(ButtonExtensions, OnlyStatesWithTheirOwnBackgroundBecomeStretchable) {
    auto button = std::make_shared<ui::Button>(cg::Rect{0, 0, 100, 40});
    auto normal = solidImage(20, 20, cg::Color::gray(0.5));
    auto pressed = solidImage(20, 20, cg::Color::gray(0.2));
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    button->setBackgroundImage(pressed, ui::ControlStateHighlighted);
    button->setBackgroundImage(normal, ui::ControlStateSelected);  // the normal object itself
    // The fractions show that caps are cut and not rounded: 6.9 becomes 6, where rounding would
    // give 7, and 8.2 becomes 8.
    makeBackgoundStretchableWithCapSize(*button, {6.9, 8.2});

    const auto stretchedNormal = button->backgroundImageForState(ui::ControlStateNormal);
    ASSERT_NE(stretchedNormal, normal);
    EXPECT_TRUE(stretchedNormal->isResizable());
    EXPECT_EQ(stretchedNormal->capInsets().left, 6);
    EXPECT_EQ(stretchedNormal->capInsets().top, 8);
    const auto stretchedPressed = button->backgroundImageForState(ui::ControlStateHighlighted);
    EXPECT_NE(stretchedPressed, pressed);
    EXPECT_TRUE(stretchedPressed->isResizable());
    // Only the wrapping image object is new; the pixels underneath are still the same picture.
    EXPECT_EQ(stretchedPressed->cgImage(), pressed->cgImage());
    // The state set to the normal object keeps that (unstretched) object; the disabled state, with none of
    // its own, shows the new normal one.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected), normal);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateDisabled), stretchedNormal);
}

TEST(ButtonExtensions, ALightDisabledImageIsMadeForTheDisabledStates) {
    auto button = std::make_shared<ui::Button>(cg::Rect{0, 0, 40, 20});
    button->setBackgroundImage(solidImage(40, 20, cg::Color::gray(0)), ui::ControlStateNormal);
    // At alpha 0 the red pattern leaves no trace, so the pixel below shows the background step
    // alone.
    synthesizeLightDisabledImage(*button, solidImage(4, 4, cg::Color::rgb(1, 0, 0)), 0.0f);
    const auto disabled = button->imageForState(ui::ControlStateDisabled);
    ASSERT_TRUE(disabled);
    // Both disabled states share one image object, not two equal drawings.
    EXPECT_EQ(button->imageForState(ui::ControlStateDisabled | ui::ControlStateHighlighted), disabled);
    EXPECT_EQ(disabled->size(), cg::Size(40, 20));
    // Black at half strength over white.
    const auto p = disabled->cgImage()->pixel(20, 10);
    // Half of black and half of white is 127.5, with a tolerance of 2 for rounding; full alpha
    // shows that the white fill leaves nothing transparent.
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_EQ(p[3], 255);
    // The normal state had no image and must not gain one from the drawing.
    EXPECT_FALSE(button->imageForState(ui::ControlStateNormal));

    // The pattern is laid over the whole button at the given alpha.
    synthesizeLightDisabledImage(*button, solidImage(4, 4, cg::Color::rgb(1, 0, 0)), 1.0f);
    const auto covered = button->imageForState(ui::ControlStateDisabled)->cgImage();
    // The first and last pixels of the 40 by 20 picture and one inside it: the 4 by 4 tile must
    // repeat right to the edges, and at alpha 1 it hides everything beneath.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 19}, std::pair{21, 7}}) {
        EXPECT_EQ(covered->pixel(x, y), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << x << "," << y;
    }
}

TEST(EventExtensions, TouchesOfAViewTree) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 200, 100});
    auto tree = ui::View::make({0, 0, 100, 100});
    auto leaf = ui::View::make({10, 10, 50, 50});
    tree->addSubview(leaf);
    // A sibling of the tree under the same window: climbing from it reaches the window without
    // ever meeting `tree`.
    auto other = ui::View::make({100, 0, 100, 100});
    window->addSubview(tree);
    window->addSubview(other);
    auto inLeaf = std::make_shared<ui::Touch>();
    auto inTree = std::make_shared<ui::Touch>();
    auto outside = std::make_shared<ui::Touch>();
    inLeaf->setView(leaf);
    inTree->setView(tree);
    outside->setView(other);
    ui::Event event;
    event.setAllTouches({inLeaf, inTree, outside});
    // The touch in the leaf counts for the tree as well, and the result keeps the event's order.
    EXPECT_EQ(touchesForViewTree(event, tree.get()), (ui::TouchSet{inLeaf, inTree}));
    // Climbing goes upwards only, so a touch on the parent does not count for its child.
    EXPECT_EQ(touchesForViewTree(event, leaf.get()), (ui::TouchSet{inLeaf}));
    EXPECT_TRUE(touchesForViewTree(event, nullptr).empty());
}

TEST(Invocation, ClassMethodsOnlyForSelectorsTheClassAnswers) {
    auto cls = ns::ClassObject::make("Tool");
    int calls = 0;
    cls->registerSelector("reset", [&] { ++calls; });
    auto instance = std::make_shared<ns::Object>();
    instance->registerSelector("draw", [] {});
    // Only the instance answers "draw"; the class does not, so no invocation is made.
    EXPECT_FALSE(Invocation::invocationWithClass(cls, "draw"));
    auto invocation = Invocation::invocationWithClass(cls, "reset");
    ASSERT_TRUE(invocation);
    EXPECT_EQ(invocation->target(), cls);
    EXPECT_TRUE(invocation->invoke());
    // The count shows that the message really reached the class object, beyond invoke() returning
    // true.
    EXPECT_EQ(calls, 1);

    auto onInstance = Invocation::invocationWithTarget(instance, "draw");
    ASSERT_TRUE(onInstance);
    EXPECT_EQ(onInstance->selector(), "draw");
    EXPECT_TRUE(onInstance->invoke());
    // A missing target is refused at creation, before anything could be sent.
    EXPECT_FALSE(Invocation::invocationWithTarget(nullptr, "draw"));
}

}  // namespace
