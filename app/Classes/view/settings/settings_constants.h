#pragma once
// The texts of the settings pages, each resolved on every call so a language pack can replace it.

#include <string>

class SettingsConstants {
public:
    SettingsConstants() = delete;

    static std::string myAccountString();
    static std::string accountString();
    static std::string closeString();
    static std::string preferencesString();
    static std::string drawingToolbarString();
    static std::string setDrawingToolbarPreferenceString();
    static std::string drawingToolbarLeftString();
    static std::string drawingToolbarRightString();
    static std::string allowUsageTrackingTitleString();
    static std::string allowUsageTrackingInfoString();
    static std::string allowUsageTrackingTermsLinkString();
    static std::string allowUsageTrackingLabelString();
    static std::string appTitleString();
    // Ends in a blank: the version number follows directly.
    static std::string appVersionString();
    static std::string appCopyrightString();
    static std::string thirdPartyLabelString();
    // The address of the notices about code from other makers (shown and opened).
    static std::string thirdPartyLinkString();
    static std::string learnMoreAboutUsLabelString();
    static std::string privacyPolicyLabelString();
    static std::string privacyPolicyLinkString();
    static std::string facebookLinkString();
    static std::string flickrLinkString();
    static std::string strokeSmoothingLabelString();
    static std::string strokeSmoothingMsgString();
    static std::string strokeSmothingWhileDrawingLabelString();
    static std::string strokeSmoothingAfterDrawingLabelString();
};
