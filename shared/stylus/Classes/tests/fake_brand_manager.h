/*
 * Stands in for a real brand so that a stylus manager can be tested without hardware. A test fills
 * the list through discover(), which can notify the delegate, and the code under test then reads
 * the list by index. Requests made to the brand are appended to a text log in the order they
 * arrive. Connecting moves the stylus to a preset state and stops there, so the test itself must
 * bring it to a connected state.
 */
#pragma once
// A scripted brand of pressure styli for the manager's tests: styli with a chosen identifier, signal and
// connectability, and a brand manager that records every call and connects as told.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

namespace stylustest {

class FakeStylus : public STYStylus {
public:
    // In the initialiser list uuid inside std::move is the parameter, not the member of the same
    // name.
    FakeStylus(int brand, std::string uuid, std::optional<int> rssi = std::nullopt)
        : uuid(std::move(uuid)), rssi(rssi) {
        setBrand(brand);
        setIsPressureStylus(true);
        setSupportsPalmRejection(true);
    }
    std::string UUID() const override { return uuid; }
    std::optional<int> RSSI() const override { return rssi; }
    bool canConnect() const override { return connectable; }
    bool isConnectedOrPairing() const override {
        // Relies on the connected states being numbered from ConnectedStopped upwards; pairing
        // lies outside that range and is tested by itself. A stylus that is merely connecting does
        // not count.
        return stylusState() == STYStylusStatePairing || stylusState() >= STYStylusStateConnectedStopped;
    }
    // Each call is counted, but only a stopped, connected stylus becomes active, so a count of 2
    // may go with a single state change.
    void start() override {
        ++startCount;
        if (stylusState() == STYStylusStateConnectedStopped) changeStylusState(STYStylusStateConnectedActive);
    }

    std::string uuid;
    std::optional<int> rssi;
    bool connectable = true;
    int startCount = 0;
};

class FakeBrandManager : public STYStylusBrandManager {
public:
    explicit FakeBrandManager(int brand) : brand_(brand) {}

    int brand() const override { return brand_; }
    std::shared_ptr<STYStylusBrandManagerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusBrandManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
    int availableStyliCount() const override { return static_cast<int>(styli.size()); }
    STYStylusPtr availableStylusAtIndex(int index) const override {
        return index >= 0 && index < availableStyliCount() ? styli[index] : nullptr;
    }
    void startScanningForAvailableStyli() override { calls.push_back("startScanning"); }
    void stopScanningForAvailableStyli() override { calls.push_back("stopScanning"); }
    void startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                          std::weak_ptr<STYStylusDelegate> stylusDelegate) override {
        // Logged before the state changes, so calls provoked by the change come later in the log.
        // The stylus must not be null.
        calls.push_back("connect " + stylus->UUID());
        stylus->setDelegate(std::move(stylusDelegate));
        stylus->changeStylusState(connectingState);
    }
    void disconnectBrandStylus(const STYStylusPtr& stylus) override {
        calls.push_back("disconnect " + stylus->UUID());
        // A request for another brand's stylus is logged but leaves that stylus as it was.
        if (stylus->brand() == brand_) stylus->changeStylusState(STYStylusStateDisconnected);
    }
    void registerView() override { calls.push_back("registerView"); }
    void unregisterView() override { calls.push_back("unregisterView"); }
    void suspendBrandStylus() override { calls.push_back("suspend"); }
    void resumeBrandStylus() override { calls.push_back("resume"); }
    void enableStylusSupport() override { calls.push_back("enable"); }
    void disableStylusSupport() override { calls.push_back("disable"); }
    void updatePalmRejectionMode() override { calls.push_back("palmRejection"); }
    void updateLeftOrRightHanded() override { calls.push_back("handedness"); }

    // Adds a stylus to the list; `announce` tells the manager as a kit's discovery would.
    std::shared_ptr<FakeStylus> discover(std::string uuid, std::optional<int> rssi = std::nullopt,
                                         bool announce = true) {
        auto stylus = std::make_shared<FakeStylus>(brand_, std::move(uuid), rssi);
        // The stylus joins the list before the announcement, so a delegate that reads the list at
        // once finds it. With announce false the test can add several and call announceChange()
        // once.
        styli.push_back(stylus);
        if (announce) announceChange();
        return stylus;
    }
    void announceChange() {
        if (auto d = delegate()) d->availableStyliChangedForBrand(brand_);
    }
    // Compares whole entries: after "connect A" is logged, called("connect A") is true and
    // called("connect") is false.
    bool called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }

    // Holds the same objects that discover() returns, so a test can change a stylus's signal or
    // connectable flag after it is listed.
    std::vector<std::shared_ptr<FakeStylus>> styli;
    std::vector<std::string> calls;
    // The state a stylus reports when the manager starts connecting it (2, or 1 for a kit that pairs).
    int connectingState = STYStylusStateConnecting;

private:
    int brand_;
    std::weak_ptr<STYStylusBrandManagerDelegate> delegate_;
};

}  // namespace stylustest
