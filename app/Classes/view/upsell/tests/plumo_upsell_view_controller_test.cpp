#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

enum class Device { Pad, Phone, ShortPhone };

class Upsell : public CommandTest {
protected:
    void TearDown() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }
    std::shared_ptr<PlumoUpsellViewController> show(Device device, cg::Size size) {
        kpx::UIDeviceSetUserInterfaceIdiom(device == Device::Pad ? kpx::kUserInterfaceIdiomPad
                                                                 : kpx::kUserInterfaceIdiomPhone);
        ui::Screen::mainScreen()->setSize(size);
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        window = host.makeWindow({0, 0, size.width, size.height});
        auto upsell = std::make_shared<PlumoUpsellViewController>();
        window->addSubview(upsell->view());
        EXPECT_EQ(upsell->view()->bounds().size, size);
        return upsell;
    }
    static cg::Size measured(const ui::Label& label, cg::Size limit) {
        return cg::measureText(label.text(), label.font(), limit, cg::LineBreakMode::WordWrap);
    }
    static cg::Size picture(const std::string& name) { return ui::Image::imageNamed(name)->size(); }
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

    ui::WindowPtr window;
    std::vector<std::string> opened;
};

TEST_F(Upsell, PadLayoutFollowsTheDeviceOrientation) {
    auto u = show(Device::Pad, {768, 1024});
    ASSERT_TRUE(u->isPad());
    const cg::Size portrait = picture("upsell_iPad_portrait.png");
    EXPECT_EQ(u->imageView()->frame(), cg::Rect(0, 0, portrait.width, portrait.height));
    EXPECT_EQ(u->getTavexPlumoButton()->frame(), cg::Rect(252, 946, 264, 62));
    EXPECT_EQ(u->exitButton()->frame(), cg::Rect(593, 946, 175, 62));
    EXPECT_EQ(u->getTavexPlumoButton()->currentTitle(), "Get Tavex Plumo");
    expectTexts(*u, 768, {580, 40}, {400, 60}, 58, 24);

    u->view()->setFrame({0, 0, 1024, 768});
    ui::setDeviceOrientation(ui::DeviceOrientation::LandscapeLeft);
    const cg::Size landscape = picture("upsell_iPad_landscape.png");
    EXPECT_EQ(u->imageView()->frame(), cg::Rect(0, 0, landscape.width, landscape.height));
    EXPECT_EQ(u->getTavexPlumoButton()->frame(), cg::Rect(380, 690, 264, 62));
    EXPECT_EQ(u->exitButton()->frame(), cg::Rect(849, 690, 175, 62));
    expectTexts(*u, 1024, {580, 40}, {400, 60}, 58, 24);

    u->view()->setFrame({0, 0, 768, 1024});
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
    for (const Case& c : {Case{Device::Phone, {320, 568}, "upsell_iPhone5_portrait.png", 36, 24},
                          Case{Device::ShortPhone, {320, 480}, "upsell_iPhone4_portrait.png", 12, 10},
                          Case{Device::Phone, {321, 568}, "upsell_iPhone5_portrait.png", 36, 24}}) {
        auto u = show(c.device, c.size);
        EXPECT_EQ(u->isShortPhone(), c.device == Device::ShortPhone);
        EXPECT_EQ(u->portraitString(), c.picture);
        const cg::Float w = c.size.width, h = c.size.height;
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
        ui::setDeviceOrientation(ui::DeviceOrientation::Portrait);
        window.reset();
    }
}

TEST_F(Upsell, ExitMarksViewedAndGetOpensTheSuccessor) {
    auto u = show(Device::Pad, {768, 1024});
    u->getTavexPlumoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(appData().hasViewedUpsellPage());
    // The desktop handles the successor's scheme.
    EXPECT_EQ(opened, (std::vector<std::string>{"plumo://"}));

    const cg::Rect r = u->exitButton()->convertRectToView(u->exitButton()->bounds(), nullptr);
    host.tap(window, {r.midX(), r.midY()});
    EXPECT_TRUE(appData().hasViewedUpsellPage());

    opened.clear();
    auto phone = show(Device::Phone, {320, 568});
    phone->getTavexPlumoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{PlumoUpsellViewController::successorStoreWebURL()}));
}

}  // namespace
