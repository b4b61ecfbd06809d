#pragma once
// The one drawing interface of the drawing core. Everything that paints (the scene-graph
// renderers, the view strategies, the drawables) talks to a context and never to the platform.
//
// Binding on every implementation:
// - pushMatrix(m): coordinates are mapped by m first, then by the transform that was current;
//   popMatrix() restores the transform before the matching push. Pushes and pops nest.
// - beginLayer(alpha) / endLayer(): what is drawn between them is composed on its own and then
//   laid onto what lies below with opacity alpha (0..1).
// - draw(figure): paints the figure with its own paint.
// - draw(image, m, alpha): the image's pixel grid covers [0, width] x [0, height] in its own
//   coordinates, mapped by m and then by the current transform, painted with opacity alpha.
// - Colours are RGBA with components 0..1.

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace shapes {
class Figure;
class Image;
}  // namespace shapes

namespace renderer {

class Context {
public:
    virtual ~Context() = default;

    virtual void pushMatrix(const geom::Affinity<float>& m) = 0;
    virtual void popMatrix() = 0;
    virtual void beginLayer(float alpha) = 0;
    virtual void endLayer() = 0;
    virtual void draw(const shapes::Figure& figure) = 0;
    virtual void draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) = 0;
    // By default a rectangle is drawn as a figure: a fill, or a stroke lineWidth wide, over the
    // closed outline (x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y).
    virtual void fillRect(float x, float y, float width, float height, const geom::Vector<4, float>& colour);
    virtual void strokeRect(float x, float y, float width, float height, float lineWidth,
                            const geom::Vector<4, float>& colour);
};

}  // namespace renderer
