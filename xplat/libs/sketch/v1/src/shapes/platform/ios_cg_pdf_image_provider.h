#pragma once
// A provider over PDF data, the second kind the renderer's visitor knows: the renderer draws the
// document's first page. The document is read from the data on first use and then kept.

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/value.h"
#include "platform/graphics/pdf_document.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace shapes {

class IOSCGPDFImageProvider : public ImageProvider {
public:
    // `width` and `height` are the size the page is drawn at, in drawing units; `path` names the
    // source (may be empty).
    IOSCGPDFImageProvider(ns::Data pdf, float width, float height, std::string path = {});
    // A provider drawing the document's first page at its own size in points; null when the data is
    // not a readable PDF.
    static std::shared_ptr<IOSCGPDFImageProvider> withFirstPageSize(ns::Data pdf, std::string path = {});

    void visit(Visitor& visitor) override { visitor.visitProvider(*this); }
    float width() const override { return width_; }
    float height() const override { return height_; }
    std::string path() const override { return path_; }

    // Made on the first call and kept; null when the data is not a readable PDF. The renderer may
    // call it from a drawing thread.
    std::shared_ptr<const cg::PDFDocument> acquirePDF() const;

private:
    ns::Data data_;
    float width_;
    float height_;
    std::string path_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const cg::PDFDocument> document_;
};

}  // namespace shapes
