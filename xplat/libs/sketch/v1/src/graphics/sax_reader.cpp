#include "xplat/libs/sketch/v1/src/graphics/sax_reader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include <new>
#include <optional>

#include "platform/foundation/atomic_file.h"

namespace graphics::sax {

namespace {

Reader& reader(void* ctx) { return *static_cast<Reader*>(ctx); }

// Without entity substitution libxml2 hands over an attribute's '&' (written "&amp;" or "&#38;")
// as the text "&#38;", and no other '&' can reach us: a reference to any other entity is an
// error. Turning it back gives the value as written.
void onStart(void* ctx, const xmlChar* name, const xmlChar** attributes) {
    const char** attrs = reinterpret_cast<const char**>(attributes);
    bool escaped = false;
    for (const char** a = attrs; a && a[0]; a += 2)
        if (a[1] && std::strchr(a[1], '&')) escaped = true;
    if (!escaped) {
        reader(ctx).startElement(reinterpret_cast<const char*>(name), attrs);
        return;
    }
    std::vector<std::string> values;
    std::vector<const char*> list;
    try {
    for (const char** a = attrs; a[0]; a += 2) {
        std::string v = a[1] ? a[1] : "";
        for (std::size_t at = v.find("&#38;"); at != std::string::npos; at = v.find("&#38;", at + 1))
            v.replace(at, 5, "&");
        values.push_back(std::move(v));
    }
    std::size_t i = 0;
    for (const char** a = attrs; a[0]; a += 2) {
        list.push_back(a[0]);
        list.push_back(values[i++].c_str());
    }
    list.push_back(nullptr);
    } catch (...) {
        // Nothing may unwind through libxml2's frames.
        reader(ctx).error();
        reader(ctx).stop();
        return;
    }
    reader(ctx).startElement(reinterpret_cast<const char*>(name), list.data());
}
void onEnd(void* ctx, const xmlChar* name) { reader(ctx).endElement(reinterpret_cast<const char*>(name)); }
void onCharacters(void* ctx, const xmlChar* text, int length) {
    reader(ctx).characters(reinterpret_cast<const char*>(text), length);
}
void onError(void* ctx, const char*, ...) { reader(ctx).error(); }
void onWarning(void*, const char*, ...) {}

// A drawing file has no business declaring a document type: refusing it rules out external
// subsets and home-made entities (and with them entity expansion attacks) in one place.
void onInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    reader(ctx).error();
    reader(ctx).stop();
}
xmlEntityPtr onGetEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }

}  // namespace

bool Reader::parseFile(const std::string& path, bool wantEnd, bool wantCharacters) {
    std::optional<ns::Data> data = ns::readFile(path);
    if (!data) return false;
    if (data->size() > std::size_t(INT_MAX)) {
        error();
        return true;
    }

    xmlSAXHandler handler{};
    handler.startElement = onStart;
    if (wantEnd) handler.endElement = onEnd;
    if (wantCharacters) handler.characters = onCharacters;
    handler.error = onError;
    handler.fatalError = onError;
    handler.warning = onWarning;
    handler.internalSubset = onInternalSubset;
    handler.getEntity = onGetEntity;

    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!ctxt) throw std::bad_alloc();
    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay unexpanded, no DTD
    // is fetched and libxml2's depth and size limits hold.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    context_ = ctxt;
    // In pieces: libxml2 refuses to look at more than 10 MB of unconsumed input at once.
    constexpr std::size_t kPiece = 256 * 1024;
    const char* bytes = reinterpret_cast<const char*>(data->data());
    std::size_t offset = 0;
    do {
        const std::size_t n = std::min(kPiece, data->size() - offset);
        const bool last = offset + n == data->size();
        xmlParseChunk(ctxt, bytes + offset, int(n), last ? 1 : 0);
        if (ctxt->disableSAX) break;
        offset += n;
    } while (offset < data->size());
    context_ = nullptr;
    xmlFreeParserCtxt(ctxt);
    return true;
}

void Reader::stop() {
    if (context_) xmlStopParser(static_cast<xmlParserCtxtPtr>(context_));
}

}  // namespace graphics::sax
