#pragma once
// The stylus layer's singleton. It keeps one brand manager per supported brand, decides which discovered
// pressure stylus to connect and when, follows it through its connection states, keeps the finger active
// until a pressure stylus is connected and active, turns hardware buttons into clicks, double clicks and
// long presses, follows Bluetooth power and the connection switch, keeps per-stylus press counts and saves
// its settings into a dictionary.
//
// Observers watch it through key paths rooted at "instance." on classObject(). Timings are delayed
// performs on the main run loop, cancelled by target and selector; times come from the media clock.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/central_manager.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "shared/stylus/Classes/sty_finger_stylus.h"
#include "shared/stylus/Classes/sty_stylus.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

namespace ui {
class View;
}

class STYStylusManager : public ns::Object,
                         public STYStylusBrandManagerDelegate,
                         public STYStylusDelegate,
                         public cb::CentralManagerDelegate {
public:
    // Keys of the saved dictionary.
    static constexpr const char* kIsPalmRejectionOnKey = "isPalmRejectionOn";
    static constexpr const char* kStylusPressCountDataKey = "stylusPressCountData";
    static constexpr const char* kShouldConnectToFirstAvailableStylusKey = "shouldConnectToFirstAvailableStylus";

    static constexpr int kMaximumPressCount = 60;
    static constexpr double kConnectionTimeout = 7.0;
    static constexpr double kLongPressTime = 4.0;
    static constexpr double kClickWindow = 0.35;

    // The singleton, made on first use (main thread only). Replaced only after terminate().
    static std::shared_ptr<STYStylusManager> instance();
    // The class object observers register "instance." key paths on.
    static std::shared_ptr<ns::ClassObject> classObject();
    // Forgets the singleton, announcing it, so the next instance() makes a fresh one.
    static void resetInstanceForTesting();

    // Whether the device can run the brands' kits: the hardware model rule below.
    static bool isBluetoothLEiPad();
    // The rule over a model string: refused when it contains "iPhone", "iPod" or "iPad1", or is one of the
    // early iPad 2 models or a simulator ("i386", "x86_64").
    static bool isBluetoothLEModel(const std::string& model);
    // True when the Jot, Pogo or Wacom class (asked in that order) is supported.
    static bool areActiveStyliSupported();

    STYStylusManager();
    ~STYStylusManager() override;

    // --- Life cycle ------------------------------------------------------------------------------------
    void initiate();
    void terminate();
    void suspend();
    void resume();

    // --- Settings --------------------------------------------------------------------------------------
    std::shared_ptr<STYStylusManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool shouldConnectToFirstAvailableStylus() const { return shouldConnectToFirstAvailableStylus_; }
    void setShouldConnectToFirstAvailableStylus(bool connect);
    bool isPalmRejectionOn() const { return isPalmRejectionOn_; }
    void setIsPalmRejectionOn(bool on);
    bool isLeftHanded() const { return isLeftHanded_; }
    void setIsLeftHanded(bool leftHanded);
    bool connectToDistantStyli() const { return connectToDistantStyli_; }
    void setConnectToDistantStyli(bool connect);
    bool enableNonProductionStyli() const { return enableNonProductionStyli_; }
    void setEnableNonProductionStyli(bool enable);
    void updateVelocityStylus(int velocityType, float filterLevel, float minVelocity, float maxVelocity);
    void setVelocityType(int velocityType);
    void updatePressureStylusFilterLevel(float level);

    // --- State -----------------------------------------------------------------------------------------
    STYStylusPtr activeStylus() const { return activeStylus_; }
    std::shared_ptr<STYFingerStylus> velocityStylus() const { return fingerStylus_; }
    std::shared_ptr<STYFingerStylus> fingerStylus() const { return fingerStylus_; }
    STYStylusPtr currentPressureStylus() const { return currentPressureStylus_; }
    int pressureStylusState() const { return pressureStylusState_; }
    int desiredStylusState() const { return desiredStylusState_; }
    bool isScanningForAvailableStyli() const { return isScanningForAvailableStyli_; }
    int bluetoothState() const { return bluetoothState_; }
    bool isInitiated() const { return isInitiated_; }
    bool isSuspended() const { return isSuspended_; }
    std::shared_ptr<cb::CentralManager> bluetoothManager() const { return bluetoothManager_; }
    std::shared_ptr<ui::View> registeredView() const { return registeredView_.lock(); }
    // Brand managers by brand number, in brand order.
    const std::map<int, STYStylusBrandManagerPtr>& stylusBrandManagers() const { return stylusBrandManagers_; }

    // --- Press counts ----------------------------------------------------------------------------------
    // The stylus's count; 0 without a UUID or an entry.
    int pressCountForStylus(const STYStylus& stylus) const;
    const ns::Dictionary& stylusPressCountData() const { return stylusPressCountData_; }

    // --- Button recognition state ----------------------------------------------------------------------
    bool wasStylusHardwareButtonPressed() const { return wasStylusHardwareButtonPressed_; }
    int numberOfClicksOnHardwareButton() const { return numberOfClicksOnHardwareButton_; }
    int lastHardwareButtonPressed() const { return lastHardwareButtonPressed_; }

    // --- Drawing view ----------------------------------------------------------------------------------
    void registerViewForStylus(const std::shared_ptr<ui::View>& view);
    void unregisterViewForStylus();

    // --- Connection ------------------------------------------------------------------------------------
    void disconnectPressureStylus();
    // The brand managers' lists as one, in brand order.
    int availableStyliCount() const;
    STYStylusPtr availableStylusAtIndex(int index) const;

    // --- Saved settings --------------------------------------------------------------------------------
    ns::Dictionary toDictionary() const;
    // Each key is optional; an empty dictionary changes nothing.
    void fromDictionary(const ns::Dictionary& dictionary);

    // --- Delegate protocols ----------------------------------------------------------------------------
    void availableStyliChangedForBrand(int brand) override;
    void stylusStateChanged(int state) override;
    void stylusButtonPressed(int button, bool pressed) override;
    void stylusTipPressed(bool pressed) override;
    void centralManagerDidUpdateState(cb::CentralManager& central) override;

private:
    std::shared_ptr<STYStylusManager> sharedSelf();
    template <class Call>
    void forEachBrandManager(Call&& call) const {
        // A copy: a brand manager's reaction may change the table.
        const auto managers = stylusBrandManagers_;
        for (const auto& [brand, manager] : managers) call(*manager);
    }

    // Connection policy (sty_stylus_manager_connection.cpp).
    void registerConnectionSelectors();
    // Creates the managers of supported brands not yet created, and returns those it created.
    std::vector<STYStylusBrandManagerPtr> initiateBrandManagers();
    void joinNewlySupportedBrands();
    void changeDesiredStylusState(int state);
    void movePressureStylusToDesiredState();
    void startScanningForAvailableStyli();
    void stopScanningForAvailableStyli();
    void connectToMostDesirableStyli();
    void determineRecheckTimestamp(STYStylus& stylus, double now) const;
    void startConnectingToAvailableStylus(const STYStylusPtr& stylus);
    void cancelConnectingStylus();
    void setPressCountForStylus(const STYStylus& stylus, int count);

    // Button recognition (sty_stylus_manager_buttons.cpp).
    void registerButtonSelectors();
    void resetHardwareButtonGesture();
    void cancelHardwareButtonResolutions();
    void resolveHardwareButtonClick();
    void resolveHardwareButtonLongPress();

    // Observable setters.
    void setActiveStylus(STYStylusPtr stylus);
    void setCurrentPressureStylus(STYStylusPtr stylus);
    void setPressureStylusState(int state);
    void setIsScanningForAvailableStyli(bool scanning);
    void setBluetoothState(int state);

    std::weak_ptr<STYStylusManagerDelegate> delegate_;
    STYStylusPtr activeStylus_;
    int pressureStylusState_ = STYStylusStateDisconnected;
    bool isScanningForAvailableStyli_ = false;
    bool isPalmRejectionOn_ = false;
    bool isLeftHanded_ = false;
    bool shouldConnectToFirstAvailableStylus_ = false;
    bool connectToDistantStyli_ = false;
    bool enableNonProductionStyli_ = false;
    int bluetoothState_ = cb::CentralManagerStateUnknown;
    STYStylusPtr currentPressureStylus_;
    std::weak_ptr<ui::View> registeredView_;
    bool isInitiated_ = false;
    ns::Dictionary stylusPressCountData_;
    bool wasStylusHardwareButtonPressed_ = false;
    int numberOfClicksOnHardwareButton_ = 0;
    int lastHardwareButtonPressed_ = 0;
    std::map<int, STYStylusBrandManagerPtr> stylusBrandManagers_;
    std::shared_ptr<STYFingerStylus> fingerStylus_;
    int desiredStylusState_ = STYStylusStateDisconnected;
    // Media-clock time of the last choice of the most desirable stylus.
    double lastChoiceTimestamp_ = 0.0;
    bool isSuspended_ = false;
    std::shared_ptr<cb::CentralManager> bluetoothManager_;
};
