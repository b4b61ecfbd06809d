#pragma once
// The stylus manager of stylus_manager_fixture.h with the real Pogo adapter as brand 1, over a scripted kit.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shared/stylus/Classes/sty_pogo_stylus_manager.h"
#include "shared/stylus/Classes/tests/fake_pogo_kit.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {

class RecordingListDelegate : public STYStylusBrandManagerDelegate {
public:
    void availableStyliChangedForBrand(int brand) override { announcements.push_back(brand); }
    std::vector<int> announcements;
};

class PogoTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        kit.install();
        STYPogoStylusManager::registerBrandClass();
    }
    void TearDown() override {
        FakePogoKit::uninstall();
        StylusManagerTest::TearDown();
    }

    // The stylus manager started, wanting a stylus; the Pogo brand manager it made.
    std::shared_ptr<STYPogoStylusManager> startPogo() {
        wantStylus();
        auto pogo = std::dynamic_pointer_cast<STYPogoStylusManager>(manager->stylusBrandManagers().at(STYStylusBrandPogo));
        EXPECT_NE(pogo, nullptr);
        return pogo;
    }

    // The identifier the fake kit gives its n-th pen (from 1).
    static std::string uuidOf(int n) {
        char last[3];
        std::snprintf(last, sizeof last, "%02X", n);
        return std::string("00000000-0000-0000-0000-0000000000") + last;
    }

    // Discovers a pen the user draws with a lot, lets the manager pick it, and lets the kit connect it.
    std::shared_ptr<FakePen> connectPen(const std::string& name) {
        setPressCounts({{uuidOf(static_cast<int>(kit.peripherals.size()) + 1), ns::Value(30)}});
        auto p = kit.discover(name, -40);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(kit.manager->count("connect " + name), 1);
        auto pen = kit.connect(p);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
        return pen;
    }

    std::shared_ptr<STYPogoStylus> current() const {
        return std::dynamic_pointer_cast<STYPogoStylus>(manager->currentPressureStylus());
    }

    FakePogoKit kit;
};

}  // namespace stylustest
