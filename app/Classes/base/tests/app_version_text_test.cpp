/*
 * Runs a table of short versions through appVersionText with the display and the PDF formats.
 */
#include <gtest/gtest.h>

#include "app/Classes/base/app_version_text.h"

namespace {

TEST(AppVersionText, TrailingZerosAfterTheSecondComponentAreDropped) {
    struct Case {
        const char* shortVersion;
        const char* display;
        const char* pdf;
    };
    const Case cases[] = {
        {"2.9.2", "2.9.2 (120)", "2.9.2r120"}, {"2.9.0", "2.9 (120)", "2.9r120"},   {"2.9.0.4", "2.9.0 (120)", "2.9.0r120"},
        {"3", "3", "3"},                       {"", "", ""},                         {"2.10.0.0", "2.10 (120)", "2.10r120"},
        {"2.0.1", "2.0.1 (120)", "2.0.1r120"}, {"2.9.x", "2.9 (120)", "2.9r120"},   {"2.0", "2.0 (120)", "2.0r120"},
        {"2.9.3.0", "2.9.3 (120)", "2.9.3r120"},
    };
    for (const auto& c : cases) {
        // The short version is streamed so that a failure names its row.
        EXPECT_EQ(appVersionText(c.shortVersion, "120", "%@.%@ (%@)", "%@.%@.%@ (%@)"), c.display) << c.shortVersion;
        EXPECT_EQ(appVersionText(c.shortVersion, "120", "%@.%@r%@", "%@.%@.%@r%@"), c.pdf) << c.shortVersion;
    }
}

}  // namespace
