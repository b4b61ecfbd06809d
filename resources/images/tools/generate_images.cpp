// Draws every image of the table into the resource folder given as the only argument. Run by the build.
#include <cstdio>

#include "resources/images/image_renderer.h"
#include "resources/images/image_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    ns::ErrorPtr error;
    if (!resources::writeImageTable(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error ? error->localizedDescription().c_str() : "failed");
        return 1;
    }
    return 0;
}
