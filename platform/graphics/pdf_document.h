#pragma once
// PDF documents read from bytes: their pages' sizes, and a page drawn into any context.

#include <cstddef>
#include <memory>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"

namespace cg {

class Context;

class PDFDocument {
public:
    // Null with an error (NSCocoaErrorDomain 259) when the bytes are not a PDF that can be read, when it
    // is encrypted, or when it has no page.
    static std::shared_ptr<const PDFDocument> fromData(const ns::Data& data, ns::ErrorPtr* error = nullptr);
    ~PDFDocument();

    std::size_t pageCount() const;
    // The page as it is displayed (its crop box, turned by its rotation), in points. Zero past the last page.
    Size pageSize(std::size_t index) const;
    // Draws the page into `rect` of the context's user space, scaled to fit with its aspect ratio kept and
    // centred. The page is rendered at the resolution the context shows that rectangle at (for PDF
    // contexts, 300 dots per inch of the page), up to a bound that keeps memory in check. Safe to call
    // from several threads.
    void drawPage(Context& context, std::size_t index, const Rect& rect) const;

    struct Impl;

private:
    explicit PDFDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace cg
