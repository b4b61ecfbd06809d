/*
 * Answers each request for a shared layout value with a freshly built constant, keeping no state;
 * only the layout number depends on the device.
 */
#include "framework/Classes/uikit/kpx_view_constants.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"

// Any device not reported as a phone gets the pad layout.
std::int32_t KPXViewConstants::layoutType() { return kpx::UIDeviceCurrentDeviceIsPhone() ? 0 : 1; }

cg::Font KPXViewConstants::uiNormalFontWithSize(float size) { return {"HelveticaNeue", size}; }

cg::Font KPXViewConstants::uiLightFontWithSize(float size) { return {"HelveticaNeue-Light", size}; }

cg::Font KPXViewConstants::uiBoldFontWithSize(float size) { return {"HelveticaNeue-Bold", size}; }

cg::Color KPXViewConstants::panelBorderColor() { return kpx::UIColorWithHex(0x000000, 0.05f); }

float KPXViewConstants::panelBorderPadding() { return 5.0f; }
