// The framework model's options for the language packs: the server's address turns them on.

#include <algorithm>
#include <limits>

#include "framework/Classes/model/kpx_model.h"
#include "shared/dld/src/dld.h"

namespace kpx {

void ConfigureLanguagePacks(const ns::Dictionary& options) {
    const auto packs = Dld::shared();
    const auto url = options.find(kKPXModelDldURL);
    // The address is the application's setting; an empty or non-text one configures no server.
    if (url == options.end() || !url->second.isString() || url->second.stringValue().empty()) {
        packs->setIsEnabled(false);
        return;
    }
    packs->setUrl(url->second.stringValue());
    std::int64_t quietPeriod = kKPXModelDefaultDldQuietPeriod;
    if (const auto found = options.find(kKPXModelDldQuietPeriod); found != options.end()) {
        quietPeriod = found->second.integerValue();
    }
    quietPeriod = std::clamp<std::int64_t>(quietPeriod, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max());
    packs->setQuietPeriod(static_cast<std::int32_t>(quietPeriod));
    packs->setDefaultContext(kDldDefaultContext);
    packs->setAutoLoadResources(true);
    packs->setAutoDownloadResources(false);
    packs->setLogMessages(false);
    packs->setIsEnabled(true);
    packs->loadResources(true);
}

}  // namespace kpx
