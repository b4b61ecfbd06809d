/*
 * Writes a drawing as FXG text into a sink. open comes first: it creates the stream, writes the
 * root tag and fixes the view transform, which maps the drawing's upward y to the file's downward
 * y with the origin at the view box's top left corner. The visitor methods then add elements as
 * the scene is walked, with depth_ following the open groups, and close ends the root and flushes.
 * Values the reader would reject are checked before the element holding them is begun, and refuse
 * throws; earlier output has already gone to the sink.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"

#include <cerrno>
#include <utility>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/drawing_file_limits.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/image_source.h"

namespace graphics {

namespace {

using Attr = std::pair<const char*, float>;

// Namespaces of the published format and of the product's own attributes.
constexpr const char* kFxgNamespace = "http://ns.adobe.com/fxg/2008";
constexpr const char* kDesignNamespace = "http://ns.adobe.com/fxg/2008/dt";
// The reader compares attribute names as plain text, prefix included, so the prefix written in
// open must match the one GraphicParser and VersionParser look for.
constexpr const char* kProductNamespace = "urn:dorvo:fxg";

// The names follow readMatrix: b is m10 and c is m01. Swapping them would transpose the linear
// part on loading.
void writeMatrix(fxg::Stream& s, const geom::Affinity<float>& t) {
    s << "<transform><Transform><matrix><Matrix" << Attr("a", t.m00) << Attr("b", t.m10) << Attr("c", t.m01)
      << Attr("d", t.m11) << Attr("tx", t.tx) << Attr("ty", t.ty) << "/></matrix></Transform></transform>";
}

}  // namespace

// Keeps the slash, so the result can be compared with or cut from a path directly: "a/b.fxg" gives
// "a/", and "b.fxg" gives an empty string.
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

GraphicsFXGProducer::GraphicsFXGProducer(const Inspector& inspector) : inspector_(inspector) {}

void GraphicsFXGProducer::open(base::Sink& sink, const std::string& path, const geom::Box<float>& box,
                               int orientation) {
    // Stored before the first check because refuse names this path in its error.
    path_ = path;
    // The readers refuse what lies outside the drawing space; writing it would make a file that
    // cannot be opened again, and a view box at the end of the float range would move or
    // collapse every coordinate written relative to it.
    if (!box.isEmpty() && !drawing_file::isViewBox(box)) refuse();
    stream_ = std::make_unique<fxg::Stream>(sink);
    baseDirectory_ = directoryOf(path);
    // An empty box is written "0 0 0 0", which the reader takes for the origin.
    viewTransform_ = box.isEmpty() ? geom::Affinity<float>(1, 0, 0, -1, 0, 0)
                                   : geom::Affinity<float>(1, 0, 0, -1, -box.x0, box.y1);
    float w = box.x1 - box.x0;
    float h = box.y1 - box.y0;
    // Written as a negated test so that NaN becomes 0 as well as a negative size.
    if (!(w > 0)) w = 0;
    if (!(h > 0)) h = 0;
    // The orientation counts quarter turns, and an odd one swaps the sides. A 100 by 50 box with
    // orientation 1 gives a view 50 wide and 100 high, a rotation of 90 and an x offset of 50,
    // which brings the turned content back to start at 0.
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
    // Agrees with GroupParser, which counts the group before comparing: both accept exactly
    // kMaxGroupDepth nested groups.
    if (depth_ >= drawing_file::kMaxGroupDepth) refuse();
    const geom::Affinity<float>& transform = group.transform();
    if (!drawing_file::isFinite(group.opacity()) || !drawing_file::isTransform(transform)) refuse();
    fxg::Stream& s = *stream_;
    s << "<Group";
    // Visibility and opacity are left out when they equal the values GroupParser starts with, true
    // and 1.
    if (!group.visible()) s << std::pair<const char*, bool>("visible", false);
    if (group.opacity() != 1.0f) s << Attr("alpha", group.opacity());
    // Only outermost groups carry the view rotation, since nested ones turn with them. GroupParser
    // does not read these attributes, so they leave the loaded transform alone.
    if (depth_ == 0 && rotation_ != 0) s << Attr("rotation", rotation_) << Attr("x", rotationX_) << Attr("y", rotationY_);
    if (inspector_.isLayerGroup(group)) s << std::pair<const char*, const char*>("d:type", "layer");
    s << ">\n";
    // The group's map, seen in the file's coordinates; left out when there is none, as before.
    if (!(transform == geom::Affinity<float>::identity())) {
        // GroupParser wraps the matrix in the opposite pair of view maps, which gives back the
        // group's own transform apart from rounding.
        writeMatrix(s, viewTransform_ * transform * viewTransform_.inverse());
        s << "\n";
    }
    ++depth_;
}

void GraphicsFXGProducer::endGraphic(const Group&) {
    --depth_;
    *stream_ << "</Group>\n";
}

void GraphicsFXGProducer::visitGraphic(const FigureGraphic& graphic) {
    fxg::Stream& s = *stream_;
    const shapes::Figure& figure = graphic.figure();
    checkFigure(figure);
    s << "<Path";
    if (!graphic.visible()) s << std::pair<const char*, bool>("visible", false);
    s << " data=\"";
    // All curves share one data attribute. Each begins with its own "M", which is where the reader
    // splits them again.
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
    // Without a provider there is no path to name as the source, so the image is left out of the
    // file.
    if (!image.provider()) return;
    if (!drawing_file::isTransform(graphic.transform())) refuse();
    const geom::Affinity<float> flip(1, 0, 0, -1, 0, image.height());
    // Flipping twice changes nothing, so when the reader applies its own flip and view to this
    // matrix, the graphic's transform is what remains.
    const geom::Affinity<float> t = viewTransform_ * graphic.transform() * flip;
    fxg::Stream& s = *stream_;
    s << "<BitmapImage"
      << std::pair<const char*, std::string>("source", "@Embed('" + imageSource(image.provider()->path()) + "')")
      << ">";
    writeMatrix(s, t);
    s << "</BitmapImage>\n";
}

void GraphicsFXGProducer::close() {
    *stream_ << "</Graphic>";
    stream_->flush();
}

// Returns the name to embed. With the folder "/d/", "/d/img/a.png" becomes "img/a.png" if
// resolveImageSource accepts it; "/e/a.png" lies elsewhere and goes to placeImageInFolder.
std::string GraphicsFXGProducer::imageSource(const std::string& p) const {
    // The reader opens only images inside the drawing file's folder: one elsewhere is copied in.
    const std::string relative = relativePath(p);
    const bool underFolder = relative != p || baseDirectory_.empty();
    if (underFolder && !relative.empty() && relative[0] != '/') {
        try {
            // Called only to see whether it throws; on a std::exception the image is placed in the
            // folder instead.
            resolveImageSource(baseDirectory_, relative);
            return relative;
        } catch (const std::exception&) {
        }
    }
    return placeImageInFolder(baseDirectory_, p);
}

// Runs before any text of the path is written. The width is checked for strokes only, because a
// fill does not write it.
void GraphicsFXGProducer::checkFigure(const shapes::Figure& figure) const {
    const shapes::Paint& paint = figure.paint();
    if (!drawing_file::isFinite(paint.color[3])) refuse();
    if (!paint.fill && !drawing_file::isWidth(paint.width)) refuse();
    for (const shapes::Curve& curve : figure.path())
        for (const auto& p : curve.points)
            if (!drawing_file::isWritableCoordinate(p[0]) || !drawing_file::isWritableCoordinate(p[1])) refuse();
}

// Does not return: callers rely on the exception to keep the rejected value out of the file.
void GraphicsFXGProducer::refuse() const { throw base::Fault(ns::Error::posix(ERANGE, path_)); }

std::string GraphicsFXGProducer::relativePath(const std::string& p) const {
    // The folder ends in a slash, so "/d/" does not match "/data/a.png". An empty folder matches
    // every path and removes nothing, which is why imageSource tests for it separately.
    if (p.size() >= baseDirectory_.size() && p.compare(0, baseDirectory_.size(), baseDirectory_) == 0)
        return p.substr(baseDirectory_.size());
    return p;
}

}  // namespace graphics
