/*
 * Builds the scheme and host that requests start with, using https unless ssl is off and the host
 * is loopback.
 */
#include "analytics/tvx_server_address.h"

#include <string_view>

namespace {

// The port goes but brackets stay: "[::1]:8080" gives "[::1]".
std::string_view hostOf(std::string_view server) {
    if (server.starts_with('[')) {
        std::size_t close = server.find(']');
        return close == std::string_view::npos ? server : server.substr(0, close + 1);
    }
    return server.substr(0, server.find_first_of(":/"));
}

bool isLoopbackHost(std::string_view host) {
    // The digit check stops a name such as "127.example" from counting as loopback.
    return host == "localhost" || host == "[::1]" || (host.starts_with("127.") &&
           host.find_first_not_of("0123456789.") == std::string_view::npos);
}

}  // namespace

std::string TVXServerOrigin(const std::string& server, bool ssl) {
    if (server.empty()) return {};
    bool clear = !ssl && isLoopbackHost(hostOf(server));
    return (clear ? "http://" : "https://") + server;
}
