/*
 * Gives SketchScreenParts a factory that builds the menu through PenTipMenu::createPenTipMenu with
 * the frame it receives.
 */
#include "app/Classes/view/nav/pentip/pen_tip_menu_slot.h"

#include "app/Classes/view/nav/pentip/pen_tip_menu.h"

void installPenTipMenu() {
    SketchScreenParts::makePenTipMenu = [](const cg::Rect& frame) -> std::shared_ptr<IPenTipMenu> {
        return PenTipMenu::createPenTipMenu(frame);
    };
}
