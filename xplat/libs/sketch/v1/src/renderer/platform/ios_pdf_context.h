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
    // A document still open is abandoned: the file at its path stays as it was.
    ~IOSPDFContext() override;

    // Starts the file at path and its only page, (box width x box height) points, with creator as
    // the document's creator. Drawing coordinates are mapped by m, then moved so that the box's
    // lower corner lands on the page origin. Throws base::Fault with the platform's error when the
    // file cannot be made (the old file at path is untouched).
    void open(const geom::Affinity<float>& m, const geom::Box<float>& box, const std::string& path,
              const std::string& creator);
    // Ends the page and puts the finished file in place of the old one. Throws base::Fault when
    // it cannot be written; the old file then stays as it was.
    void close();

    bool isOpen() const { return pdf_ != nullptr; }

private:
    void abandon();

    std::shared_ptr<cg::PDFContext> pdf_;
};

}  // namespace renderer
