/*
 * Holds the stylus layer's shared state and turns settings, life cycle calls and Bluetooth power
 * changes into work for the brand managers and the connection policy. Starting up, the connection
 * switch and Bluetooth power each set a desired state of 4 or 0 through changeDesiredStylusState,
 * and resume moves on toward the one already stored. Observable fields change inside
 * changeValueForKey, under the same keys the constructor declares. Brand managers read settings
 * back from the singleton, so a new value is stored before they are told of it.
 */
#include "shared/stylus/Classes/sty_stylus_manager.h"

#include <algorithm>
#include <array>

#include "platform/bluetooth/device_model.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/view.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"

namespace {

// Each key is shared by the constructor's declaration and the matching change announcement; if the
// two strings differed, observers of the declared property would miss the change.
const char* const kInstance = "instance";
const char* const kActiveStylus = "activeStylus";
const char* const kCurrentPressureStylus = "currentPressureStylus";
const char* const kPressureStylusState = "pressureStylusState";
const char* const kIsScanningForAvailableStyli = "isScanningForAvailableStyli";
const char* const kIsPalmRejectionOn = "isPalmRejectionOn";
const char* const kIsLeftHanded = "isLeftHanded";
const char* const kShouldConnect = "shouldConnectToFirstAvailableStylus";
const char* const kConnectToDistantStyli = "connectToDistantStyli";
const char* const kEnableNonProductionStyli = "enableNonProductionStyli";
const char* const kBluetoothState = "bluetoothState";

std::shared_ptr<STYStylusManager>& sharedInstance() {
    static std::shared_ptr<STYStylusManager> instance;
    return instance;
}

// Replaces the singleton, announcing it to "instance." observers.
void replaceInstance(std::shared_ptr<STYStylusManager> replacement) {
    auto classObject = STYStylusManager::classObject();
    classObject->willChangeValueForKey(kInstance);
    // Holding the old manager in a local delays its possible destruction until observers have been
    // told. After a null replacement, reading the "instance" property goes through instance() and
    // so makes a new manager.
    auto previous = std::exchange(sharedInstance(), std::move(replacement));
    classObject->didChangeValueForKey(kInstance);
}

}  // namespace

std::shared_ptr<STYStylusManager> STYStylusManager::instance() {
    auto& instance = sharedInstance();
    // Making the first manager is not announced to "instance" observers; only replaceInstance does
    // that.
    if (!instance) instance = std::make_shared<STYStylusManager>();
    return instance;
}

std::shared_ptr<ns::ClassObject> STYStylusManager::classObject() {
    // This object outlives the managers, so observers stay registered on it while the manager
    // behind "instance" is replaced.
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto classObject = ns::ClassObject::make("STYStylusManager");
        classObject->declareProperty(kInstance, [] { return ns::Variant(instance()); });
        return classObject;
    }();
    return object;
}

void STYStylusManager::resetInstanceForTesting() { replaceInstance(nullptr); }

bool STYStylusManager::isBluetoothLEiPad() { return isBluetoothLEModel(cb::hardwareModel()); }

bool STYStylusManager::isBluetoothLEModel(const std::string& model) {
    // "iPad1" is matched by containment on purpose: it also turns away any model that starts that way.
    for (const char* refused : {"iPhone", "iPod", "iPad1"})
        if (model.find(refused) != std::string::npos) return false;
    // These are compared whole: "iPad2,1" is refused but "iPad2,5" passes. A model matching
    // neither list, even an empty one, is accepted.
    for (const char* refused : {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4", "i386", "x86_64"})
        if (model == refused) return false;
    return true;
}

bool STYStylusManager::areActiveStyliSupported() {
    for (int brand : {STYStylusBrandJot, STYStylusBrandPogo, STYStylusBrandWacom})
        if (STYStylusBrandManagerClasses::isBrandSupported(brand)) return true;
    return false;
}

STYStylusManager::STYStylusManager() : fingerStylus_(std::make_shared<STYFingerStylus>()) {
    // Assigned directly because the property is declared only on the next line and nobody can be
    // observing yet. From here on the finger is the active stylus until another is set.
    activeStylus_ = fingerStylus_;
    declareProperty(kActiveStylus, [this] { return ns::Variant(activeStylus_); });
    declareProperty(kCurrentPressureStylus, [this] { return ns::Variant(currentPressureStylus_); });
    declareProperty(kPressureStylusState, [this] { return ns::Variant(pressureStylusState_); });
    declareProperty(kIsScanningForAvailableStyli, [this] { return ns::Variant(isScanningForAvailableStyli_); });
    declareProperty(kIsPalmRejectionOn, [this] { return ns::Variant(isPalmRejectionOn_); });
    declareProperty(kIsLeftHanded, [this] { return ns::Variant(isLeftHanded_); });
    declareProperty(kShouldConnect, [this] { return ns::Variant(shouldConnectToFirstAvailableStylus_); });
    declareProperty(kConnectToDistantStyli, [this] { return ns::Variant(connectToDistantStyli_); });
    declareProperty(kEnableNonProductionStyli, [this] { return ns::Variant(enableNonProductionStyli_); });
    declareProperty(kBluetoothState, [this] { return ns::Variant(bluetoothState_); });
    declareProperty("fingerStylus", [this] { return ns::Variant(fingerStylus_); });
    registerConnectionSelectors();
    registerButtonSelectors();
}

STYStylusManager::~STYStylusManager() = default;

std::shared_ptr<STYStylusManager> STYStylusManager::sharedSelf() {
    // Needs a shared_ptr that already owns the manager, so it must not be called from the
    // constructor, where shared_from_this would throw.
    return std::static_pointer_cast<STYStylusManager>(shared_from_this());
}

// --- Life cycle ------------------------------------------------------------------------------------------

void STYStylusManager::initiate() {
    if (isInitiated_) return;
    isInitiated_ = true;
    // With the switch off, only the flag is set; turning the switch on later does the same two
    // steps from its setter. The managers are made first so that the policy has brands to work
    // with.
    if (shouldConnectToFirstAvailableStylus_) {
        initiateBrandManagers();
        changeDesiredStylusState(STYStylusStateConnectedActive);
    }
}

void STYStylusManager::terminate() {
    if (!isInitiated_) return;
    // Cleared before disconnecting, so a switch change or a Bluetooth power-on arriving during the
    // teardown cannot ask for state 4 again.
    isInitiated_ = false;
    // The singleton slot may hold the last reference, and replaceInstance below empties it; this
    // copy keeps the object alive until the method returns.
    auto keepAlive = sharedSelf();
    changeDesiredStylusState(STYStylusStateDisconnected);
    // A manager that is not the singleton must not remove the one that is.
    if (sharedInstance().get() == this) replaceInstance(nullptr);
}

void STYStylusManager::suspend() {
    if (isSuspended_) return;
    isSuspended_ = true;
    stopScanningForAvailableStyli();
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.suspendBrandStylus(); });
}

void STYStylusManager::resume() {
    if (!isSuspended_) return;
    isSuspended_ = false;
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.resumeBrandStylus(); });
    // Comes after the brands have resumed, so that any connection work finds their kits running
    // again. The desired state itself is not changed here.
    movePressureStylusToDesiredState();
}

// --- Settings --------------------------------------------------------------------------------------------

void STYStylusManager::setShouldConnectToFirstAvailableStylus(bool connect) {
    if (connect) {
        // Runs before the equality check below, so the central manager follows every call; a
        // repeated true keeps the existing one.
        if (!bluetoothManager_) bluetoothManager_ = cb::CentralManager::make(sharedSelf());
    } else {
        bluetoothManager_.reset();
    }
    if (connect == shouldConnectToFirstAvailableStylus_) return;
    changeValueForKey(kShouldConnect, [&] { shouldConnectToFirstAvailableStylus_ = connect; });
    // Before initiate() the value is only stored, and initiate() reads it. This lets saved
    // settings be loaded first without making any brand manager.
    if (!isInitiated_) return;
    if (connect) {
        initiateBrandManagers();
        changeDesiredStylusState(STYStylusStateConnectedActive);
    } else {
        changeDesiredStylusState(STYStylusStateDisconnected);
    }
}

void STYStylusManager::setIsPalmRejectionOn(bool on) {
    changeValueForKey(kIsPalmRejectionOn, [&] { isPalmRejectionOn_ = on; });
    // Brand managers get no argument and look the value up on the singleton, so this must follow
    // the assignment.
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.updatePalmRejectionMode(); });
}

void STYStylusManager::setIsLeftHanded(bool leftHanded) {
    changeValueForKey(kIsLeftHanded, [&] { isLeftHanded_ = leftHanded; });
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.updateLeftOrRightHanded(); });
}

void STYStylusManager::setConnectToDistantStyli(bool connect) {
    changeValueForKey(kConnectToDistantStyli, [&] { connectToDistantStyli_ = connect; });
}

void STYStylusManager::setEnableNonProductionStyli(bool enable) {
    changeValueForKey(kEnableNonProductionStyli, [&] { enableNonProductionStyli_ = enable; });
}

void STYStylusManager::updateVelocityStylus(int velocityType, float filterLevel, float minVelocity,
                                            float maxVelocity) {
    fingerStylus_->setVelocityType(velocityType);
    fingerStylus_->setVelocityFilterLevel(filterLevel);
    fingerStylus_->setMinVelocity(minVelocity);
    fingerStylus_->setMaxVelocity(maxVelocity);
}

void STYStylusManager::setVelocityType(int velocityType) { fingerStylus_->setVelocityType(velocityType); }

void STYStylusManager::updatePressureStylusFilterLevel(float level) {
    // A level that arrives while there is no current pressure stylus is dropped, not remembered
    // for the next one. A brand stylus uses the level when it makes its filter.
    if (currentPressureStylus_) currentPressureStylus_->setLowPassFilterLevel(level);
}

// --- Observable state ------------------------------------------------------------------------------------

void STYStylusManager::setActiveStylus(STYStylusPtr stylus) {
    // This setter and the four after it make no comparison with the old value; a caller that wants
    // to avoid a repeated announcement has to check first.
    changeValueForKey(kActiveStylus, [&] { activeStylus_ = std::move(stylus); });
}

void STYStylusManager::setCurrentPressureStylus(STYStylusPtr stylus) {
    changeValueForKey(kCurrentPressureStylus, [&] { currentPressureStylus_ = std::move(stylus); });
}

void STYStylusManager::setPressureStylusState(int state) {
    changeValueForKey(kPressureStylusState, [&] { pressureStylusState_ = state; });
}

void STYStylusManager::setIsScanningForAvailableStyli(bool scanning) {
    changeValueForKey(kIsScanningForAvailableStyli, [&] { isScanningForAvailableStyli_ = scanning; });
}

void STYStylusManager::setBluetoothState(int state) {
    changeValueForKey(kBluetoothState, [&] { bluetoothState_ = state; });
}

// --- Drawing view ----------------------------------------------------------------------------------------

void STYStylusManager::registerViewForStylus(const std::shared_ptr<ui::View>& view) {
    // A null view does not unregister the current one, and registering the same view again does
    // not make the brands register twice.
    if (!view || view == registeredView_.lock()) return;
    unregisterViewForStylus();
    // Stored after the old view is unregistered and before the brands register, because they fetch
    // the view from the manager.
    registeredView_ = view;
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.registerView(); });
}

void STYStylusManager::unregisterViewForStylus() {
    if (!registeredView_.lock()) return;
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.unregisterView(); });
    // Reset last, so that registeredView() still answers the old view while the brands let go of
    // it.
    registeredView_.reset();
}

// --- Bluetooth -------------------------------------------------------------------------------------------

void STYStylusManager::centralManagerDidUpdateState(cb::CentralManager& central) {
    if (!ns::RunLoop::isMainThread()) {
        std::weak_ptr<STYStylusManager> weakSelf = sharedSelf();
        // Both references are weak, so a queued call keeps neither object alive and does nothing
        // if either is gone by the time it runs. The state is read on the main thread, so the call
        // sees the value current then, not the one that triggered it.
        std::weak_ptr<cb::CentralManager> weakCentral =
            std::static_pointer_cast<cb::CentralManager>(central.shared_from_this());
        ns::RunLoop::main().performOnMainThread([weakSelf, weakCentral] {
            auto self = weakSelf.lock();
            auto liveCentral = weakCentral.lock();
            if (self && liveCentral) self->centralManagerDidUpdateState(*liveCentral);
        });
        return;
    }
    const int state = central.state();
    setBluetoothState(state);
    // Power on asks for a connection only when the layer is initiated and the switch is on,
    // whereas power off asks for state 0 regardless. Other Bluetooth states are just stored and
    // announced.
    if (state == cb::CentralManagerStatePoweredOn) {
        if (isInitiated_ && shouldConnectToFirstAvailableStylus_) {
            joinNewlySupportedBrands();
            changeDesiredStylusState(STYStylusStateConnectedActive);
        }
    } else if (state == cb::CentralManagerStatePoweredOff) {
        changeDesiredStylusState(STYStylusStateDisconnected);
    }
}

// --- Saved settings --------------------------------------------------------------------------------------

ns::Dictionary STYStylusManager::toDictionary() const {
    // Only these three settings are saved; handedness, distant styli and non-production styli are
    // not.
    return ns::Dictionary{
        {kIsPalmRejectionOnKey, ns::Value(isPalmRejectionOn_)},
        {kStylusPressCountDataKey, ns::Value(stylusPressCountData_)},
        {kShouldConnectToFirstAvailableStylusKey, ns::Value(shouldConnectToFirstAvailableStylus_)},
    };
}

void STYStylusManager::fromDictionary(const ns::Dictionary& dictionary) {
    // The two switches go through their setters, so observers and brand managers hear of loaded
    // values. The press counts are replaced as a whole, not merged.
    if (auto it = dictionary.find(kIsPalmRejectionOnKey); it != dictionary.end())
        setIsPalmRejectionOn(it->second.boolValue());
    // Saved settings come from outside: counts that are not a dictionary are passed over.
    if (auto it = dictionary.find(kStylusPressCountDataKey); it != dictionary.end() && it->second.isDictionary())
        stylusPressCountData_ = it->second.dictionaryValue();
    // Read last because turning the switch on in an initiated manager starts the connection policy
    // at once, and palm rejection and the press counts should be in place by then.
    if (auto it = dictionary.find(kShouldConnectToFirstAvailableStylusKey); it != dictionary.end())
        setShouldConnectToFirstAvailableStylus(it->second.boolValue());
}
