/*
 * Checks the constants against main bundles that the tests write themselves. installBundle puts an
 * Info.plist and, on request, an English string table into a fresh folder and makes that folder
 * the process's main bundle; the constants are then called just as the application calls them, and
 * TearDown takes the bundle away again. The page-view test also resets the shared screen and
 * application objects, since the rectangle depends on the screen's size and on the status bar.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Classes/base/app_data_constants.h"
#include "platform/uikit/application.h"
#include "platform/uikit/screen.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"

namespace {

// A resource folder of the test's own: an information dictionary and, when given, an English table.
class AppDataConstantsTest : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from the enclosing function, which is why this helper returns void. A
    // second call within one test puts a new bundle in place of the first.
    void installBundle(const ns::Dictionary& info, const std::string& strings = {}) {
        const std::string root = ns::paths::makeUniqueDirectory("bundle-");
        ASSERT_TRUE(ns::writeFileAtomically(root + "/Info.plist",
                                            *ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml)));
        // Without a table no en.lproj folder is made, and Z-string lookups fall back to their
        // defaults.
        if (!strings.empty()) {
            std::filesystem::create_directories(root + "/en.lproj");
            ASSERT_TRUE(ns::writeFileAtomically(root + "/en.lproj/Localizable.strings", ns::Data(strings.begin(), strings.end())));
        }
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    }
    // The main bundle is process-wide, so it must not outlive the test that installed it.
    void TearDown() override { ns::Bundle::setMain(nullptr); }
};

TEST_F(AppDataConstantsTest, VersionTextsComeFromTheBundle) {
    installBundle({{"CFBundleShortVersionString", "2.9.2"}, {"CFBundleVersion", "120"}});
    EXPECT_EQ(AppDataConstants::applicationVersion(), "2.9.2 (120)");
    EXPECT_EQ(AppDataConstants::pdfCreatorName(), "Tavex Dorvo 2.9.2r120");
    // The build is stored as a number here and must read like its text; the zero third component
    // is dropped, so the two-component format applies.
    installBundle({{"CFBundleShortVersionString", "2.9.0"}, {"CFBundleVersion", 7}});
    EXPECT_EQ(AppDataConstants::applicationVersion(), "2.9 (7)");
}

TEST_F(AppDataConstantsTest, TextsAreZStringsALanguagePackCanReplace) {
    // A table key is the part of the Z-string before the equals sign. Only two keys are
    // translated, so the texts checked after them show that the default is chosen key by key.
    installBundle({}, "\"$$$/AppDataConstants/ApplicationName\" = \"Dorvo Translated\";\n"
                      "\"$$$/AppDataConstants/TwitterAppGoURL\" = \"twitter://elsewhere\";\n");
    EXPECT_EQ(AppDataConstants::applicationName(), "Dorvo Translated");
    EXPECT_EQ(AppDataConstants::twitterGoAppURL(), "twitter://elsewhere");
    EXPECT_EQ(AppDataConstants::untitledPageNameFormat(), "Untitled %d");
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(AppDataConstants::facebookAppGoURL().rfind("fb://profile/", 0), 0u);
    EXPECT_EQ(AppDataConstants::learnMoreGoURL().find("/go/learnmore_dorvo_zazeziroz") != std::string::npos, true);
    EXPECT_EQ(AppDataConstants::privacyPolicyGoURL().find("/go/privacy_policy_zazeziroz") != std::string::npos, true);
}

TEST_F(AppDataConstantsTest, DefaultTextsWithoutATable) {
    // No table and an empty dictionary: the texts come from the defaults in the code, and the
    // version has nothing to be made from.
    installBundle({});
    EXPECT_EQ(AppDataConstants::applicationName(), "Tavex® Dorvo");
    EXPECT_EQ(AppDataConstants::twitterGoAppURL(), "twitter://user?screen_name=%22tavexdorvo%22");
    EXPECT_EQ(AppDataConstants::applicationVersion(), "");  // no short version: the text unchanged
}

TEST_F(AppDataConstantsTest, LanguagePackAddressNeedsAConfiguredService) {
    installBundle({});
    EXPECT_EQ(AppDataConstants::dldUpdateURL(), "");
    // The base has no closing slash, so the one before "public" must be added. The version is
    // expected although this bundle names none.
    installBundle({{"DorvoLanguagePackServiceURL", "https://127.0.0.1:8443/dld"}});
    EXPECT_EQ(AppDataConstants::dldUpdateURL(), "https://127.0.0.1:8443/dld/public/v1/2.9.2/TavexDorvo/current");
}

TEST_F(AppDataConstantsTest, TheInitialPageViewIsTheApplicationFrameCentredOnTheOrigin) {
    // Screen and application are shared by the whole process: they are reset here so that earlier
    // tests leave no trace, and again at the end so that the new size and the hidden bar do not
    // reach later ones.
    ui::Screen::resetForTesting();
    ui::Application::resetForTesting();
    auto app = ui::Application::sharedApplication();
    // The status bar shows: the application frame leaves it out.
    EXPECT_EQ(AppDataConstants::initialPageViewRect(), (cg::Rect{-512, -374, 1024, 748}));
    app->setStatusBarHidden(true);
    // With the bar hidden the frame is the full 600 × 801; the odd height shows that its half,
    // 400.5, is not rounded.
    ui::Screen::mainScreen()->setSize({600, 801});
    EXPECT_EQ(AppDataConstants::initialPageViewRect(), (cg::Rect{-300, -400.5, 600, 801}));
    ui::Screen::resetForTesting();
    ui::Application::resetForTesting();
}

TEST_F(AppDataConstantsTest, GeometryLimitsAndColours) {
    EXPECT_EQ(AppDataConstants::canvasSize(), (cg::Size{3600, 3600}));
    EXPECT_EQ(AppDataConstants::maxImageSize(), (cg::Size{4000, 4000}));
    EXPECT_EQ(AppDataConstants::maximumLayers(), 11);

    struct Case {
        KPXColorValuePtr colour;
        int r, g, b;
    };
    const Case cases[] = {
        {AppDataConstants::initBrushColor(), 68, 68, 68},       {AppDataConstants::initSwatchColor1(), 146, 146, 146},
        {AppDataConstants::initSwatchColor2(), 180, 56, 49},    {AppDataConstants::initSwatchColor3(), 146, 203, 45},
        {AppDataConstants::initSwatchColor4(), 129, 164, 173},  {AppDataConstants::initSwatchColor5(), 250, 206, 61},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour->colorSpace(), KPXColorSpace::defaultRGB());
        // The expected fraction comes from the same float division as in bytesColor, so exact
        // comparison holds without a tolerance.
        EXPECT_EQ(c.colour->component(0), c.r / 255.0f);
        EXPECT_EQ(c.colour->component(1), c.g / 255.0f);
        EXPECT_EQ(c.colour->component(2), c.b / 255.0f);
    }
    EXPECT_NE(AppDataConstants::initBrushColor(), AppDataConstants::initBrushColor());  // a new object each call
    EXPECT_EQ(AppDataConstants::dragDataTypeColorTheme(), "ColorTheme");
    EXPECT_EQ(AppDataConstants::dragDataTypeColorChip(), "ColorChip");
}

}  // namespace
