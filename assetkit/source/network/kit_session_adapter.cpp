/*
 * Answers the network side's session questions from the kit's own session, looked up anew on each
 * call, so the reader has no state of its own to go stale. InstallKitSessionForNetwork puts the
 * reader into the slot; until then the slot answers with its defaults.
 */
#include "assetkit/source/network/kit_session_adapter.h"

#include <memory>

#include "assetkit/source/core/session.h"
#include "assetkit/source/network/kit_session.h"
#include "platform/net/url.h"

namespace assetra::mui {

namespace {

class KitSessionReader final : public ISession {
public:
    std::shared_ptr<TavexAssetraAccountTokenProvider> GetQISInterface() const override {
        return Session::Acquire().GetQISInterface();
    }
    unsigned GetMaximumConcurrentNetworkTasks() const override {
        return Session::Acquire().GetMaxConcurrentNetworkTasks();
    }
    // The kit keeps a file URL; anything but a file URL names no folder, so downloads are refused
    // rather than written somewhere unexpected.
    std::string GetDownloadLocation() const override {
        const auto& location = Session::Acquire().GetDownloadLocation();
        if (!location) return {};
        const auto url = net::URL::URLWithString(*location);
        if (!url || url->scheme() != "file" || !(url->host().empty() || url->host() == "localhost")) return {};
        return url->path();
    }
    ns::Value GetLocaleLanguageCode() const override {
        const std::string& locale = Session::Acquire().GetLocalization().GetLocale();
        if (locale.empty()) return {};
        // "pt_BR" and "pt-BR" both give "pt"; without a separator find_first_of returns npos and
        // substr keeps the whole string.
        return ns::Value(locale.substr(0, locale.find_first_of("_-")));
    }
};

}  // namespace

void InstallKitSessionForNetwork() { SessionSlot::setInstance(std::make_shared<KitSessionReader>()); }

}  // namespace assetra::mui
