#pragma once
// A window with an editing view on the headless host, carrying the stylus recognisers, over the stylus
// manager with the Pogo adapter and its scripted kit. The view sits away from the window's origin, so
// locations in the view and in the window differ.

#include <memory>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"
#include "shared/stylus/Classes/tests/pogo_fixture.h"

namespace stylustest {

class RecognizerTest : public PogoTest {
protected:
    static constexpr cg::Point kViewOrigin{50, 40};

    void SetUp() override {
        // The host first: it resets the run loop, which the manager's fixture then puts on its own clock.
        host = std::make_unique<host::HeadlessHost>();
        PogoTest::SetUp();
        window = host->makeWindow();
        view = ui::View::make({kViewOrigin.x, kViewOrigin.y, 600, 500});
        view->setMultipleTouchEnabled(true);
        window->addSubview(view);
    }
    void TearDown() override {
        view.reset();
        window.reset();
        PogoTest::TearDown();
        host.reset();
    }

    // A window point for a point of the view.
    static cg::Point at(double x, double y) { return {x + kViewOrigin.x, y + kViewOrigin.y}; }

    // A connected and active Pogo pen with palm rejection on.
    std::shared_ptr<FakePen> palmMode() {
        startPogo();
        auto pen = connectPen("A");
        manager->setIsPalmRejectionOn(true);
        return pen;
    }

    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> view;
};

}  // namespace stylustest
