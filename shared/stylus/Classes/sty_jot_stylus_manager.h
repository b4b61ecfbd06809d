#pragma once
// Brand 3: Adonit's Jot styli, through Adonit's kit (jot_kit.h). The kit serves one stylus at a time, so the
// brand manager keeps at most one stylus object, made when the kit reports pairing or a connection. The
// connection follows the kit's connection status: while the kit pairs (the user touches the screen with
// the stylus), a connection the stylus manager starts waits in state 1 for the kit's connected status.
// It gives the kit the writing style for its palm rejection and passes on the kit's touches, tip, buttons
// and battery.
//
// The kit is started by the first scan and shut down, once no Jot stylus is current, when support is
// disabled. Deferred steps are delayed performs on the main run loop. Main thread only.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "shared/stylus/Classes/jot_kit.h"
#include "shared/stylus/Classes/sty_jot_stylus.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

class STYJotStylusManager : public ns::Object, public STYStylusBrandManager, public JotPalmRejectionDelegate {
public:
    // Puts the brand in the stylus manager's table of brand classes.
    static void registerBrandClass();
    static bool isSupported();

    STYJotStylusManager();
    ~STYJotStylusManager() override;

    // --- STYStylusBrandManager -------------------------------------------------------------------------
    int brand() const override { return STYStylusBrandJot; }
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
    int availableStyliCount() const override { return theStylus_ ? 1 : 0; }
    // The one stylus, whatever the index.
    STYStylusPtr availableStylusAtIndex(int index) const override { return theStylus_; }
    void startScanningForAvailableStyli() override;
    void stopScanningForAvailableStyli() override {}
    void startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                          std::weak_ptr<STYStylusDelegate> delegate) override;
    void disconnectBrandStylus(const STYStylusPtr& stylus) override;
    void disableStylusSupport() override { shutdownJotSDK(); }
    void updatePalmRejectionMode() override;
    void updateLeftOrRightHanded() override { updateWritingStyle(); }
    void registerView() override;
    void unregisterView() override;
    void resumeBrandStylus() override { updateWritingStyle(); }

    // --- JotPalmRejectionDelegate ----------------------------------------------------------------------
    void jotStylusTouchBegan(const JotTouchSet& touches) override;
    void jotStylusTouchMoved(const JotTouchSet& touches) override;
    void jotStylusTouchEnded(const JotTouchSet& touches) override;
    void jotStylusTouchCancelled(const JotTouchSet& touches) override;
    void jotSuggestsToDisableGestures() override;
    void jotSuggestsToEnableGestures() override;

    // --- State (tests and the settings screen) ---------------------------------------------------------
    STYJotStylusPtr theStylus() const { return theStylus_; }
    std::shared_ptr<JotStylusManager> stylusControl() const { return stylusControl_; }

private:
    std::shared_ptr<STYJotStylusManager> sharedSelf();
    void schedule(const char* step, const ns::Variant& argument = {}, double delay = 0.0);
    void cancelDuplicates(const char* step, const ns::Variant& argument = {});
    void announceListChange();
    void initJotSDK();
    void shutdownJotSDK();
    void observeKitNotifications();
    void updateWritingStyle();
    void handlePreconnectedStylus() { announceListChange(); }
    void completeConnectedStylus(const STYJotStylusPtr& stylus);
    void resetPressureToIdle();
    // Makes the stylus object when there is none.
    void ensureStylus();

    void handleConnectionChangeNotification();
    void handleBatteryChangeNotification();
    void handleButton(int button, bool pressed);
    void handleStylusOffNotification();
    void handleStylusPairingNotification();
    void handleStylusConnectedNotification();
    void handleStylusDisconnectNotification();

    STYJotStylusPtr theStylus_;
    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;
    std::shared_ptr<JotStylusManager> stylusControl_;
    std::vector<ns::ObserverToken> observations_;
};
