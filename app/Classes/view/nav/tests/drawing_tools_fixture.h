#pragma once
// The drawing screen for the tool menus: the tool-settings stand-in with a root navigation controller (where
// popovers go), a white ground at the origin, pad or phone layout and either toolbar side.

#include <array>
#include <cstdint>
#include <cstdlib>

#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"

class DrawingToolsFixture : public ToolSettingsFixture {
protected:
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        screen = std::make_shared<ui::ViewController>();
        navigation = ui::NavigationController::make(screen);
        navigation->setNavigationBarHidden(true, false);
        ui::setRootViewController(window, navigation);
        host.step(0.1);
        ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
        ground = screen->view();
        ground->setBackgroundColor(cg::Color::gray(1));
        setLayout(true, true);
    }
    void TearDown() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ToolSettingsFixture::TearDown();
    }
    // Read when the views are made.
    void setLayout(bool pad, bool toolbarLeft) {
        kpx::UIDeviceSetUserInterfaceIdiom(pad ? kpx::kUserInterfaceIdiomPad : kpx::kUserInterfaceIdiomPhone);
        appData()->setToolbarPosition(toolbarLeft ? 0 : 1);
    }

    // The window's pixel at (x, y) in window points.
    std::array<std::uint8_t, 4> pixelAt(const cg::ImagePtr& image, cg::Float x, cg::Float y) const {
        return image->pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    }
    static bool near(const std::array<std::uint8_t, 4>& p, unsigned rgb, int tolerance = 3) {
        const int c[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(int(p[i]) - c[i]) > tolerance) return false;
        }
        return true;
    }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
    ui::ViewPtr ground;
};
