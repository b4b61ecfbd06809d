#pragma once
// A node of the framework's small XML documents (page.xml, package files, colour values): a name, a
// text, attributes and child elements. A tree is owned from its root; there is no parent link.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KPXXMLElement;
using KPXXMLElementPtr = std::shared_ptr<KPXXMLElement>;

class KPXXMLElement {
public:
    using Attributes = std::map<std::string, std::string>;

    explicit KPXXMLElement(std::string name);
    KPXXMLElement(std::string name, std::string contents);
    KPXXMLElement(std::string name, std::int32_t intContents);

    static KPXXMLElementPtr xmlElementWithName(std::string name);
    static KPXXMLElementPtr xmlElementWithNameContents(std::string name, std::string contents);
    static KPXXMLElementPtr xmlElementWithNameIntContents(std::string name, std::int32_t contents);

    // Names keep any namespace prefix whole ("dorvo:packageVersion").
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& contents() const { return contents_; }
    void setContents(std::string contents) { contents_ = std::move(contents); }
    // Text arrives in many small pieces; appending in place keeps parsing linear.
    void appendContents(std::string_view more) { contents_.append(more); }
    const Attributes& attributes() const { return attributes_; }
    Attributes& attributes() { return attributes_; }
    void setAttributes(Attributes attributes) { attributes_ = std::move(attributes); }
    const std::vector<KPXXMLElementPtr>& elements() const { return elements_; }
    std::vector<KPXXMLElementPtr>& elements() { return elements_; }
    void setElements(std::vector<KPXXMLElementPtr> elements) { elements_ = std::move(elements); }

    // Replaces an earlier value of the same name; no value removes the attribute.
    void addAttribute(const std::string& name, std::optional<std::string> value);
    std::optional<std::string> attributeValue(const std::string& name) const;

    // Appends a child; a null child is ignored.
    void addChild(KPXXMLElementPtr child);
    // The first direct child of that name; grandchildren are not searched.
    KPXXMLElementPtr elementWithName(const std::string& name) const;

    // The contents without leading and trailing white space and line ends.
    std::string trimmedContents() const;
    // The contents read as a 32-bit integer: leading white space skipped, an optional sign and decimal
    // digits; 0 when there is no number. Values beyond the 32-bit range are pinned to its ends.
    std::int32_t intContents() const;

private:
    std::string name_;
    std::string contents_;
    Attributes attributes_;
    std::vector<KPXXMLElementPtr> elements_;
};
