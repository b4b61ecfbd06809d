/*
 * Checks the navigation bar, both inside a navigation controller and on its own with a delegate.
 * Bar items are set on a controller's navigation item, the bar makes views for them, and taps on
 * those views come back as selector calls on a target. Changes to an item already shown must reach
 * the bar without another push, so most checks follow the change directly.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/tests/window_point.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;

// Stands in for an app object that receives bar actions by selector name. It keeps raw pointers
// just to compare which item was the sender; the tests themselves keep the items alive.
struct Target : ns::Object {
    std::vector<BarButtonItem*> senders;
    Target() {
        registerSelector("itemTapped:", [this](const ns::Variant& sender) {
            senders.push_back(sender.objectAs<BarButtonItem>().get());
        });
    }
};

// The host comes first since the window is made from it, and `root` precedes `nav`, which is built
// around it. Members are initialised in this order.
struct NavigationFixture {
    host::HeadlessHost host;
    std::shared_ptr<Window> window = host.makeWindow({0, 0, 1024, 768});
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    NavigationControllerPtr nav = NavigationController::make(root);
    NavigationFixture() {
        root->setTitle("Pictures");
        // Makes the navigation controller the window's root; the step after it lets the bar settle
        // before views are looked up or tapped.
        setRootViewController(window, nav);
        host.step(0.1);
    }
};

TEST(NavigationBarTest, BarButtonsSendTheirActionToTheTarget) {
    NavigationFixture f;
    auto target = std::make_shared<Target>();
    auto done = BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Done, target, "itemTapped:");
    auto edit = BarButtonItem::makeWithTitle("Edit", BarButtonItemStyle::Bordered, target, "itemTapped:");
    f.root->navigationItem()->setRightBarButtonItem(done);
    f.root->navigationItem()->setLeftBarButtonItem(edit);
    EXPECT_EQ(done->title(), "Done");

    auto doneView = f.nav->navigationBar()->viewForItem(*done);
    auto editView = f.nav->navigationBar()->viewForItem(*edit);
    ASSERT_TRUE(doneView && editView);
    // The window is 1024 wide, so beyond 900 means close to the right edge.
    EXPECT_GT(doneView->frame().minX(), 900);  // on the right
    EXPECT_LT(editView->frame().minX(), 20);   // on the left
    f.host.tap(f.window, centreInWindow(doneView));
    f.host.tap(f.window, centreInWindow(editView));
    // The order matters as well as the senders: "Done" was tapped first, then "Edit".
    EXPECT_EQ(target->senders, (std::vector<BarButtonItem*>{done.get(), edit.get()}));

    // A disabled item sends nothing; the bar shows it as it changes.
    done->setEnabled(false);
    // The view is fetched again because the bar may have built a new one for the changed item; the
    // old pointer could be off the bar.
    doneView = f.nav->navigationBar()->viewForItem(*done);
    f.host.tap(f.window, centreInWindow(doneView));
    EXPECT_EQ(target->senders.size(), 2u);

    // A target that went away gets nothing, and nothing else does either.
    auto gone = std::make_shared<Target>();
    auto orphan = BarButtonItem::makeWithTitle("Gone", BarButtonItemStyle::Plain, gone, "itemTapped:");
    gone.reset();
    // Sending after the test's only reference to the target is dropped must be harmless. The
    // unchanged count shows that the action does not go to the other target instead.
    orphan->sendAction();
    EXPECT_EQ(target->senders.size(), 2u);
}

TEST(NavigationBarTest, ShowsTheTopItemAndABackButtonThatPops) {
    NavigationFixture f;
    auto bar = f.nav->navigationBar();
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->text(), "Pictures");
    // With a single item on the stack there is nowhere to go back to.
    EXPECT_FALSE(bar->backButton());

    auto album = std::make_shared<ViewController>();
    album->setTitle("Holidays");
    f.nav->pushViewController(album, false);
    EXPECT_EQ(bar->titleLabel()->text(), "Holidays");
    ASSERT_TRUE(bar->backButton());
    // The back button takes the title of the item below, not of the one on top.
    EXPECT_EQ(bar->backButton()->currentTitle(), "Pictures");

    // The item below may name its back button itself; left items replace the back button.
    f.root->navigationItem()->setBackBarButtonItem(
        BarButtonItem::makeWithTitle("Albums", BarButtonItemStyle::Bordered, {}, ""));
    // The back item belongs to the controller below, but it changes what the bar shows while
    // `album` is on top.
    EXPECT_EQ(bar->backButton()->currentTitle(), "Albums");
    album->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::makeWithSystemItem(BarButtonSystemItem::Cancel, {}, ""));
    EXPECT_FALSE(bar->backButton());
    album->navigationItem()->setLeftItemsSupplementBackButton(true);
    // With supplementing switched on, the back button stands beside the left item and no longer
    // gives way to it.
    ASSERT_TRUE(bar->backButton());
    // A title set on the controller after the push still reaches the bar's label.
    album->setTitle("Summer");
    EXPECT_EQ(bar->titleLabel()->text(), "Summer");

    f.host.tap(f.window, centreInWindow(bar->backButton()));
    // Popping by the back button is animated, so the stack and the bar are checked after the
    // transition time.
    f.host.step(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(f.nav->topViewController(), f.root);
    EXPECT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->titleLabel()->text(), "Pictures");
    EXPECT_FALSE(bar->backButton());
}

// Covers the three outcomes of a pop: refused by the delegate, allowed, and impossible because one
// item is left. The first and last return null and leave the stack alone; the allowed one returns
// the removed item.
TEST(NavigationBarTest, ABarOnItsOwnAsksItsDelegateBeforePopping) {
    host::HeadlessHost host;
    struct Delegate : NavigationBarDelegate {
        bool allow = false;
        int popped = 0;
        bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) override { return allow; }
        void navigationBarDidPopItem(NavigationBar&, NavigationItem&) override { ++popped; }
    };
    auto bar = std::make_shared<NavigationBar>(cg::Rect{0, 0, 320, 44});
    auto delegate = std::make_shared<Delegate>();
    bar->setDelegate(delegate);
    auto first = std::make_shared<NavigationItem>("First"), second = std::make_shared<NavigationItem>("Second");
    bar->pushNavigationItem(first, false);
    bar->pushNavigationItem(second, false);
    EXPECT_EQ(bar->backItem(), first);
    EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);
    EXPECT_EQ(bar->topItem(), second);
    delegate->allow = true;
    EXPECT_EQ(bar->popNavigationItemAnimated(false), second);
    EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);  // the last item stays
    // The delegate is told of the one pop that happened, not of the refused one or of the attempt
    // on the last item.
    EXPECT_EQ(delegate->popped, 1);
}

}  // namespace
