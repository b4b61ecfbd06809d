// The drawing file reader, through the artwork's load.
#include "fuzz/drawing_check.h"
#include "fuzz/harness.h"

DORVO_FUZZ_TARGET(fxg_drawing) {
    dorvo::fuzz::loadDrawing(dorvo::fuzz::DrawingFormat::FXG, data, size);
    return 0;
}
