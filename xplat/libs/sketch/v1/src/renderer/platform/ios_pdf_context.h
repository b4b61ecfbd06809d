#pragma once
// A rendering context that writes one PDF page to a file: construct, open, draw, close, destroy.

#include <memory>
#include <string>

#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

namespace renderer {

class IOSPDFContext : public IOSQuartzContext {
public:
    IOSPDFContext() = default;
    // Closes a page still open.
    ~IOSPDFContext() override;

    // Starts the file at path and its only page, (box width x box height) points, with creator as
    // the document's creator. Drawing coordinates are mapped by m, then moved so that the box's
    // lower corner lands on the page origin. A file that cannot be made leaves the context
    // without a page (drawing does nothing) and the reason in error(); the old file at path is
    // untouched.
    void open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
              const std::string& creator);
    // Ends the page and puts the finished file in place of the old one. False, with the reason in
    // error(), when the file could not be made or written; the old file then stays as it was.
    bool close();
    // Ends without writing: the old file at the path stays as it was.
    void discard();

    bool isOpen() const { return pdf_ != nullptr; }
    // Why the last open or close failed; null when it did not.
    const ns::ErrorPtr& error() const { return error_; }

private:
    std::shared_ptr<cg::PDFContext> pdf_;
    ns::ErrorPtr error_;
};

}  // namespace renderer
