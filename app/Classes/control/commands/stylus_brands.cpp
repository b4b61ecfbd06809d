#include "app/Classes/control/commands/stylus_brands.h"

#include "platform/bluetooth/pen_tablet.h"
#include "shared/stylus/Classes/pen_tablet_wacom_kit.h"
#include "shared/stylus/Classes/sty_jot_stylus_manager.h"
#include "shared/stylus/Classes/sty_pogo_stylus_manager.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "shared/stylus/Classes/sty_wacom_stylus_manager.h"

namespace {

ns::ObserverToken& penTabletWaiting() {
    // Never destroyed: the pen tablet's listeners may be gone by the time the process's statics end.
    static auto* token = new ns::ObserverToken;
    return *token;
}

void switchConnectionOn() {
    penTabletWaiting().remove();
    STYStylusManager::instance()->setShouldConnectToFirstAvailableStylus(true);
}

}  // namespace

void installStylusBrands() {
    installPenTabletWacomKit();
    STYPogoStylusManager::registerBrandClass();
    STYWacomStylusManager::registerBrandClass();
    STYJotStylusManager::registerBrandClass();
}

void connectPenTabletWithoutMenu() {
    if (cb::isPenTabletPresent()) return switchConnectionOn();
    // Some systems list a tablet only once its pen is used.
    penTabletWaiting() = cb::addPenTabletListener([](const cb::PenTabletEvent& event) {
        if (event.kind == cb::PenTabletEventKind::EnterProximity) switchConnectionOn();
    });
}

void stopWaitingForPenTabletForTesting() { penTabletWaiting().remove(); }
