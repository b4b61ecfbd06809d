/*
 * Lets a test compare a whole sequence of drawing calls with literal strings. Calls are appended
 * in order and nothing clears them, so several replays into one object add up. Rectangles have no
 * override here and show up as figure lines. square() builds simple figures whose bounds are easy
 * to recognise in those lines.
 */
#pragma once
// Test helper: a context that writes every call it receives as a line of text.

#include <sstream>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/renderer/context.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace renderer::testing {

class RecordingContext : public Context {
public:
    std::vector<std::string> calls;
    std::vector<shapes::Figure> figures;

    void pushMatrix(const geom::Affinity<float>& m) override {
        calls.push_back("push " + matrix(m));
    }
    void popMatrix() override { calls.push_back("pop"); }
    void beginLayer(float alpha) override { calls.push_back("begin " + number(alpha)); }
    void endLayer() override { calls.push_back("end"); }
    void draw(const shapes::Figure& figure) override {
        figures.push_back(figure);
        // The order is x0, x1, y0, y1, and the bounds of a stroked figure include its stroke
        // width.
        const geom::Box<float> b = figure.tightBounds();
        calls.push_back("figure " + number(b.x0) + " " + number(b.x1) + " " + number(b.y0) + " " + number(b.y1));
    }
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) override {
        calls.push_back("image " + std::string(image.provider() ? "set" : "none") + " " + matrix(m) + " " +
                        number(alpha));
    }

    // Default stream formatting gives six significant digits without trailing zeros: 5 prints as
    // "5", 0.25 as "0.25".
    static std::string number(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    static std::string matrix(const geom::Affinity<float>& m) {
        return "[" + number(m.m00) + " " + number(m.m01) + " " + number(m.m10) + " " + number(m.m11) + " " +
               number(m.tx) + " " + number(m.ty) + "]";
    }
};

// A filled axis-aligned square figure.
inline shapes::Figure square(float x0, float y0, float x1, float y1) {
    shapes::Figure f;
    f.mutablePaint().makeFill({1.0, 0.0, 0.0, 1.0});
    auto& p = f.mutablePath();
    p.moveTo({x0, y0});
    p.lineTo({x1, y0});
    p.lineTo({x1, y1});
    // No line leads back to the start, because a curve is closed implicitly from its last point to
    // its first.
    p.lineTo({x0, y1});
    return f;
}

}  // namespace renderer::testing
