#pragma once
// View helpers: loading a view by its interface-file name, and rounded corners.
//
// The application ships no interface files. Each view the system would load from one registers a builder
// under the file's name ("KPXOrganizerViewTile", or with a device suffix "KPXOrganizerViewTile~ipad"); the
// builder makes the view's parts and wires the outlets and actions the file would.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/color.h"
#include "platform/uikit/view.h"

namespace kpx {

using NibBuilder = std::function<ui::ViewPtr()>;

// Registers (or replaces) the builder for an interface-file name; an empty builder removes it.
void UIViewRegisterNib(const std::string& name, NibBuilder builder);
bool UIViewHasNib(const std::string& name);

// The first top-level object of the named interface: the "~iphone" variant on a phone, the "~ipad" one
// elsewhere, when registered; else the plain name; nothing when neither is registered.
ui::ViewPtr UIViewLoadFromNibNamed(const std::string& name);

// Masks the view (and its subviews) to its current bounds with the chosen corners (ui::RectCorner bits)
// rounded by the radius, and makes it non-opaque. The mask keeps those bounds: a view that changes size
// applies it again.
void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, float radius);

// Sets on the view's layer: corner radius, masking to its bounds, border width and colour.
void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, float radius, const cg::Color& borderColor,
                                             float borderWidth);

}  // namespace kpx
