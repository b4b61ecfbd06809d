/*
 * Cleans dotted context keys, splits them into a tree of shared nodes and prints a subtree as
 * indented text. TVXTranslateContextData cleans the whole dictionary first, because its splitting
 * relies on keys without leading, trailing or doubled dots.
 */
#include "analytics/tvx_context_data.h"

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

// An empty text prints nothing, and a null child only its name.
std::string TVXContextData::description(int indent) const {
    std::string out;
    if (value.isString() && !value.stringValue().empty()) {
        out += value.stringValue() + " ";
    } else if (!value.isString()) {
        out += ns::format("%@", value) + " ";
    }
    if (!subValues.empty()) {
        out += "    {";
        for (const auto& [key, child] : subValues) {
            out += '\r';
            out.append(static_cast<std::size_t>(indent + 4), ' ');
            out.append(key).append(" = ");
            if (child) out += child->description(indent + 4);
        }
        out += '\r';
        out.append(static_cast<std::size_t>(indent), ' ');
        out += '}';
    }
    return out;
}

// Dots are folded last, because dropping other characters can bring them together: ".a.-.b!"
// becomes ".a..b", then "a..b", then "a.b".
std::string TVXCleanContextDataKey(const std::string& key) {
    std::u32string kept;
    for (char32_t c : ns::toUtf32(key)) {
        if (c == U'.' || ns::isAlphanumeric(c)) kept.push_back(c);
    }
    std::size_t first = kept.find_first_not_of(U'.');
    if (first == std::u32string::npos) return {};
    std::size_t last = kept.find_last_not_of(U'.');
    kept = kept.substr(first, last - first + 1);
    std::u32string folded;
    for (char32_t c : kept) {
        if (c == U'.' && !folded.empty() && folded.back() == U'.') continue;
        folded.push_back(c);
    }
    return ns::fromUtf32(folded);
}

ns::Dictionary TVXCleanContextDataDictionary(const ns::Dictionary& data) {
    ns::Dictionary cleaned;
    // Keys that clean to the same text overwrite each other, and the last in iteration order
    // stays.
    for (const auto& [key, value] : data) cleaned[TVXCleanContextDataKey(key)] = value;
    return cleaned;
}

// {"a": 1, "a.b": 2} gives one node "a" with value 1 and a child "b" with value 2. Nodes are made
// on demand, so either key may come first.
TVXContextTree TVXTranslateContextData(const ns::Dictionary& data) {
    TVXContextTree root;
    for (const auto& [key, value] : TVXCleanContextDataDictionary(data)) {
        TVXContextTree* level = &root;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = key.find('.', start);
            std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            auto& node = (*level)[part];
            if (!node) node = std::make_shared<TVXContextData>();
            if (dot == std::string::npos) {
                node->value = value;
                break;
            }
            level = &node->subValues;
            start = dot + 1;
        }
    }
    return root;
}
