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
    // lower corner lands on the page origin. A file that cannot be written leaves the context
    // without a page: drawing does nothing.
    void open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
              const std::string& creator);
    // Ends the page and the file.
    void close();

    bool isOpen() const { return pdf_ != nullptr; }

private:
    std::shared_ptr<cg::PDFContext> pdf_;
};

}  // namespace renderer
