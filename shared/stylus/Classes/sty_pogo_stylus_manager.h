#pragma once
// Brand 1: the Pogo Connect pens, through the pen maker's kit (pogo_kit.h). It keeps the pens the kit has
// found, connects and disconnects them for the stylus manager, and turns the kit's reports into the
// connected stylus's pressure, button 1, tip, touch type, battery and name. Only one Pogo pen stays
// connected: any other that connects is sent away on the next run-loop turn.
//
// The kit manager exists from the first scan until support is disabled and no pen is connected any more.
// Deferred steps are delayed performs on the main run loop. Main thread only.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "shared/stylus/Classes/pogo_kit.h"
#include "shared/stylus/Classes/sty_pogo_stylus.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

class STYPogoStylusManager : public ns::Object, public STYStylusBrandManager, public T1PogoDelegate {
public:
    // Puts the brand in the stylus manager's table of brand classes.
    static void registerBrandClass();
    static bool isSupported();

    STYPogoStylusManager();
    ~STYPogoStylusManager() override;

    // --- STYStylusBrandManager -------------------------------------------------------------------------
    int brand() const override { return STYStylusBrandPogo; }
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
    int availableStyliCount() const override { return static_cast<int>(availablePogoStyli_.size()); }
    STYStylusPtr availableStylusAtIndex(int index) const override;
    void startScanningForAvailableStyli() override;
    void stopScanningForAvailableStyli() override { canScanForStyli_ = false; }
    void startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                          std::weak_ptr<STYStylusDelegate> delegate) override;
    void disconnectBrandStylus(const STYStylusPtr& stylus) override;
    void registerView() override;
    void unregisterView() override;
    void enableStylusSupport() override { isEnabled_ = true; }
    void disableStylusSupport() override;

    // --- T1PogoDelegate --------------------------------------------------------------------------------
    void pogoManagerWillConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidDisconnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidDiscoverPeripheral(T1PogoManager&, const std::shared_ptr<T1Peripheral>& peripheral) override;
    void pogoManagerDidUpdatePeripheral(T1PogoManager&, const std::shared_ptr<T1Peripheral>& peripheral) override;
    void pogoManagerDidDetectButtonDownForPen(T1PogoManager&, const T1PogoEvent&,
                                              const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidDetectButtonUpForPen(T1PogoManager&, const T1PogoEvent&,
                                            const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidChangePressureForPen(T1PogoManager&, const T1PogoEvent& event,
                                            const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidDetectTipDownForPen(T1PogoManager&, const T1PogoEvent&,
                                           const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidDetectTipUpForPen(T1PogoManager&, const T1PogoEvent&,
                                         const std::shared_ptr<T1PogoPen>& pen) override;
    void pogoManagerDidChangeTouchTypeForPen(T1PogoManager&, const T1PogoEvent& event,
                                             const std::shared_ptr<T1PogoPen>& pen) override;

    // --- State -----------------------------------------------------------------------------------------
    bool isEnabled() const { return isEnabled_; }
    bool canScanForStyli() const { return canScanForStyli_; }
    std::shared_ptr<T1PogoManager> stylusControl() const { return stylusControl_; }
    const std::vector<STYPogoStylusPtr>& availablePogoStyli() const { return availablePogoStyli_; }

private:
    std::shared_ptr<STYPogoStylusManager> sharedSelf();
    void initPogoSDK();
    void shutdownPogoSDK();
    void clearStyliCache();
    void addDiscoveredPeripheral(const std::shared_ptr<T1Peripheral>& peripheral, const std::shared_ptr<T1PogoPen>& pen);
    STYPogoStylusPtr availableStylusForPeripheral(const std::shared_ptr<T1Peripheral>& peripheral) const;
    void checkAvailableStyli();
    void completeConnectedStylus(const STYPogoStylusPtr& stylus);
    // The stylus manager's current pressure stylus when it is this pen's; else nothing.
    STYPogoStylusPtr getStylusObjectForPenIfConnected(const std::shared_ptr<T1PogoPen>& pen) const;
    void disconnectPen(const std::shared_ptr<T1PogoPen>& pen);
    void stylusDisconnected();
    void completeStylusDisconnect();
    void removeDisconnectedStylus(const STYPogoStylusPtr& stylus);
    void announceListChange();
    void schedule(const char* step, const ns::Variant& argument = {});

    bool isEnabled_ = false;
    bool canScanForStyli_ = false;
    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;
    std::shared_ptr<T1PogoManager> stylusControl_;
    std::vector<STYPogoStylusPtr> availablePogoStyli_;
};
