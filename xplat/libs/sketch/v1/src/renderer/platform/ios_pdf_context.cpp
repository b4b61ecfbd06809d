#include "xplat/libs/sketch/v1/src/renderer/platform/ios_pdf_context.h"

namespace renderer {

IOSPDFContext::~IOSPDFContext() { close(); }

void IOSPDFContext::open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
                         const std::string& creator) {
    close();
    const cg::Rect media(0, 0, double(box.x1 - box.x0), double(box.y1 - box.y0));
    pdf_ = cg::PDFContext::create(path, media, creator);
    if (!pdf_) return;
    pdf_->beginPage(&media);
    setContext(pdf_.get());
    pushMatrix(geom::Affinity<float>::translation(-box.x0, -box.y0) * m);
}

void IOSPDFContext::close() {
    if (!pdf_) return;
    popMatrix();
    pdf_->endPage();
    pdf_->close();
    setContext(nullptr);
    pdf_.reset();
}

}  // namespace renderer
