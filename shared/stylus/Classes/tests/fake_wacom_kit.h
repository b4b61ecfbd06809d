/*
 * Simulates the Wacom kit around one list of registered objects. The adapter registers itself for
 * discovery reports and a connected stylus for stylus events; tell() picks the right listeners by
 * the interface they implement. The adapter's requests change the selection and the log, while
 * connecting and disconnecting happen when the test says so. The adapter queues its reaction to
 * discovery reports, so a test must let the main run loop run before checking the outcome. Touches
 * handed to the tracker are recorded, and the test chooses which ones come back as the stylus's.
 */
#pragma once
// A scripted Wacom kit: tests bring devices into range, connect and disconnect them and send stylus events,
// as Wacom's kit would. The manager records every call the adapter makes and the two application-state
// notifications it hears. Install it with install(); uninstall() puts the "no kit" state back.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/view.h"
#include "shared/stylus/Classes/wacom_kit.h"

namespace stylustest {

class FakeWacomDevice : public WacomDevice {
public:
    std::optional<std::string> getName() const override { return name; }
    std::optional<std::string> getUUIDAsNSString() const override { return uuid; }
    int getMinimumPressure() const override { return minimum; }
    int getMaximumPressure() const override { return maximum; }

    std::optional<std::string> name;
    std::optional<std::string> uuid;
    // The default range is 0 to 2047; a test may change it to see how pressure is scaled.
    int minimum = 0;
    int maximum = 2047;
};

class FakeTrackedTouches : public TrackedTouches {
public:
    void setPressureTimeOffset(int microseconds) override { pressureTimeOffset = microseconds; }
    bool touchRejectionEnabled() const override { return rejection; }
    void setTouchRejectionEnabled(bool enabled) override {
        rejection = enabled;
        // Counts each write, even one that repeats the present value, which lets a test prove that
        // the adapter skips needless writes.
        ++rejectionChanges;
    }
    void addTouches(const ui::TouchSet& touches, const ui::TouchSet& known,
                    const std::shared_ptr<ui::View>& view) override {
        record("add", touches, known, view);
    }
    void moveTouches(const ui::TouchSet& touches, const ui::TouchSet& known,
                     const std::shared_ptr<ui::View>& view) override {
        record("move", touches, known, view);
    }
    void removeTouches(const ui::TouchSet& touches, const ui::TouchSet& known,
                       const std::shared_ptr<ui::View>& view) override {
        record("remove", touches, known, view);
    }
    // Independent of the feeds: adding or removing touches does not alter this set, so the test
    // fills it by hand.
    ui::TouchSet getTouches() const override { return stylusTouches; }

    // One call to the tracker, with its own copies of both sets, so later changes by the caller do
    // not alter the record. The view is held strongly as long as the feed is.
    struct Feed {
        std::string step;
        ui::TouchSet touches;
        ui::TouchSet known;
        std::shared_ptr<ui::View> view;
    };
    void record(const std::string& step, const ui::TouchSet& touches, const ui::TouchSet& known,
                const std::shared_ptr<ui::View>& view) {
        feeds.push_back({step, touches, known, view});
    }

    int pressureTimeOffset = 0;
    bool rejection = false;
    int rejectionChanges = 0;
    std::vector<Feed> feeds;
    ui::TouchSet stylusTouches;
};

class FakeWacomManager : public WacomManager {
public:
    FakeWacomManager() {
        auto& centre = ns::NotificationCenter::defaultCenter();
        // The null object means a post from any sender is heard. The callbacks write to this
        // manager's log, and their tokens are stored in the manager itself.
        background = centre->addObserver(kWacomEnteredBackgroundNotification, nullptr,
                                         [this](const ns::Notification&) { calls.push_back("background"); });
        foreground = centre->addObserver(kWacomEnteredForegroundNotification, nullptr,
                                         [this](const ns::Notification&) { calls.push_back("foreground"); });
    }

    void startDeviceDiscovery() override { calls.push_back("startDiscovery"); }
    void stopDeviceDiscovery() override { calls.push_back("stopDiscovery"); }
    std::vector<WacomDevicePtr> getDevices() const override { return connected; }
    WacomDevicePtr getSelectedDevice() const override { return selected; }
    void selectDevice(const WacomDevicePtr& device) override {
        calls.push_back("select " + nameOf(device));
        // Selecting does not connect: the device joins the connected list and is reported when the
        // test calls connect().
        selected = device;
    }
    void deselectDevice(const WacomDevicePtr& device) override {
        calls.push_back("deselect " + nameOf(device));
        // Deselecting some other device is logged but keeps the selection. No disconnection is
        // reported from here; the test follows up with disconnect().
        if (device && device == selected) selected = nullptr;
    }
    void registerForNotifications(const ns::ObjectPtr& object) override {
        calls.push_back("register");
        // Kept weakly, so registration does not prolong an object's life. Duplicates are not
        // filtered: an object registered twice is told twice.
        registered.push_back(object);
    }
    void deregisterForNotifications(const ns::ObjectPtr& object) override {
        calls.push_back("deregister");
        // Removes each entry for the object, so one call undoes repeated registrations.
        std::erase_if(registered, [&](const std::weak_ptr<ns::Object>& r) { return r.lock() == object; });
    }
    std::shared_ptr<TrackedTouches> currentlyTrackedTouches() const override { return tracker; }

    template <class Protocol, class Call>
    void tell(Call&& call) {
        // Works on a copy because a listener may register or deregister during its call, which
        // would upset a loop over the list itself. A listener removed during the round is still
        // told in that round if it is alive.
        const auto listeners = registered;
        for (const auto& weak : listeners)
            if (auto protocol = std::dynamic_pointer_cast<Protocol>(weak.lock())) call(*protocol);
    }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    static std::string nameOf(const WacomDevicePtr& device) {
        return device ? device->getName().value_or("?") : std::string("nil");
    }

    std::vector<std::string> calls;
    std::vector<std::weak_ptr<ns::Object>> registered;
    std::vector<WacomDevicePtr> connected;
    WacomDevicePtr selected;
    std::shared_ptr<FakeTrackedTouches> tracker = std::make_shared<FakeTrackedTouches>();
    ns::ObserverToken background;
    ns::ObserverToken foreground;
};

class FakeWacomKit {
public:
    void install() {
        // Made at once, so a test can use the manager before the adapter asks for it. The provider
        // below captures this object, which must stay in place while installed.
        manager = std::make_shared<FakeWacomManager>();
        setWacomKit([this] { return manager; });
    }
    static void uninstall() { setWacomKit(nullptr); }

    std::shared_ptr<FakeWacomDevice> device(const std::string& name) {
        auto d = std::make_shared<FakeWacomDevice>();
        d->name = name;
        // Derived from the name alone: "A" gives "WACOM-A", so two devices of the same name share
        // an identifier and can test the adapter's check for duplicates.
        d->uuid = "WACOM-" + name;
        devices.push_back(d);
        return d;
    }
    std::shared_ptr<FakeWacomDevice> discover(const std::string& name) {
        auto d = device(name);
        // Reaches an adapter that has registered by now; an earlier discovery is not repeated for
        // one that registers later.
        manager->tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDiscovered(d); });
        return d;
    }
    // The kit connects the device (selected by the adapter, or by itself) and reports it.
    void connect(const std::shared_ptr<FakeWacomDevice>& d) {
        // The selection must be in place before the report, because the adapter lists a connected
        // device by asking the kit for the selected one.
        manager->selected = d;
        // Keeps a reconnected device from being listed twice, as the adapter makes one pass for
        // each entry when it starts scanning.
        if (std::find(manager->connected.begin(), manager->connected.end(), d) == manager->connected.end())
            manager->connected.push_back(d);
        manager->tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceConnected(d); });
    }
    void disconnect(const std::shared_ptr<FakeWacomDevice>& d) {
        std::erase(manager->connected, d);
        // Both the list and the selection are updated before the report, so a listener sees the
        // kit without the device. Another device's selection is kept.
        if (manager->selected == d) manager->selected = nullptr;
        manager->tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDisconnected(d); });
    }
    void event(const WacomStylusEvent& e) {
        // Until the adapter has registered a stylus, the event finds no listener and is lost.
        manager->tell<WacomStylusEventCallback>([&](WacomStylusEventCallback& c) { c.stylusEvent(e); });
    }
    // Sends the value as given, with the event's other two fields at 0; it is not checked against
    // a device's range.
    void pressure(float value) { event({WacomStylusEventTypePressure, value, 0, 0}); }

    std::shared_ptr<FakeWacomManager> manager;
    std::vector<std::shared_ptr<FakeWacomDevice>> devices;
};

}  // namespace stylustest
