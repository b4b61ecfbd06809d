/*
 * Wraps the graphic in an InsertMember or RemoveMember event and hands it to the dispatcher.
 */
#include "xplat/libs/sketch/v1/src/graphics/collective.h"

namespace graphics {

void Collective::insertMember(const Graphic& graphic) { dispatchEvent(InsertMember(graphic)); }

void Collective::removeMember(const Graphic& graphic) { dispatchEvent(RemoveMember(graphic)); }

}  // namespace graphics
