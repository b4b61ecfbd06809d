#pragma once
// Starts region fills for the draw, erase and paint-bucket modes: a fill on a hidden layer or the photo
// layer goes to the view's delegate instead; a started fill raises the activity blocker with a cancel
// button; a fill that found nothing to fill flashes a paint splat in the tool's colour where it was
// asked for. Main thread only.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"
#include "platform/graphics/geometry.h"

class SketchEditingView;
class KPXColorizedImage;

class SketchEditingFillBehavior : public ns::Object {
public:
    static constexpr const char* kSplatImage = "paint_splat.png";
    static constexpr double kSplatFadeDelay = 0.4;
    static constexpr double kSplatFadeDuration = 0.75;

    static std::shared_ptr<SketchEditingFillBehavior> initForView(SketchEditingView& view);
    SketchEditingFillBehavior();

    // `point` is in the view's coordinates.
    void performRegionFill(cg::Point point);
    // The responder's outcomes: {"didFillRegion", "point"} in drawing coordinates, or the error (which
    // the shared error responder shows after this).
    void handleRegionFillResult(const ns::Variant& result);
    void handleRegionFillFault(const ns::Variant& error);

    // The splat of the last fill that found nothing, while it fades; null otherwise.
    std::shared_ptr<KPXColorizedImage> splatView() const { return splat_.lock(); }

private:
    std::weak_ptr<SketchEditingView> view_;
    std::weak_ptr<KPXColorizedImage> splat_;
};
