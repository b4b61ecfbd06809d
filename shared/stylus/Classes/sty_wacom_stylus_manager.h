#pragma once
// Brand 2: Wacom's pressure styli, through Wacom's kit (wacom_kit.h). It lists the devices the kit discovers
// by identifier, connects through the kit's selected device, registers the connected stylus for the kit's
// stylus events, keeps the kit's touch tracker's palm rejection in step with the stylus manager, and tells
// the kit when the application goes to the background and back. A device that connects while a stylus of
// another brand is connecting or connected is deselected again.
//
// The kit's manager is a single shared object that the adapter asks for each time. Deferred steps are
// delayed performs on the main run loop. Main thread only.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager.h"
#include "shared/stylus/Classes/sty_wacom_stylus.h"
#include "shared/stylus/Classes/wacom_kit.h"

class STYWacomStylusManager : public ns::Object, public STYStylusBrandManager, public WacomDiscoveryCallback {
public:
    // How long the kit's tracker waits at a new touch for the stylus's pressure, in its microseconds.
    static constexpr int kPressureTimeOffset = 36000;

    // Puts the brand in the stylus manager's table of brand classes.
    static void registerBrandClass();
    static bool isSupported();

    STYWacomStylusManager();
    ~STYWacomStylusManager() override;

    // --- STYStylusBrandManager -------------------------------------------------------------------------
    int brand() const override { return STYStylusBrandWacom; }
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
    int availableStyliCount() const override { return static_cast<int>(availableStyli_.size()); }
    STYStylusPtr availableStylusAtIndex(int index) const override;
    void startScanningForAvailableStyli() override;
    void stopScanningForAvailableStyli() override;
    void startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                          std::weak_ptr<STYStylusDelegate> delegate) override;
    void disconnectBrandStylus(const STYStylusPtr& stylus) override;
    void enableStylusSupport() override;
    void disableStylusSupport() override;
    void updatePalmRejectionMode() override;
    void suspendBrandStylus() override;
    void resumeBrandStylus() override;

    // --- WacomDiscoveryCallback ------------------------------------------------------------------------
    void deviceDiscovered(const WacomDevicePtr& device) override;
    void deviceConnected(const WacomDevicePtr& device) override;
    void deviceDisconnected(const WacomDevicePtr& device) override;

    // --- State (tests and the settings screen) ---------------------------------------------------------
    const std::vector<STYWacomStylusPtr>& availableStyli() const { return availableStyli_; }
    bool isRegisteredForNotifications() const { return isRegisteredForNotifications_; }

private:
    std::shared_ptr<STYWacomStylusManager> sharedSelf();
    void schedule(const char* step, const ns::Variant& argument = {});
    void cancelDuplicates(const char* step, const ns::Variant& argument = {});
    void announceListChange();
    void removeAvailableStyli();
    void disconnectDevice(const WacomDevicePtr& device);
    // With no device: the kit's selected device, which is connected.
    void addDiscoveredDevice(const WacomDevicePtr& device);
    void completeConnectedStylus(const STYWacomStylusPtr& stylus);
    void completeDeviceConnected(const WacomDevicePtr& device);
    void completeDeviceDisconnected();

    std::vector<STYWacomStylusPtr> availableStyli_;
    bool isRegisteredForNotifications_ = false;
    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;
};
