#pragma once
// Reads the product's older XML drawing format ("artwork.xml") into a GraphicsFactory, so that
// old pages can be loaded and saved again as FXG. Nothing writes this format any more.
//
// Elements: group (group, fill, stroke, image inside), fill and stroke (color and pts inside),
// color, pts (text of x y pairs) and image. An element not allowed where it stands is skipped,
// but its children still reach the enclosing element. Coordinates are used as they are.

#include <string>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_factory.h"

namespace graphics {

class GraphicsXMLConsumer {
public:
    GraphicsXMLConsumer() = default;
    // Throws base::Fault(1) when the file cannot be read, is not well formed, names an image that
    // cannot be loaded (or lies outside the file's folder), holds a number that is not finite, a
    // coordinate or width outside the drawing space (drawing_file_limits.h), groups nested past
    // the bound, or when the factory throws. Text that is no number still reads as 0.
    void parse(GraphicsFactory& factory, const std::string& path);
};

namespace xml {

// The attribute value forms. Each parse leaves its output alone when the value is null.
class Tokenizer {
public:
    explicit Tokenizer(std::string baseDirectory) : baseDirectory_(std::move(baseDirectory)) {}

    static const char* attrstr(const char** attributes, const char* name);
    static void parseBool(const char* value, bool& out);
    static void parseInt(const char* value, int& out);
    static void parseFloat(const char* value, float& out);
    static void parseString(const char* value, std::string& out);
    // Six numbers: m00 m01 tx m10 m11 ty; a missing one reads as 0.
    static void parseAffinity(const char* value, geom::Affinity<float>& out);
    // The next white-space separated token of *text, advancing *text past it; empty at the end.
    static std::string parseToken(const char*& text);

    const std::string& baseDirectory() const { return baseDirectory_; }

private:
    std::string baseDirectory_;
};

}  // namespace xml

}  // namespace graphics
