#pragma once
// Analytics for tests: installed in the slot for the life of the object, it records every tracked
// action in order and keeps the privacy status it is given.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/services/analytic_service.h"

class RecordingAnalyticService : public IAnalyticService {
public:
    struct Action {
        std::string id;
        ns::Dictionary context;
    };

    // Installs a fresh recorder and empties the slot again when the returned holder goes.
    struct Installed {
        Installed() : service(std::make_shared<RecordingAnalyticService>()) { AnalyticService::setImplementation(service); }
        ~Installed() { AnalyticService::setImplementation(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingAnalyticService* operator->() const { return service.get(); }
        std::shared_ptr<RecordingAnalyticService> service;
    };

    void startDataCollection() override { ++collectionStarts; }
    std::int32_t privacyStatus() override { return status; }
    void updatePrivacyStatus(std::int32_t value) override { status = value; }
    void trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData) override {
        actions.push_back({actionId, contextData});
    }

    // The ids tracked so far, in order.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& a : actions) out.push_back(a.id);
        return out;
    }
    void clear() { actions.clear(); }

    std::vector<Action> actions;
    std::int32_t status = kAnalyticPrivacyUnknown;
    int collectionStarts = 0;
};
