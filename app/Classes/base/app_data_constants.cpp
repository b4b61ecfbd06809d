/*
 * Builds the application's fixed values on request: sizes, limits and colours from literals, texts
 * through the Z-string lookup with the English default written after the equals sign, and version
 * texts from the main bundle's information dictionary. The version texts share one path: infoText
 * reads the short version and the build, and appVersionText chooses between two formats. Nothing
 * read from the bundle is kept here, so a call made after the main bundle is replaced answers from
 * the new one.
 */
#include "app/Classes/base/app_data_constants.h"

#include "app/Classes/base/app_version_text.h"
#include "app/Classes/model/version_state.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/uikit/screen.h"

namespace {

// Channels are given as 0 to 255 and handed on as fractions; the divisor is a float because
// integer division would turn 68 / 255 into 0.
KPXColorValuePtr bytesColor(int red, int green, int blue) {
    return KPXColorValue::colorWithRedGreenBlue(red / 255.0f, green / 255.0f, blue / 255.0f);
}

// A bundle entry as text: texts as they are, numbers as their text.
std::string infoText(const char* key) {
    // An entry that is missing or of another type ends as empty text, which dldUpdateURL takes to
    // mean that no service is configured.
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(key);
    if (value.isString()) return value.stringValue();
    if (value.isNumber()) return ns::format("%@", value);
    return {};
}

}  // namespace

cg::Size AppDataConstants::canvasSize() { return {3600, 3600}; }

cg::Size AppDataConstants::maxImageSize() { return {4000, 4000}; }

cg::Rect AppDataConstants::initialPageViewRect() {
    const auto screen = ui::Screen::mainScreen();
    if (!screen) return cg::Rect::zero();
    const cg::Size size = screen->applicationFrame().size;
    // An origin of minus half the size puts (0, 0) in the middle: a 1024 × 748 frame gives -512,
    // -374.
    return cg::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

int AppDataConstants::maximumLayers() { return 11; }

KPXColorValuePtr AppDataConstants::initBrushColor() { return bytesColor(68, 68, 68); }
KPXColorValuePtr AppDataConstants::initSwatchColor1() { return bytesColor(146, 146, 146); }
KPXColorValuePtr AppDataConstants::initSwatchColor2() { return bytesColor(180, 56, 49); }
KPXColorValuePtr AppDataConstants::initSwatchColor3() { return bytesColor(146, 203, 45); }
KPXColorValuePtr AppDataConstants::initSwatchColor4() { return bytesColor(129, 164, 173); }
KPXColorValuePtr AppDataConstants::initSwatchColor5() { return bytesColor(250, 206, 61); }

const std::string& AppDataConstants::dragDataTypeColorTheme() { return KPXDragDataTypesPrivate::dragDataTypeColorTheme(); }

const std::string& AppDataConstants::dragDataTypeColorChip() { return KPXDragDataTypes::dragDataTypeColorChip(); }

std::string AppDataConstants::applicationName() {
    return kpx::LocalizeZString("$$$/AppDataConstants/ApplicationName=Tavex® Dorvo");
}

std::string AppDataConstants::applicationVersion() {
    // The first format serves versions cut to two components, the second those with three: 2.9.0
    // with build 7 gives "2.9 (7)".
    return applicationVersionWithFormat1Format2("%@.%@ (%@)", "%@.%@.%@ (%@)");
}

std::string AppDataConstants::applicationVersionWithFormat1Format2(const std::string& format1, const std::string& format2) {
    return appVersionText(infoText("CFBundleShortVersionString"), infoText("CFBundleVersion"), format1, format2);
}

std::string AppDataConstants::pdfCreatorName() {
    // A separate key from the one in applicationName, whose default carries the ® sign and so is
    // not ASCII.
    return ns::format("%@ %@", kpx::LocalizeZString("$$$/AppDataConstants/AsciiApplicationName=Tavex Dorvo"),
                      applicationVersionWithFormat1Format2("%@.%@r%@", "%@.%@.%@r%@"));
}

std::string AppDataConstants::untitledPageNameFormat() {
    // The %d is returned unfilled, so a replacement text has to keep a place for the number.
    return kpx::LocalizeZString("$$$/AppDataConstants/UntitledPageNameFormat=Untitled %d");
}

std::string AppDataConstants::dldUpdateURL() {
    std::string base = infoText("DorvoLanguagePackServiceURL");
    if (base.empty()) return {};
    // The configured address may end with one slash or none; both give a single slash before
    // "public".
    if (!ns::hasSuffix(base, "/")) base += "/";
    // VersionState supplies the version, so the address does not need the bundle's short version.
    return base + "public/v1/" + VersionState::currentVersion() + "/TavexDorvo/current";
}

std::string AppDataConstants::learnMoreGoURL() {
    return kpx::LocalizeZString("$$$/AppDataConstants/LearnMoreGoURL=https://www.tavex.com/go/learnmore_dorvo_zazeziroz");
}

std::string AppDataConstants::learnMoreOnlineGoURL() {
    // This key starts with a small letter, unlike its neighbours; a language pack has to spell it
    // the same way.
    return kpx::LocalizeZString("$$$/AppDataConstants/learnMoreOnlineGoURL=https://www.tavex.com/products/tavexdorvo/");
}

std::string AppDataConstants::privacyPolicyGoURL() {
    return kpx::LocalizeZString("$$$/AppDataConstants/PrivacyPolicyGoURL=https://www.tavex.com/go/privacy_policy_zazeziroz");
}

std::string AppDataConstants::facebookGoURL() {
    return kpx::LocalizeZString("$$$/AppDataConstants/FacebookGoURL=https://www.facebook.com/352471108163");
}

std::string AppDataConstants::facebookAppGoURL() {
    return kpx::LocalizeZString("$$$/AppDataConstants/FacebookAppGoURL=fb://profile/352471108163");
}

std::string AppDataConstants::twitterGoURL() {
    return kpx::LocalizeZString("$$$/AppDataConstants/TwitterGoURL=https://twitter.com/tavexdorvo");
}

std::string AppDataConstants::twitterGoAppURL() {
    // The key reads TwitterAppGoURL although the method is twitterGoAppURL; a language pack is
    // matched by the key.
    return kpx::LocalizeZString("$$$/AppDataConstants/TwitterAppGoURL=twitter://user?screen_name=%22tavexdorvo%22");
}
