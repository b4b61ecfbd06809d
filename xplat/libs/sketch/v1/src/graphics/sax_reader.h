#pragma once
// A libxml2 SAX parse of a drawing file that may come from anywhere (imported pages): the file is
// read by us and handed to libxml2 in pieces, nothing is fetched from the network, no DTD is
// loaded, a document type declaration is refused, no entity but the predefined ones is expanded,
// and elements nest no deeper than drawing_file::kMaxElementDepth (deeper is an error).

#include <string>

namespace graphics::sax {

class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    virtual ~Reader() = default;

    // Attributes come as a null-terminated list of name and value pairs (null when none).
    virtual void startElement(const char* name, const char** attributes) = 0;
    virtual void endElement(const char*) {}
    virtual void characters(const char*, int) {}
    // Any error or fatal error libxml2 reports, and a refused document type declaration.
    virtual void error() = 0;

    // False when the file cannot be read at all (no callback ran); true once the parse ran, its
    // outcome being what the callbacks saw.
    bool parseFile(const std::string& path, bool wantEnd, bool wantCharacters);
    // Ends the parse after the current callback.
    void stop();

    // Elements open now; the SAX callbacks keep it.
    int elementDepth = 0;

private:
    void* context_ = nullptr;
};

}  // namespace graphics::sax
