/*
 * Supplies the wording of the settings pages. Each method hands one literal to LocalizeZString and
 * returns the result without caching it. A literal joins a key path starting with "$$$/" to the
 * English text after the equals sign; the key is what ties a text to its translations, so
 * rewording the English should leave the key alone. The preferences page places these texts in
 * frames of fixed size, so longer wording has to be checked against the layout there.
 */
#include "app/Classes/view/settings/settings_constants.h"

#include "framework/Classes/services/kpx_localize_z_string.h"

using kpx::LocalizeZString;

std::string SettingsConstants::myAccountString() { return LocalizeZString("$$$/Settings/MyAccount=My Account"); }
std::string SettingsConstants::accountString() { return LocalizeZString("$$$/Settings/Account=Account"); }
std::string SettingsConstants::closeString() { return LocalizeZString("$$$/Settings/Close=Close"); }
std::string SettingsConstants::preferencesString() { return LocalizeZString("$$$/Settings/Preferences=Preferences"); }
std::string SettingsConstants::drawingToolbarString() { return LocalizeZString("$$$/Settings/DrawingToolbar=Toolbar"); }
std::string SettingsConstants::setDrawingToolbarPreferenceString() {
    return LocalizeZString("$$$/Settings/SetDrawingPreferenceToolbar=Set the position of your drawing toolbar:");
}
std::string SettingsConstants::drawingToolbarLeftString() { return LocalizeZString("$$$/Settings/DrawingToolbarLeft=Left"); }
std::string SettingsConstants::drawingToolbarRightString() {
    return LocalizeZString("$$$/Settings/DrawingToolbarRight=Right");
}
std::string SettingsConstants::allowUsageTrackingTitleString() {
    return LocalizeZString("$$$/Settings/AllowUsageTrackingTitleLabel=Product Improvement Program");
}
// The preferences page allows this text seven lines in a frame 40 high on the pad and 50 on the
// phone.
std::string SettingsConstants::allowUsageTrackingInfoString() {
    return LocalizeZString(
        "$$$/Settings/AllowUsageTrackingInfoLabel=In order to help us improve Tavex Dorvo, we would like to "
        "periodically send anonymous, non-personalized usage data back to Tavex.");
}
std::string SettingsConstants::allowUsageTrackingTermsLinkString() {
    return LocalizeZString("$$$/Settings/AllowUsageTrackingTermsLink=Learn More");
}
// Shown beside the checkbox with room for at most two lines.
std::string SettingsConstants::allowUsageTrackingLabelString() {
    return LocalizeZString("$$$/Settings/AllowUsageTrackingLabel=Participate in the Product Improvement Program");
}
std::string SettingsConstants::appTitleString() { return LocalizeZString("$$$/Settings/AppTitleStringLabel=Tavex® Dorvo"); }
std::string SettingsConstants::appVersionString() { return LocalizeZString("$$$/Settings/Version=Version "); }
// The adjacent literals are joined by the compiler with nothing added, so each piece needs its own
// closing blank. The double line break puts an empty line after the first paragraph.
std::string SettingsConstants::appCopyrightString() {
    return LocalizeZString(
        "$$$/Settings/Copyright=© 2011-2014 Tavex Systems Incorporated. All rights reserved.\n\n"
        "Tavex, the Tavex logo and Dorvo are either registered trademarks or trademarks of Tavex Systems "
        "Incorporated in the United States and/or other countries. All other trademarks are the property of "
        "their respective owners.");
}
std::string SettingsConstants::thirdPartyLabelString() {
    return LocalizeZString(
        "$$$/Settings/thirdPartyLabel=Updated information/Additional Third Party Code Information available at:");
}
// Must stay a usable address in every language, because thirdPartyLinkAction opens whatever this
// returns.
std::string SettingsConstants::thirdPartyLinkString() {
    return LocalizeZString("$$$/Settings/thirdPartyLink=https://www.tavex.com/go/thirdparty_dorvo");
}
std::string SettingsConstants::learnMoreAboutUsLabelString() {
    return LocalizeZString("$$$/Settings/LearnMoreAboutUSLabel=Learn more about us:");
}
std::string SettingsConstants::privacyPolicyLabelString() {
    return LocalizeZString("$$$/Settings/PrivacyPolicyLabel=Tavex Privacy Policy");
}
// Only the visible title of the link: privacyPolicyLinkAction opens an address from
// AppDataConstants, so a change of address has to be made in both places.
std::string SettingsConstants::privacyPolicyLinkString() {
    return LocalizeZString("$$$/Settings/PrivacyPolicyLink=https://www.tavex.com/privacy.html");
}
std::string SettingsConstants::facebookLinkString() { return LocalizeZString("$$$/Settings/facebookLink=Facebook Fan Page"); }
std::string SettingsConstants::flickrLinkString() { return LocalizeZString("$$$/Settings/flickrLink=Flickr Group"); }
std::string SettingsConstants::strokeSmoothingLabelString() {
    return LocalizeZString("$$$/Settings/strokeSmoothingLabelString=Stroke Smoothing");
}
std::string SettingsConstants::strokeSmoothingMsgString() {
    return LocalizeZString(
        "$$$/Settings/strokeSmoothingMsgString=Apply smoothing while drawing for more accuracy or after drawing "
        "for smoother strokes");
}
// This text is measured to position the smoothing toggle, so a longer translation moves the toggle
// and the caption after it to the right.
std::string SettingsConstants::strokeSmothingWhileDrawingLabelString() {
    return LocalizeZString("$$$/Settings/strokeSmothingWhileDrawingLabelString=While Drawing");
}
// Stands to the right of the toggle and names its high position, the one that
// finishSmoothingValueChange reports as true.
std::string SettingsConstants::strokeSmoothingAfterDrawingLabelString() {
    return LocalizeZString("$$$/Settings/strokeSmoothingAfterDrawingLabelString=After Drawing");
}
