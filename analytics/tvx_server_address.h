#pragma once
// Where the SDK's requests go: the configured server host (with an optional port) under https, or under
// http when the configuration turns ssl off and the server is this machine (a loopback address). Ids and
// device data never cross a network in the clear.

#include <string>

// "https://host[:port]" or "http://host[:port]"; "" when no server is configured.
std::string TVXServerOrigin(const std::string& server, bool ssl);
