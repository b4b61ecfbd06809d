#include "framework/Classes/model/kpx_xml_document_generator.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_errors.h"

namespace {

// Text ends at its first NUL, as the platform's C strings do.
std::string_view upToNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

void KPXXMLDocumentGenerator::generateOutput(ns::Data& data, const KPXXMLElement& root) {
    KPXXMLDocumentGenerator generator;
    generator.generateOutputRoot(data, root);
}

ns::ErrorPtr KPXXMLDocumentGenerator::generateOutputToFile(const std::string& path, const KPXXMLElement& root) {
    ns::Data data;
    data.reserve(1024);
    generateOutput(data, root);
    // Replaced whole or not at all: a document cut short by a full disk must never take the old one's place.
    ns::ErrorPtr error;
    if (ns::writeFileAtomically(path, data, &error)) return nullptr;
    // Told as the platform tells a file that could not be saved: the Cocoa code, the path and the reason.
    const int err = ns::posixErrorOf(error);
    return err != 0 ? ns::fileError(err, path, "saved") : error;
}

void KPXXMLDocumentGenerator::generateOutputRoot(ns::Data& data, const KPXXMLElement& root) {
    data_ = &data;
    append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    writeElement(root);
    data_ = nullptr;
}

void KPXXMLDocumentGenerator::append(std::string_view text) {
    data_->insert(data_->end(), text.begin(), text.end());
}

// Texts holding no markup characters (every text the application writes: names, numbers, colour-space
// and file names) come out byte for byte as before; anything else is escaped so that the parser reads
// the same text back instead of stopping at it.
void KPXXMLDocumentGenerator::appendEscaped(std::string_view text, bool inAttribute) {
    for (char c : upToNul(text)) {
        switch (c) {
        case '&': append("&amp;"); break;
        case '<': append("&lt;"); break;
        case '>': append("&gt;"); break;
        case '\r': append("&#13;"); break;  // a parser turns a raw one into a line feed
        case '"':
            if (inAttribute) append("&quot;"); else data_->push_back(static_cast<std::uint8_t>(c));
            break;
        case '\n':
            if (inAttribute) append("&#10;"); else data_->push_back(static_cast<std::uint8_t>(c));
            break;
        case '\t':  // a parser turns raw tabs and line feeds of attribute values into spaces
            if (inAttribute) append("&#9;"); else data_->push_back(static_cast<std::uint8_t>(c));
            break;
        default: data_->push_back(static_cast<std::uint8_t>(c)); break;
        }
    }
}

void KPXXMLDocumentGenerator::writeElement(const KPXXMLElement& element) {
    append("<");
    append(upToNul(element.name()));
    for (const auto& [name, value] : element.attributes()) {
        append(" ");
        append(upToNul(name));
        append("=\"");
        appendEscaped(value, true);
        append("\"");
    }
    if (!element.elements().empty()) {
        append(">");
        for (const auto& child : element.elements()) writeElement(*child);
        append("</");
        append(upToNul(element.name()));
        append(">");
    } else if (!upToNul(element.contents()).empty()) {
        append(">");
        appendEscaped(element.contents(), false);
        append("</");
        append(upToNul(element.name()));
        append(">");
    } else {
        append("/>");
    }
}
