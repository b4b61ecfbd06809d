/*
 * Checks the layer container's bounds and lookups: the first child serves as the image layer, the
 * last as the top layer, and both are null while it is empty.
 */
#include "xplat/libs/sketch/v1/src/artwork/layers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace artwork {
namespace {

TEST(LayersTest, IndexChecksAndLookups) {
    auto root = Layers::create(nullptr);
    EXPECT_EQ(root->image(), nullptr);
    EXPECT_EQ(root->lastLayer(), nullptr);
    auto bottom = Layer::create(nullptr);
    auto top = Layer::create(nullptr);
    root->addChild(*bottom);
    root->addChild(*top);
    EXPECT_EQ(&root->childAt(0), bottom.get());
    EXPECT_EQ(root->image(), bottom.get());
    EXPECT_EQ(root->lastLayer(), top.get());
    EXPECT_EQ(root->indexOfChild(*top), 1);
    // With two children the valid indices are 0 and 1, so these lie just outside each end.
    for (int bad : {-1, 2}) {
        try {
            root->childAt(bad);
            FAIL() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "layer index out of range");
        }
        EXPECT_THROW(root->beginAt(bad), std::out_of_range);
    }
    auto other = Layers::create(nullptr);
    auto stranger = Layer::create(nullptr);
    other->addChild(*stranger);
    EXPECT_EQ(root->indexOfChild(*stranger), -1);
    auto plain = graphics::Group::create(nullptr);
    other->addChild(*plain);
    // The last child is a plain group, so the result is null; the layer beneath it is not returned
    // instead.
    EXPECT_EQ(other->lastLayer(), nullptr);
}

}  // namespace
}  // namespace artwork
