#pragma once
// While one lives, every planar world made on this thread starts out failed, as a world whose planarizer
// gave up does. Lets tests reach the paths that must survive such a failure.

namespace shapes {

class PlanarFailureScope {
public:
    PlanarFailureScope();
    ~PlanarFailureScope();
    PlanarFailureScope(const PlanarFailureScope&) = delete;
    PlanarFailureScope& operator=(const PlanarFailureScope&) = delete;
};

}  // namespace shapes
