#pragma once
// Writes a drawing as an FXG 2.0 file: one Group per layer (with its transform as a matrix when it
// has one), Path elements with a solid fill or stroke for figures, BitmapImage elements that refer
// to image files beside the drawing file, and the product's own attributes for the view box and
// the page orientation. Whatever it writes, the reader reads back: values outside the drawing
// space make it throw instead (drawing_file_limits.h).
//
// Driven as a depth-first visitor: open, walk the layers root's children, close.

#include <memory>
#include <string>

#include "xplat/libs/sketch/v1/src/base/sink.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/fxg_stream.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace shapes {
class Figure;
}

namespace graphics {

class GraphicsFXGProducer : public ConstDFVisitor {
public:
    class Inspector {
    public:
        virtual bool isLayerGroup(const Group& group) const = 0;

    protected:
        ~Inspector() = default;
    };

    // The drawing-file version written into the root element.
    static constexpr const char* kVersion = "1.0.1";

    explicit GraphicsFXGProducer(const Inspector& inspector);

    // `path` is the drawing file's own path (for relative image paths); `orientation` 0 to 3.
    void open(base::Sink& sink, const std::string& path, const geom::Box<float>& viewBox, int orientation);
    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& graphic) override;
    void visitGraphic(const ImageGraphic& graphic) override;
    void close();

    // p without the drawing file's directory when it lies there; p otherwise.
    std::string relativePath(const std::string& p) const;
    // The source written for the image file at p: its path relative to the drawing file's folder,
    // after copying it into that folder when the reader would not open it where it is. Throws
    // when the copy fails.
    std::string imageSource(const std::string& p) const;

private:
    // Values the readers would refuse make the save fail (base::Fault with ERANGE) rather than
    // write a file that cannot be opened again.
    void checkFigure(const shapes::Figure& figure) const;
    [[noreturn]] void refuse() const;

    const Inspector& inspector_;
    std::unique_ptr<fxg::Stream> stream_;
    std::string path_;
    std::string baseDirectory_;
    geom::Affinity<float> viewTransform_ = geom::Affinity<float>::identity();
    float rotation_ = 0;
    float rotationX_ = 0;
    float rotationY_ = 0;
    int depth_ = 0;
};

// The drawing file's directory: path up to and including its last '/'; empty without one.
std::string directoryOf(const std::string& path);

}  // namespace graphics
