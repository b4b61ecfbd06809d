#pragma once
// The text forms of the drawing file: numbers as "%.8g" (always with a '.' decimal point,
// whatever the process locale), colours as "#RRGGBB", boxes as "x y w h", and attributes as
// ` name="value"` with the value escaped for XML.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "xplat/libs/sketch/v1/src/base/sink.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace graphics::fxg {

// A 24-bit 0xRRGGBB value.
struct color {
    std::uint32_t rgb;
    // Each channel is component × 255 truncated (negative or not a number gives 0), low 8 bits.
    static color fromComponents(const geom::Vector<4, float>& rgba);
};

// Writes the "%.8g" form of value into out (at least 32 bytes); returns the end.
char* formatFloat(char* out, float value);

class Stream : public base::Sink {
public:
    explicit Stream(base::Sink& sink) : sink_(sink) {}

    void write(const unsigned char* begin, const unsigned char* end) override { sink_.write(begin, end); }
    void flush() override { sink_.flush(); }

    Stream& operator<<(std::string_view text);
    Stream& operator<<(float value);
    Stream& operator<<(color value);
    // "x0 y0 w h", or "0 0 0 0" for an empty box.
    Stream& operator<<(const geom::Box<float>& box);

    Stream& operator<<(const std::pair<const char*, float>& attribute);
    Stream& operator<<(const std::pair<const char*, std::string>& attribute);
    Stream& operator<<(const std::pair<const char*, const char*>& attribute);
    Stream& operator<<(const std::pair<const char*, bool>& attribute);
    Stream& operator<<(const std::pair<const char*, geom::Box<float>>& attribute);
    Stream& operator<<(const std::pair<const char*, color>& attribute);

    // One curve's path data: "M" x y, the command, the second point, then " x y" for the rest,
    // every point mapped by `affinity`.
    void writePathData(const geom::Vector<2, float>* points, std::size_t count, char command,
                       const geom::Affinity<float>& affinity);

private:
    void attributeStart(const char* name);
    void escaped(std::string_view value);

    base::Sink& sink_;
};

}  // namespace graphics::fxg
