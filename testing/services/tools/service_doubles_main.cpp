// Every service double at once, for trying the cloud services in a window (scripts/try-cloud-services.sh
// builds and starts it):
//   dorvo_service_doubles <folder>        writes the application's resources with the doubles' settings to
//                                         <folder>, prints the settings and serves until interrupted;
//   dorvo_service_doubles --browse <url>  stands in for the desktop's browser where there is none: loads
//                                         the sign-in page, signs in as "ada" and follows the redirects back
//                                         to the application.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/json.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/service_doubles.h"
#include "testing/services/tools/serve_until_interrupted.h"

namespace {

int browse(const std::string& url) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "any password"}};
    browser.navigate(url);
    if (!test_browser::runUntilBrowserIdle(browser, 60)) {
        std::fprintf(stderr, "The sign-in did not end within a minute.\n");
        return 1;
    }
    for (const auto& visit : browser.visits()) {
        // The address without its query or fragment: those carry the codes and tokens of the sign-in.
        std::string address = visit.finalURL.empty() ? visit.requestedURL : visit.finalURL;
        address = address.substr(0, address.find_first_of("?#"));
        std::printf("%d %s\n", visit.status, address.c_str());
        if (visit.error) {
            std::fprintf(stderr, "%s\n", visit.error->localizedDescription().c_str());
            return 1;
        }
    }
    return 0;
}

int serve(const std::string& folder) {
    test_services::ServiceDoubles doubles;
    if (!doubles.writeResources(folder)) {
        std::fprintf(stderr, "The resources could not be written to %s.\n", folder.c_str());
        return 1;
    }
    std::printf("Settings (in %s/Info.plist):\n", folder.c_str());
    for (const auto& [key, value] : doubles.settings())
        std::printf("  %s = %s\n", key.c_str(),
                    value.isString() ? value.stringValue().c_str() : ns::dataFromJson(value).value_or("").c_str());
    std::printf("Serving until interrupted.\n");
    std::fflush(stdout);
    test_services::serveUntilInterrupted();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--browse") == 0) return browse(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return serve(argv[1]);
    std::fprintf(stderr, "usage: %s <resources folder>\n       %s --browse <url>\n", argv[0], argv[0]);
    return 2;
}
