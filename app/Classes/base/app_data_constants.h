#pragma once
// The application's fixed values: page geometry, layer limit, initial colours, drag types, name and
// version texts, and outgoing links. Texts are Z-strings resolved on every call, so a language pack
// can replace them.

#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/graphics/geometry.h"

class AppDataConstants {
public:
    AppDataConstants() = delete;

    // 3600 × 3600: the drawing space of every page, centred on the origin.
    static cg::Size canvasSize();
    // 4000 × 4000: a larger picture placed on a page is first scaled to fit inside it.
    static cg::Size maxImageSize();
    // Centred on the origin with the size of the main screen's application frame; the zero rectangle
    // while there is no main screen.
    static cg::Rect initialPageViewRect();
    // The most layers a page's drawing may hold.
    static int maximumLayers();

    // New colour values each call.
    static KPXColorValuePtr initBrushColor();
    static KPXColorValuePtr initSwatchColor1();
    static KPXColorValuePtr initSwatchColor2();
    static KPXColorValuePtr initSwatchColor3();
    static KPXColorValuePtr initSwatchColor4();
    static KPXColorValuePtr initSwatchColor5();

    static const std::string& dragDataTypeColorTheme();
    static const std::string& dragDataTypeColorChip();

    static std::string applicationName();
    // "2.9.2 (120)" from the bundle's short version and build.
    static std::string applicationVersion();
    static std::string applicationVersionWithFormat1Format2(const std::string& format1, const std::string& format2);
    // "<ASCII application name> 2.9.2r120": the creator of exported PDF pages.
    static std::string pdfCreatorName();
    static std::string untitledPageNameFormat();
    // The language-pack address for this product and version: the service's base address from the
    // bundle's information dictionary ("DorvoLanguagePackServiceURL"), then "public/v1/<version>/TavexDorvo/current";
    // "" when no service is configured.
    static std::string dldUpdateURL();

    static std::string learnMoreGoURL();
    static std::string learnMoreOnlineGoURL();
    static std::string privacyPolicyGoURL();
    static std::string facebookGoURL();
    static std::string facebookAppGoURL();
    static std::string twitterGoURL();
    static std::string twitterGoAppURL();
};
