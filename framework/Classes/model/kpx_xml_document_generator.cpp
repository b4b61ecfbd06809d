#include "framework/Classes/model/kpx_xml_document_generator.h"

#include <cerrno>
#include <cstdio>

namespace {

// Text ends at its first NUL, as the platform's C strings do.
std::string_view upToNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

ns::ErrorPtr writeError(int err, const std::string& path) {
    long code = 512;  // NSFileWriteUnknownError
    if (err == ENOENT || err == ENOTDIR) code = 4;                            // NSFileNoSuchFileError
    if (err == EACCES || err == EPERM || err == EROFS) code = 513;            // NSFileWriteNoPermissionError
    if (err == ENOSPC || err == EDQUOT) code = 640;                           // NSFileWriteOutOfSpaceError
    return ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSFilePathErrorKey, path}},
                           ns::Error::posix(err, path));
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

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return writeError(errno, path);
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return writeError(writeErrno, path);
    if (!closed) return writeError(errno, path);
    return nullptr;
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
