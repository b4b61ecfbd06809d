#pragma once
// The abstract node of the scene graph. Every change is announced before it is made: the
// Changing, Adding and Removing events reach the raising graphic's own listeners, then its
// collective, then each ancestor's own listeners up to the root.

#include <memory>

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/events.h"

namespace graphics {

class Collective;
class Group;
class FigureGraphic;
class ImageGraphic;

class Graphic : public base::MultiEventDispatcher<Adding, Removing, Changing, base::NullEvent4, base::NullEvent5,
                                                  base::NullEvent6>,
                public std::enable_shared_from_this<Graphic> {
public:
    using Dispatcher =
        base::MultiEventDispatcher<Adding, Removing, Changing, base::NullEvent4, base::NullEvent5, base::NullEvent6>;

    // Snapshot of the state undo swaps back. Swapping twice restores the first state, which is
    // how both undo and redo work.
    class Memento {
    public:
        explicit Memento(const Graphic& graphic);
        virtual ~Memento() = default;
        // Raises Changing (whole graphic) on `graphic`, then exchanges the stored state with it.
        virtual void swapState(Graphic& graphic);

    private:
        geom::Affinity<float> transform_;
        bool visible_;
    };

    // Double dispatch: each concrete graphic calls the overload of its own kind.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void visitGraphic(Group& group) = 0;
        virtual void visitGraphic(FigureGraphic& graphic) = 0;
        virtual void visitGraphic(ImageGraphic& graphic) = 0;
    };

    class ConstVisitor {
    public:
        virtual ~ConstVisitor() = default;
        virtual void visitGraphic(const Group& group) = 0;
        virtual void visitGraphic(const FigureGraphic& graphic) = 0;
        virtual void visitGraphic(const ImageGraphic& graphic) = 0;
    };

    ~Graphic() override;

    // Own listeners, then the collective, then each ancestor's own listeners.
    void dispatchEvent(const base::Event& event) const override;
    // A new memento of the concrete kind, owned by the caller.
    virtual std::unique_ptr<Memento> getState() const = 0;
    virtual void visit(Visitor& visitor) = 0;
    virtual void visit(ConstVisitor& visitor) const = 0;
    // What must be redrawn when the graphic changes as a whole, in its own coordinates; the
    // whole plane unless a kind knows better.
    virtual geom::Box<float> invalidationBounds() const;

    Collective* collective() const { return collective_; }
    Group* parent() const { return parent_; }
    const geom::Affinity<float>& transform() const { return transform_; }
    bool visible() const { return visible_; }

    // Stores the parent without raising anything: only groups and membership mementos call it.
    void setParent(Group* parent) { parent_ = parent; }
    // Leaves the old collective and joins the new one. Const: the collective is bookkeeping.
    void setCollective(Collective* collective) const;
    // Raises Changing even when the transform is unchanged.
    void setTransform(const geom::Affinity<float>& transform);
    // Raises Changing only when the value differs.
    void setVisible(bool visible);

    // Announce a change of the graphic's own state: as a whole, or limited to `bounds`.
    void aboutToTouch();
    void aboutToTouch(const geom::Box<float>& bounds);

    // This graphic's transform times its ancestors', nearest first, up to but excluding `stop`
    // (or through the root when `stop` is null). `stop` must be null, this graphic or an
    // ancestor; this graphic gives the identity.
    geom::Affinity<float> globalTransform(const Graphic* stop = nullptr) const;

protected:
    // Joins `collective` (when not null) as the last step.
    explicit Graphic(Collective* collective);

private:
    mutable Collective* collective_;
    Group* parent_ = nullptr;
    geom::Affinity<float> transform_;
    bool visible_ = true;
};

// Base of the two leaf kinds, so that their mementos share one base.
class Leaf : public Graphic {
public:
    class Memento : public Graphic::Memento {
    public:
        using Graphic::Memento::Memento;
    };

protected:
    using Graphic::Graphic;
};

}  // namespace graphics
