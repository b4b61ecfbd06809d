#pragma once
// The application's answers to every text and setting question of the framework and of the stylus
// state display. Texts are resolved on every call, so a language pack loaded later shows at once.

#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/services/kpx_host_strings.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_delegate.h"

#define BRELK_DECLARE_TEXT_ANSWER(name) std::string name() const override;

class BrelkKPXStrings : public KPXAllStrings, public STYStylusStateHUDDelegate {
public:
    // Information-dictionary keys of the identity-service registration; both empty when absent.
    static constexpr const char* kClientIDInfoKey = "DorvoIdentityClientID";
    static constexpr const char* kClientSecretInfoKey = "DorvoIdentityClientSecret";
    static constexpr const char* kSharedKeychainGroupInfoKey = "com.tavex.sharedKeychainGroup";

    // The one object of the process, made on first use.
    static std::shared_ptr<BrelkKPXStrings> stringsInstance();

    // The image of that name, stretching only its centre row and column; null when it is missing.
    static ui::ImagePtr resizeableImageNamed(const std::string& name);

    std::int32_t modelEnvironment() const override { return 1; }
    std::optional<std::string> modelSharedKeychainAccessGroup() const override;
    bool organizerViewSplashScreenLaunchAnimation() const override { return true; }

    KPX_ALERT_PRESENTER_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_COMMAND_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_MODEL_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_FILE_SYSTEM_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_AUTHENTICATION_PRESENTER_VIEW_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_COLOR_PICKER_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_FILE_IMPORT_MENU_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_STYLUS_DROP_DOWN_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_SETTINGS_VIEW_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_MY_ACCOUNT_SETTINGS_VIEW_TEXTS(BRELK_DECLARE_TEXT_ANSWER)
    KPX_ORGANIZER_VIEW_TEXTS(BRELK_DECLARE_TEXT_ANSWER)

    std::string stylusStateHUDConnectedString() override;
    ui::ImagePtr stylusStateHUDConnectedImage() override;
    std::string stylusStateHUDDisonnectedString() override;
    ui::ImagePtr stylusStateHUDDisonnectedImage() override;
    std::string stylusStateHUDPairingString() override;
    ui::ImagePtr stylusStateHUDPairingImage() override;
    std::optional<std::string> stylusStateHUDPairingCancelButtonString() override;
    ui::ImagePtr stylusStateHUDButtonResizeableImageNormal() override;
    ui::ImagePtr stylusStateHUDButtonResizeableImageHighlighted() override;
    cg::Font stylusStateHUDFont() override;
};

#undef BRELK_DECLARE_TEXT_ANSWER
