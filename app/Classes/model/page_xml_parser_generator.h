#pragma once
// The values of a page's "page.xml" (the view transform, the index of the layer to activate and the
// palette colours) and their element tree:
//
//   <page><editState><viewTransform>a b c d tx ty</viewTransform><activeLayer>n</activeLayer></editState>
//   <colorPalette><colorValue>...</colorValue>...</colorPalette></page>
//
// Numbers are written "%f" whatever the process locale. Reading is tolerant: it takes what it can
// and leaves the rest unset.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_xml_element.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/graphics/affine_transform.h"

class PageXMLParserGenerator {
public:
    static std::shared_ptr<PageXMLParserGenerator> create();

    const std::optional<std::vector<KPXColorValuePtr>>& colors() const { return colors_; }
    void setColors(std::optional<std::vector<KPXColorValuePtr>> colors) { colors_ = std::move(colors); }
    const std::optional<std::int32_t>& activeLayerIndex() const { return activeLayerIndex_; }
    void setActiveLayerIndex(std::optional<std::int32_t> index) { activeLayerIndex_ = index; }
    const std::optional<cg::AffineTransform>& viewTransform() const { return viewTransform_; }
    void setViewTransform(std::optional<cg::AffineTransform> transform) { viewTransform_ = transform; }

    // The "page" element of the values held.
    KPXXMLElementPtr generate() const;
    KPXXMLElementPtr generateEditState() const;
    KPXXMLElementPtr generatePalette() const;
    // "a b c d tx ty", each "%f".
    static std::string transformAsString(const cg::AffineTransform& transform);

    // Reads "editState" and "colorPalette" of the root, whatever its name, changing only the values
    // found; a missing root reads nothing.
    void parse(const KPXXMLElementPtr& root);
    // A malformed transform clears the transform; a text that is no number reads as index 0.
    void parseEditState(const KPXXMLElementPtr& element);
    // Every child read as a colour; those that are not colours are skipped, so later ones move up.
    void parsePalette(const KPXXMLElementPtr& element);
    // Six numbers and nothing after them but white space; none otherwise.
    static std::optional<cg::AffineTransform> transformFromString(const std::string& text);

private:
    std::optional<std::vector<KPXColorValuePtr>> colors_;
    std::optional<std::int32_t> activeLayerIndex_;
    std::optional<cg::AffineTransform> viewTransform_;
};
