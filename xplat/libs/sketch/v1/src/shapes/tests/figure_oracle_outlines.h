#pragma once
// A figure's curves as the outlines the offset oracle samples (offset_oracle.h).

#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_oracle.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes::testing {

inline std::vector<offsetpath::oracle::Outline> oracleOutlinesOf(const Figure& f) {
    std::vector<offsetpath::oracle::Outline> outlines;
    for (const Curve& c : f.path()) {
        offsetpath::oracle::Outline o{c.degree, {}};
        for (const Curve::Point& p : c.points) o.xy.insert(o.xy.end(), {p[0], p[1]});
        outlines.push_back(std::move(o));
    }
    return outlines;
}

}  // namespace shapes::testing
