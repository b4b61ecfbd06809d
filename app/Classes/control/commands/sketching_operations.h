#pragma once
// What the page's save needs of the drawing commands.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/model/i_page_instance.h"

class SketchingOperations : public AnyCommand {
public:
    // Cancels the stroke under way when the open page is this page (by identity): a save must not
    // snapshot a half-drawn stroke. Any other page, or no stroke, leaves everything as it is.
    static void cancelStrokeForPage(const std::shared_ptr<IPageInstance>& page);
};
