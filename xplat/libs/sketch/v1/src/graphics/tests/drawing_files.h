/*
 * Gives the drawing-file tests a round trip: build figures and groups in memory, save them as FXG,
 * and turn what a reader reports back into a tree that can be inspected. The saving half measures
 * the content, opens the sink and the producer, walks the layers and closes both in turn. The
 * reading half is a factory that keeps a stack of the open groups, so each finished item lands in
 * the group around it. Faults are not caught here but pass to the test.
 */
#pragma once
// Test helpers for the drawing files: a folder, small PNG files, text files, figures, a save of
// a root group's children as layers, and a factory that builds what a reader delivers under one
// root group.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/paths.h"
#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_factory.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace graphics::testing {

// The result ends with a slash, so callers append a file name directly.
inline std::string makeFolder(const std::string& prefix = "drawing") {
    return ns::paths::makeUniqueDirectory(prefix) + "/";
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string writePng(const std::string& path, int width, int height) {
    // Colour and alpha bytes are all 200, which is valid premultiplied data because no colour
    // exceeds its alpha.
    std::vector<unsigned char> pixels(std::size_t(width * height * 4), 200);
    auto image = cg::Image::fromPixels(pixels.data(), std::size_t(width), std::size_t(height), std::size_t(width * 4),
                                       cg::PixelFormat::RGBAPremultiplied);
    auto data = image->pngData();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    return path;
}

// The width goes to strokes only; a fill ignores it.
inline shapes::Figure makeFigure(bool fill, geom::Vector<4, float> colour, std::vector<shapes::Curve> curves,
                                 float width = 0) {
    shapes::Figure figure;
    if (fill)
        figure.mutablePaint().makeFill(colour);
    else
        figure.mutablePaint().makeStroke(colour, width);
    for (auto& c : curves) figure.mutablePath().push_back(c);
    return figure;
}

inline shapes::Curve curve(int degree, std::vector<geom::Vector<2, float>> points) {
    shapes::Curve c;
    c.degree = degree;
    c.points = std::move(points);
    return c;
}

struct AllLayers : GraphicsFXGProducer::Inspector {
    bool isLayerGroup(const Group&) const override { return true; }
};

// Writes the root's children as the layers of a drawing file, as the artwork's save does.
inline void saveDrawing(const Group& root, const std::string& path, int orientation = 0) {
    // The bounds start empty and grow with the content. They must be ready before the producer
    // opens, since it takes them there.
    geom::Box<float> bounds = geom::Box<float>::empty();
    AllGraphicsTightBounds(bounds).add(root);
    AllLayers inspector;
    GraphicsFXGProducer producer(inspector);
    ConstAllDFEnumerator enumerator(producer);
    base::BufferedFileStreamSink sink;
    sink.open(path);
    producer.open(sink, path, bounds, orientation);
    root.visitChildrenBackToFront(enumerator);
    // The producer closes first, while the sink is still open to it. A fault thrown earlier skips
    // both closes.
    producer.close();
    sink.close();
}

class TreeFactory : public GraphicsFactory {
public:
    std::shared_ptr<Group> root = Group::create(nullptr);

    std::shared_ptr<Group> beginGroup() override {
        auto g = Group::create(nullptr);
        open_.push_back(g);
        return g;
    }
    void endGroup(std::shared_ptr<Group> group) override {
        // The group leaves the stack before top() is asked, so top() is its parent. With A and B
        // open, ending B leaves A on top and B goes into A; ending A then puts it under root. In
        // the other order a group would be added to itself.
        open_.pop_back();
        top().addChild(*group);
    }
    std::shared_ptr<FigureGraphic> beginFigure() override { return FigureGraphic::create(nullptr); }
    void endFigure(std::shared_ptr<FigureGraphic> f) override { top().addChild(*f); }
    std::shared_ptr<ImageGraphic> beginImage() override { return ImageGraphic::create(nullptr); }
    void endImage(std::shared_ptr<ImageGraphic> i) override { top().addChild(*i); }

    // Children stand in the order in which they were ended. The index is not checked, so i must be
    // below their number.
    Graphic& child(std::size_t i) { return *(root->begin() + std::ptrdiff_t(i)); }

private:
    Group& top() { return open_.empty() ? *root : *open_.back(); }
    std::vector<std::shared_ptr<Group>> open_;
};

}  // namespace graphics::testing
