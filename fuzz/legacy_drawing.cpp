// The legacy XML drawing reader, through the artwork's load.
#include "fuzz/drawing_check.h"
#include "fuzz/harness.h"

DORVO_FUZZ_TARGET(legacy_drawing) {
    dorvo::fuzz::loadDrawing(dorvo::fuzz::DrawingFormat::Legacy, data, size);
    return 0;
}
