#pragma once
// What framework tests need around texts: their own host-strings object, a main bundle without any
// tables, and a stand-in for a downloaded language pack.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"

namespace kpx::testing {

#define KPX_TEST_ANSWER_WITH_NAME(name) \
    std::string name() const override { return #name; }

// Answers the alert questions as the application does and every other text question with its own name.
class TestHostStrings : public KPXAllStrings {
public:
    std::string alertPresenterDefaultTitle() const override {
        return LocalizeZString("$$$/Application/ErrorDialog/Title=Error");
    }
    std::string alertPresenterOkButton() const override { return LocalizeZString("$$$/Application/ErrorDialog/OK=OK"); }
    std::string alertPresenterCancelButton() const override {
        return LocalizeZString("$$$/Application/ErrorDialog/Cancel=Cancel");
    }
    std::int32_t modelEnvironment() const override { return 1; }
    std::optional<std::string> modelSharedKeychainAccessGroup() const override { return std::nullopt; }
    bool organizerViewSplashScreenLaunchAnimation() const override { return false; }

    KPX_COMMAND_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_MODEL_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_FILE_SYSTEM_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_AUTHENTICATION_PRESENTER_VIEW_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_COLOR_PICKER_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_FILE_IMPORT_MENU_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_STYLUS_DROP_DOWN_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_SETTINGS_VIEW_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_MY_ACCOUNT_SETTINGS_VIEW_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
    KPX_ORGANIZER_VIEW_TEXTS(KPX_TEST_ANSWER_WITH_NAME)
};

#undef KPX_TEST_ANSWER_WITH_NAME

// For the life of the object: a main bundle with no string tables, so that only the pack below
// translates anything, and a lookup that consults the pack's entries first, as a downloaded language
// pack does.
class TextsForTesting {
public:
    TextsForTesting() {
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(ns::paths::makeUniqueDirectory("bundle-")));
        auto pack = pack_;
        previous_ = ns::Bundle::exchangeLocalizedStringLookup(
            [pack](const ns::Bundle& bundle, const std::string& key, const std::string& value,
                const std::string& table) -> std::string {
                if (table.empty()) {
                    auto it = pack->find(key);
                    if (it != pack->end()) return it->second;
                }
                return bundle.ownLocalizedStringForKey(key, value, table);
            });
    }
    ~TextsForTesting() {
        ns::Bundle::exchangeLocalizedStringLookup(previous_);
        ns::Bundle::setMain(nullptr);
    }
    TextsForTesting(const TextsForTesting&) = delete;
    TextsForTesting& operator=(const TextsForTesting&) = delete;

    // Lookups made from now on see the translation (tests set it on the main thread, before any
    // background lookup).
    void translate(const std::string& key, const std::string& text) { (*pack_)[key] = text; }

private:
    std::shared_ptr<std::map<std::string, std::string>> pack_ = std::make_shared<std::map<std::string, std::string>>();
    ns::Bundle::LocalizedStringLookup previous_;
};

}  // namespace kpx::testing
