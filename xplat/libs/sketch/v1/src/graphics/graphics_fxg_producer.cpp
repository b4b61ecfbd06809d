#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"

#include <utility>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace graphics {

namespace {

using Attr = std::pair<const char*, float>;

// Namespaces of the published format and of the product's own attributes.
constexpr const char* kFxgNamespace = "http://ns.adobe.com/fxg/2008";
constexpr const char* kDesignNamespace = "http://ns.adobe.com/fxg/2008/dt";
constexpr const char* kProductNamespace = "urn:dorvo:fxg";

}  // namespace

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

GraphicsFXGProducer::GraphicsFXGProducer(const Inspector& inspector) : inspector_(inspector) {}

void GraphicsFXGProducer::open(base::Sink& sink, const std::string& path, const geom::Box<float>& box,
                               int orientation) {
    stream_ = std::make_unique<fxg::Stream>(sink);
    baseDirectory_ = directoryOf(path);
    viewTransform_ = geom::Affinity<float>(1, 0, 0, -1, -box.x0, box.y1);
    float w = box.x1 - box.x0;
    float h = box.y1 - box.y0;
    if (!(w > 0)) w = 0;
    if (!(h > 0)) h = 0;
    const bool odd = orientation % 2 != 0;
    const float viewWidth = odd ? h : w;
    const float viewHeight = odd ? w : h;
    rotation_ = 90.0f * float(orientation);
    rotationX_ = (orientation == 1 || orientation == 2) ? viewWidth : 0;
    rotationY_ = (orientation == 2 || orientation == 3) ? viewHeight : 0;
    depth_ = 0;

    fxg::Stream& s = *stream_;
    s << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Graphic version=\"2.0\"" << Attr("viewHeight", viewHeight)
      << Attr("viewWidth", viewWidth) << std::pair<const char*, const char*>("dorvo:version", kVersion)
      << std::pair<const char*, geom::Box<float>>("dorvo:viewSource", box) << Attr("dorvo:viewOrientation", rotation_)
      << std::pair<const char*, const char*>("xmlns", kFxgNamespace)
      << std::pair<const char*, const char*>("xmlns:d", kDesignNamespace)
      << std::pair<const char*, const char*>("xmlns:dorvo", kProductNamespace) << ">\n";
}

void GraphicsFXGProducer::beginGraphic(const Group& group) {
    fxg::Stream& s = *stream_;
    s << "<Group";
    if (!group.visible()) s << std::pair<const char*, bool>("visible", false);
    if (group.opacity() != 1.0f) s << Attr("alpha", group.opacity());
    if (depth_ == 0 && rotation_ != 0) s << Attr("rotation", rotation_) << Attr("x", rotationX_) << Attr("y", rotationY_);
    if (inspector_.isLayerGroup(group)) s << std::pair<const char*, const char*>("d:type", "layer");
    s << ">\n";
    ++depth_;
}

void GraphicsFXGProducer::endGraphic(const Group&) {
    --depth_;
    *stream_ << "</Group>\n";
}

void GraphicsFXGProducer::visitGraphic(const FigureGraphic& graphic) {
    fxg::Stream& s = *stream_;
    const shapes::Figure& figure = graphic.figure();
    s << "<Path";
    if (!graphic.visible()) s << std::pair<const char*, bool>("visible", false);
    s << " data=\"";
    for (const shapes::Curve& curve : figure.path())
        s.writePathData(curve.points.data(), curve.points.size(), curve.degree == 1 ? 'L' : 'C', viewTransform_);
    s << "\">\n";
    const shapes::Paint& paint = figure.paint();
    const auto colour = fxg::color::fromComponents(paint.color);
    if (paint.fill)
        s << "<fill><SolidColor" << Attr("alpha", paint.color[3])
          << std::pair<const char*, fxg::color>("color", colour) << "/></fill>\n";
    else
        s << "<stroke><SolidColorStroke" << Attr("weight", paint.width) << Attr("alpha", paint.color[3])
          << std::pair<const char*, fxg::color>("color", colour) << "/></stroke>\n";
    s << "</Path>\n";
}

void GraphicsFXGProducer::visitGraphic(const ImageGraphic& graphic) {
    const shapes::Image& image = graphic.image();
    if (!image.provider()) return;
    const geom::Affinity<float> flip(1, 0, 0, -1, 0, image.height());
    const geom::Affinity<float> t = viewTransform_ * graphic.transform() * flip;
    fxg::Stream& s = *stream_;
    s << "<BitmapImage"
      << std::pair<const char*, std::string>("source", "@Embed('" + relativePath(image.provider()->path()) + "')")
      << "><transform><Transform><matrix><Matrix" << Attr("a", t.m00) << Attr("b", t.m10) << Attr("c", t.m01)
      << Attr("d", t.m11) << Attr("tx", t.tx) << Attr("ty", t.ty)
      << "/></matrix></Transform></transform></BitmapImage>\n";
}

void GraphicsFXGProducer::close() {
    *stream_ << "</Graphic>";
    stream_->flush();
}

std::string GraphicsFXGProducer::relativePath(const std::string& p) const {
    if (p.size() >= baseDirectory_.size() && p.compare(0, baseDirectory_.size(), baseDirectory_) == 0)
        return p.substr(baseDirectory_.size());
    return p;
}

}  // namespace graphics
