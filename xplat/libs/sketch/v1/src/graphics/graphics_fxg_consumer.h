#pragma once
// Reads a drawing file written by GraphicsFXGProducer (and a little more: either quote form in
// image sources, implicit line commands) into a GraphicsFactory. Unknown elements are skipped
// with their subtree.

#include <string>
#include <string_view>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_factory.h"

namespace shapes {
class Path;
}

namespace graphics {

class GraphicsFXGConsumer {
public:
    GraphicsFXGConsumer() = default;

    // Throws base::Fault(1) when the file cannot be read, is not well formed, has bad path data
    // or names an image that cannot be loaded (or lies outside the file's folder), holds a number
    // that is not finite, a coordinate or width outside the drawing space (drawing_file_limits.h)
    // or groups nested past the bound, or when the factory throws. What the factory received
    // before a failure stays delivered.
    void parse(GraphicsFactory& factory, const std::string& path);

    // The product version in the root element; "" when it records none or the file cannot be
    // opened. Throws base::Fault(1) when the root is not Graphic or the XML is bad before it.
    std::string parseVersion(const std::string& path);
};

namespace fxg {

// The SAX attribute list. The typed getters change their output only when the attribute exists.
class Attrs {
public:
    explicit Attrs(const char** attributes) : attributes_(attributes) {}

    const char* get(const char* name) const;
    void getFloat(const char* name, float& out) const;
    // As getFloat, but an infinity or NaN throws std::runtime_error and leaves out unchanged.
    void getFiniteFloat(const char* name, float& out) const;
    // "true" is true; any other value is false.
    void getBool(const char* name, bool& out) const;
    // "x y w h"; a number that is not finite throws std::runtime_error.
    void getBox(const char* name, geom::Box<float>& out) const;
    // "#RRGGBB" into red, green and blue; alpha is left alone.
    void getColor(const char* name, geom::Vector<4, float>& out) const;

private:
    const char** attributes_;
};

// Path data "M x y [L|C] x y ..." into new curves of `path`, points mapped by `view`. Throws
// std::logic_error "Unexpected path data" or "Invalid point data".
void parsePathData(std::string_view data, const geom::Affinity<float>& view, shapes::Path& path);

}  // namespace fxg

}  // namespace graphics
