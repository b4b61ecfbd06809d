#pragma once
// Writes an element tree as a UTF-8 XML document: the declaration line, then the whole tree on one line
// with no added white space. Markup characters in texts and attribute values are escaped, so every
// tree reads back as written.

#include <string>

#include "framework/Classes/model/kpx_xml_element.h"
#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

class KPXXMLDocumentGenerator {
public:
    // Appends the document to `data`.
    static void generateOutput(ns::Data& data, const KPXXMLElement& root);
    // Writes the document to the file at `path`, which keeps its old content unless the whole new one was
    // written; the write error, or null.
    static ns::ErrorPtr generateOutputToFile(const std::string& path, const KPXXMLElement& root);

    // Makes `data` the buffer and appends the declaration and the root element.
    void generateOutputRoot(ns::Data& data, const KPXXMLElement& root);

private:
    void append(std::string_view text);
    void appendEscaped(std::string_view text, bool inAttribute);
    void writeElement(const KPXXMLElement& element);

    ns::Data* data_ = nullptr;
};
