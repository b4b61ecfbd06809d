#pragma once
// The drawing screen for the pen-tip menu: the tool-menu stand-in with a page open (its palette and edit
// state), recording analytics, and a menu over the whole screen made the way the drawing screen makes it.

#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu.h"
#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"
#include "testing/app/recording_analytic_service.h"

// The "hide every panel" broadcasts, each as the name it spares ("" for none).
class HideAllRecorder {
public:
    HideAllRecorder()
        : token_(NotificationCenters::viewCenter()->addObserver(
              NavNotification::kName, nullptr, [this](const ns::Notification& n) {
                  const auto& info = n.userInfo();
                  if (!info.count(NavNotification::kHideAllPanels)) return;
                  auto exclude = info.find(NavNotification::kExclude);
                  spared.push_back(exclude == info.end() ? std::string() : exclude->second.stringValue());
              })) {}
    std::vector<std::string> spared;

private:
    ns::ObserverToken token_;
};

class PenTipFixture : public DrawingToolsFixture {
protected:
    void SetUp() override {
        DrawingToolsFixture::SetUp();
        page = PageInstance::fetchPageAtPath(package_testing::freshFolder("page"), nullptr);
        ASSERT_TRUE(page);
        model->setSketchBeingEdited(page);
        model->setSketchEditingState(page->editState());
        for (int i = 0; i < 5; ++i) page->palette()->setColorAtIndex(rgb(0.1f * (i + 1), 0.2f, 0.9f - 0.1f * i), i);
    }
    void TearDown() override {
        menu.reset();
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
        page.reset();
        DrawingToolsFixture::TearDown();
    }

    std::shared_ptr<PenTipMenu> makeMenu() {
        menu = PenTipMenu::createPenTipMenu(ground->bounds());
        ground->addSubview(menu);
        return menu;
    }
    void select(const std::string& tool) {
        ToolSelectedCommand::performWithToolSelected(tool);
        host.step(0);
    }
    // One click of the stylus button, then enough time for the opening or closing to end.
    void click(double settle = 0.2) {
        menu->showHideMenu();
        host.step(settle);
    }
    cg::Point centreOf(const ui::View& view) const {
        const cg::Rect b = view.bounds();
        return window->convertPointFromView({b.midX(), b.midY()}, &view);
    }
    void tapView(const ui::View& view, double settle = 0.05) {
        host.tap(window, centreOf(view));
        host.step(settle);
    }
    // A tap on the dimmed background away from the buttons.
    void tapBackground() {
        host.tap(window, {60, 60});
        host.step(0.2);
    }
    // A press of the button and the hand-over to its follow-up.
    void press(const ui::View& button) { tapView(button, 0.25); }
    bool popoverOnScreen(const std::shared_ptr<KPXAnyPopoverView>& p) const {
        return p && p->isPopoverVisible() && p->superview();
    }
    // The pen-tip menu's actions; tool changes send their own.
    std::vector<std::string> tracked() const {
        std::vector<std::string> out;
        for (const auto& id : analytics->ids()) {
            if (id.rfind("PenTip", 0) == 0) out.push_back(id);
        }
        return out;
    }

    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<PageInstance> page;
    std::shared_ptr<PenTipMenu> menu;
};
