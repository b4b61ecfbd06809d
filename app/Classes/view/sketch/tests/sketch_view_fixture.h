#pragma once
// An editing view filling a 1024 × 768 window on the headless host, over a model with an open page (the
// command tests' stage). Like the drawing screen, the fixture shows the page's drawing in the view and
// applies every stored view transform to it; a recording delegate hears the view and its modes.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/sketch/modes/sketch_editing_move_mode.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "platform/foundation/key_value_observing.h"

class RecordingSketchViewDelegate : public SketchEditingViewDelegate {
public:
    void sketchViewDidBeginEditOnHiddenLayer(SketchEditingView&) override { events.push_back("hidden"); }
    void sketchViewWillBeginInteractiveTransform(SketchEditingView&) override { events.push_back("willBegin"); }
    void sketchViewDidFinishInteractiveTransform(SketchEditingView&) override { events.push_back("didFinish"); }
    void sketchViewWillBeginPanZoom(SketchEditingView&) override { events.push_back("willPanZoom"); }
    void sketchViewDidEndPanZoom(SketchEditingView&) override { events.push_back("didPanZoom"); }
    void beginMoveEyedropper(cg::Point) override {}
    void continueMoveEyedropper(cg::Point) override {}
    void endMoveEyedropper(cg::Point) override {}
    void cancelMoveEyedropper() override {}
    void enableBrushHUD(bool enable, const cg::Point* location) override {
        events.push_back(std::string(enable ? "hud on" : "hud off") + (location ? " at" : ""));
    }
    bool handleBrushHUDPanGesture(int state, cg::Point) override {
        events.push_back("hud pan " + std::to_string(state));
        return true;
    }
    std::vector<std::string> events;
};

class SketchViewTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window = host.makeWindow();
        makeView(window->bounds());
        // What the drawing screen does with the stored view transform.
        viewTransformObservation = ns::observeKeyPath(Model::classObject(), "instance.sketchEditingState.viewTransform", 0,
                                                      [this](const ns::KeyValueChange&) { applyStoredTransform(); });
        beingTransformedObservation =
            ns::observeKeyPath(Model::classObject(), "instance.sketchEditingState.viewBeingTransformed", 0,
                               [this](const ns::KeyValueChange&) {
                                   auto s = model->sketchEditingState();
                                   if (s) flags.push_back(s->viewBeingTransformed());
                               });
    }
    void TearDown() override {
        viewTransformObservation.remove();
        beingTransformedObservation.remove();
        if (view) view->removeFromSuperview();
        view.reset();
        window.reset();
        CommandTest::TearDown();
    }

    void makeView(const cg::Rect& frame) {
        if (view) view->removeFromSuperview();
        view = SketchEditingView::createSketchEditingView(frame);
        view->setDelegate(delegate);
        window->addSubview(view);
        view->setTarget(&drawing().layers());
        view->setFrameRect(page->contents()->drawingBounds());
        view->setActiveChild(state().activeLayer());
        applyStoredTransform();
    }
    void applyStoredTransform() {
        auto s = model->sketchEditingState();
        if (view && s) view->setTargetToViewTransform(view->viewFromWorldTransform(s->viewTransform()));
    }
    // Stores a world view transform of the given zoom, as a pinch would have left it.
    void zoomTo(float zoom) { state().setViewTransform(cg::AffineTransform::makeScale(zoom, zoom)); }
    float viewZoom() { return kpx::CGAffineTransformGetScale(view->targetToViewTransform()); }

    SketchEditingPanMode& pan() { return *view->panMode(); }
    SketchEditingMoveMode& move() { return *view->moveMode(); }
    SketchEditingGestures& gestures() { return *view->gestures(); }
    void selectTool(const std::string& tool) { appData().setToolSelected(tool); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SketchEditingView> view;
    std::shared_ptr<RecordingSketchViewDelegate> delegate = std::make_shared<RecordingSketchViewDelegate>();
    std::vector<bool> flags;  // viewBeingTransformed, each time it was announced
    ns::ObserverToken viewTransformObservation;
    ns::ObserverToken beingTransformedObservation;
};
