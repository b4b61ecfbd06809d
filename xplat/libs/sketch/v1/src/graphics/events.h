#pragma once
// The scene graph's change events. Each is raised just before the change it announces, so a
// listener still sees the old state.

#include "xplat/libs/sketch/v1/src/base/event.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"

namespace graphics {

class Graphic;
class Group;

// `graphic` is about to become a child of `group`.
struct Adding : base::Event {
    Adding(Group& g, Graphic& child) : group(g), graphic(child) {}
    Group& group;
    Graphic& graphic;
};

// `graphic` is about to stop being a child of `group`.
struct Removing : base::Event {
    Removing(Group& g, Graphic& child) : group(g), graphic(child) {}
    Group& group;
    Graphic& graphic;
};

// `graphic`'s own state is about to change. An empty `bounds` means the graphic changes as a
// whole; a non-empty one (in the graphic's own coordinates) limits the change to that box.
struct Changing : base::Event {
    explicit Changing(Graphic& g, const geom::Box<float>& b = geom::Box<float>::empty()) : graphic(g), bounds(b) {}
    Graphic& graphic;
    geom::Box<float> bounds;
};

// Raised by a collective when a graphic joins it. The graphic may not yet be a complete object
// of its final kind: use its identity and its Graphic fields only.
struct InsertMember : base::Event {
    explicit InsertMember(const Graphic& g) : graphic(g) {}
    const Graphic& graphic;
};

// Raised by a collective when a graphic leaves it (possibly from the graphic's destructor).
struct RemoveMember : base::Event {
    explicit RemoveMember(const Graphic& g) : graphic(g) {}
    const Graphic& graphic;
};

}  // namespace graphics
