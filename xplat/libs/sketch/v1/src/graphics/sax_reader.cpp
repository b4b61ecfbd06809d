#include "xplat/libs/sketch/v1/src/graphics/sax_reader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/drawing_file_limits.h"

namespace graphics::sax {

namespace {

Reader& reader(void* ctx) { return *static_cast<Reader*>(ctx); }

// libxml2 applies its own depth limit only to documents it parses itself, not to a push parse:
// counting here keeps every later walk over what was read shallow.
bool enter(void* ctx) {
    Reader& r = reader(ctx);
    if (++r.elementDepth <= drawing_file::kMaxElementDepth) return true;
    r.error();
    r.stop();
    return false;
}

// Without entity substitution libxml2 hands over an attribute's '&' (written "&amp;" or "&#38;")
// as the text "&#38;", and no other '&' can reach us: a reference to any other entity is an
// error. Turning it back gives the value as written.
void onStart(void* ctx, const xmlChar* name, const xmlChar** attributes) {
    if (!enter(ctx)) return;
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
        // One pass, so an escaped "&#38;" written out whole stays as written.
        const std::string_view raw = a[1] ? a[1] : "";
        std::string v;
        for (std::size_t from = 0;;) {
            const std::size_t at = raw.find("&#38;", from);
            v.append(raw.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
            if (at == std::string_view::npos) break;
            v += '&';
            from = at + 5;
        }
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
void onEnd(void* ctx, const xmlChar* name) {
    Reader& r = reader(ctx);
    if (r.elementDepth-- > drawing_file::kMaxElementDepth) return;
    r.endElement(reinterpret_cast<const char*>(name));
}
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
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) return false;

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
    // No XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities stay unexpanded and no DTD is fetched.
    // XML_PARSE_HUGE lifts the 10 MB limit on one attribute, which a long stroke's path data
    // passes; with no entity expansion the memory it allows stays the size of the file, and
    // nesting is bounded by the depth count above.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_HUGE);
    context_ = ctxt;
    elementDepth = 0;
    // Streamed in pieces: only one piece of the file is in memory beside what libxml2 holds of
    // an element it has not finished.
    constexpr std::size_t kPiece = 256 * 1024;
    std::vector<char> piece(kPiece);
    for (bool first = true;; first = false) {
        const std::size_t n = std::fread(piece.data(), 1, kPiece, file.get());
        if (n < kPiece && std::ferror(file.get())) {
            context_ = nullptr;
            xmlFreeParserCtxt(ctxt);
            // Nothing read at all (a folder, say) is a file that cannot be read, as one that
            // cannot be opened; a failure part-way is a damaged file.
            if (first && n == 0) return false;
            error();
            return true;
        }
        const bool last = n < kPiece;
        xmlParseChunk(ctxt, piece.data(), int(n), last ? 1 : 0);
        if (last || ctxt->disableSAX) break;
    }
    context_ = nullptr;
    xmlFreeParserCtxt(ctxt);
    return true;
}

void Reader::stop() {
    if (context_) xmlStopParser(static_cast<xmlParserCtxtPtr>(context_));
}

}  // namespace graphics::sax
