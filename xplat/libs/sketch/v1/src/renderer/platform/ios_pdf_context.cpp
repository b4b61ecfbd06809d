/*
 * Brackets the drawing of one PDF page: opening installs a context and one matrix, and both ways
 * of ending take them off again.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_pdf_context.h"

#include <cerrno>

namespace renderer {

IOSPDFContext::~IOSPDFContext() { close(); }

void IOSPDFContext::open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
                         const std::string& creator) {
    close();
    error_.reset();
    const cg::Rect media(0, 0, double(box.x1 - box.x0), double(box.y1 - box.y0));
    pdf_ = cg::PDFContext::create(path, media, creator, &error_);
    if (!pdf_) {
        if (!error_) error_ = ns::Error::posix(EINVAL, path);
        return;
    }
    pdf_->beginPage(&media);
    setContext(pdf_.get());
    pushMatrix(geom::Affinity<float>::translation(-box.x0, -box.y0) * m);
}

bool IOSPDFContext::close() {
    // Without a page the held error decides: true on a new context, false after a failed open.
    if (!pdf_) return !error_;
    // Must come before setContext(nullptr), after which a pop does nothing and open's push would
    // stay unbalanced.
    popMatrix();
    pdf_->endPage();
    setContext(nullptr);
    // Moved out first, so that the context counts as closed even when writing fails.
    std::shared_ptr<cg::PDFContext> pdf = std::move(pdf_);
    if (pdf->close(&error_)) return true;
    if (!error_) error_ = ns::Error::posix(EIO);
    return false;
}

void IOSPDFContext::discard() {
    if (!pdf_) return;
    popMatrix();
    setContext(nullptr);
    pdf_->discard();
    pdf_.reset();
}

}  // namespace renderer
