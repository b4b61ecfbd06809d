// The organizer screen fed by the framework's own data mediator over a real model on disk: the
// actions go through the task queue and come back the way the application runs them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_folder_index.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/kpx_organizer_data_model_mediator.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/foundation/file_manager.h"
#include "platform/host/headless_host.h"

namespace kpx::testing {
namespace {

// Hands the base class whatever mediator the test has stored, and null until then, so the field
// must be set before the controller becomes a window's root.
class OrganizerOverOwnMediator : public KPXOrganizerViewController {
public:
    std::shared_ptr<KPXOrganizerDataMediator> organizerDataMediator() const override { return mediator; }
    std::shared_ptr<KPXOrganizerDataModelMediator> mediator;
};

class RealOrganizer : public ModelTest {
protected:
    // The order matters. The documents are placed and the model is built and drained first, so
    // that the mediator starts on a finished model. The mediator gets its organizer before init,
    // and the controller holds the mediator before it becomes root. The notice then makes the grid
    // fetch its items, and the step lets the tiles appear.
    void SetUp() override {
        ModelTest::SetUp();
        place("/Alpha.dorvo");
        place("/Beta.dorvo");
        build();
        drain();
        window = host.makeWindow();
        host.resizeWindow(window, {1024, 768});
        controller = std::make_shared<OrganizerOverOwnMediator>();
        controller->mediator = std::make_shared<KPXOrganizerDataModelMediator>();
        controller->mediator->setOrganizer(controller);
        controller->mediator->init();
        ui::setRootViewController(window, controller);
        view = controller->organizerView();
        // A fatal failure here keeps the test body from running, so the tests can use the view
        // without checking it.
        ASSERT_TRUE(view);
        view->notifyItemsDidChange();
        host.step(0.5);
    }
    // The blocker is shared by all tests and may still be up after a failure, so it is hidden
    // first and given time to go. The mediator is told before its controller is released, and the
    // screen goes before the model that feeds it. The null check covers a SetUp that stopped
    // early.
    void TearDown() override {
        KPXActivityBlocker::hide();
        host.step(1);
        if (controller) controller->mediator->organizerViewControllerDeallocating();
        controller.reset();
        view.reset();
        window.reset();
        ModelTest::TearDown();
    }

    // Runs the queued model tasks and the main loop until both are quiet.
    void settle() {
        // A finished task can give the main loop work, and the main loop can queue another task,
        // so one wait is not enough and the two take turns. Twenty rounds of half a second make 10
        // seconds of host time.
        for (int i = 0; i < 20; ++i) {
            KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
            host.step(0.5);
        }
    }
    // Also finds hidden tiles, unlike shownNames. The name includes the extension, and the result
    // is null when no tile holds such a document.
    std::shared_ptr<KPXOrganizerDocumentTile> tileNamed(const std::string& name) const {
        for (const auto& sub : view->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(sub);
            if (tile && tile->file() && tile->file()->name() == name) return tile;
        }
        return nullptr;
    }
    // Returning a set keeps the comparison independent of the order of the subviews.
    std::set<std::string> shownNames() const {
        std::set<std::string> names;
        for (const auto& sub : view->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(sub);
            if (tile && tile->file() && !tile->isHidden()) names.insert(tile->file()->name());
        }
        return names;
    }
    // Taps the window at the view's centre instead of calling a handler, so a blocker lying on top
    // would be noticed.
    void press(const std::shared_ptr<ui::View>& v) {
        ASSERT_TRUE(v);
        const cg::Rect r = v->convertRectToView(v->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
        host.step(0.5);
    }
    static bool onDisk(const std::string& name) {
        return ns::FileManager::defaultManager()->fileExistsAtPath(tree("/" + name));
    }
    // The organizer answers taps again: a tap on a document asks to open it, which in browsing mode
    // with no application hooks leaves the mode where it is and shows no blocker.
    void expectBrowsingAndFree() {
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
        // The state could look right while taps are still swallowed, so delete mode is entered and
        // left by real taps, which leaves the organizer as it was found.
        press(view->deleteButton());
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeDelete) << "the header answers again";
        press(view->deleteButton());
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    }

    // Declared first so that it is destroyed last, after the window and the controllers that run
    // on it.
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<OrganizerOverOwnMediator> controller;
    std::shared_ptr<KPXOrganizerView> view;
};

TEST_F(RealOrganizer, DuplicateEndsBackInTheOrganizerWithTheCopyShown) {
    ASSERT_TRUE(tileNamed("Alpha.dorvo"));
    press(view->duplicateButton());
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeDuplicate);
    // In a selection mode a tap on the thumbnail selects the document instead of asking to open
    // it.
    press(tileNamed("Alpha.dorvo")->thumbnail());
    ASSERT_EQ(view->gridView()->selectedTiles().size(), 1u);
    view->confirmDuplicateButtonClick({});
    settle();
    // The suffix goes before the extension: Alpha.dorvo becomes "Alpha copy.dorvo". Disk and grid
    // are checked apart because the grid has to be refreshed after the file has changed.
    EXPECT_TRUE(onDisk("Alpha copy.dorvo"));
    EXPECT_EQ(shownNames(), (std::set<std::string>{"Alpha.dorvo", "Alpha copy.dorvo", "Beta.dorvo"}));
    expectBrowsingAndFree();
}

TEST_F(RealOrganizer, DeleteEndsBackInTheOrganizerWithoutTheDocument) {
    press(view->deleteButton());
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeDelete);
    press(tileNamed("Beta.dorvo")->thumbnail());
    view->confirmDeleteButtonClick({});
    settle();
    EXPECT_FALSE(onDisk("Beta.dorvo"));
    EXPECT_EQ(shownNames(), (std::set<std::string>{"Alpha.dorvo"}));
    expectBrowsingAndFree();
}

TEST_F(RealOrganizer, RenameThroughTheTileReachesTheDisk) {
    auto tile = tileNamed("Alpha.dorvo");
    ASSERT_TRUE(tile);
    // The name is given without its extension, which the rename keeps, so Gamma becomes
    // Gamma.dorvo. True means the name was accepted; the disk is checked after settle, once the
    // queued work has run.
    EXPECT_TRUE(tile->commitDocumentEditTitleRenameWithNewName("Gamma"));
    settle();
    EXPECT_TRUE(onDisk("Gamma.dorvo"));
    EXPECT_FALSE(onDisk("Alpha.dorvo"));
    EXPECT_EQ(shownNames(), (std::set<std::string>{"Gamma.dorvo", "Beta.dorvo"}));
    expectBrowsingAndFree();
}

}  // namespace
}  // namespace kpx::testing
