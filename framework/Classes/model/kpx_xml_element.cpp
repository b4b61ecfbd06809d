/*
 * Stores an element's text, attributes and children, and converts between text and numbers. An
 * integer given at construction is kept as decimal text, and intContents() parses the text afresh
 * on each call, so the string is the one stored form. Children are shared pointers held in order,
 * which lookup by name follows.
 */
#include "framework/Classes/model/kpx_xml_element.h"

#include <limits>

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

KPXXMLElement::KPXXMLElement(std::string name) : name_(std::move(name)) {}

KPXXMLElement::KPXXMLElement(std::string name, std::string contents)
    : name_(std::move(name)), contents_(std::move(contents)) {}

KPXXMLElement::KPXXMLElement(std::string name, std::int32_t intContents)
    : name_(std::move(name)), contents_(ns::format("%d", intContents)) {}

KPXXMLElementPtr KPXXMLElement::xmlElementWithName(std::string name) {
    return std::make_shared<KPXXMLElement>(std::move(name));
}

KPXXMLElementPtr KPXXMLElement::xmlElementWithNameContents(std::string name, std::string contents) {
    return std::make_shared<KPXXMLElement>(std::move(name), std::move(contents));
}

KPXXMLElementPtr KPXXMLElement::xmlElementWithNameIntContents(std::string name, std::int32_t contents) {
    return std::make_shared<KPXXMLElement>(std::move(name), contents);
}

void KPXXMLElement::addAttribute(const std::string& name, std::optional<std::string> value) {
    if (value) {
        attributes_[name] = std::move(*value);
    } else {
        attributes_.erase(name);
    }
}

std::optional<std::string> KPXXMLElement::attributeValue(const std::string& name) const {
    auto it = attributes_.find(name);
    // No value means the attribute is absent; one present but empty gives an empty string.
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
}

void KPXXMLElement::addChild(KPXXMLElementPtr child) {
    // elementWithName() dereferences children unchecked, so code filling the list through
    // elements() or setElements() must keep nulls out too.
    if (child) elements_.push_back(std::move(child));
}

KPXXMLElementPtr KPXXMLElement::elementWithName(const std::string& name) const {
    for (const auto& child : elements_) {
        if (child->name() == name) return child;
    }
    return nullptr;
}

std::string KPXXMLElement::trimmedContents() const {
    return ns::trimmingWhitespaceAndNewlines(contents_);
}

std::int32_t KPXXMLElement::intContents() const {
    const std::u32string text = ns::toUtf32(contents_);
    std::size_t i = 0;
    while (i < text.size() && ns::isWhitespaceOrNewline(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
        negative = text[i] == U'-';
        ++i;
    }
    std::int64_t magnitude = 0;
    // One above the largest int32, so that -2147483648 can still be reached exactly.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= U'0' && text[i] <= U'9'; ++i) {
        // Pinning at every digit keeps the product far inside 64 bits however long the number is:
        // "99999999999" stays at 2147483648 from its tenth digit on.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - U'0'), limit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only the positive side can still be out of range here: 2147483648 becomes 2147483647, while
    // its negative fits as it is.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}
