/*
 * Plays both sides of the Pogo kit for a test. The adapter asks the installed factory for a
 * manager and hands over its delegate; from then on its requests are logged as text and the test's
 * helpers report events back through that delegate. Requests have no effect of their own: a logged
 * connect leaves the pen unconnected until the test calls connect(). Events sent while there is no
 * manager or no living delegate are dropped, though changes to the peripherals still happen.
 */
#pragma once
// A scripted Pogo kit: tests put pens in range, connect and disconnect them, and send pressure, button,
// tip and touch-type reports, as the pen maker's kit would. The kit manager records every call the adapter
// makes. Install it with install(); uninstall() puts the "no kit" state back.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/view.h"
#include "shared/stylus/Classes/pogo_kit.h"

namespace stylustest {

// The identifier hangs on the parent rather than on the peripheral, so a test can take away either
// one to try a pen without an identifier.
class FakeParentPeripheral : public T1ParentPeripheral {
public:
    std::optional<std::array<std::uint8_t, 16>> UUID() const override { return uuid; }
    std::optional<std::array<std::uint8_t, 16>> uuid;
};

// The getters return the public fields as they are, so a test sets connected, battery or signal
// directly and then calls update() to report it.
class FakePeripheral : public T1Peripheral {
public:
    std::optional<std::string> productName() const override { return name; }
    int batteryLevel() const override { return battery; }
    bool isConnected() const override { return connected; }
    bool isBeingConnected() const override { return beingConnected; }
    std::optional<int> RSSI() const override { return rssi; }
    std::shared_ptr<T1ParentPeripheral> parentPeripheral() const override { return parent; }

    std::optional<std::string> name;
    int battery = 80;
    bool connected = false;
    bool beingConnected = false;
    std::optional<int> rssi;
    std::shared_ptr<FakeParentPeripheral> parent;
};

// A pen is made when a peripheral connects and points back to it; two connections of one
// peripheral give two pen objects.
class FakePen : public T1PogoPen {
public:
    explicit FakePen(std::shared_ptr<FakePeripheral> p) : peripheral_(std::move(p)) {}
    std::shared_ptr<T1Peripheral> peripheral() const override { return peripheral_; }

private:
    std::shared_ptr<FakePeripheral> peripheral_;
};

class FakePogoManager : public T1PogoManager {
public:
    // The delegate is held weakly, so the fake does not keep the adapter alive and a test can let
    // it go.
    explicit FakePogoManager(std::weak_ptr<T1PogoDelegate> d) : delegate(std::move(d)) {}

    void setEnablePenInputOverNetworkIfIncompatiblePad(bool enable) override {
        calls.push_back(std::string("penInputOverNetwork ") + (enable ? "YES" : "NO"));
    }
    void registerView(const std::shared_ptr<ui::View>&) override { calls.push_back("registerView"); }
    void deregisterView(const std::shared_ptr<ui::View>&) override { calls.push_back("deregisterView"); }
    void connectPeripheral(const std::shared_ptr<T1Peripheral>& p) override { calls.push_back("connect " + nameOf(p)); }
    void disconnectPeripheral(const std::shared_ptr<T1Peripheral>& p) override {
        calls.push_back("disconnect " + nameOf(p));
    }
    void setEnableAutoconnectForPeripheral(bool enable, const std::shared_ptr<T1Peripheral>& p) override {
        // Reads as, for example, "autoconnect YES A" for a peripheral named A; count() needs the
        // exact text.
        calls.push_back(std::string("autoconnect ") + (enable ? "YES " : "NO ") + nameOf(p));
    }
    void setPressureResponseForPen(int response, const std::shared_ptr<T1PogoPen>& pen) override {
        calls.push_back("pressureResponse " + std::to_string(response) + " " +
                        (pen ? nameOf(pen->peripheral()) : std::string("nil")));
    }
    bool touchIsPen(const ui::TouchPtr& touch) const override {
        // The answer comes from the set the test fills, matched by touch pointer; a touch is not a
        // pen's until it is put there.
        return std::find(penTouches.begin(), penTouches.end(), touch) != penTouches.end();
    }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    static std::string nameOf(const std::shared_ptr<T1Peripheral>& p) {
        // "?" means a peripheral without a name, "nil" no peripheral at all.
        return p ? p->productName().value_or("?") : std::string("nil");
    }

    std::weak_ptr<T1PogoDelegate> delegate;
    std::vector<std::string> calls;
    ui::TouchSet penTouches;
};

class FakePogoKit {
public:
    void install() {
        // The manager is made when the adapter asks, not here, because it needs the adapter's
        // delegate. Each request replaces the previous manager together with its log, and
        // managersMade shows how many were asked for. The factory captures this object, which must
        // stay in place while installed.
        setPogoKit([this](std::weak_ptr<T1PogoDelegate> d) {
            manager = std::make_shared<FakePogoManager>(std::move(d));
            ++managersMade;
            return manager;
        });
    }
    static void uninstall() { setPogoKit(nullptr); }

    // A pen coming into range; the kit keeps it for the rest of the test.
    std::shared_ptr<FakePeripheral> peripheral(const std::string& name, std::optional<int> rssi = std::nullopt) {
        auto p = std::make_shared<FakePeripheral>();
        p->name = name;
        p->rssi = rssi;
        p->parent = std::make_shared<FakeParentPeripheral>();
        std::array<std::uint8_t, 16> uuid{};
        // The last byte counts the peripherals made so far, giving each its own identifier: the
        // first gets 1, the second 2. It is taken before the push below, and one byte is enough
        // for 255 before it wraps to 0.
        uuid[15] = static_cast<std::uint8_t>(peripherals.size() + 1);
        p->parent->uuid = uuid;
        // Nothing is reported here; use discover() when the adapter should hear of the pen.
        peripherals.push_back(p);
        return p;
    }
    std::shared_ptr<FakePeripheral> discover(const std::string& name, std::optional<int> rssi = std::nullopt) {
        auto p = peripheral(name, rssi);
        // Dereferencing manager needs no test of its own, since delegate() returns null when there
        // is no manager.
        if (auto d = delegate()) d->pogoManagerDidDiscoverPeripheral(*manager, p);
        return p;
    }
    // The kit connects the pen and reports it.
    std::shared_ptr<FakePen> connect(const std::shared_ptr<FakePeripheral>& p) {
        auto pen = std::make_shared<FakePen>(p);
        pens.push_back(pen);
        // Set before the two reports, so an adapter that asks the peripheral during either one
        // sees it connected. The will-connect report comes first, then the did-connect report.
        p->connected = true;
        if (auto d = delegate()) {
            d->pogoManagerWillConnectPen(*manager, pen);
            d->pogoManagerDidConnectPen(*manager, pen);
        }
        return pen;
    }
    void disconnect(const std::shared_ptr<FakePen>& pen) {
        // The flag falls before the report for the same reason as in connect(). The cast holds
        // because a FakePen is built from a FakePeripheral.
        std::static_pointer_cast<FakePeripheral>(pen->peripheral())->connected = false;
        if (auto d = delegate()) d->pogoManagerDidDisconnectPen(*manager, pen);
    }
    void pressure(const std::shared_ptr<FakePen>& pen, float value) {
        // The value goes in the first field of the event, the one touchType() leaves at 0.
        if (auto d = delegate()) d->pogoManagerDidChangePressureForPen(*manager, {value, 0, 0}, pen);
    }
    void buttonDown(const std::shared_ptr<FakePen>& pen) {
        if (auto d = delegate()) d->pogoManagerDidDetectButtonDownForPen(*manager, {}, pen);
    }
    void buttonUp(const std::shared_ptr<FakePen>& pen) {
        if (auto d = delegate()) d->pogoManagerDidDetectButtonUpForPen(*manager, {}, pen);
    }
    void tipDown(const std::shared_ptr<FakePen>& pen) {
        if (auto d = delegate()) d->pogoManagerDidDetectTipDownForPen(*manager, {}, pen);
    }
    void tipUp(const std::shared_ptr<FakePen>& pen) {
        if (auto d = delegate()) d->pogoManagerDidDetectTipUpForPen(*manager, {}, pen);
    }
    void touchType(const std::shared_ptr<FakePen>& pen, int type, int previous) {
        // The new type goes before the previous one, and the test supplies both; nothing here
        // remembers the last type sent.
        if (auto d = delegate()) d->pogoManagerDidChangeTouchTypeForPen(*manager, {0, type, previous}, pen);
    }
    void update(const std::shared_ptr<FakePeripheral>& p) {
        // The report carries just the peripheral, so change its fields before calling this.
        if (auto d = delegate()) d->pogoManagerDidUpdatePeripheral(*manager, p);
    }

    // Also null before the adapter has asked for a manager, which lets the helpers run safely
    // before then.
    std::shared_ptr<T1PogoDelegate> delegate() const { return manager ? manager->delegate.lock() : nullptr; }

    std::shared_ptr<FakePogoManager> manager;
    int managersMade = 0;
    // The kit holds these strongly, so a pen stays valid even when the adapter lets go of it.
    std::vector<std::shared_ptr<FakePeripheral>> peripherals;
    std::vector<std::shared_ptr<FakePen>> pens;
};

}  // namespace stylustest
