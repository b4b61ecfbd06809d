#pragma once
// Reads an XML document into an element tree. Documents may come from imported pages, so nothing
// outside the text is ever loaded (no DTD, no external entities) and only the predefined entities
// and character references are replaced. CDATA sections, comments and processing instructions leave
// no trace. A document that is not well formed gives the tree read up to the first error.

#include <string>

#include "framework/Classes/model/kpx_xml_element.h"
#include "platform/foundation/value.h"

// A set of characters, answered by membership as the platform's character sets are.
using KPXCharacterSet = bool (*)(char32_t);

class KPXXMLDocumentParser {
public:
    // The root element, or null when no element was started.
    static KPXXMLElementPtr parseInput(const ns::Data& document);
    static KPXXMLElementPtr parseInput(std::string_view document);
    // Null also when the file cannot be read.
    static KPXXMLElementPtr parseFileAtPath(const std::string& path);

    // The platform's white space and newlines plus ","; splits number lists.
    static KPXCharacterSet whitespaceNewlineAndCommaCharacterSet();
};
