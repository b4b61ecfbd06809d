#pragma once
// Fills the region of the open page's active drawing layer around a point, in the paint bucket's
// colour, the active brush's, or (with the eraser) a clear colour that removes the region. Nothing
// starts without an open page, on the photo layer or a hidden layer, with another tool, or while an
// edit of the page is open (a stroke, or a merge awaiting confirmation).

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/control/commands/region_fill_task.h"
#include "platform/graphics/geometry.h"

class RegionFillCommand : public AnyCommand {
public:
    // `point` is in drawing coordinates; `scale` is the page's zoom (view points per drawing unit).
    // Returns the task, or null when no fill was started (the responder then hears nothing).
    static std::shared_ptr<RegionFillTask> performWithPoint(cg::Point point, float scale,
                                                            std::shared_ptr<KPXCommandResponder> responder, bool async);
    static std::shared_ptr<RegionFillTask> performWithPoint(cg::Point point, float scale);
};
