#pragma once
// Views that put a view strategy on screen: the target graphic, the target-to-view transform,
// updates coalesced to one per turn of the main run loop, and the conversions between view,
// centred and target coordinates. Made through the subclasses' make(), which builds the strategy
// before the view is used.

#include <memory>

#include "platform/graphics/affine_transform.h"
#include "platform/uikit/view.h"
#include "xplat/libs/sketch/v1/src/view/basic_view_strategy.h"
#include "xplat/libs/sketch/v1/src/view/composited_view_strategy.h"

class IOSSketchGraphicView : public ui::View {
public:
    explicit IOSSketchGraphicView(const cg::Rect& frame);

    // The subclass's strategy; the base has none and raises std::logic_error("undefined").
    virtual view::GraphicViewStrategy* strategy();

    const graphics::Graphic* target() { return strategy()->target(); }
    void setTarget(const graphics::Graphic* target) { strategy()->setTarget(target); }
    cg::AffineTransform targetToViewTransform();
    void setTargetToViewTransform(const cg::AffineTransform& t);
    cg::AffineTransform viewToTargetTransform();
    cg::Point targetToView(cg::Point p);
    cg::Point viewToTarget(cg::Point p);
    // Centred coordinates have their origin at the view's centre and y pointing up.
    cg::AffineTransform centeredFromViewTransform(const cg::AffineTransform& t) const;
    cg::AffineTransform viewFromCenteredTransform(const cg::AffineTransform& t) const;

    // The strategy's listener: one update on the next turn of the main run loop.
    void notifyTargetChanged(const view::GraphicViewStrategy& strategy);
    void schedulePendingUpdate();
    // Brings the screen up to date now.
    void scheduleUpdate();
    bool hasPendingUpdate() const { return schedulePending_; }

    void layoutSubviews() override;

protected:
    // Subclasses make their strategy first, then call this.
    virtual void initSketchGraphicView();
    base::closure<view::GraphicViewStrategy> listenerClosure();

private:
    cg::Size layoutSize_{0, 0};
    bool schedulePending_ = false;
};

class IOSBasicGraphicView : public IOSSketchGraphicView {
public:
    static std::shared_ptr<IOSBasicGraphicView> make(const cg::Rect& frame);
    explicit IOSBasicGraphicView(const cg::Rect& frame) : IOSSketchGraphicView(frame) {}
    ~IOSBasicGraphicView() override;

    view::GraphicViewStrategy* strategy() override { return &strategy_; }
    cg::Rect frameRect() const { return frameRect_; }
    void setFrameRect(const cg::Rect& r);
    bool ignoresRootProperties() const { return strategy_.ignoresRootProperties(); }
    void setIgnoresRootProperties(bool b) { strategy_.setIgnoresRootProperties(b); }

    void drawRect(const cg::Rect& dirty) override;

protected:
    void initSketchGraphicView() override;

private:
    view::BasicViewStrategy strategy_;
    cg::Rect frameRect_ = cg::Rect::null();
};

class IOSCompositedGraphicView : public IOSSketchGraphicView {
public:
    static std::shared_ptr<IOSCompositedGraphicView> make(const cg::Rect& frame);
    explicit IOSCompositedGraphicView(const cg::Rect& frame) : IOSSketchGraphicView(frame) {}
    ~IOSCompositedGraphicView() override;

    view::GraphicViewStrategy* strategy() override { return &strategy_; }
    cg::Rect frameRect() const;
    void setFrameRect(const cg::Rect& r);
    const graphics::Graphic* activeChild() const { return strategy_.activeChild(); }
    void setActiveChild(const graphics::Graphic* g) { strategy_.setActiveChild(g); }
    bool isStroking() const { return strategy_.isStroking(); }
    void setIsStroking(bool b) { strategy_.setIsStroking(b); }
    bool animateUpdates() const { return strategy_.animateUpdates(); }
    void setAnimateUpdates(bool b) { strategy_.setAnimateUpdates(b); }
    bool applyTransforms() const { return strategy_.applyTransforms(); }
    void setApplyTransforms(bool b) { strategy_.setApplyTransforms(b); }

    // Everything is in the render groups.
    void drawRect(const cg::Rect&) override {}

protected:
    void initSketchGraphicView() override;

private:
    view::CompositedViewStrategy strategy_;
};
