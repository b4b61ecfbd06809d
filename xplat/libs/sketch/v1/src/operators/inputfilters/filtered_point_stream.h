#pragma once
// A filter between the raw touch or stylus samples and the stroke builder.

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace operators::inputfilters {

class FilteredPointStream {
public:
    virtual ~FilteredPointStream() = default;

    // The filtered pen: position, width and the fourth channel.
    virtual geom::Vector<2, float> value() const = 0;
    virtual float r() const = 0;
    virtual float s() const = 0;

    virtual void begin(const geom::Vector<2, float>& point, float r, float s) = 0;
    // True when a new filtered point is ready.
    virtual bool addPoint(const geom::Vector<2, float>& point, float r, float s) = 0;
    // The last raw sample; true when a final filtered point is ready.
    virtual bool end(const geom::Vector<2, float>& point, float r, float s) = 0;
};

}  // namespace operators::inputfilters
