/*
 * Turns pen tablet events and tracked touches into the callbacks of a Wacom kit. Proximity and
 * button events enter through penEvent, while touches enter through the tracker, which passes
 * pressures back to the manager. Both paths end in tell, which reaches the registered objects that
 * implement the protocol concerned. The selected device is the shared gate: until selectDevice has
 * succeeded, button and pressure events are dropped.
 */
#include "shared/stylus/Classes/pen_tablet_wacom_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/bluetooth/pen_tablet.h"

namespace {

// The device's pressure units: a touch's force, as a share of its greatest possible force, times this.
constexpr int kMaximumPressure = 2047;

class PenTabletDevice : public WacomDevice {
public:
    std::optional<std::string> getName() const override { return "Pen tablet"; }
    std::optional<std::string> getUUIDAsNSString() const override { return "pen-tablet"; }
    int getMinimumPressure() const override { return 0; }
    int getMaximumPressure() const override { return kMaximumPressure; }
};

bool isPen(const ui::TouchPtr& touch) { return touch && touch->type() == ui::TouchType::Stylus; }

// Scales force to the range 0 to 2047: a force of 0.5 with a maximum of 2 gives 0.25 * 2047 =
// 511.75. The negated comparison also catches a maximum that is not a number, and a force that is
// not finite counts as 0.
float devicePressure(const ui::Touch& touch) {
    const double maximum = touch.maximumPossibleForce();
    if (!(maximum > 0) || !std::isfinite(touch.force())) return 0.0f;
    return static_cast<float>(std::clamp(touch.force() / maximum, 0.0, 1.0) * kMaximumPressure);
}

// Keeps touches in the order they were added. Rejection affects only what getTouches returns; pen
// pressure is reported either way.
class PenTabletTracker : public TrackedTouches {
public:
    explicit PenTabletTracker(std::function<void(float)> pressure) : pressure_(std::move(pressure)) {}

    void setPressureTimeOffset(int) override {}  // the host names the pen's touches at once: no wait
    bool touchRejectionEnabled() const override { return rejection_; }
    void setTouchRejectionEnabled(bool enabled) override { rejection_ = enabled; }

    void addTouches(const ui::TouchSet& touches, const ui::TouchSet&, const std::shared_ptr<ui::View>&) override {
        for (const auto& touch : touches) {
            // A touch already tracked is skipped, so adding it again neither lists it twice nor
            // repeats its first pressure.
            if (!touch || std::find(tracked_.begin(), tracked_.end(), touch) != tracked_.end()) continue;
            tracked_.push_back(touch);
            if (isPen(touch)) pressure_(devicePressure(*touch));
        }
    }
    void moveTouches(const ui::TouchSet& touches, const ui::TouchSet&, const std::shared_ptr<ui::View>&) override {
        for (const auto& touch : touches)
            if (isPen(touch)) pressure_(devicePressure(*touch));
    }
    void removeTouches(const ui::TouchSet& touches, const ui::TouchSet&, const std::shared_ptr<ui::View>&) override {
        for (const auto& touch : touches) {
            auto at = std::find(tracked_.begin(), tracked_.end(), touch);
            // Only a tracked touch can end, so removing the same pen touch twice reports the
            // closing 0 once.
            if (at == tracked_.end()) continue;
            tracked_.erase(at);
            if (isPen(touch)) pressure_(0.0f);
        }
    }
    // With rejection on, the one touch taken for the stylus: the pen's, or else the mouse pointer's. A mouse
    // on a desktop is not a hand resting on the screen, so it is never rejected as a palm.
    ui::TouchSet getTouches() const override {
        if (!rejection_) return tracked_;
        // Two passes let the pen win whatever the order: finger, mouse, pen gives the pen; finger,
        // mouse gives the mouse; a finger alone gives an empty set.
        for (const auto& touch : tracked_)
            if (isPen(touch)) return {touch};
        for (const auto& touch : tracked_)
            if (touch && touch->type() == ui::TouchType::IndirectPointer) return {touch};
        return {};
    }

private:
    std::function<void(float)> pressure_;
    bool rejection_ = false;
    ui::TouchSet tracked_;
};

class PenTabletWacomManager : public WacomManager {
public:
    // Both callbacks hold a bare pointer to this manager, so the tracker it hands out must not be
    // given touches after the manager is gone.
    PenTabletWacomManager()
        : tracker_(std::make_shared<PenTabletTracker>([this](float pressure) { sendPressure(pressure); })),
          listening_(cb::addPenTabletListener([this](const cb::PenTabletEvent& event) { penEvent(event); })) {}

    void startDeviceDiscovery() override {
        discovering_ = true;
        // A pen that is already near will not enter proximity again, so it is reported at once.
        if (cb::isPenTabletPresent() && cb::isPenInProximity())
            tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDiscovered(device_); });
    }
    void stopDeviceDiscovery() override { discovering_ = false; }
    // Lists the connected device only; one that is merely discovered does not appear.
    std::vector<WacomDevicePtr> getDevices() const override {
        return selected_ ? std::vector<WacomDevicePtr>{device_} : std::vector<WacomDevicePtr>{};
    }
    WacomDevicePtr getSelectedDevice() const override { return selected_; }
    void selectDevice(const WacomDevicePtr& device) override {
        // A pen that went away meanwhile does not connect; the stylus manager gives the attempt up in time.
        if (device != device_ || selected_ || !cb::isPenInProximity()) return;
        // Set before the listeners are told, so one that asks for the selected device during the
        // callback gets it.
        selected_ = device_;
        tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceConnected(device_); });
    }
    void deselectDevice(const WacomDevicePtr& device) override {
        // Covers a pen leaving while nothing is connected: the device passed is then null and
        // nobody is told.
        if (!device || device != selected_) return;
        selected_.reset();
        // penEvent passes selected_ itself by reference, so the parameter is null after the reset;
        // device_ still names the pen.
        tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDisconnected(device_); });
    }
    void registerForNotifications(const ns::ObjectPtr& object) override {
        if (!object) return;
        // An object registered twice is still told only once for each event.
        for (const auto& r : registered_)
            if (r.lock() == object) return;
        registered_.push_back(object);
    }
    void deregisterForNotifications(const ns::ObjectPtr& object) override {
        // Entries whose object has died are swept out in the same pass, so a null argument does
        // just that sweep.
        std::erase_if(registered_, [&](const std::weak_ptr<ns::Object>& r) {
            auto live = r.lock();
            return !live || live == object;
        });
    }
    std::shared_ptr<TrackedTouches> currentlyTrackedTouches() const override { return tracker_; }

private:
    // One list serves both protocols: the cast picks out the objects that implement this one and
    // passes over the rest. The pointer from the cast keeps a listener alive during its call. One
    // deregistered midway is still told in this round if it is alive.
    template <class Protocol, class Call>
    void tell(Call&& call) {
        // A copy: a listener may register or deregister while it is told.
        const auto listeners = registered_;
        for (const auto& weak : listeners)
            if (auto protocol = std::dynamic_pointer_cast<Protocol>(weak.lock())) call(*protocol);
    }
    void penEvent(const cb::PenTabletEvent& event) {
        switch (event.kind) {
            case cb::PenTabletEventKind::EnterProximity:
                if (discovering_)
                    tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDiscovered(device_); });
                break;
            // Leaving disconnects the pen whether or not discovery is still running.
            case cb::PenTabletEventKind::LeaveProximity: deselectDevice(selected_); break;
            case cb::PenTabletEventKind::ButtonDown: sendButton(WacomStylusEventTypeButtonDown, event.button); break;
            case cb::PenTabletEventKind::ButtonUp: sendButton(WacomStylusEventTypeButtonUp, event.button); break;
        }
    }
    void sendButton(int type, int button) {
        WacomStylusEvent event;
        event.type = type;
        event.button = static_cast<unsigned>(button);
        send(event);
    }
    void sendPressure(float pressure) {
        WacomStylusEvent event;
        event.type = WacomStylusEventTypePressure;
        event.pressure = pressure;
        send(event);
    }
    void send(const WacomStylusEvent& event) {
        // A pen touch that ends after the pen has left proximity therefore sends no closing 0,
        // since the disconnection came first.
        if (!selected_) return;
        tell<WacomStylusEventCallback>([&](WacomStylusEventCallback& c) { c.stylusEvent(event); });
    }

    std::shared_ptr<PenTabletDevice> device_ = std::make_shared<PenTabletDevice>();
    WacomDevicePtr selected_;
    // Held weakly, so registering does not keep a listener alive.
    std::vector<std::weak_ptr<ns::Object>> registered_;
    std::shared_ptr<PenTabletTracker> tracker_;
    bool discovering_ = false;
    // Declared last, so it is set up after the members that penEvent uses and destroyed before
    // them.
    ns::ObserverToken listening_;
};

}  // namespace

std::shared_ptr<WacomManager> makePenTabletWacomManager() { return std::make_shared<PenTabletWacomManager>(); }

void installPenTabletWacomKit() {
    // Lives as long as the process, like a platform kit's manager.
    static const std::shared_ptr<WacomManager> manager = makePenTabletWacomManager();
    // The lambda needs no capture because the manager is static. Calling the function again
    // installs the same manager.
    setWacomKit([] { return manager; });
}
