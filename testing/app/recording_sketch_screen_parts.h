/*
 * Replaces the factories of SketchScreenParts so that a drawing screen builds recorders instead of
 * its real parts. When the screen calls a factory, the holder makes the recorder, keeps a pointer
 * to it for the test and returns it. The recorders turn the calls they log into short strings with
 * a prefix for the part, such as "hud." or "toolbar.". As they share one log, a test can check the
 * order of calls across parts. The holder must exist before the screen makes its parts.
 */
#pragma once
// The drawing screen's header, toolbar, pen-tip menu and brush display for tests: installed in the slots
// for the life of the holder, each records the calls it gets, in order, into one shared log.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/sketch/sketch_screen_parts.h"
#include "platform/foundation/format.h"

struct SketchScreenLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
    // Compares whole strings, arguments included: "header.show" does not match a logged
    // "header.show 1 1 0.25".
    bool contains(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

class RecordingHeader : public INavSketchHeaderView {
public:
    // The strip is made once, so each headerToolbar() call returns the same view, 44 high inside
    // the 60 high header.
    explicit RecordingHeader(std::shared_ptr<SketchScreenLog> log)
        : INavSketchHeaderView(cg::Rect(0, 0, 1024, 60)), log_(std::move(log)), strip_(ui::View::make(cg::Rect(0, 0, 1024, 44))) {}
    // The delegate and the owner are stored without a log entry; being weak, they read as empty
    // once their objects are gone.
    void setNavBarDelegate(std::weak_ptr<NavBarDelegate> d) override { delegate = d; }
    void setOwningViewController(std::weak_ptr<ui::ViewController> c) override { owner = c; }
    ui::ViewPtr headerToolbar() const override { return strip_; }
    void positionNav(const cg::Rect& b) override { log_->add(ns::format("header.positionNav %gx%g", b.size.width, b.size.height)); }
    void showSketchHeaderViewAnimatedDelay(int state, bool animated, float delay) override {
        log_->add(ns::format("header.show %d %d %g", state, animated ? 1 : 0, delay));
    }
    void willAnimateRotation() override { log_->add("header.willAnimateRotation"); }
    void didRotate() override { log_->add("header.didRotate"); }
    void refreshSketchTitle() override { log_->add("header.refreshSketchTitle"); }
    std::weak_ptr<NavBarDelegate> delegate;
    std::weak_ptr<ui::ViewController> owner;

private:
    std::shared_ptr<SketchScreenLog> log_;
    ui::ViewPtr strip_;
};

class RecordingToolbar : public INavMainView {
public:
    explicit RecordingToolbar(std::shared_ptr<SketchScreenLog> log) : INavMainView(cg::Rect(0, 0, 100, 700)), log_(std::move(log)) {}
    void setNavBarDelegate(std::weak_ptr<NavBarDelegate> d) override { delegate = d; }
    void positionNavWithVerticalOffset(const cg::Rect& b, float offset) override {
        log_->add(ns::format("toolbar.positionNav %gx%g %g", b.size.width, b.size.height, offset));
    }
    // isHidden() is read at the time of the call, so the entry shows whether the toolbar was
    // unhidden before or after it. State 2 without animation on a hidden toolbar logs
    // "toolbar.show 2 0 hidden=1".
    void showMainNavAnimated(int state, bool animated) override {
        log_->add(ns::format("toolbar.show %d %d hidden=%d", state, animated ? 1 : 0, isHidden() ? 1 : 0));
    }
    // Shares the "toolbar.show" prefix with the call above but ends in the delay: state 2,
    // animated, 0.5 logs "toolbar.show 2 1 0.5".
    void showMainNavAnimatedDelay(int state, bool animated, double delay) override {
        log_->add(ns::format("toolbar.show %d %d %g", state, animated ? 1 : 0, delay));
    }
    KPXColorValuePtr previousColor() const override { return previous; }
    std::shared_ptr<KPXColorPickerView> colorPicker() const override { return picker; }
    void showPreviousColorIndicator(bool show) override { log_->add(ns::format("toolbar.previousIndicator %d", show ? 1 : 0)); }
    void willBeShown() override { log_->add("toolbar.willBeShown"); }
    void willAnimateRotation() override { log_->add("toolbar.willAnimateRotation"); }
    void didAnimateRotation() override { log_->add("toolbar.didAnimateRotation"); }
    void cancelTimers() override { log_->add("toolbar.cancelTimers"); }
    void showLayersPanel() override { log_->add("toolbar.showLayersPanel"); }
    // What previousColor() and colorPicker() answer.
    KPXColorValuePtr previous;
    // Null until the test sets it, as is the previous color, so set them before the screen asks.
    std::shared_ptr<KPXColorPickerView> picker;
    void showLayersAnimated(bool show, bool animated) override {
        log_->add(ns::format("toolbar.showLayers %d %d", show ? 1 : 0, animated ? 1 : 0));
    }
    std::weak_ptr<NavBarDelegate> delegate;

private:
    std::shared_ptr<SketchScreenLog> log_;
};

class RecordingPenTipMenu : public IPenTipMenu {
public:
    RecordingPenTipMenu(const cg::Rect& frame, std::shared_ptr<SketchScreenLog> log) : IPenTipMenu(frame), log_(std::move(log)) {
        setUserInteractionEnabled(false);
    }
    void showHideMenu() override { log_->add("penTip.showHideMenu"); }
    void willAnimateRotation(const cg::Rect&) override { log_->add("penTip.willAnimateRotation"); }
    void didAnimateRotation() override { log_->add("penTip.didAnimateRotation"); }

private:
    std::shared_ptr<SketchScreenLog> log_;
};

class RecordingBrushHUD : public IBrushHUD {
public:
    RecordingBrushHUD(const cg::Rect& frame, std::shared_ptr<SketchScreenLog> log) : IBrushHUD(frame), log_(std::move(log)) {
        setUserInteractionEnabled(false);
    }
    void setInitialLocation(cg::Point p) override { log_->add(ns::format("hud.initial %g %g", p.x, p.y)); }
    // Answers true for every state and point, so a caller's path for false cannot be reached with
    // this recorder.
    bool handlePanGestureLocation(int state, cg::Point p) override {
        log_->add(ns::format("hud.pan %d %g %g", state, p.x, p.y));
        return true;
    }
    void willAnimateRotation(const cg::Rect&) override { log_->add("hud.willAnimateRotation"); }

private:
    std::shared_ptr<SketchScreenLog> log_;
};

// Fills the four slots with recorders; empties them again when it goes.
struct RecordingSketchScreenParts {
    // The lambdas hold `this`, which is why the holder cannot be copied. They also hold their own
    // pointer to the log, so assigning another log later does not redirect the recorders.
    RecordingSketchScreenParts() {
        auto l = log;
        SketchScreenParts::makeHeader = [this, l] { return header = std::make_shared<RecordingHeader>(l); };
        SketchScreenParts::makeToolbar = [this, l] { return toolbar = std::make_shared<RecordingToolbar>(l); };
        // A second call replaces the kept pointer, so the count is what shows that the screen made
        // the menu more than once.
        SketchScreenParts::makePenTipMenu = [this, l](const cg::Rect& f) {
            ++penTipMenusMade;
            return penTipMenu = std::make_shared<RecordingPenTipMenu>(f, l);
        };
        SketchScreenParts::makeBrushHUD = [this, l](const cg::Rect& f) {
            ++brushHUDsMade;
            return brushHUD = std::make_shared<RecordingBrushHUD>(f, l);
        };
    }
    // Must run before the members go: a factory left in its slot would write through a dangling
    // `this`.
    ~RecordingSketchScreenParts() { SketchScreenParts::reset(); }
    RecordingSketchScreenParts(const RecordingSketchScreenParts&) = delete;
    RecordingSketchScreenParts& operator=(const RecordingSketchScreenParts&) = delete;

    // The initializer runs before the constructor's body, so the pointer copied there is not null.
    std::shared_ptr<SketchScreenLog> log = std::make_shared<SketchScreenLog>();
    // The pointers are null until the screen asks for that part, and keep the recorder readable
    // after the screen has let go of it.
    std::shared_ptr<RecordingHeader> header;
    std::shared_ptr<RecordingToolbar> toolbar;
    std::shared_ptr<RecordingPenTipMenu> penTipMenu;
    std::shared_ptr<RecordingBrushHUD> brushHUD;
    int penTipMenusMade = 0;
    int brushHUDsMade = 0;
};
