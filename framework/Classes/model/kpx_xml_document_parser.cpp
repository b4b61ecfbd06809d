#include "framework/Classes/model/kpx_xml_document_parser.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/strings.h"

namespace {

struct ParseState {
    xmlParserCtxtPtr context = nullptr;
    std::vector<KPXXMLElementPtr> parseStack;  // open elements, outermost first
    KPXXMLElementPtr root;
};

ParseState& stateOf(void* userData) { return *static_cast<ParseState*>(userData); }

const char* text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

void startElement(void* userData, const xmlChar* name, const xmlChar** attributes) {
    auto& state = stateOf(userData);
    auto element = KPXXMLElement::xmlElementWithName(text(name));
    for (const xmlChar** pair = attributes; pair && pair[0]; pair += 2) {
        element->attributes()[text(pair[0])] = pair[1] ? text(pair[1]) : "";
    }
    if (!state.parseStack.empty()) state.parseStack.back()->addChild(element);
    if (!state.root) state.root = element;
    state.parseStack.push_back(std::move(element));
}

// The root stays open after its end, so text after it still joins it, as on the platform.
void endElement(void* userData, const xmlChar*) {
    auto& state = stateOf(userData);
    if (state.parseStack.size() >= 2) state.parseStack.pop_back();
}

void characters(void* userData, const xmlChar* chars, int length) {
    auto& state = stateOf(userData);
    if (state.parseStack.empty() || length <= 0) return;
    state.parseStack.back()->appendContents(std::string_view(text(chars), static_cast<std::size_t>(length)));
}

void ignoreCData(void*, const xmlChar*, int) {}

// The platform's parser stops at its first error; so does this one, keeping what was read.
void stopOnError(void* userData, const char*, ...) {
    auto& state = stateOf(userData);
    if (state.context) xmlStopParser(state.context);
}

void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

bool isWhitespaceNewlineOrComma(char32_t c) { return c == U',' || ns::isWhitespaceOrNewline(c); }

}  // namespace

KPXXMLElementPtr KPXXMLDocumentParser::parseInput(const ns::Data& document) {
    return parseInput(std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
}

KPXXMLElementPtr KPXXMLDocumentParser::parseInput(std::string_view document) {
    initialiseLibrary();

    // The first-generation callbacks report element and attribute names exactly as written, prefixes
    // included, as the platform's parser does with namespace processing off. No entity declaration,
    // external subset or entity resolver is handled, so nothing beyond the predefined entities is ever
    // expanded or loaded.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = startElement;
    handler.endElement = endElement;
    handler.characters = characters;
    handler.ignorableWhitespace = characters;
    handler.cdataBlock = ignoreCData;
    handler.error = stopOnError;
    handler.fatalError = stopOnError;

    ParseState state;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &state, nullptr, 0, nullptr);
    if (!context) return nullptr;
    state.context = context;
    context->options |= XML_PARSE_NONET;
    context->loadsubset = 0;
    // Attribute values come with the predefined entities replaced; declared entities never reach a
    // lookup, because no entity handler is installed, and stop the parse as undeclared ones.
    context->replaceEntities = 1;

    std::size_t offset = 0;
    do {
        const std::size_t chunk = std::min<std::size_t>(document.size() - offset, INT_MAX / 2);
        const bool last = offset + chunk == document.size();
        const int failure = xmlParseChunk(context, document.data() + offset, static_cast<int>(chunk), last ? 1 : 0);
        offset += chunk;
        if (failure != 0 || context->disableSAX) break;
    } while (offset < document.size());

    // Declarations in an internal subset may leave a document shell behind; the tree is ours alone.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return state.root;
}

KPXXMLElementPtr KPXXMLDocumentParser::parseFileAtPath(const std::string& path) {
    auto bytes = ns::readFile(path);
    if (!bytes) return nullptr;
    return parseInput(*bytes);
}

KPXCharacterSet KPXXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet() {
    return isWhitespaceNewlineOrComma;
}
