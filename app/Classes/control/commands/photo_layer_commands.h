#pragma once
// The picture of the open page's photo layer: placed by a model task, which waits on the main task
// queue when asked to and is not dropped when the application is suspended, and cleared at once.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

class SetImageForImageLayerTask : public KPXModelTask {
public:
    // Places the picture when a page is open and no edit is; a failure is shown. Always finishes.
    void start() override;

    cg::ImagePtr img;
    // Drawing coordinates.
    cg::Rect dst;
    // Only its linear part is used.
    cg::AffineTransform imgt;
};

class SetImageForImageLayerCommand : public AnyCommand {
public:
    // async: queued on the main task queue; otherwise placed before the call returns.
    static std::shared_ptr<SetImageForImageLayerTask> performWithImageAndDestinationWithTransformAsync(
        cg::ImagePtr image, const cg::Rect& destination, const cg::AffineTransform& transform, bool async);
};

class ClearImageForImageLayerCommand : public AnyCommand {
public:
    static void perform();
};
