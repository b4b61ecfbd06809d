/*
 * Checks how the migration turns the text of an old view transform into an affine transform:
 * exactly six finite numbers are taken as they stand, and anything else gives the identity.
 */
#include <gtest/gtest.h>

#include "app/Classes/model/model_storage_migration.h"

namespace {

// The using declaration makes the inherited conversion public, so it can be tested without running
// a migration.
struct LegacyTransformReader : MigratePage {
    using MigratePage::transformFromString;
};

TEST(LegacyViewTransformTest, OnlySixFiniteNumbersMakeATransform) {
    struct Case {
        const char* text;
        cg::AffineTransform expected;
    } cases[] = {
        {"[0, 1, -1, 0, 7, 8]", {0, 1, -1, 0, 7, 8}},
        {"[2, 0, 0, 2, -5.5, 4e2]", {2, 0, 0, 2, -5.5, 400}},
        {"[1, 0, 0, 1, 0]", cg::AffineTransform::identity()},
        // strtod reads these, but no view can stand under them.
        {"[1, 0, 0, 1, -inf, 0]", cg::AffineTransform::identity()},
        {"[+nan, 0, 0, 1, 0, 0]", cg::AffineTransform::identity()},
        {"[1e999, 0, 0, 1, 0, 0]", cg::AffineTransform::identity()},
        {"[1, 0, 0, 1, 0, -1e400]", cg::AffineTransform::identity()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegacyTransformReader::transformFromString(ns::Variant(c.text)), c.expected) << c.text;
    // A number instead of a text is also answered with the identity.
    EXPECT_EQ(LegacyTransformReader::transformFromString(ns::Variant(3)), cg::AffineTransform::identity());
}

}  // namespace
