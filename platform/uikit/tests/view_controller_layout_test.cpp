/*
 * Checks that a controller's layout callbacks run directly around its view's own layout. View and
 * controller write to one list, so the order between them can be compared. A second view without a
 * controller shows that layout also works alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;

struct LoggingView : View {
    // Not owned: the list must outlive any layout of this view.
    std::vector<std::string>* log;
    explicit LoggingView(std::vector<std::string>* l) : View(cg::Rect{0, 0, 100, 100}), log(l) {}
    void layoutSubviews() override { log->push_back("layoutSubviews"); }
};

struct LoggingController : ViewController {
    std::vector<std::string> log;
    // The view writes into the controller's own log, which puts both sides' entries in one order.
    void loadView() override { setView(std::make_shared<LoggingView>(&log)); }
    void viewWillLayoutSubviews() override { log.push_back("will"); }
    void viewDidLayoutSubviews() override { log.push_back("did"); }
};

TEST(ViewControllerLayoutTest, LayoutCallbacksSurroundTheViewsLayout) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 300});
    auto controller = std::make_shared<LoggingController>();
    window->addSubview(controller->view());
    controller->view()->layoutIfNeeded();
    // Drops the entries of the first layout, so that what follows comes from the resize alone.
    controller->log.clear();

    controller->view()->setFrame({0, 0, 200, 150});  // a new size asks for layout
    host.step(0.05);
    EXPECT_EQ(controller->log, (std::vector<std::string>{"will", "layoutSubviews", "did"}));

    // A plain view without a controller lays out as before.
    std::vector<std::string> plain;
    auto view = std::make_shared<LoggingView>(&plain);
    window->addSubview(view);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(plain, std::vector<std::string>{"layoutSubviews"});
}

}  // namespace
