// The colour-theme service double on its own, for trying theme synchronisation in a window: it prints the
// base URL to put under "DorvoColorThemeServiceURLs" and serves until interrupted. The token and key it
// takes are the first and second arguments (defaults "theme-token" and "theme-app-key"); a third argument
// names how many sample themes it starts with.

#include <cstdio>
#include <cstdlib>

#include "testing/services/color_theme_service.h"
#include "testing/services/tools/serve_until_interrupted.h"

int main(int argc, char** argv) {
    test_services::ColorThemeService service;
    if (argc > 1) service.setToken(argv[1]);
    if (argc > 2) service.setAppKey(argv[2]);
    const int samples = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int i = 0; i < samples; ++i) {
        const double t = samples > 1 ? static_cast<double>(i) / (samples - 1) : 0;
        service.addTheme("Sample " + std::to_string(i + 1),
                         {{1, t, 0}, {t, 1, 0}, {0, t, 1}, {1 - t, 0, 1}, {t, t, t}});
    }
    std::printf("%s\n", service.baseURL().c_str());
    std::fflush(stdout);
    test_services::serveUntilInterrupted();
    return 0;
}
