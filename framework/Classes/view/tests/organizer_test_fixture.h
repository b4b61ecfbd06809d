/*
 * Builds a controller, its mediator and its view for a test and offers touches and lookups on
 * them. SetUp registers the strings, open builds the screen and settles its first load, and the
 * helpers then work on the members that open filled, so open must come before them. Time moves
 * only when a test or helper steps the host.
 */
#pragma once
// An organizer screen in a headless window on a manual clock, fed by the recording mediator.

#include <gtest/gtest.h>

#include <memory>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"
#include "platform/host/headless_host.h"
#include "testing/framework/recording_organizer_data_mediator.h"

namespace kpx::testing {

class OrganizerTest : public ::testing::Test {
protected:
    void SetUp() override { kpx::RegisterHostStrings(std::make_shared<TestHostStrings>()); }
    // Steps the clock while the screen still exists, so that pending work ends before its objects
    // are released. The model instance and the idiom are global and are put back for the next
    // test.
    void TearDown() override {
        KPXActivityBlocker::hide();
        host.step(1);
        controller.reset();
        view.reset();
        window.reset();
        KPXModel::setInstance(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }

    // The organizer of `count` items in a window of that size (its shape gives the orientation).
    void open(cg::Size size = {1024, 768}, int idiom = kpx::kUserInterfaceIdiomPad, std::int32_t count = 12) {
        // The idiom comes first because views choose their sizes by it when they are made.
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        window = host.makeWindow();
        host.resizeWindow(window, size);
        controller = std::make_shared<RecordingOrganizerViewController>();
        mediator = controller->mediator;
        mediator->organizer = controller;
        // The count is set before the controller becomes the window's root, so the first load
        // already sees it.
        mediator->count = count;
        ui::setRootViewController(window, controller);
        view = controller->organizerView();
        ASSERT_TRUE(view);
        view->notifyItemsDidChange();
        host.step(0.1);
    }

    // Sends the tap to the window at the view's centre, not to the view itself, so whatever takes
    // touches there gets it. The half second afterwards lets animations and pending reloads
    // finish.
    void press(const std::shared_ptr<ui::View>& v) {
        ASSERT_TRUE(v);
        const cg::Rect r = v->convertRectToView(v->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
        host.step(0.5);
    }
    // The tile shown for an item, or null.
    std::shared_ptr<KPXOrganizerViewTile> tileOf(std::int32_t index) const {
        // Matches by identifier because the order of the subviews need not be the order of the
        // items.
        for (const auto& sub : view->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXOrganizerViewTile>(sub);
            if (tile && tile->identifier().stringValue() == RecordingOrganizerDataMediator::nameOf(index)) return tile;
        }
        return nullptr;
    }
    void tapTile(std::int32_t index) { press(tileOf(index)->thumbnail()); }
    // Holds the touch for 0.6 seconds so that it counts as a long press. The item must have a tile
    // on screen, since the lookup's result is used without a null check.
    void longPressTile(std::int32_t index) {
        auto thumb = tileOf(index)->thumbnail();
        const cg::Rect r = thumb->convertRectToView(thumb->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()}, 0.6);
        host.step(0.5);
    }
    std::size_t selectedCount() const { return view->gridView()->selectedTiles().size(); }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<RecordingOrganizerViewController> controller;
    std::shared_ptr<RecordingOrganizerDataMediator> mediator;
    std::shared_ptr<KPXOrganizerView> view;
};

}  // namespace kpx::testing
