#include "xplat/libs/sketch/v1/src/renderer/platform/ios_pdf_context.h"

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace renderer {

IOSPDFContext::~IOSPDFContext() { abandon(); }

void IOSPDFContext::open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
                         const std::string& creator) {
    abandon();
    const cg::Rect media(0, 0, double(box.x1 - box.x0), double(box.y1 - box.y0));
    ns::ErrorPtr error;
    pdf_ = cg::PDFContext::create(path, media, creator, &error);
    if (!pdf_) throw base::Fault(error ? error : ns::Error::posix(EINVAL, path));
    pdf_->beginPage(&media);
    setContext(pdf_.get());
    pushMatrix(geom::Affinity<float>::translation(-box.x0, -box.y0) * m);
}

void IOSPDFContext::close() {
    if (!pdf_) return;
    popMatrix();
    pdf_->endPage();
    setContext(nullptr);
    std::shared_ptr<cg::PDFContext> pdf = std::move(pdf_);
    ns::ErrorPtr error;
    if (!pdf->close(&error)) throw base::Fault(error ? error : ns::Error::posix(EIO));
}

void IOSPDFContext::abandon() {
    if (!pdf_) return;
    popMatrix();
    setContext(nullptr);
    pdf_->discard();
    pdf_.reset();
}

}  // namespace renderer
