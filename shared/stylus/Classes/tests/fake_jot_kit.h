/*
 * Replaces the Jot kit with a manager whose state the test writes directly. The adapter reaches it
 * through the provider that install() sets, reads status and battery from it and leaves its own
 * settings there. Changes are made known by notifications that carry no value, so the manager must
 * hold the new value before one is posted. Stylus touches are kept one record per touch, shared by
 * the test and the adapter.
 */
#pragma once
// A scripted Jot kit: tests change its connection status, battery, model and writing style, press buttons
// and send stylus touches and tip changes, as Adonit's kit would, and read back what the adapter set.
// Install it with install(); uninstall() puts the "no kit" state back.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/view.h"
#include "shared/stylus/Classes/jot_kit.h"

namespace stylustest {

// The pressure and location are plain fields that a test may change between two reads by the
// adapter, as a moving stylus would.
class FakeJotTouch : public JotTouch {
public:
    explicit FakeJotTouch(ui::TouchPtr t) : touch_(std::move(t)) {}
    unsigned pressure() const override { return kitPressure; }
    ui::TouchPtr touch() const override { return touch_; }
    cg::Point locationInView(const ui::View*) const override { return location; }

    unsigned kitPressure = 0;
    cg::Point location;

private:
    ui::TouchPtr touch_;
};

class FakeJotStylusManager : public JotStylusManager {
public:
    void setEnabled(bool on) override {
        enabled = on;
        calls.push_back(on ? "enable" : "disable");
    }
    void setPalmRejectorDelegate(std::weak_ptr<JotPalmRejectionDelegate> d) override { delegate = std::move(d); }
    bool rejectMode() const override { return reject; }
    // Changes of reject mode and of the unconnected pressure are kept as values and do not appear
    // in the log.
    void setRejectMode(bool on) override { reject = on; }
    unsigned unconnectedPressure() const override { return unconnected; }
    void setUnconnectedPressure(unsigned pressure) override { unconnected = pressure; }
    void registerView(const std::shared_ptr<ui::View>&) override { calls.push_back("registerView"); }
    void unregisterView(const std::shared_ptr<ui::View>&) override { calls.push_back("unregisterView"); }
    unsigned connectionStatus() const override { return status; }
    unsigned batteryLevel() const override { return battery; }
    unsigned preferredStylusModel() const override { return model; }
    unsigned writingStyle() const override { return style; }
    void setWritingStyle(unsigned s) override {
        style = s;
        calls.push_back("style " + std::to_string(s));
    }
    void forgetAndTurnOffStylus() override { calls.push_back("forget"); }
    JotTouchPtr jotTouchFor(const ui::TouchPtr& touch) override {
        // Indexing the map inserts an empty record for a new touch, which is then filled; later
        // calls for that touch return the same record. The key is a bare address, and the record's
        // own pointer keeps the touch alive, so the address cannot be reused by another touch
        // meanwhile.
        auto& record = touches[touch.get()];
        if (!record) record = std::make_shared<FakeJotTouch>(touch);
        return record;
    }

    std::shared_ptr<JotPalmRejectionDelegate> palmDelegate() const { return delegate.lock(); }
    int count(const std::string& call) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise, so "style 1" is counted apart from
        // "style 2".
        for (const auto& c : calls) n += c == call;
        return n;
    }

    bool enabled = false;
    bool reject = false;
    unsigned unconnected = 0;
    unsigned status = JotConnectionStatusOff;
    unsigned battery = 90;
    unsigned model = 2;
    unsigned style = 0;
    std::weak_ptr<JotPalmRejectionDelegate> delegate;
    std::vector<std::string> calls;
    std::map<const ui::Touch*, std::shared_ptr<FakeJotTouch>> touches;
};

class FakeJotKit {
public:
    void install() {
        // Each install starts with a fresh manager, dropping earlier settings, calls and touches.
        manager = std::make_shared<FakeJotStylusManager>();
        // The provider captures this object, so it must stay in place until uninstall() or another
        // setJotKit() call.
        setJotKit([this] { return manager; });
    }
    static void uninstall() { setJotKit(nullptr); }

    void status(unsigned value) {
        // Stored first, because a listener has to ask the manager for the status while the
        // notification is being delivered.
        manager->status = value;
        ns::NotificationCenter::defaultCenter()->post(kJotConnectionStatusNotification);
    }
    void battery(unsigned level) {
        manager->battery = level;
        ns::NotificationCenter::defaultCenter()->post(kJotBatteryLevelNotification);
    }
    static void post(const char* name) { ns::NotificationCenter::defaultCenter()->post(name); }

    // A touch of the stylus at the given kit pressure.
    std::shared_ptr<FakeJotTouch> touch(unsigned kitPressure) {
        // Going through jotTouchFor() stores the record under the new touch, so the adapter's own
        // lookup finds this same object. The cast holds because that method creates nothing but
        // FakeJotTouch.
        auto t = std::static_pointer_cast<FakeJotTouch>(manager->jotTouchFor(std::make_shared<ui::Touch>()));
        t->kitPressure = kitPressure;
        return t;
    }
    // Null when the adapter has set no palm delegate or the delegate is gone. Call install()
    // first, since manager is used unchecked.
    std::shared_ptr<JotPalmRejectionDelegate> palm() const { return manager->palmDelegate(); }

    std::shared_ptr<FakeJotStylusManager> manager;
};

}  // namespace stylustest
