#pragma once
// An observer shared by a set of graphics: each member tells it of its creation and destruction
// and passes it every event it raises. It keeps no list of its members, so it must outlive
// them (or they must leave it first).

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/graphics/events.h"

namespace graphics {

class Collective : public base::MultiEventDispatcher<Adding, Removing, Changing, InsertMember, RemoveMember,
                                                     base::NullEvent6> {
public:
    Collective() = default;
    ~Collective() override = default;

    virtual void insertMember(const Graphic& graphic);
    virtual void removeMember(const Graphic& graphic);
};

}  // namespace graphics
