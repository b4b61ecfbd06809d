/*
 * Keeps PDF bytes with a drawing size and parses them at most once per provider. Both writes to
 * document_ go through once_, so threads that ask together wait for one parse and then share its
 * result, even a null one.
 */
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_cg_pdf_image_provider.h"

#include <utility>

namespace shapes {

IOSCGPDFImageProvider::IOSCGPDFImageProvider(ns::Data pdf, float width, float height, std::string path)
    : data_(std::move(pdf)), width_(width), height_(height), path_(std::move(path)) {}

std::shared_ptr<IOSCGPDFImageProvider> IOSCGPDFImageProvider::withFirstPageSize(ns::Data pdf, std::string path) {
    std::shared_ptr<const cg::PDFDocument> document = cg::PDFDocument::fromData(pdf);
    if (!document) return nullptr;
    const cg::Size size = document->pageSize(0);
    auto provider = std::make_shared<IOSCGPDFImageProvider>(std::move(pdf), float(size.width), float(size.height),
                                                            std::move(path));
    // Uses up the flag with the document already parsed for its size, so acquirePDF() does not
    // parse the data again.
    std::call_once(provider->once_, [&] { provider->document_ = std::move(document); });
    return provider;
}

std::shared_ptr<const cg::PDFDocument> IOSCGPDFImageProvider::acquirePDF() const {
    std::call_once(once_, [this] { document_ = cg::PDFDocument::fromData(data_); });
    return document_;
}

}  // namespace shapes
