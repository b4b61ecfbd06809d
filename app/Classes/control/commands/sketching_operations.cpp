#include "app/Classes/control/commands/sketching_operations.h"

void SketchingOperations::cancelStrokeForPage(const std::shared_ptr<IPageInstance>&) {}
