#pragma once
// The container node: an ordered list of children, painted back (first) to front (last), with
// an opacity and an isolation flag that make it a compositing layer. Every membership change
// goes through the operations here, which raise Adding and Removing before the change.

#include <cstdint>
#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/child_iterator.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic.h"

namespace graphics {

class Group : public Graphic {
public:
    using Children = std::vector<std::shared_ptr<Graphic>>;
    using generic_iterator = ChildIterator<Children::iterator, Graphic>;
    using const_generic_iterator = ChildIterator<Children::const_iterator, const Graphic>;

    class Memento;
    class MembersMemento;

    static std::shared_ptr<Group> create(Collective* collective);
    ~Group() override;

    generic_iterator begin() { return generic_iterator(children_.begin()); }
    generic_iterator end() { return generic_iterator(children_.end()); }
    const_generic_iterator begin() const { return const_generic_iterator(children_.begin()); }
    const_generic_iterator end() const { return const_generic_iterator(children_.end()); }

    std::size_t numChildren() const { return children_.size(); }
    bool isolated() const { return isolated_; }
    float opacity() const { return opacity_; }

    // Defined only when the group has children.
    Graphic* getFirstChild() { return children_.front().get(); }
    Graphic* getLastChild() { return children_.back().get(); }
    const Graphic* getLastChild() const { return children_.back().get(); }

    // The child must be owned by a shared pointer and must not be in another group (remove it
    // there first). Returns the iterator at the new child.
    generic_iterator addChild(Graphic& child);
    generic_iterator insertChild(generic_iterator position, Graphic& child);
    // Returns the iterator at the child that followed the removed one.
    generic_iterator removeChild(generic_iterator position);
    // Does nothing on an empty group.
    void removeLastChild();
    // Moves source's children [first, last) before position. first and last are updated to the
    // moved range in this group; returns the iterator in source where the moved children were.
    generic_iterator splice(generic_iterator position, Group& source, generic_iterator& first,
                            generic_iterator& last);

    void setTransform(const geom::Affinity<float>& transform) { Graphic::setTransform(transform); }
    void setIsolated(bool isolated);
    void setOpacity(float opacity);

    void visitChildrenBackToFront(Visitor& visitor);
    void visitChildrenBackToFront(ConstVisitor& visitor) const;

    // Delivers the event to this group's own listeners, then to each ancestor's, up to the root.
    void bubbleEvent(const base::Event& event) const;

    // A new uncompressed membership memento holding a copy of the children list.
    std::unique_ptr<MembersMemento> getMembershipState() const;

    std::unique_ptr<Graphic::Memento> getState() const override;
    void visit(Visitor& visitor) override;
    void visit(ConstVisitor& visitor) const override;

protected:
    explicit Group(Collective* collective);

private:
    Children children_;
    bool isolated_ = false;
    float opacity_ = 1.0f;
};

class Group::Memento : public Graphic::Memento {
public:
    explicit Memento(const Group& group);
    // The graphic must be a group.
    void swapState(Graphic& graphic) override;

private:
    bool isolated_;
    float opacity_;
};

}  // namespace graphics

#include "xplat/libs/sketch/v1/src/graphics/members_memento.h"
