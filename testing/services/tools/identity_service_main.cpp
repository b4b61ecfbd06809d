// The identity-service double on its own, for trying the sign-in in a window: it prints the base URL to put
// under "DorvoIdentityServiceURLs" and serves until interrupted. Any user name and password sign in.

#include <cstdio>

#include "testing/services/identity_service.h"
#include "testing/services/tools/serve_until_interrupted.h"

int main() {
    test_services::IdentityService service;
    std::printf("%s\n", service.environment().c_str());
    std::fflush(stdout);
    test_services::serveUntilInterrupted();
    return 0;
}
