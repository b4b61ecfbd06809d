#pragma once
// What the page's save needs of the drawing commands.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/model/i_page_instance.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic.h"

class SketchingOperations : public AnyCommand {
public:
    // Cancels the stroke under way when the open page is this page (by identity): a save must not
    // snapshot a half-drawn stroke. Any other page, or no stroke, leaves everything as it is.
    static void cancelStrokeForPage(const std::shared_ptr<IPageInstance>& page);
    // The preview of the stroke under way on this page (the open page, by identity), which a save that
    // lets the stroke go on leaves out; null when no stroke is under way there.
    static const graphics::Graphic* strokeUnderWayForPage(const std::shared_ptr<IPageInstance>& page);
};
