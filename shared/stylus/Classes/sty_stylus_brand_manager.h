#pragma once
// The stylus manager's view of one stylus maker's kit. Each brand (1 Pogo, 2 Wacom, 3 Jot) supplies one
// brand manager, listed in the table of sty_stylus_brand_manager_classes.h. All calls happen on the main
// thread. A brand manager reads anything else it needs from STYStylusManager::instance(): the current
// pressure stylus, the registered view, palm rejection, handedness and the Bluetooth state.

#include <memory>

#include "shared/stylus/Classes/sty_stylus.h"
#include "shared/stylus/Classes/sty_stylus_delegate.h"

class STYStylusBrandManagerDelegate {
public:
    virtual ~STYStylusBrandManagerDelegate() = default;
    // Sent with the brand's own number whenever its list of available styli changes.
    virtual void availableStyliChangedForBrand(int brand) = 0;
};

class STYStylusBrandManager {
public:
    virtual ~STYStylusBrandManager() = default;

    virtual int brand() const = 0;
    virtual std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) = 0;
    // Styli of this brand discovered and not yet lost, in the brand's own order; the brand manager owns them.
    virtual int availableStyliCount() const = 0;
    virtual STYStylusPtr availableStylusAtIndex(int index) const = 0;
    virtual void startScanningForAvailableStyli() = 0;
    virtual void stopScanningForAvailableStyli() = 0;
    // Makes `delegate` the stylus's delegate, moves it to state 2 (or 1 while the kit waits for the user)
    // and starts the kit's connection; the stylus later reports 3 and, after start(), 4, or 0 on failure.
    virtual void startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                                  std::weak_ptr<STYStylusDelegate> delegate) = 0;
    // Drops the kit's link to the stylus when it is of this brand; the stylus reports state 0.
    virtual void disconnectBrandStylus(const STYStylusPtr& stylus) = 0;

    // Optional: a brand that does not need one of these leaves it empty.
    virtual void registerView() {}
    virtual void unregisterView() {}
    virtual void suspendBrandStylus() {}
    virtual void resumeBrandStylus() {}
    virtual void enableStylusSupport() {}
    virtual void disableStylusSupport() {}
    virtual void updatePalmRejectionMode() {}
    virtual void updateLeftOrRightHanded() {}
};

using STYStylusBrandManagerPtr = std::shared_ptr<STYStylusBrandManager>;

// What the application hears of the hardware buttons (the drawing screen implements it). The button
// number is that of the last button pressed.
class STYStylusManagerDelegate {
public:
    virtual ~STYStylusManagerDelegate() = default;
    virtual void stylusHardwareButtonClick(int button) = 0;
    virtual void stylusHardwareButtonDoubleClick(int button) = 0;
    virtual void stylusHardwareButtonLongPress(int button) = 0;
};
