/*
 * Checks drag and drop through the one shared KPXDragManager, driven by simulated touches on a
 * headless host. A press on the source makes the manager call it back; the source then begins the
 * drag, and targets under the finger are told of it as the touch goes on. Source and targets write
 * their calls into one common log, so the tests compare the calls and their order together. Since
 * the manager outlives each test, it is given a window before use and cleared of drag and window
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/foundation/format.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"
#include "platform/uikit/view_controller.h"

namespace {

std::vector<std::string> gCalls;

// Begins the drag from within the manager's own start call, so the manager is re-entered before
// that call returns. With starts false the source is asked but begins nothing. It must be owned by
// a shared_ptr, as shared_from_this requires.
struct DragSource : ui::View, KPXDraggable {
    using ui::View::View;
    bool starts = true;
    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& m, const ui::ViewPtr&, cg::Point) override {
        gCalls.push_back("start");
        if (starts)
            m.beginDragDragImageDataDataType(std::static_pointer_cast<ui::View>(shared_from_this()),
                                             ui::View::make({0, 0, 20, 20}), ns::Variant("red"), "ColorChip");
    }
};

struct DropTarget : ui::View, KPXDroppable {
    DropTarget(const cg::Rect& f, std::string n) : ui::View(f), name(std::move(n)) {}
    std::string name;
    // One line holds target, event, data and type, such as "A enter red ColorChip". Missing parts
    // get words of their own, so a drop with no source, null data and an empty type reads "A drop
    // nosrc nil notype". The location is not logged.
    void record(const std::string& what, const ui::ViewPtr& src, const ns::Variant& data, const std::string& type) {
        gCalls.push_back(ns::format("%@ %@%s %@ %@", name, what, src ? "" : " nosrc", data.stringValue("nil"),
                                    type.empty() ? std::string("notype") : type));
    }
    void dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& s, const ns::Variant& d,
                                                        const std::string& t, cg::Point) override {
        record("enter", s, d, t);
    }
    void dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& s, const ns::Variant& d,
                                                       const std::string& t, cg::Point) override {
        record("move", s, d, t);
    }
    void dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& s, const ns::Variant& d,
                                                       const std::string& t, cg::Point) override {
        record("exit", s, d, t);
    }
    void dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& s, const ns::Variant& d,
                                                      const std::string& t, cg::Point) override {
        record("drop", s, d, t);
    }
};

class DragManager : public ::testing::Test {
protected:
    // Source, A and B lie side by side with gaps, at x 10–110, 300–400 and 600–700, each at y
    // 10–110. So (320, 40) is over A and (500, 400) over none of them.
    void SetUp() override {
        gCalls.clear();
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        source = std::make_shared<DragSource>(cg::Rect{10, 10, 100, 100});
        inner = ui::View::make({10, 10, 50, 50});
        source->addSubview(inner);
        a = std::make_shared<DropTarget>(cg::Rect{300, 10, 100, 100}, "A");
        b = std::make_shared<DropTarget>(cg::Rect{600, 10, 100, 100}, "B");
        for (const auto& v : std::vector<ui::ViewPtr>{source, a, b}) root->view()->addSubview(v);
        manager()->initializeWithWindow(window);
    }
    void TearDown() override {
        manager()->clearDrag();
        manager()->initializeWithWindow(nullptr);
    }
    static std::shared_ptr<KPXDragManager> manager() { return KPXDragManager::instance(); }
    ui::TouchPtr pressOnSource() {
        // The point falls on inner, the source's child, so the source has to be found by climbing
        // from the view that was hit. The finger then rests for 0.35 s of host time, by which the
        // press must count as a start.
        auto t = host.touchDown(window, {40, 40});
        host.step(0.35);
        return t;
    }
    void moveTo(const ui::TouchPtr& t, cg::Point p) {
        host.touchMove(t, p);
        host.step(0.02);
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<DragSource> source;
    ui::ViewPtr inner;
    std::shared_ptr<DropTarget> a, b;
};

TEST_F(DragManager, PressStartsADragUnderTheFinger) {
    auto t = pressOnSource();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start"}));
    ASSERT_TRUE(manager()->dragInProgress());
    // The image was made with its centre at (10, 10), so the manager itself has moved it under the
    // finger.
    EXPECT_EQ(manager()->dragImageView()->center(), cg::Point(40, 40));
    EXPECT_EQ(manager()->srcView(), source);
    host.touchUp(t);
    EXPECT_FALSE(manager()->dragInProgress());
}

TEST_F(DragManager, EnterMovesThenOnlyTheDrop) {
    auto t = pressOnSource();
    moveTo(t, {320, 40});
    moveTo(t, {330, 40});
    moveTo(t, {340, 40});
    host.touchUp(t);
    // Three moves give one enter and two moves: the step that enters sends no move of its own. The
    // release sends the drop with no exit before it.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "A enter red ColorChip", "A move red ColorChip",
                                                "A move red ColorChip", "A drop red ColorChip"}));
    EXPECT_FALSE(manager()->dragInProgress());
}

TEST_F(DragManager, ReleaseOverEmptySpaceSendsExit) {
    auto t = pressOnSource();
    moveTo(t, {320, 40});
    moveTo(t, {500, 400});
    host.touchUp(t);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "A enter red ColorChip", "A exit red ColorChip"}));
}

TEST_F(DragManager, ReleaseStraightOverBGivesBTheDropAndANoExit) {
    auto t = pressOnSource();
    moveTo(t, {320, 40});
    // B comes under the finger with no move over it before the release.
    b->setFrame(a->frame());
    // Both targets now cover (320, 40), so the order in front decides that the release finds B. A,
    // though the last one entered, hears neither exit nor drop.
    root->view()->bringSubviewToFront(b.get());
    host.touchUp(t);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "A enter red ColorChip", "B drop red ColorChip"}));
}

TEST_F(DragManager, DropWithoutADragArrivesEmpty) {
    source->starts = false;
    auto t = pressOnSource();
    EXPECT_FALSE(manager()->dragInProgress());
    moveTo(t, {320, 40});
    host.touchUp(t);
    // The move over A sends nothing because no drag is under way, yet the release still reaches A
    // as a drop.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "A drop nosrc nil notype"}));
}

TEST_F(DragManager, CancelTellsNoOne) {
    auto t = pressOnSource();
    moveTo(t, {320, 40});
    host.touchCancel(t);
    // A has had its enter but gets no exit, so a target can't count on a closing call after each
    // enter.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start", "A enter red ColorChip"}));
    EXPECT_FALSE(manager()->dragInProgress());
    EXPECT_EQ(manager()->dragImageView(), nullptr);
}

TEST_F(DragManager, DuringADragTapsReachNoView) {
    auto button = std::make_shared<ui::Button>(cg::Rect{10, 500, 100, 40});
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(button);
    auto t = pressOnSource();
    host.tap(window, {50, 520});
    EXPECT_EQ(pressed, 0);
    host.touchUp(t);
    // The same tap now works, which shows that the drag held it back before and not a wrong
    // position.
    host.tap(window, {50, 520});
    EXPECT_EQ(pressed, 1);
}

struct Image : ui::View, KPXDragging {
    using ui::View::View;
    std::vector<std::string> heard;
    void dragManagerEnter(KPXDragManager&) override { heard.push_back("enter"); }
    void dragManagerExit(KPXDragManager&) override { heard.push_back("exit"); }
};

TEST_F(DragManager, TargetsGiveFeedbackOnImagesThatDeclareIt) {
    auto image = std::make_shared<Image>(cg::Rect{0, 0, 10, 10});
    manager()->beginDragDragImageDataDataType(source, image, ns::Variant("red"), "ColorChip");
    manager()->dragEnteredDroppableLocation();
    manager()->dragExitedDroppableLocation();
    EXPECT_EQ(image->heard, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(manager()->superview(), root->view()) << "on top of the root view";
    manager()->clearDrag();
    manager()->beginDragDragImageDataDataType(source, ui::View::make(), {}, "ColorChip");
    manager()->dragEnteredDroppableLocation();  // a plain image hears nothing
    EXPECT_EQ(image->heard.size(), 2u);
}

TEST_F(DragManager, FindsTheNearestDeclaringAncestor) {
    EXPECT_EQ(KPXDragManager::findDraggableView(inner), source);
    EXPECT_EQ(KPXDragManager::findDroppableView(inner), nullptr);
    EXPECT_EQ(manager()->findLeafView({40, 40}), inner);
    // A's corner is at (300, 10), so the result is 320 − 300 = 20 and 40 − 10 = 30.
    EXPECT_EQ(manager()->convertDragDropLocationToView({320, 40}, a.get()), cg::Point(20, 30));
}

}  // namespace
