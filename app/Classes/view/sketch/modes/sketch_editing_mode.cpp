/*
 * Asks the stylus manager afresh on each call, so without an active stylus the answer is false.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

#include "shared/stylus/Classes/sty_stylus_manager.h"

bool SketchEditingMode::isPalmRejectionMode() const {
    auto manager = STYStylusManager::instance();
    auto stylus = manager->activeStylus();
    return stylus && stylus->supportsPalmRejection() && manager->isPalmRejectionOn();
}
