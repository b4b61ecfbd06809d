#pragma once
// Depth-first visitors driven by the enumerators: beginGraphic before a group's children,
// endGraphic after them.

namespace graphics {

class Group;
class FigureGraphic;
class ImageGraphic;

class DFVisitor {
public:
    virtual ~DFVisitor() = default;
    virtual void beginGraphic(Group& group) = 0;
    virtual void endGraphic(Group& group) = 0;
    virtual void visitGraphic(FigureGraphic& graphic) = 0;
    virtual void visitGraphic(ImageGraphic& graphic) = 0;
};

class ConstDFVisitor {
public:
    virtual ~ConstDFVisitor() = default;
    virtual void beginGraphic(const Group& group) = 0;
    virtual void endGraphic(const Group& group) = 0;
    virtual void visitGraphic(const FigureGraphic& graphic) = 0;
    virtual void visitGraphic(const ImageGraphic& graphic) = 0;
};

// Decides which graphics a walk takes: false from beginGraphic skips the group and everything
// below it.
class DFPredicate {
public:
    virtual ~DFPredicate() = default;
    virtual bool beginGraphic(const Group& group) = 0;
    virtual void endGraphic(const Group& group) = 0;
    virtual bool visitGraphic(const FigureGraphic& graphic) = 0;
    virtual bool visitGraphic(const ImageGraphic& graphic) = 0;
};

}  // namespace graphics
