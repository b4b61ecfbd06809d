// The cloud-storage asset double on its own, for trying the cloud browser in a window: it fills a small
// tree (a folder, a layered image, a multi-page document), prints the base URL and the accepted token,
// and serves until interrupted.

#include <cstdio>

#include "testing/services/cloud_storage/asset_storage_double.h"
#include "testing/services/tools/serve_until_interrupted.h"

int main() {
    test_services::AssetStorageDouble service;
    service.putCollection("Work");
    service.putAsset("Work/notes.txt", "text/plain", "notes\n");
    service.putAsset("Sketch.png", "image/png", {},
                     ns::Dictionary{{"width", 800},
                                    {"height", 600},
                                    {"layer", ns::Dictionary{{"layerstree",
                                                              ns::Array{ns::Dictionary{{"index", 0},
                                                                                       {"name", "Ink"},
                                                                                       {"type", "layer"}},
                                                                        ns::Dictionary{{"index", 1},
                                                                                       {"name", "Paper"},
                                                                                       {"type", "layer"}}}}}}});
    service.putAsset("Brochure.pdf", "application/pdf", "%PDF-1.4\n%%EOF\n", ns::Dictionary{{"pages", 4}});
    std::printf("%s\ntoken: test-token\n", service.url().c_str());
    std::fflush(stdout);
    test_services::serveUntilInterrupted();
    return 0;
}
