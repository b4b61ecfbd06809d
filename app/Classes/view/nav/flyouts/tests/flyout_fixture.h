#pragma once
// The settings flyouts in a stand-in for the toolbar: a container of the toolbar's size on the left or right
// edge of a window with a root controller, a touch-recording view underneath everything (the drawing), the
// real drag manager, and recorders for the panel broadcast, the model's colour and tool changes and the mini
// colour slider's drags.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/flyouts/nav_settings_eraser.h"
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/view_controller.h"

namespace flyout_testing {

// The drawing under the toolbar: counts the touches that reach it.
class TouchRecordingView : public ui::View {
public:
    using ui::View::View;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { ++touches; }
    int touches = 0;
};

// The toolbar's container: no hit of its own, and its flyouts may reach beyond it.
class PassThroughContainer : public ui::View {
public:
    using ui::View::View;
    bool pointInside(cg::Point, ui::Event*) const override { return true; }
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override {
        auto hit = ui::View::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
};

class RecordingColorSliderDelegate : public ColorPickerSliderDelegate {
public:
    void handleColorSliderTouchesMoved(float distance) override { distances.push_back(distance); }
    std::vector<float> distances;
};

// One line per broadcast: its user info as "key=value" pairs in key order; a hide-all's slider name that
// is a NavConstants object is marked with "*".
inline std::string describe(const ns::Notification& notification) {
    std::string text;
    for (const auto& [key, value] : notification.userInfo()) {
        if (!text.empty()) text += " ";
        text += key + "=" + value.stringValue();
        const auto* nav = dynamic_cast<const NavNotification*>(&notification);
        if (key == NavNotification::kExclude && nav && nav->excludeObject() &&
            (nav->excludeObject() == NavConstants::kBrushSize() || nav->excludeObject() == NavConstants::kBrushOpacity() ||
             nav->excludeObject() == NavConstants::kEraserSize() ||
             nav->excludeObject() == NavConstants::kPaintBucketOpacity())) {
            text += "*";
        }
    }
    return text;
}

class FlyoutFixture : public ToolSettingsFixture {
protected:
    static constexpr cg::Float kToolbarWidth = 78;
    static constexpr cg::Float kToolbarHeight = 700;

    void SetUp() override {
        ToolSettingsFixture::SetUp();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        auto settings = ModelSettingsStorage::memorySettingsStorage();
        settings->setBoolForKey(true, "prefEnableBrushStyleMenu");
        appData()->setSettings(settings);
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        root->view()->setFrame({0, 0, 1024, 768});
        drawing = std::make_shared<TouchRecordingView>(cg::Rect{0, 0, 1024, 768});
        root->view()->addSubview(drawing);
        KPXDragManager::instance()->initializeWithWindow(window);
        broadcastToken = NotificationCenters::viewCenter()->addObserver(
            NavNotification::kName, nullptr, [this](const ns::Notification& n) { broadcasts.push_back(describe(n)); });
        for (const char* keyPath : {"instance.appData.activeBrushSettings.color", "instance.appData.paintBucketSettings.color",
                                    "instance.appData.toolSelected"}) {
            modelTokens.push_back(ns::observeKeyPath(Model::classObject(), keyPath, 0, [this, keyPath](const ns::KeyValueChange&) {
                modelChanges.push_back(keyPath);
            }));
        }
    }
    void TearDown() override {
        KPXDragManager::instance()->clearDrag();
        KPXDragManager::instance()->initializeWithWindow(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ToolSettingsFixture::TearDown();
    }

    void setPhone(bool phone) {
        kpx::UIDeviceSetUserInterfaceIdiom(phone ? kpx::kUserInterfaceIdiomPhone : kpx::kUserInterfaceIdiomPad);
    }

    // A new toolbar container on the side, replacing any earlier one; the flyout goes in it as the toolbar
    // puts it there: centred, faded in.
    void placeInToolbar(const ui::ViewPtr& flyout, int side) {
        if (container) container->removeFromSuperview();
        container = std::make_shared<PassThroughContainer>(
            cg::Rect{side == 1 ? 1024 - kToolbarWidth : 0, 0, kToolbarWidth, kToolbarHeight});
        root->view()->addSubview(container);
        container->addSubview(flyout);
        cg::Rect f = flyout->frame();
        f.origin = {std::round((kToolbarWidth - f.width()) / 2), kFlyoutY};
        flyout->setFrame(f);
        flyout->setAlpha(1);
    }

    std::shared_ptr<NavSettingsBrush> makeBrush(int side = 0) {
        auto flyout = NavSettingsBrush::createNavSettingsBrush();
        flyout->positionSettingsBrushToolbarSizeSketchWidthVerticalOffset(side, {kToolbarWidth, kToolbarHeight}, 0, 36);
        flyout->setColorPickerSliderDelegate(colorSliderDelegate);
        placeInToolbar(flyout, side);
        return flyout;
    }
    std::shared_ptr<NavSettingsEraser> makeEraser(int side = 0) {
        auto flyout = NavSettingsEraser::createNavSettingsEraser();
        flyout->positionSettingsEraserToolbarWidthSketchWidth(side, kToolbarWidth, 0);
        placeInToolbar(flyout, side);
        return flyout;
    }
    std::shared_ptr<NavSettingsPaintBucket> makeBucket(int side = 0) {
        auto flyout = NavSettingsPaintBucket::createNavSettingsPaintBucket();
        flyout->positionSettingsPaintBucketToolbarWidth(side, kToolbarWidth);
        flyout->setColorPickerSliderDelegate(colorSliderDelegate);
        placeInToolbar(flyout, side);
        return flyout;
    }

    // A point of a view in window coordinates; by default its centre.
    static cg::Point at(const ui::View& view, std::optional<cg::Point> local = std::nullopt) {
        const cg::Rect b = view.bounds();
        return view.convertPointToView(local.value_or(cg::Point{b.midX(), b.midY()}), nullptr);
    }
    // The lower-left corner region of a colour button, inside the previous-colour triangle.
    static cg::Point inTriangle(const ui::View& area) {
        const cg::Rect b = area.bounds();
        return at(area, cg::Point{b.minX() + 6, b.maxY() - 6});
    }
    static cg::Point aboveTriangle(const ui::View& area) {
        const cg::Rect b = area.bounds();
        return at(area, cg::Point{b.maxX() - 6, b.minY() + 6});
    }

    // A touch that comes down at `from`, then moves up by `rise` points (5 at a time), and stays down.
    ui::TouchPtr dragUp(cg::Point from, cg::Float rise) {
        auto touch = host.touchDown(window, from);
        for (cg::Float dy = 5; dy < rise; dy += 5) host.touchMove(touch, {from.x, from.y - dy});
        host.touchMove(touch, {from.x, from.y - rise});
        return touch;
    }

    static constexpr cg::Float kFlyoutY = 60;

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<TouchRecordingView> drawing;
    std::shared_ptr<PassThroughContainer> container;
    std::shared_ptr<RecordingColorSliderDelegate> colorSliderDelegate = std::make_shared<RecordingColorSliderDelegate>();
    std::vector<std::string> broadcasts;
    std::vector<std::string> modelChanges;
    ns::ObserverToken broadcastToken;
    std::vector<ns::ObserverToken> modelTokens;
};

}  // namespace flyout_testing
