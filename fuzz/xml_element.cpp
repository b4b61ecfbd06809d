// The XML element parser: a tree that was read writes, and the written document reads back to a
// tree that writes the same bytes.
#include "fuzz/harness.h"
#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"

DORVO_FUZZ_TARGET(xml_element) {
    auto root = KPXXMLDocumentParser::parseInput(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    ns::Data written;
    KPXXMLDocumentGenerator::generateOutput(written, *root);
    auto reread = KPXXMLDocumentParser::parseInput(written);
    DORVO_FUZZ_CHECK(reread != nullptr, "a written XML document does not read back");
    ns::Data rewritten;
    KPXXMLDocumentGenerator::generateOutput(rewritten, *reread);
    DORVO_FUZZ_CHECK(rewritten == written, "an XML document changes when read back");
    return 0;
}
