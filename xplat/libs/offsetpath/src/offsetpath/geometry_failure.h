#pragma once
// The one failure the offset core raises when a geometric computation cannot go on (no tangent solution, a
// runaway root search, a polynomial too large). Its text is fixed and plain because it may reach the user as
// the description of a failed offset.

#include <stdexcept>

namespace offsetpath {

class TGMGeometryFailure : public std::runtime_error {
public:
    TGMGeometryFailure();
};

inline constexpr const char* kGeometryFailureMessage = "The outline could not be offset.";

}  // namespace offsetpath
