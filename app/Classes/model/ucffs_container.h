#pragma once
// The resource set of a page package folder, with replacement of a named file through a temporary
// file and the reading and writing of XML, bytes and PNG images. A write that fails leaves nothing
// pending: its replacement is withdrawn and the target keeps its state.

#include <memory>
#include <string>

#include "app/Classes/model/resource_set.h"
#include "framework/Classes/model/kpx_xml_element.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"

class UCFFSContainer : public ResourceSet {
public:
    explicit UCFFSContainer(std::string path);
    static std::shared_ptr<UCFFSContainer> make(std::string path);

    // A new temporary name ("<UUID>.tmp", entered as added) that committing moves onto the target,
    // which is marked removed meanwhile. An older pending replacement of the target is withdrawn.
    std::string tempName(const std::string& target);

    // The root element of the file; none when it is missing or does not parse.
    KPXXMLElementPtr getXMLFrom(const std::string& name) const;
    ns::ErrorPtr putXML(const KPXXMLElement& root, const std::string& target);
    ns::ErrorPtr putData(const ns::Data& bytes, const std::string& target);
    ns::ErrorPtr putImageAsPNG(const cg::Image& image, const std::string& target);
};
