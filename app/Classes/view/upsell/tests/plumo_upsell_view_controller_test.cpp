/*
 * Shows the page in a window of the test host and compares its frames with fixed numbers or with
 * sizes taken from the same text measuring. show prepares the device kind, screen size and URL
 * handling and hands back a loaded controller; the tests then turn the device, resize the view or
 * tap, and look at the frames, the opened URLs and the viewed mark. Device kind and orientation
 * are set through global functions and outlive a page, so it matters whether they change before or
 * after show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/foundation/format.h"
#include "platform/uikit/application.h"
#include "platform/uikit/url_scheme_handlers.h"
#include "platform/uikit/image.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

enum class Device { Pad, Phone, ShortPhone };

class Upsell : public CommandTest {
protected:
    void TearDown() override {
        // The idiom outlives the fixture, so a test that chose a phone must not leave it behind
        // for the next one.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }
    std::shared_ptr<PlumoUpsellViewController> show(Device device, cg::Size size) {
        // Idiom and screen size come before the controller, since viewDidLoad asks for the device
        // kind just once and a later change would not reach its flags.
        kpx::UIDeviceSetUserInterfaceIdiom(device == Device::Pad ? kpx::kUserInterfaceIdiomPad
                                                                 : kpx::kUserInterfaceIdiomPhone);
        ui::Screen::mainScreen()->setSize(size);
        // Records the URL instead of opening it and reports success.
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // https counts as handled at all times, other schemes only while successorHandled is true,
        // which plays the part of the successor being installed.
        ui::setURLSchemeQuery(
            [this](const std::string& scheme) { return scheme == "https" || successorHandled; });
        window = host.makeWindow({0, 0, size.width, size.height});
        auto upsell = std::make_shared<PlumoUpsellViewController>();
        // The first call of view() loads the page, so viewDidLoad and its first layout have run by
        // the time show returns.
        window->addSubview(upsell->view());
        EXPECT_EQ(upsell->view()->bounds().size, size);
        return upsell;
    }
    // Measures as placeCentred does, so the expected frames follow the font in use and need no
    // fixed text sizes.
    static cg::Size measured(const ui::Label& label, cg::Size limit) {
        return cg::measureText(label.text(), label.font(), limit, cg::LineBreakMode::WordWrap);
    }
    static cg::Size picture(const std::string& name) { return ui::Image::imageNamed(name)->size(); }
    // Works down from the picture's actual frame, so it holds for a picture of any height: each
    // text must lie its gap below the item above it and be centred, with x rounded down.
    void expectTexts(const PlumoUpsellViewController& u, cg::Float w, cg::Size headLimit, cg::Size bodyLimit,
                     cg::Float headGap, cg::Float bodyGap) {
        const cg::Size head = measured(*u.headingLabel(), headLimit);
        EXPECT_LE(head.width, headLimit.width);
        EXPECT_EQ(u.headingLabel()->frame(),
                  cg::Rect(std::floor((w - head.width) / 2), u.imageView()->frame().maxY() + headGap, head.width,
                           head.height));
        const cg::Size body = measured(*u.descriptionLabel(), bodyLimit);
        EXPECT_LE(body.width, bodyLimit.width);
        EXPECT_EQ(u.descriptionLabel()->frame(),
                  cg::Rect(std::floor((w - body.width) / 2), u.headingLabel()->frame().maxY() + bodyGap, body.width,
                           body.height));
    }

    // Held by the fixture so that the page keeps its window after show returns.
    ui::WindowPtr window;
    std::vector<std::string> opened;
    // Read each time the scheme query is asked, so a test can change it after show.
    bool successorHandled = true;
};

TEST_F(Upsell, PadLayoutFollowsTheDeviceOrientation) {
    auto u = show(Device::Pad, {768, 1024});
    ASSERT_TRUE(u->isPad());
    const cg::Size portrait = picture("upsell_iPad_portrait.png");
    EXPECT_EQ(u->imageView()->frame(), cg::Rect(0, 0, portrait.width, portrait.height));
    // (768 - 264) / 2 = 252 and 1024 - 78 = 946; the exit button ends at the right edge, so it
    // starts at 768 - 175 = 593.
    EXPECT_EQ(u->getTavexPlumoButton()->frame(), cg::Rect(252, 946, 264, 62));
    EXPECT_EQ(u->exitButton()->frame(), cg::Rect(593, 946, 175, 62));
    EXPECT_EQ(u->getTavexPlumoButton()->currentTitle(), "Get Tavex Plumo");
    expectTexts(*u, 768, {580, 40}, {400, 60}, 58, 24);

    // The bounds change before the turn, so the layout that the turn sets off already works with
    // 1024 by 768 and puts the get button at (1024 - 264) / 2 = 380.
    u->view()->setFrame({0, 0, 1024, 768});
    ui::setDeviceOrientation(ui::DeviceOrientation::LandscapeLeft);
    const cg::Size landscape = picture("upsell_iPad_landscape.png");
    EXPECT_EQ(u->imageView()->frame(), cg::Rect(0, 0, landscape.width, landscape.height));
    EXPECT_EQ(u->getTavexPlumoButton()->frame(), cg::Rect(380, 690, 264, 62));
    EXPECT_EQ(u->exitButton()->frame(), cg::Rect(849, 690, 175, 62));
    expectTexts(*u, 1024, {580, 40}, {400, 60}, 58, 24);

    u->view()->setFrame({0, 0, 768, 1024});
    // Upside down still counts as portrait, so the portrait picture has to come back.
    ui::setDeviceOrientation(ui::DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(u->imageView()->frame().size, portrait);
}

TEST_F(Upsell, PhonesKeepThePortraitPictureAndSplitTheBottom) {
    struct Case {
        Device device;
        cg::Size size;
        std::string picture;
        cg::Float headGap, bodyGap;
    };
    // The width of 321 is there for the rounding: half of it is 160.5, which becomes 161 both as
    // the get button's width and as the exit button's x.
    for (const Case& c : {Case{Device::Phone, {320, 568}, "upsell_iPhone5_portrait.png", 36, 24},
                          Case{Device::ShortPhone, {320, 480}, "upsell_iPhone4_portrait.png", 12, 10},
                          Case{Device::Phone, {321, 568}, "upsell_iPhone5_portrait.png", 36, 24}}) {
        auto u = show(c.device, c.size);
        EXPECT_EQ(u->isShortPhone(), c.device == Device::ShortPhone);
        EXPECT_EQ(u->portraitString(), c.picture);
        const cg::Float w = c.size.width, h = c.size.height;
        // Runs once as shown and once after a turn to landscape with the same expectations,
        // because a phone changes neither picture nor layout when only the orientation changes.
        auto check = [&] {
            EXPECT_EQ(u->imageView()->frame().size, picture(c.picture));
            EXPECT_EQ(u->getTavexPlumoButton()->frame(), cg::Rect(0, h - 50, std::round(w / 2), 50));
            EXPECT_EQ(u->exitButton()->frame(), cg::Rect(std::round(w / 2), h - 50, std::round(w / 2), 50));
            expectTexts(*u, w, {290, 40}, {230, 60}, c.headGap, c.bodyGap);
        };
        check();
        EXPECT_EQ(u->getTavexPlumoButton()->currentTitle(), "Learn More");
        ui::setDeviceOrientation(ui::DeviceOrientation::LandscapeRight);
        check();
        // The orientation carries over into the next case, so it goes back to portrait before that
        // page is built.
        ui::setDeviceOrientation(ui::DeviceOrientation::Portrait);
        window.reset();
    }
}

TEST_F(Upsell, ExitMarksViewedAndGetOpensTheSuccessor) {
    auto u = show(Device::Pad, {768, 1024});
    // Going to the product is not a dismissal, so the page must still count as not viewed after
    // this tap.
    u->getTavexPlumoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(appData().hasViewedUpsellPage());
    // The desktop handles the successor's scheme.
    EXPECT_EQ(opened, (std::vector<std::string>{"plumo://"}));
    opened.clear();
    // With the scheme no longer handled, the same button has to fall back to the store page.
    successorHandled = false;
    u->getTavexPlumoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{PlumoUpsellViewController::successorStoreAppURL()}))
        << "a desktop without the successor opens its store page";

    // A tap by position goes through the window's hit testing, unlike the events sent straight to
    // the other button, so it also shows that nothing covers the exit button. That is why its
    // rectangle is converted to window coordinates.
    const cg::Rect r = u->exitButton()->convertRectToView(u->exitButton()->bounds(), nullptr);
    host.tap(window, {r.midX(), r.midY()});
    EXPECT_TRUE(appData().hasViewedUpsellPage());

    opened.clear();
    auto phone = show(Device::Phone, {320, 568});
    phone->getTavexPlumoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{PlumoUpsellViewController::successorStoreWebURL()}));
}

TEST_F(Upsell, InAnyWindowFromEightHundredBySixHundredTheTextsEndAboveTheButtons) {
    // The low windows are the tight ones: at 800 by 600 the buttons start at 522, which after the
    // margin and gaps leaves 428 for picture and texts together.
    const cg::Size sizes[] = {{800, 600}, {1024, 768}, {1280, 700}, {768, 1024}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(ns::format("%gx%g", size.width, size.height));
        // Set before the page is built, so that its first layout already picks the picture for
        // this shape.
        ui::setDeviceOrientation(size.height > size.width ? ui::DeviceOrientation::Portrait
                                                          : ui::DeviceOrientation::LandscapeLeft);
        auto u = show(Device::Pad, size);
        const cg::Rect picture = u->imageView()->frame();
        const cg::Rect heading = u->headingLabel()->frame();
        const cg::Rect body = u->descriptionLabel()->frame();
        const cg::Rect get = u->getTavexPlumoButton()->frame();
        const cg::Rect exit = u->exitButton()->frame();
        EXPECT_GT(picture.height(), 0);
        // The picture's x is rounded down, which can move its middle left by less than a point.
        EXPECT_NEAR(picture.midX(), size.width / 2, 1) << "the picture in the middle";
        EXPECT_LE(picture.maxY(), heading.minY());
        EXPECT_LE(heading.maxY(), body.minY());
        EXPECT_LE(body.maxY(), get.minY()) << "the description runs into the buttons";
        EXPECT_LE(body.maxY(), exit.minY());
        EXPECT_LE(get.maxX(), exit.minX());
        for (const cg::Rect& r : {picture, heading, body, get, exit}) {
            EXPECT_GE(r.minX(), 0);
            EXPECT_LE(r.maxX(), size.width);
            EXPECT_LE(r.maxY(), size.height);
        }
        // A window resized afterwards is laid out again without any turn of the device.
        u->view()->setFrame({0, 0, size.width + 200, size.height + 100});
        window->layoutIfNeeded();
        u->view()->layoutIfNeeded();
        // The exit button stays at the right edge, and since its top is 78 above the bottom and it
        // is 62 high, it ends 16 above the bottom.
        EXPECT_EQ(u->exitButton()->frame().maxX(), size.width + 200);
        EXPECT_EQ(u->exitButton()->frame().maxY(), size.height + 100 - 16);
        window.reset();
    }
    // The last size leaves the device in landscape, which would otherwise carry over into later
    // tests.
    ui::setDeviceOrientation(ui::DeviceOrientation::Portrait);
}

}  // namespace
