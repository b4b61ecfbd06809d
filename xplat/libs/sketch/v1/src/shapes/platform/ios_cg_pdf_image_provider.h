#pragma once
// A provider over PDF data, the second kind the renderer's visitor knows. Nothing in the drawing
// core makes one yet; the document is made from the data on first use and then kept.

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/value.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace shapes {

// The PDF document a provider hands to the renderer: the bytes it was made from.
struct PDFDocument {
    ns::Data data;
};

class IOSCGPDFImageProvider : public ImageProvider {
public:
    // `width` and `height` are the size of the page in drawing units; `path` names the source
    // (may be empty).
    IOSCGPDFImageProvider(ns::Data pdf, float width, float height, std::string path = {});

    void visit(Visitor& visitor) override { visitor.visitProvider(*this); }
    float width() const override { return width_; }
    float height() const override { return height_; }
    std::string path() const override { return path_; }

    // Made on the first call and kept; the renderer may call it from a drawing thread.
    std::shared_ptr<const PDFDocument> acquirePDF() const;

private:
    ns::Data data_;
    float width_;
    float height_;
    std::string path_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const PDFDocument> document_;
};

}  // namespace shapes
