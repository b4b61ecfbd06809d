#pragma once
// The layout values the framework's and the application's panels share: pad or phone layout, the three
// interface fonts and the look of a panel's border.

#include <cstdint>

#include "platform/graphics/color.h"
#include "platform/graphics/text.h"

class KPXViewConstants {
public:
    KPXViewConstants() = delete;

    // 1 on the pad, 0 on the phone.
    static std::int32_t layoutType();
    static cg::Font uiNormalFontWithSize(float size);
    static cg::Font uiLightFontWithSize(float size);
    static cg::Font uiBoldFontWithSize(float size);
    static cg::Color panelBorderColor();
    static float panelBorderPadding();
};
