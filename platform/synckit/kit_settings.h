#pragma once
// The kit's process-wide settings: the profile folder, the trace switch and the manual proxy. They stay
// from one job to the next.

#include <mutex>
#include <string>

namespace synckit {

struct GsGlobalSettings {
    std::string profileFolder;
    bool bFirst = false;
};

enum class GsProxyMode { System, Manual };

struct GsProxySettings {
    GsProxyMode mode = GsProxyMode::System;
    std::string host;
    int port = 8080;
    std::string user;
    std::string password;
};

extern GsGlobalSettings g_SynJobGlobalSettings;
extern bool g_bSibTraceToStdOut;

// The proxy is read by every transfer thread; go through these rather than a bare global.
GsProxySettings GsGetProxy();
void GsSetProxy(const GsProxySettings& proxy);
// "http://user:password@host:port" for a manual proxy, "" when the system's is used.
std::string GsProxyUrl(const GsProxySettings& proxy);

}  // namespace synckit
