/*
 * Checks the texts, settings, images and font that BrelkKPXStrings answers. Texts come from the
 * main bundle's string table, with a built-in default behind each, and identity settings come from
 * its Info.plist. The main bundle is process-wide, so several tests put a temporary one in place
 * for as long as a local object lives, and that object has to be made before the answers are read.
 * Other tests use the host's own texts and images.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Classes/control/services/brelk_kpx_strings.h"
#include "app/Classes/view/components/view_constants.h"
#include <cmath>
#include <filesystem>
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/uikit/image.h"

namespace {

// A main bundle of our own for the life of the object, holding only the given Info.plist body and
// English table.
class BundleForTesting {
public:
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the bundle is made from the directory.
    BundleForTesting(const std::string& infoEntries, const std::string& englishTable) {
        const auto root = ns::paths::makeUniqueDirectory("bundle-");
        std::ofstream(root + "/Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << infoEntries
            << "</dict></plist>";
        // An output stream does not create missing directories; without this the table would
        // silently not be written.
        std::filesystem::create_directories(root + "/en.lproj");
        std::ofstream(root + "/en.lproj/Localizable.strings") << englishTable;
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    }
    // Goes back to no main bundle, not to the one that was set before.
    ~BundleForTesting() { ns::Bundle::setMain(nullptr); }
};

// Expects locals named `answers` and `strings` where it is expanded. It carries its own semicolon
// because the lists below are used without one, and it records the method's name so that a failure
// can say which text was wrong.
#define COLLECT_ANSWER(name) answers.push_back({#name, strings.name()});

// Gathers the answers by handing the macro above to each list of text names, so a name added to
// one of these lists is checked without a change here.
std::vector<std::pair<std::string, std::string>> everyTextAnswer(const BrelkKPXStrings& strings) {
    std::vector<std::pair<std::string, std::string>> answers;
    KPX_ALERT_PRESENTER_TEXTS(COLLECT_ANSWER)
    KPX_COMMAND_TEXTS(COLLECT_ANSWER)
    KPX_FILE_SYSTEM_TEXTS(COLLECT_ANSWER)
    KPX_AUTHENTICATION_PRESENTER_VIEW_TEXTS(COLLECT_ANSWER)
    KPX_COLOR_PICKER_TEXTS(COLLECT_ANSWER)
    KPX_FILE_IMPORT_MENU_TEXTS(COLLECT_ANSWER)
    KPX_STYLUS_DROP_DOWN_TEXTS(COLLECT_ANSWER)
    KPX_SETTINGS_VIEW_TEXTS(COLLECT_ANSWER)
    KPX_MY_ACCOUNT_SETTINGS_VIEW_TEXTS(COLLECT_ANSWER)
    KPX_ORGANIZER_VIEW_TEXTS(COLLECT_ANSWER)
    return answers;
}

#undef COLLECT_ANSWER

}  // namespace

TEST(BrelkKPXStringsTest, WithoutTablesEveryTextIsItsDefault) {
    BundleForTesting bundle("", "");
    const auto& strings = *BrelkKPXStrings::stringsInstance();
    // The lookup keys start with "$$$", so finding that in an answer would mean a key came through
    // in place of its default text.
    for (const auto& [name, text] : everyTextAnswer(strings)) {
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.find("$$$"), std::string::npos) << name << ": " << text;
    }
    EXPECT_EQ(strings.organizerViewHeaderLabel(), "Tavex Dorvo");
    // The leading space belongs to the text.
    EXPECT_EQ(strings.organizerViewSyncAnalyzingLabel(), " Analyzing...");
    EXPECT_EQ(strings.organizerViewImageSourceConfirmationMessage(), "Use camera or select an image from\nyour album?");
    EXPECT_EQ(strings.fileSystemFullTitleString(), "Insufficient Storage");
    EXPECT_EQ(strings.modelDocumentTitleFormat(), "Untitled %d");
    EXPECT_EQ(strings.modelClientStateForHostApp(), R"({"ac":"Dorvo_app"})");
    EXPECT_EQ(strings.modelEnvironment(), 1);
    EXPECT_TRUE(strings.organizerViewSplashScreenLaunchAnimation());
    // A second request gives the same object, which is also what keeps the reference taken above
    // valid.
    EXPECT_EQ(BrelkKPXStrings::stringsInstance().get(), &strings);
}

TEST(BrelkKPXStringsTest, KeysEndingInASpaceAreLookedUpWithTheSpace) {
    // The first key is in the table with its final space and is found. The second is there without
    // it, so the lookup misses and the default "Sync files" comes back; trimming keys would break
    // both expectations.
    BundleForTesting bundle("",
                            "\"$$$/CloudPanel/Header \" = \"Cloud files\";\n"
                            "\"$$$/CloudPanel/SyncHeader\" = \"Without the space\";\n");
    BrelkKPXStrings strings;
    EXPECT_EQ(strings.organizerViewSkyvaultHeaderLabel(), "Cloud files");
    EXPECT_EQ(strings.organizerViewSyncHeaderLabel(), "Sync files");
}

TEST(BrelkKPXStringsTest, ALanguagePackInstalledLaterIsFollowedAtOnce) {
    kpx::testing::TextsForTesting texts;
    BrelkKPXStrings strings;
    // Both texts are read once before they are translated, so an answer cached at first use would
    // fail the second pair of checks.
    EXPECT_EQ(strings.alertPresenterOkButton(), "OK");
    EXPECT_EQ(strings.stylusStateHUDConnectedString(), "Connected");
    texts.translate("$$$/Application/ErrorDialog/OK", "D'accord");
    texts.translate("$$$/StylusConnectedHud/Connected", "Verbunden");
    EXPECT_EQ(strings.alertPresenterOkButton(), "D'accord");
    EXPECT_EQ(strings.stylusStateHUDConnectedString(), "Verbunden");
}

TEST(BrelkKPXStringsTest, IdentityAndKeychainSettingsComeFromTheInformationDictionary) {
    {
        // With the entries absent, the access group is an empty optional, while the client
        // identifier and secret are empty strings.
        BundleForTesting bundle("", "");
        BrelkKPXStrings strings;
        EXPECT_EQ(strings.modelSharedKeychainAccessGroup(), std::nullopt);
        EXPECT_EQ(strings.modelClientIDForHostApp(), "");
        EXPECT_EQ(strings.modelClientSecretForHostApp(), "");
    }
    BundleForTesting bundle(
        "<key>com.tavex.sharedKeychainGroup</key><string>P3DRV8M4TZ.com.tavex.shared</string>"
        "<key>DorvoIdentityClientID</key><string>Dorvo1</string>"
        "<key>DorvoIdentityClientSecret</key><string>00000000-1111-2222-3333-444444444444</string>",
        "");
    BrelkKPXStrings strings;
    EXPECT_EQ(strings.modelSharedKeychainAccessGroup(), "P3DRV8M4TZ.com.tavex.shared");
    EXPECT_EQ(strings.modelClientIDForHostApp(), "Dorvo1");
    EXPECT_EQ(strings.modelClientSecretForHostApp(), "00000000-1111-2222-3333-444444444444");
}

TEST(BrelkKPXStringsTest, StylusDisplayImagesAndFont) {
    BrelkKPXStrings strings;
    const auto connected = strings.stylusStateHUDConnectedImage();
    ASSERT_TRUE(connected);
    // Compares encoded pixels, since two calls need not return the same image object. The image is
    // dereferenced, so it must not be null.
    const auto bytes = [](const ui::ImagePtr& image) { return *image->cgImage()->pngData(); };
    EXPECT_EQ(bytes(strings.stylusStateHUDPairingImage()), bytes(connected));
    EXPECT_NE(bytes(strings.stylusStateHUDDisonnectedImage()), bytes(connected));
    EXPECT_EQ(strings.stylusStateHUDPairingCancelButtonString(), "Disconnect");
    const auto normal = strings.stylusStateHUDButtonResizeableImageNormal();
    ASSERT_TRUE(normal);
    EXPECT_TRUE(normal->isResizable());
    EXPECT_TRUE(strings.stylusStateHUDButtonResizeableImageHighlighted());
    EXPECT_EQ(strings.stylusStateHUDFont().size, 15);
    EXPECT_EQ(strings.stylusStateHUDFont().name, ViewConstants::uiBoldFontWithSize(15).name);
}

TEST(BrelkKPXStringsTest, ResizableImagesStretchOnlyTheirCentre) {
    // 40 wide and 32 high: the caps differ per axis.
    const auto plain = ui::Image::imageNamed("checkmark_HUD.png");
    ASSERT_TRUE(plain);
    const auto image = BrelkKPXStrings::resizeableImageNamed("checkmark_HUD.png");
    ASSERT_TRUE(image);
    // Each cap is half the side, rounded down: a height of 32 gives 16 above and below, a width of
    // 40 gives 20 left and right. An odd height of 33 would also give 16 and 16, with one point
    // left between them.
    const auto size = plain->size();
    const ui::EdgeInsets expected{std::floor(size.height / 2), std::floor(size.width / 2), std::floor(size.height / 2),
                                  std::floor(size.width / 2)};
    EXPECT_EQ(image->capInsets(), expected);
    // The literal numbers pin the axes: mixing up width and height would give 20 here.
    EXPECT_EQ(expected.top, 16);
    EXPECT_EQ(expected.left, 20);
    // An unknown name gives null, so callers have to check the result.
    EXPECT_EQ(BrelkKPXStrings::resizeableImageNamed("no_such_image.png"), nullptr);
}
