#include "platform/graphics/pdf_document.h"

#include <poppler-qt6.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/graphics/context.h"
#include "platform/graphics/graphics_errors.h"
#include "platform/graphics/image.h"

namespace cg {

namespace {

// Pixels a PDF context's page gets per point of the drawn page: 300 dots per inch.
constexpr double kPDFContextPixelsPerPoint = 300.0 / 72.0;
// No rendering is larger than this many pixels on its longer side.
constexpr double kMaxRenderedSide = 4096;

// Poppler prints what it thinks of bad input to the standard error; a reader of outside data reports
// through its own error instead.
void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
}

}  // namespace

struct PDFDocument::Impl {
    QByteArray bytes;  // poppler reads from this buffer for as long as the document lives
    std::unique_ptr<Poppler::Document> document;
    // Poppler's documents are not safe to use from two threads at once.
    mutable std::mutex lock;
};

PDFDocument::PDFDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PDFDocument::~PDFDocument() = default;

std::shared_ptr<const PDFDocument> PDFDocument::fromData(const ns::Data& data, ns::ErrorPtr* error) {
    quietPoppler();
    auto impl = std::make_unique<Impl>();
    impl->bytes = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    impl->document = Poppler::Document::loadFromData(impl->bytes);
    if (!impl->document || impl->document->isLocked() || impl->document->numPages() < 1) {
        report(error, makeError(kFileReadCorruptFileError, "The data is not a readable PDF document."));
        return nullptr;
    }
    impl->document->setRenderHint(Poppler::Document::Antialiasing, true);
    impl->document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    // Only the page's ink is drawn, as the platform draws PDF pages: no white sheet behind it.
    impl->document->setRenderHint(Poppler::Document::IgnorePaperColor, true);
    return std::shared_ptr<const PDFDocument>(new PDFDocument(std::move(impl)));
}

std::size_t PDFDocument::pageCount() const {
    std::lock_guard guard(impl_->lock);
    return static_cast<std::size_t>(std::max(0, impl_->document->numPages()));
}

Size PDFDocument::pageSize(std::size_t index) const {
    std::lock_guard guard(impl_->lock);
    if (index >= static_cast<std::size_t>(impl_->document->numPages())) return {};
    std::unique_ptr<Poppler::Page> page = impl_->document->page(static_cast<int>(index));
    if (!page) return {};
    const QSizeF size = page->pageSizeF();
    return {static_cast<Float>(size.width()), static_cast<Float>(size.height())};
}

void PDFDocument::drawPage(Context& context, std::size_t index, const Rect& rect) const {
    const Rect target = rect.standardized();
    const Size page = pageSize(index);
    if (target.isEmpty() || page.width <= 0 || page.height <= 0) return;

    // Fit the page into the rectangle, keeping its aspect ratio, centred.
    const double fit = std::min(double(target.size.width) / page.width, double(target.size.height) / page.height);
    const Rect placed(Float(target.midX() - page.width * fit / 2), Float(target.midY() - page.height * fit / 2),
                      Float(page.width * fit), Float(page.height * fit));

    // Pixels per point of the page at the size the context shows it.
    const AffineTransform ctm = context.getCTM();
    double devicePerUnit = std::sqrt(std::fabs(double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
    if (dynamic_cast<PDFContext*>(&context)) devicePerUnit *= kPDFContextPixelsPerPoint;
    double pixelsPerPoint = std::max(devicePerUnit * fit, 1e-3);
    pixelsPerPoint = std::min(pixelsPerPoint, kMaxRenderedSide / std::max(page.width, page.height));

    QImage rendered;
    {
        std::lock_guard guard(impl_->lock);
        std::unique_ptr<Poppler::Page> p = impl_->document->page(static_cast<int>(index));
        if (!p) return;
        const double dpi = 72.0 * pixelsPerPoint;
        rendered = p->renderToImage(dpi, dpi);
    }
    if (rendered.isNull()) return;
    rendered = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ImagePtr image = Image::fromPixels(rendered.constBits(), static_cast<std::size_t>(rendered.width()),
                                       static_cast<std::size_t>(rendered.height()),
                                       static_cast<std::size_t>(rendered.bytesPerLine()),
                                       PixelFormat::ARGBPremultiplied);
    if (image) context.drawImage(placed, *image);
}

}  // namespace cg
