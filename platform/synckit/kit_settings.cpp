#include "platform/synckit/kit_settings.h"

#include "platform/synckit/url_escape.h"

namespace synckit {

GsGlobalSettings g_SynJobGlobalSettings;
bool g_bSibTraceToStdOut = false;

namespace {
std::string escapedLogin(const std::string& text) {
    std::string out;
    for (char c : GsEscapeUrlComponent(text)) {
        if (c == ':') out += "%3A";
        else if (c == '/') out += "%2F";
        else out += c;
    }
    return out;
}
std::mutex& proxyMutex() {
    static std::mutex mutex;
    return mutex;
}
GsProxySettings& proxyStore() {
    static GsProxySettings proxy;
    return proxy;
}
}  // namespace

GsProxySettings GsGetProxy() {
    std::lock_guard lock(proxyMutex());
    return proxyStore();
}

void GsSetProxy(const GsProxySettings& proxy) {
    std::lock_guard lock(proxyMutex());
    proxyStore() = proxy;
}

std::string GsProxyUrl(const GsProxySettings& proxy) {
    if (proxy.mode != GsProxyMode::Manual || proxy.host.empty()) return {};
    std::string login;
    if (!proxy.user.empty()) {
        login = escapedLogin(proxy.user);
        if (!proxy.password.empty()) login += ":" + escapedLogin(proxy.password);
        login += "@";
    }
    return "http://" + login + proxy.host + ":" + std::to_string(proxy.port);
}

}  // namespace synckit
