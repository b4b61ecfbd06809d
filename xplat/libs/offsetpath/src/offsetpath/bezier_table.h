#pragma once
// Chooses the handle lengths of an offset cubic whose ends and end tangents are fixed. The wanted curve is
// described by the positions of its tangent lines in three fixed directions (its coordinates w, measured in
// the frame of the apex of the end tangents); the table of handle shapes is searched in fixed point for the
// entry whose tangent lines lie closest to them.

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"

namespace offsetpath {

// The three table directions.
void GetTableTangents(LongRealPoint out[3]);

// w: wanted coordinates; m: sizes |(e1 cross e2) / |q_j||, which turn a coordinate difference into a distance.
// Returns the error of the chosen entry (largest m_j |w_j - entry's w_j|, resolution 2^-16) and its handle
// fractions u (towards Q0) and v (towards Q3).
double LookupBezierCurve(const double w[3], const double m[3], double* u, double* v, double tol);

}  // namespace offsetpath
