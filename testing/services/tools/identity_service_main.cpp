// The identity-service double on its own, for trying the sign-in in a window: it prints the base URL to put
// under "DorvoIdentityServiceURLs" and serves until interrupted. Any user name and password sign in.

#include <csignal>
#include <cstdio>

#include <unistd.h>

#include "testing/services/identity_service.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
}  // namespace

int main() {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    test_services::IdentityService service;
    std::printf("%s\n", service.environment().c_str());
    std::fflush(stdout);
    while (!stopRequested) pause();
    return 0;
}
