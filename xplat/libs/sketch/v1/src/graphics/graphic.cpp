/*
 * Keeps each scene node's links and state consistent with what its listeners are told. The setters
 * for transform and visibility, and the memento's swap, call aboutToTouch before they assign, so
 * listeners run while the old state is still readable. The constructor, the destructor and
 * setCollective keep the graphic registered with the collective it points to.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphic.h"

#include <utility>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace graphics {

Graphic::Graphic(Collective* collective) : collective_(collective), transform_(geom::Affinity<float>::identity()) {
    if (collective_) collective_->insertMember(*this);
}

Graphic::~Graphic() {
    if (collective_) collective_->removeMember(*this);
}

// The parent gets bubbleEvent, not dispatchEvent.
void Graphic::dispatchEvent(const base::Event& event) const {
    Dispatcher::dispatchEvent(event);
    if (collective_) collective_->dispatchEvent(event);
    if (parent_) parent_->bubbleEvent(event);
}

geom::Box<float> Graphic::invalidationBounds() const { return geom::Box<float>::plane(); }

void Graphic::setCollective(Collective* collective) const {
    if (collective == collective_) return;
    if (collective_) collective_->removeMember(*this);
    collective_ = collective;
    if (collective_) collective_->insertMember(*this);
}

void Graphic::setTransform(const geom::Affinity<float>& transform) {
    aboutToTouch();
    transform_ = transform;
}

void Graphic::setVisible(bool visible) {
    if (visible == visible_) return;
    aboutToTouch();
    visible_ = visible;
}

void Graphic::aboutToTouch() { dispatchEvent(Changing(*this)); }

void Graphic::aboutToTouch(const geom::Box<float>& bounds) { dispatchEvent(Changing(*this, bounds)); }

// With this graphic in A and A in B, the result grows from T to A·T to B·A·T, so a point meets the
// innermost map first. Passing B as stop ends at A·T.
geom::Affinity<float> Graphic::globalTransform(const Graphic* stop) const {
    if (stop == this) return geom::Affinity<float>::identity();
    geom::Affinity<float> result = transform_;
    for (const Group* ancestor = parent_; ancestor && ancestor != stop; ancestor = ancestor->parent())
        result = ancestor->transform() * result;
    return result;
}

Graphic::Memento::Memento(const Graphic& graphic) : transform_(graphic.transform_), visible_(graphic.visible_) {}

void Graphic::Memento::swapState(Graphic& graphic) {
    graphic.aboutToTouch();
    std::swap(transform_, graphic.transform_);
    std::swap(visible_, graphic.visible_);
}

}  // namespace graphics
