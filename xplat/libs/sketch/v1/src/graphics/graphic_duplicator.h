#pragma once
// Copies the vector content of one group into another, flattened: copies of all figures below
// the source, nested groups included, are appended directly to the target; images are not
// copied. An alpha factor other than 1 is baked into the copies' colours (merging a layer with
// its opacity).

#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace graphics {

class GroupDuplicatorVisitor : public ConstDFVisitor {
public:
    GroupDuplicatorVisitor(Group& target, float alphaFactor) : target_(target), alphaFactor_(alphaFactor) {}

    void beginGraphic(const Group&) override {}
    void endGraphic(const Group&) override {}
    // Copies are visible with the identity transform, whatever the source's flag and transform.
    void visitGraphic(const FigureGraphic& graphic) override;
    void visitGraphic(const ImageGraphic&) override {}

    const Group& duplicatedGroup() const { return target_; }

private:
    Group& target_;
    float alphaFactor_;
};

class GraphicDuplicator {
public:
    // The source group itself is not visited; its children are walked back to front.
    static void duplicateChildren(const Group& source, Group& target, float alphaFactor);
};

}  // namespace graphics
