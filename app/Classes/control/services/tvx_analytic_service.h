#pragma once
// The analytics facade's implementation over the SDK's public class: the application's three-valued
// privacy choice (0 undecided, 1 allowed, 2 not allowed) mapped onto the SDK's (3 unknown, 1 opted in, 2
// opted out), and tracked actions sent under their ids as given. The application installs it in the
// facade's slot as it starts.

#include "app/Classes/control/services/analytic_service.h"

class TVXAnalyticService : public IAnalyticService {
public:
    void startDataCollection() override;
    std::int32_t privacyStatus() override;
    void updatePrivacyStatus(std::int32_t status) override;
    // An empty id is ignored (a debug line), never sent as an action without a name.
    void trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData) override;
};
