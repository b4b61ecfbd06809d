// Putting a picture into the photo layer and taking it out.

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/layer_command_frame.h"
#include "app/Classes/control/commands/layers_operations.h"
#include "app/Classes/control/commands/photo_layer_guards.h"
#include "app/Classes/model/page_contents.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace {

constexpr const char* kControllerErrorDomain = "kControllerErrorDomain";
constexpr const char* kImageTooLarge = "$$$/LayersHandler/ImageTooLarge=The image dimensions are too large.";

using Affinity = geom::Affinity<float>;

// One side over the limit is enough; a size equal to the limit passes.
bool exceeds(cg::Size size, cg::Size limit) { return size.width > limit.width || size.height > limit.height; }

// The picture to store: no larger than the limit, and upright, since the stored file carries no
// orientation of its own.
cg::ImagePtr pictureToStore(const cg::ImagePtr& image, ns::ErrorPtr& error) {
    if (!image) throw std::invalid_argument("no picture to place");
    const cg::Size limit = AppDataConstants::maxImageSize();
    cg::ImagePtr picture = image;
    // Shrinking comes before the turn upright below, so that the redraw handles the smaller
    // picture.
    if (exceeds(kpx::UIImageSize(*picture), limit)) picture = kpx::UIImageFitImage(picture, limit);
    // Catches a shrink that gave no picture or one that is still too large.
    if (!picture || exceeds(kpx::UIImageSize(*picture), limit)) {
        // Handed back through the parameter, not thrown, so the caller can return this error with
        // its own text.
        error = kpx::NSLocalizedError(kControllerErrorDomain, 0, kImageTooLarge);
        return nullptr;
    }
    if (picture->orientation() != cg::ImageOrientation::Up)
        picture = kpx::UIImageCreateResizedImage(picture, kpx::UIImageSize(*picture));
    return picture;
}

std::shared_ptr<ResourceSet> resourcesOf(const PageEditState& state) {
    // The resource set is reached through PageInstance, so a page of another type is refused like
    // a missing one.
    auto page = std::dynamic_pointer_cast<PageInstance>(state.page());
    if (!page || !page->resources()) throw std::logic_error("the open page has no resources");
    return page->resources();
}

artwork::Layer& photoLayerOf(const PageEditState& state) {
    artwork::Layer* layer = state.imageLayer();
    if (!layer) throw std::logic_error("the open page has no photo layer");
    return *layer;
}

// The placement of a picture of `width` x `height` stored pixels: `linear` after its orientation,
// scaled to cover `destination` but to fit inside `canvas`, centred on `destination` and pushed back
// onto `canvas` where it overhangs.
Affinity placement(float width, float height, const Affinity& orientation, const Affinity& linear,
                   const cg::Rect& destination, const cg::Rect& canvas) {
    const geom::Box<float> pixels(0, width, 0, height);
    // The right-hand factor acts first: the pixels are turned by their orientation, then by the
    // caller's transform.
    Affinity t = linear * orientation;
    geom::Box<float> b = t.transform(pixels);
    const float rw = float(destination.width()), rh = float(destination.height());
    const float dw = float(canvas.width()), dh = float(canvas.height());
    // The larger ratio covers the destination, the smaller canvas ratio caps it. A 400 x 300
    // picture on a 200 x 200 destination needs max(0.5, 0.667) = 0.667 and becomes about 267 x
    // 200; on a canvas 240 wide and 800 high the cap is min(0.6, 2.667) = 0.6, which gives 240 x
    // 180.
    const float k = std::min(std::max(rw / b.width(), rh / b.height()), std::min(dw / b.width(), dh / b.height()));
    t = Affinity::scaling(k, k) * t;
    b = t.transform(pixels);
    t = Affinity::translation(float(destination.midX()) - (b.x0 + b.x1) / 2,
                              float(destination.midY()) - (b.y0 + b.y1) / 2) *
        t;
    // Measured again, because the overhang depends on the centred position.
    b = t.transform(pixels);
    auto pushBack = [](float low, float high, float limitLow, float limitHigh) {
        // A box from -33 to 233 on a canvas from 0 to 1000 is moved by 33. The scale above already
        // limits the box to the canvas size, so, rounding aside, moving it to one edge does not
        // push it over the other.
        if (low < limitLow) return limitLow - low;
        if (high > limitHigh) return limitHigh - high;
        return 0.0f;
    };
    const float dx = pushBack(b.x0, b.x1, float(canvas.minX()), float(canvas.maxX()));
    const float dy = pushBack(b.y0, b.y1, float(canvas.minY()), float(canvas.maxY()));
    return Affinity::translation(dx, dy) * t;
}

cg::Rect canvasOf(const PageEditState& state) {
    auto page = state.page();
    auto contents = page ? page->contents() : nullptr;
    if (!contents) throw std::logic_error("the open page has no contents");
    return contents->drawingBounds();
}

}  // namespace

ns::ErrorPtr LayersOperations::editStateSetImage(const std::shared_ptr<PageEditState>& state, const cg::ImagePtr& image,
                                                 const cg::Rect& destination, const cg::AffineTransform& transform) {
    // The helpers report a missing page, layer or resource set by throwing; here that becomes a
    // returned error.
    try {
        ns::ErrorPtr tooLarge;
        // The picture is prepared before the guards open, so one that is missing or too large
        // leaves the files and the layer's undo history alone.
        const cg::ImagePtr picture = pictureToStore(image, tooLarge);
        if (tooLarge) return tooLarge;
        artwork::Layer& photo = photoLayerOf(*state);
        const cg::Rect canvas = canvasOf(*state);
        // The guards are destroyed in reverse order: the layer's edit ends first, then an
        // uncommitted file group is dropped. The group is begun after both exist, so a failed edit
        // leaves no group behind.
        AutoResourceManager files(resourcesOf(*state));
        AutoLayerContentsEditsGroup edit(state, photo);
        files.beginGroup();
        // Must come before setLayerImage, while the layer still names its old picture.
        files.removeResourceFor(photo.layerImage());
        // The layer's image is made from the file just written, so the width and height used below
        // are those of the stored picture.
        const shapes::Image stored = shapes::IOSUIImageProvider::createFromFile(files.createResourceFor(picture));
        const auto* provider = dynamic_cast<const shapes::IOSUIImageProvider*>(stored.provider());
        const Affinity orientation =
            provider ? shapes::IOSUIImageProvider::orientationTransform(provider->image()) : Affinity::identity();
        // The offsets are set to zero, since placement works out its own translation. Note the
        // argument order: c goes before b.
        const Affinity linear(float(transform.a), float(transform.c), float(transform.b), float(transform.d), 0, 0);
        // standardized() turns a negative width or height into a positive one; otherwise the
        // division in placement could give a negative scale.
        const Affinity t = placement(stored.width(), stored.height(), orientation, linear, destination.standardized(),
                                     canvas);
        photo.setLayerImage(stored, t);
        photo.setVisible(true);
        // Comes last, so that an exception in any step above leaves the group uncommitted and the
        // old file in place.
        files.commitGroup();
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

ns::ErrorPtr LayersOperations::editStateClearImage(const std::shared_ptr<PageEditState>& state) {
    try {
        artwork::Layer& photo = photoLayerOf(*state);
        // The same guard order as in editStateSetImage; the file is marked removed while the layer
        // still refers to it, and the removal is kept only once the layer is cleared.
        AutoResourceManager files(resourcesOf(*state));
        AutoLayerContentsEditsGroup edit(state, photo);
        files.beginGroup();
        files.removeResourceFor(photo.layerImage());
        photo.clearLayerImage();
        files.commitGroup();
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

ns::ErrorPtr LayersOperations::editStateShowLayer(const std::shared_ptr<PageEditState>& state, artwork::Layer& layer) {
    try {
        // Held until the end of the try block, so the visibility change falls inside the group. No
        // picture file is touched, so no resource guard is needed.
        AutoLayersEditsGroup stackEdit(state);
        layer.setVisible(true);
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}
