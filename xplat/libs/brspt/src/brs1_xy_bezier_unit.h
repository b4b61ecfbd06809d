#pragma once

// The name under which the Bezier code reports broken preconditions.
inline const char* const brs1_xy_bezier_unit = "xplat/libs/brspt/src/brs1_xy_bezier";
