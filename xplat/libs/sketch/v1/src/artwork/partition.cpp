#include "xplat/libs/sketch/v1/src/artwork/partition.h"

#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace artwork {

Partition::Partition() : journal_(*this, Journal::dontRecord) { addEventListener(*this, &Partition::handleAdding); }

Partition::~Partition() { removeEventListener(*this, &Partition::handleAdding); }

void Partition::insertMember(const graphics::Graphic& graphic) {
    Collective::insertMember(graphic);
    ++memberCount_;
}

void Partition::removeMember(const graphics::Graphic& graphic) {
    Collective::removeMember(graphic);
    if (&graphic == root_) {
        root_ = nullptr;
        // Still counting the root here, so the graphics released by the clear cannot bring the
        // count to zero (and end this partition) inside the clear.
        journal_.clear();
    }
    if (--memberCount_ == 0) becameEmpty();
}

void Partition::handleAdding(const graphics::Adding& event) { adopt(event.graphic); }

void Partition::adopt(graphics::Graphic& graphic) {
    auto* current = dynamic_cast<Partition*>(graphic.collective());
    if (current == this || (current && current->root_ == &graphic)) return;
    graphic.setCollective(this);
    if (auto* group = dynamic_cast<graphics::Group*>(&graphic))
        for (auto& child : *group) adopt(child);
}

}  // namespace artwork
