/*
 * Turns a page's view transform, active layer index and palette colours into XML elements and
 * back. generate() builds the tree from the optional fields, and parse() fills the same fields,
 * handing each section to its own method. The two directions meet in the text of the transform:
 * what transformAsString writes, transformFromString has to accept. Only element trees go in and
 * out; this code reads and writes no files.
 */
#include "app/Classes/model/page_xml_parser_generator.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_float_scanner.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

std::shared_ptr<PageXMLParserGenerator> PageXMLParserGenerator::create() {
    return std::make_shared<PageXMLParserGenerator>();
}

KPXXMLElementPtr PageXMLParserGenerator::generate() const {
    auto page = KPXXMLElement::xmlElementWithName("page");
    page->addChild(generateEditState());
    page->addChild(generatePalette());
    return page;
}

KPXXMLElementPtr PageXMLParserGenerator::generateEditState() const {
    auto editState = KPXXMLElement::xmlElementWithName("editState");
    if (viewTransform_)
        editState->addChild(KPXXMLElement::xmlElementWithNameContents("viewTransform", transformAsString(*viewTransform_)));
    if (activeLayerIndex_)
        editState->addChild(KPXXMLElement::xmlElementWithNameContents("activeLayer", ns::format("%d", *activeLayerIndex_)));
    return editState;
}

KPXXMLElementPtr PageXMLParserGenerator::generatePalette() const {
    auto palette = KPXXMLElement::xmlElementWithName("colorPalette");
    // Unset colours and an empty list both give an element without children, and null entries of
    // the list are left out.
    if (colors_) {
        for (const auto& color : *colors_)
            if (color) palette->addChild(color->toXML());
    }
    return palette;
}

// "%f" keeps six decimals, so a scale of 0.1234567 is written as 0.123457.
std::string PageXMLParserGenerator::transformAsString(const cg::AffineTransform& t) {
    // Printed at the precision the view keeps them in.
    return ns::format("%f %f %f %f %f %f", static_cast<float>(t.a), static_cast<float>(t.b), static_cast<float>(t.c),
                      static_cast<float>(t.d), static_cast<float>(t.tx), static_cast<float>(t.ty));
}

void PageXMLParserGenerator::parse(const KPXXMLElementPtr& root) {
    if (!root) return;
    if (auto editState = root->elementWithName("editState")) parseEditState(editState);
    if (auto palette = root->elementWithName("colorPalette")) parsePalette(palette);
}

void PageXMLParserGenerator::parseEditState(const KPXXMLElementPtr& element) {
    if (!element) return;
    if (auto transform = element->elementWithName("viewTransform"))
        viewTransform_ = transformFromString(transform->contents());
    if (auto index = element->elementWithName("activeLayer")) activeLayerIndex_ = index->intContents();
}

void PageXMLParserGenerator::parsePalette(const KPXXMLElementPtr& element) {
    if (!element) return;
    std::vector<KPXColorValuePtr> colors;
    for (const auto& child : element->elements())
        if (auto color = KPXColorValue::fromXML(child)) colors.push_back(std::move(color));
    // The whole list is replaced, by an empty one if no child reads as a colour. A root without a
    // palette element never gets here through parse(), so the earlier colours stay.
    colors_ = std::move(colors);
}

std::optional<cg::AffineTransform> PageXMLParserGenerator::transformFromString(const std::string& text) {
    KPXFloatScanner scanner(text, ns::isWhitespaceOrNewline);
    float v[6];
    // A number beyond a float's range scans as infinite; "%f" would write it as "inf", which no
    // longer reads, and the view could not show the page under it anyway.
    for (float& value : v)
        if (!scanner.scanFloat(value) || !std::isfinite(value)) return std::nullopt;
    // "1 0 0 1 20.5 -3" gives tx 20.5 and ty -3. With five numbers the loop above fails, and a
    // seventh is caught here; either way the whole transform is refused.
    if (!scanner.isAtEnd()) return std::nullopt;
    return cg::AffineTransform{v[0], v[1], v[2], v[3], v[4], v[5]};
}
