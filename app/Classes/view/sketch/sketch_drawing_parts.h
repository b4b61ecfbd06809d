#pragma once
// Fills the editing view's slots for drawing, erasing and filling: the draw and fill behaviours and
// the draw, erase and paint-bucket modes. Call once at start-up, before the first editing view is made.

void installSketchDrawingParts();
