#include "xplat/libs/sketch/v1/src/shapes/platform/ios_cg_pdf_image_provider.h"

#include <utility>

namespace shapes {

IOSCGPDFImageProvider::IOSCGPDFImageProvider(ns::Data pdf, float width, float height, std::string path)
    : data_(std::move(pdf)), width_(width), height_(height), path_(std::move(path)) {}

std::shared_ptr<const PDFDocument> IOSCGPDFImageProvider::acquirePDF() const {
    std::call_once(once_, [this] { document_ = std::make_shared<const PDFDocument>(PDFDocument{data_}); });
    return document_;
}

}  // namespace shapes
