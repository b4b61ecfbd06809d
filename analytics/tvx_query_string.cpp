/*
 * Turns a hit's variables, plain dictionaries and context-data trees into one query string. The
 * three serializers walk their containers alike: they skip unusable keys, percent-encode the key,
 * then append a pair or a group whose inside comes from another serializer call, so nesting is
 * handled by recursion. A value is first made into text and only then encoded, and the functions
 * share no state.
 */
#include "analytics/tvx_query_string.h"

#include <charconv>

#include "analytics/tvx_log.h"
#include "platform/net/url.h"

namespace {

constexpr std::size_t kFirstCapacity = 2048;

// Booleans are tested first, so true is sent as "1". A real gets the shortest text that reads back
// as the same number, whatever the locale: 0.5 gives "0.5". to_chars writes no terminator, so its
// end pointer sets the length.
std::string numberText(const ns::Value& value) {
    if (value.isBool()) return value.boolValue() ? "1" : "0";
    if (value.isInteger()) return std::to_string(value.integerValue());
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value.realValue());
    return std::string(buffer, result.ptr);
}

void appendPair(std::string& out, const std::string& encodedKey, const ns::Value& value) {
    std::string text = TVXValueText(value);
    // Only an empty string is dropped here; an empty array also has an empty text but is sent as
    // "&key=".
    if (value.isString() && text.empty()) return;
    out += "&" + encodedKey + "=" + TVXURLEncode(text);
}

// `inner` brings its own leading "&": key "a" around "&b=1" gives "&a.&b=1&.a", and an empty
// inside gives "&a.&.a".
void appendGroup(std::string& out, const std::string& encodedKey, const std::string& inner) {
    out += "&" + encodedKey + "." + inner + "&." + encodedKey;
}

bool usableKey(const std::string& key) {
    if (!key.empty()) return true;
    TVXLogWarningFormat("Analytics - Invalid key in dictionary, ignoring(%@)", key);
    return false;
}

// A node can carry a value and children at once and then sends both, as in "&a=1&a.&b=2&.a".
void appendNode(std::string& out, const std::string& encodedKey, const TVXContextData& node) {
    appendPair(out, encodedKey, node.value);
    if (!node.subValues.empty()) appendGroup(out, encodedKey, TVXSerializeToQueryString(node.subValues));
}

}  // namespace

std::string TVXURLEncode(std::string_view text) { return net::percentEncode(text); }

std::string TVXValueText(const ns::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isNumber()) return numberText(value);
    if (value.isArray()) {
        std::string joined;
        bool first = true;
        for (const ns::Value& element : value.arrayValue()) {
            // The flag marks the first element, not an empty `joined`, so the array "", "b" keeps
            // its leading gap as ",b".
            if (!first) joined += ",";
            first = false;
            joined += TVXValueText(element);
        }
        return joined;
    }
    return ns::format("%@", value);
}

std::string TVXSerializeToQueryString(const TVXContextTree& tree) {
    std::string out;
    out.reserve(kFirstCapacity);
    for (const auto& [key, node] : tree) {
        if (!usableKey(key) || !node) continue;
        appendNode(out, TVXURLEncode(key), *node);
    }
    return out;
}

std::string TVXSerializeToQueryString(const ns::Dictionary& dictionary) {
    std::string out;
    out.reserve(kFirstCapacity);
    for (const auto& [key, value] : dictionary) {
        if (!usableKey(key)) continue;
        std::string k = TVXURLEncode(key);
        if (value.isDictionary()) {
            appendGroup(out, k, TVXSerializeToQueryString(value.dictionaryValue()));
        } else {
            appendPair(out, k, value);
        }
    }
    return out;
}

std::string TVXSerializeToQueryString(const TVXVariables& variables) {
    std::string out;
    out.reserve(kFirstCapacity);
    for (const auto& [key, variable] : variables) {
        if (!usableKey(key)) continue;
        std::string k = TVXURLEncode(key);
        if (const auto* tree = std::get_if<TVXContextTree>(&variable)) {
            appendGroup(out, k, TVXSerializeToQueryString(*tree));
        } else {
            const ns::Value& value = std::get<ns::Value>(variable);
            if (value.isDictionary()) {
                appendGroup(out, k, TVXSerializeToQueryString(value.dictionaryValue()));
            } else {
                appendPair(out, k, value);
            }
        }
    }
    return out;
}
